// The system's own SVG painter: draws the subset of SVG that typeset formulas
// use (nested svg pictures with viewBox, glyph outlines in defs, g and use with
// translate and scale, rect bars) in one colour.
#pragma once

#include <QColor>
#include <QDomDocument>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

namespace com { namespace vorlen { namespace lang { namespace parser {

// The outline that a path-data action list describes. Only M m Z z Q T L l H h
// V v draw; the other letters are skipped. Each command uses its first numbers
// (missing ones read as 0); further numbers are ignored.
QPainterPath svgOutline(const QList<QObject *> &actions);

class OxSvgRender : public QObject {
public:
    // One ex is the width of "x" in the given font (the document's font name
    // and pixel size); a size of 0 or less keeps the family's default size.
    OxSvgRender(const QString &fontName, int fontPixelSize);

    // Reads the SVG text, without namespace processing (attributes such as
    // "xlink:href" are matched by their literal names). False, with an empty
    // document, for malformed XML and for elements nested deeper than maxNesting.
    virtual bool load(QString svg);
    // Paints the loaded document into target (painter coordinates) in colour.
    // scalable stretches the outermost picture to fill the target; otherwise it
    // keeps its own size and is cut to the target. Leaves the painter's
    // transform and brush as they were and its pen set to the drawing pen.
    // False when there was nothing to paint or the render went past its total
    // budget, at which it stopped drawing.
    virtual bool render(QPainter *painter, const QRectF &target, const QColor &colour, bool scalable);
    virtual double exSize();
    // "2ex" is two ex sizes; otherwise the text as a plain number; anything else
    // (other units, blanks, infinities) is 0.
    virtual double toLength(QString text);

    QDomDocument document;
    int exPixels = 0;

    // The DOM reader recurses per level, so a document nested this deep is refused.
    static constexpr int maxNesting = 1000;
    // Pictures of svg elements are capped: a side at maxPictureSide pixels and
    // all pictures alive at once in one render at pictureBudget pixels. A capped
    // picture is drawn at a lower resolution and stretched back into place.
    // All pictures one render makes, one after the other, come to at most
    // renderBudget pixels: a render that needs more fails.
    static constexpr int maxPictureSide = 16384;
    static constexpr qint64 pictureBudget = qint64(1) << 23;
    static constexpr qint64 renderBudget = qint64(1) << 24;
};

}}}} // namespace com::vorlen::lang::parser
