// Geometric questions about placed elements of the current document: whether a point is on a
// link or in a node, whether they meet a rubber band, boxes and hulls around nodes, where the
// view must be to show a document point, and the measuring of plain note text. Coordinates are
// document coordinates unless said otherwise.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>
#include <utility>

#include "docmodel/diagram/diagram.h"

namespace com { namespace vorlen { namespace utils {

using ::com::vorlen::graphic::Rect;
using ::com::vorlen::pinwell::doc::GeNode;
using ::com::vorlen::pinwell::doc::GraphicElement;
using ::com::vorlen::pinwell::doc::Layer;
using ::com::vorlen::pinwell::doc::LinkRef;
using ::com::vorlen::pinwell::doc::NoteRef;
using ::com::vorlen::pinwell::doc::ShapeRef;
using ::com::vorlen::pinwell::doc::SingleDocDocumentElement;

// Window pixels added to half a link's pen width wherever a point is tested against a link.
constexpr int linkPickMargin = 5;
// Added to the font height to make the line height of plain-text notes.
constexpr int noteLineGap = 1;

// A link placement as drawn: between the borders of its two end nodes, each end moved sideways
// by the placement's offset.
struct LinkSegment {
    QPointF toEnd;   // on the border of the to-node
    QPointF fromEnd; // on the border of the from-node
    double angle = 0; // direction from toEnd towards fromEnd, in [0, 2 pi); set by shiftSegment
};
// None when an end node or bound is missing, the centres coincide or the ends lie closer
// than minLength.
std::optional<LinkSegment> offsetLinkSegment(const LinkRef *link, double minLength = 1);
// The centre of a bound in doubles: (left + width * 0.5, top + height * 0.5).
QPointF boundCentre(const Rect *r);
// Where the line from `from` to the centre of r leaves r; none when `from` is that centre.
std::optional<QPointF> borderPointFrom(const QPointF &from, const Rect *r);
// The two pieces of offsetLinkSegment. Unshifted: where the line between the two centres
// leaves `to` (toEnd) and `from` (fromEnd); none when either border point is missing.
std::optional<LinkSegment> borderSegment(const Rect *from, const Rect *to);
// Both ends moved by offset along the direction a quarter turn back from the segment's own,
// and the direction filled in; none when the ends lie closer than minLength.
std::optional<LinkSegment> shiftSegment(const LinkSegment &segment, int offset, double minLength = 1);
// Whether the point lies on the drawn link: its screen distance from the link's line is below
// half the layer's width plus linkPickMargin, and it is nearer to each end than the ends are to
// each other. A link whose layer is not in the document's layer list is never hit.
bool hitTestLink(const LinkRef *link, double x, double y);
// The drawn segment of the link when the point lies on it as a drop onto a link tests it: near
// its line as for hitTestLink, and between its ends in x or in y (a point beyond both ends is
// off the link even near the line's extension). Ends as close as 0.00001 still make
// a segment. None otherwise, and for a link whose layer the document does not have.
std::optional<LinkSegment> linkSpanHit(const LinkRef *link, double x, double y);
// Where hitTestLink can hold: the box, and the window pixels it reaches beyond it
// (`tolerance`, half the layer's width plus linkPickMargin); none for a link that is never hit.
std::optional<QRectF> linkHitArea(const LinkRef *link, int *tolerance);
// Whether (x, y) lies in that box grown by the tolerance at that scale.
bool withinHitArea(const QRectF &area, int tolerance, double x, double y, double scale);
// The layer at that index of the current document's layer list; null outside it, so that a
// link or node on a layer the document does not have is neither drawn nor hit.
Layer *documentLayer(int index);
// Rubber band: an end of the drawn link lies in the rectangle or the link crosses an edge.
bool linkIntersectsRect(const LinkRef *link, int x, int y, int width, int height);
bool nodeContainsPoint(const GeNode *node, int x, int y);
bool nodeIntersectsRect(const GeNode *node, int x, int y, int width, int height);

// The live bound of a note or shape placement; null for any other element.
Rect *boundOf(SingleDocDocumentElement *e);
void copyBound(const GeNode *node, Rect *target);
// The box around the note and shape placements of the list, both edge lines counted: width and
// height are right - left + 1 and bottom - top + 1. Without nodes: left and top 1000000000,
// width and height -1999999999.
void boundingRectOfNodes(const QVector<GraphicElement *> &elements, Rect *target);
// Gift wrapping over the points (by identity): the hull starts with the point after the one of
// smallest x and ends with that point; a single point gives no hull. Appends to `hull`.
void convexHull(const QVector<QPoint *> &points, QVector<QPoint *> *hull);

// Pixel width of the text summed character by character, a tab counting as four spaces and CR
// and LF as nothing.
int textWidth(const QFontMetrics *metrics, const QString &text);
// The width of one character as textWidth counts it.
int characterWidth(const QFontMetrics &metrics, QChar c);
// The line walk of plain text, as notes are painted and measured: onLine(first, last, width,
// byLineFeed) for every line, in order. A character that does not fit the inner width opens the
// next line (the line before it may be empty); a line feed that fits ends its line and is part of
// it (byLineFeed), one that does not is an ordinary character of the next line. The width a line
// feed leaves is carried into the next line. After a final line feed comes an empty last line
// (first one past last). Each character is as wide as widthOf gives it.
template <class Width, class OnLine>
void walkPlainLinesBy(const QString &text, Width &&widthOf, qint64 avail, OnLine &&onLine)
{
    qint64 lineWidth = 0;
    int first = 0;
    int last = -1;
    const QChar *chars = text.constData();
    for (int i = 0, n = text.size(); i < n; ++i) {
        const QChar c = chars[i];
        const int w = widthOf(c);
        last = i;
        if (lineWidth + w > avail) {
            onLine(first, i - 1, lineWidth, false);
            first = i;
            lineWidth = w;
        } else if (c == QLatin1Char('\n')) {
            onLine(first, i, lineWidth, true);
            first = i + 1;
            lineWidth = w;
        } else {
            lineWidth += w;
        }
    }
    if (last != -1)
        onLine(first, last, lineWidth, false);
}
// The same, each character as wide as characterWidth gives it with the metrics.
template <class OnLine>
void walkPlainLines(const QString &text, const QFontMetrics &m, qint64 avail, OnLine &&onLine)
{
    walkPlainLinesBy(text, [&m](QChar c) { return characterWidth(m, c); }, avail, std::forward<OnLine>(onLine));
}
// onBegin, then onChar(index, character) for each character until it returns true, then
// onEnd; unset callbacks are skipped.
void forEachCharacter(const QString &text, const std::function<void()> &onBegin,
                      const std::function<bool(int, const QString &)> &onChar,
                      const std::function<void()> &onEnd);
// The document's font: its family at its pixel size (a size of 0 or below keeps the default size).
QFont documentFont();
// The font of a note's plain text: family and pixel size of the document when the note uses
// the default style, else its own.
QFont noteFont(const NoteRef *note);
// Its alignment (an Alignment value) by the same rule.
int noteAlignment(const NoteRef *note);
// 20 for a connection point; else the widest single character plus twice the edge width.
int minimumNoteWidth(const NoteRef *note);
// Fits the bound of a plain-text note to its text, keeping the left edge, the centre or the
// right edge as the note is aligned, and the top.
void autofitNoteBound(NoteRef *note);
// Sets the bound's size to the pixel size of the shape's PNG picture, unless the placement is
// scalable or has no readable picture.
void fitShapeToImage(ShapeRef *shape);

}}} // namespace com::vorlen::utils
