// The document painter: the whole current document in z-order, with the group borders and the
// drawing hooks on which other parts draw on top; and the pieces that the note and shape
// painters share: the outline of a placed node and the z-order number. Painters draw in document
// coordinates on a painter that the caller has transformed.
#pragma once

#include "docmodel/diagram/diagram.h"

#include <QFont>
#include <QPolygonF>
#include <QPointer>
#include <QRectF>
#include <QVector>
#include <functional>
#include <memory>

class MainWindow;
QT_BEGIN_NAMESPACE
class QPainter;
class QRectF;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// Paints the current document in the document font: every entry of the z-order list from
// bottom to top (shapes, notes, links on visible layers; the bottom entry numbered n - 1, the
// top 0), then the dotted group borders while the document shows them. fireHooks switches the
// per-element hooks, OnAfterDrawAllNote and OnAfterDrawAll on (without them a picture carries
// none of the canvas's marks); OnBeforeDrawAllNote always fires. onlySelected paints only the selected entries when there is a selection (their numbers
// stay those of the whole list), and only the borders of groups whose members are all selected.
void paintDocument(MainWindow *window, QPainter *painter, bool fireHooks, bool onlySelected);
void paintWholeDocument(MainWindow *window, QPainter *painter, bool fireHooks);
// The same for a caller that needs only the pixels inside `area` (device coordinates of the
// painter): there they are those paintWholeDocument gives; elsewhere anything may be drawn.
// Elements that certainly paint nothing inside are left out, hooks included. (paintDocument
// does the same for the painter's clip or device.)
void paintWholeDocumentIn(MainWindow *window, QPainter *painter, bool fireHooks, const QRectF &area);
// The same with the hooks, for the canvas: the entries that may paint inside come from the
// paint index (PaintIndex), so that the cost follows what the area shows, not the document's
// size; the pixels inside `area` are those of paintWholeDocument.
void paintIndexedDocument(MainWindow *window, QPainter *painter, const QRectF &area);
// The entries of the paint order that paintIndexedDocument paints for `area` (device coordinates
// of the painter), ascending; false when it walks every entry instead (z-order numbers shown, or
// an area it cannot place).
bool indexedEntries(QPainter *painter, const QRectF &area, QVector<int> *entries);
// paintIndexedDocument a slice of its walk at a time: the entries of `entries` (as
// indexedEntries gave them for `area`) from `from` on, at most `most` of them and, once `nanos`
// have passed (unless it is negative), no more after the first; with what comes before the
// first entry when `from` is 0, and what comes after the last (the group borders and the closing
// hooks) when the slice reaches the end. Answers where the next slice starts (the count: done).
// Slices painted in order, each on a painter of its own with the same transform and clip and
// nothing else set, give the pixels of paintIndexedDocument, as long as the document does not
// change in between.
int paintIndexedSlice(MainWindow *window, QPainter *painter, const QRectF &area, const QVector<int> &entries,
                      int from, int most, qint64 nanos);

// Where an entry of the paint order can be under a point: a note's or shape's bound, a link's
// hit area (linkHitArea) with its tolerance in window pixels.
struct PlacedBox {
    enum Kind { None, Node, Link };
    QRectF box;
    Kind kind = None;
    int tolerance = 0;
};
PlacedBox placedBoxOf(const doc::GraphicElement *e);

// The placed boxes of a document's paint order, for the hit tests that search from the top for
// what lies under a point: they pass the entries elsewhere without a look. The paint index keeps
// one in step with the document (paintedWalk).
struct DocumentWalk {
    bool known = false;
    QPointer<doc::SingleDoc> document;
    // The view scale the link tolerances are taken at.
    double scale = 1;
    QVector<PlacedBox> placedBoxes;
    // The walk was made over this document with as many entries as it has now.
    bool covers(const doc::SingleDoc *doc) const
    {
        return known && doc && document == doc && placedBoxes.size() == doc->zOrderRefList()->count();
    }
    // The entries whose placed box can hold the document point (a link's grown by its tolerance
    // at the walk's scale, as withinHitArea grows it), highest index first: the entries a search
    // from the top for what lies under a point needs to look at, and possibly a few more. The
    // first call after the boxes were set files them by place, so that each later one looks at
    // the few entries near the point only.
    QVector<int> entriesAt(double x, double y) const;

    // The entry's placed box was replaced: the boxes filed by place find it wherever it is now.
    void placedBoxChanged(int index);

    // When set, answers entriesAt in place of the boxes filed here (the paint index's filing).
    std::function<QVector<int>(double, double)> finder;

    struct PlacedGrid;
    mutable std::shared_ptr<const PlacedGrid> placedGrid;
};

// The dotted hull of a group's note and shape members, each grown by 10 on every side, closed
// on its first point; null when the group has no such member.
QPolygonF groupBorder(const doc::Group *group);

// What the painter draws from a placed node's bound and content: every placement of the content
// (their text is the content's), the links at them, the connection points whose curves lean on
// them, the hierarchy connectors of the nodes above them and their own, and the borders of the
// groups holding them. Taken just before and again after a change of the node, it says where the
// document picture changed.
struct NodeFootprint {
    // False when more may follow the change (a markup note that lays other elements out inside
    // it): only a full render is sure then.
    bool bounded = false;
    // Where all that paints, with the room of the hooks' marks beside each piece (document
    // coordinates).
    QVector<QRectF> areas;
    // The paint-order elements among it, whose boxes a walk keeps, and whether painting each
    // leaves antialiasing on for what follows; the groups whose borders it takes.
    QVector<const doc::GraphicElement *> elements;
    QVector<bool> antialiasing;
    QVector<const doc::Group *> groups;
    // Their borders while the document shows them (empty otherwise), and how far beside an edge
    // its pen and marks reach. Each border is one dotted path: the edges before the first that
    // moved keep their pixels.
    QVector<QPolygonF> borders;
    double borderReach = 0;
};
NodeFootprint nodeFootprint(MainWindow *window, doc::GeNode *node);

// The device box of what `paint` draws on a painter with the transform and the clip (device
// pixels) given, found by painting on a device that keeps nothing: each drawing call's box grown
// by half its pen and a pixel. Null when it draws nothing.
QRectF paintedBox(const QTransform &transform, const QRect &clip, const std::function<void(QPainter *)> &paint);

// The room beside an element's own drawing that the hooks' marks (badges, frames, numbers) and
// pens may take, for the document font's height.
double markRoom(int fontHeight);

// The outline kind of the node ("Rect", "RoundRect", "Ellipse", "Hexagon" or "Diamond"; "None"
// draws nothing) in the border width and colour of its style source (the document's when the
// node uses the default style), with its outline hook. The painter's brush is left as it is.
void paintElementFrame(MainWindow *window, QPainter *painter, doc::GeNode *node);

// The decimal number with its baseline starting at (x, y), in the painter's pen and font, while
// the configuration shows z-order numbers.
void paintZOrderNumber(int x, int y, int number, QPainter *painter);

}}}}} // namespace com::vorlen::pinwell::ui::basic
