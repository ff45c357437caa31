/*
 * Paints an SVG document by walking its DOM tree once, in document order. load refuses deep
 * nesting before it builds the tree; render then starts an SvgWalk at the root, which carries the
 * colours, the outlines met so far and the pixel counts through the recursion. A path element
 * draws nothing itself: its outline is stored by id until a use element paints it. An svg element
 * with a viewBox is drawn into a pixmap of its own, which is then drawn onto the painter of the
 * level above. Going past the total pixel budget sets a flag that stops the rest of the walk.
 */
#include "lang/svg/oxsvgrender.h"

#include "lang/svg/oxsvgpathd.h"
#include "lang/svg/oxsvgtransform.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

namespace com { namespace vorlen { namespace lang { namespace parser {

using svg::OxSvgAction;
using svg::OxSvgCall;
using svg::OxSvgPathD;
using svg::OxSvgTransform;
using svg::deleteParseResult;

namespace {

double plainNumber(const QString &text)
{
    const double v = text.toDouble();
    return std::isfinite(v) ? v : 0.0;
}

bool isFinite(const QTransform &t)
{
    for (double v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
        if (!std::isfinite(v))
            return false;
    return true;
}

// Whether elements nest deeper than limit. The stream reader keeps no tree and
// does not recurse; when it meets an error first, the DOM reader gives its own verdict.
bool nestsDeeperThan(const QString &text, int limit)
{
    // The root counts as 1, so with a limit of 1000 the 1001st open element ends the scan at once.
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > limit)
            return true;
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return false;
}

// A picture's pixel size after the caps, and the factor its content is scaled by.
struct PictureSize {
    int width = 0;
    int height = 0;
    // Picture pixels per unit of the wanted size: 1 when no cap applies, less when one does.
    double factor = 1.0;
};

// Works out the capped size, or returns false and leaves out untouched. With the full budget of
// 8388608, a 4000 by 4000 picture passes the side cap but not the area cap, so the factor becomes
// about 0.724 and the picture 2896 by 2896. The size test is written as a negated comparison so
// that NaN fails it too.
bool fitPicture(double width, double height, qint64 budget, PictureSize *out)
{
    // less than a pixel is an empty picture, which paints nothing
    if (!(width >= 1 && height >= 1) || !std::isfinite(width) || !std::isfinite(height) || budget < 1)
        return false;
    const double side = OxSvgRender::maxPictureSide;
    double f = std::min({1.0, side / width, side / height});
    if (width * f * height * f > double(budget))
        f = std::sqrt(double(budget) / width / height);
    // Sides of 1e308 each are finite, yet their area overflows and the root above underflows to 0.
    if (!(f > 0))
        return false;
    // A long thin picture can shrink to less than a pixel on one side; it keeps one pixel there.
    out->width = std::max(1, int(width * f));
    out->height = std::max(1, int(height * f));
    out->factor = f;
    return true;
}

// The state of one render call, shared by every element of the walk.
class SvgWalk {
public:
    // The pen is 10 wide in user units, so its strokes shrink and grow with the transform in
    // force.
    SvgWalk(OxSvgRender *render, const QRectF &target, const QColor &colour, bool scalable)
        : render_(render), pen_(colour, 10), brush_(colour), colour_(colour), target_(target), scalable_(scalable)
    {
    }

    // Whether the walk went past the total budget; then nothing more is drawn.
    bool failed() const { return failed_; }

    // Handles one element and then its children. An svg element leaves early because it sets up
    // its own painter and visits its children itself.
    void visit(const QDomElement &e, QPainter *p, int depth)
    {
        // load already limits nesting, but document is a public field that can be filled without
        // load, so the recursion has its own limit.
        if (depth > OxSvgRender::maxNesting || failed_)
            return;
        const QString tag = e.tagName();
        if (tag == QLatin1String("svg")) {
            visitSvg(e, p, depth);
            return;
        }
        if (tag == QLatin1String("path"))
            keepOutline(e);
        // A transform on any other element, such as path or rect, has no effect.
        const bool moves = (tag == QLatin1String("g") || tag == QLatin1String("use")) &&
                           e.hasAttribute(QStringLiteral("transform"));
        const QTransform saved = p->transform();
        if (moves)
            applyTransform(e.attribute(QStringLiteral("transform")), p);
        if (tag == QLatin1String("use"))
            paintUse(e, p);
        else if (tag == QLatin1String("rect"))
            paintRect(e, p);
        // Children are visited whatever the tag and under this element's transform; this is how
        // paths inside defs are reached.
        visitChildren(e, p, depth);
        // restoring the saved transform undoes the calls exactly, in reverse order
        if (moves)
            p->setTransform(saved);
    }

private:
    void visitChildren(const QDomElement &e, QPainter *p, int depth)
    {
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            visit(c, p, depth + 1);
    }

    // The fallback covers a missing attribute only. One that is present but unreadable, such as
    // "100%", gives 0, and with a viewBox a width of 0 paints nothing.
    double lengthOr(const QDomElement &e, const QString &name, double fallback)
    {
        return e.hasAttribute(name) ? render_->toLength(e.attribute(name)) : fallback;
    }

    void visitSvg(const QDomElement &e, QPainter *p, int depth)
    {
        const double width = lengthOr(e, QStringLiteral("width"), 800);
        const double height = lengthOr(e, QStringLiteral("height"), 600);
        const double x = lengthOr(e, QStringLiteral("x"), 0);
        const double y = lengthOr(e, QStringLiteral("y"), 0);
        const QStringList box = e.attribute(QStringLiteral("viewBox")).split(QLatin1Char(' '));
        // a viewBox of fewer than four numbers is ignored
        if (!e.hasAttribute(QStringLiteral("viewBox")) || box.size() < 4) {
            // Without a usable viewBox no picture is made: the children draw straight onto the
            // painter, shifted by x and y, and are not cut to width and height.
            const QTransform saved = p->transform();
            p->setTransform(QTransform::fromTranslate(x, y), true);
            visitChildren(e, p, depth);
            p->setTransform(saved);
            return;
        }
        const double vbX = render_->toLength(box.at(0));
        const double vbY = render_->toLength(box.at(1));
        const double vbW = render_->toLength(box.at(2));
        const double vbH = render_->toLength(box.at(3));
        // the scale below divides by the sizes: a picture without area paints nothing
        if (!(width > 0 && height > 0))
            return;
        // Viewbox units per pixel on each axis. A viewBox of 1000 by 500 in a 100 by 100 picture
        // gives 10 and 5; s becomes 10 and the centring (0, 250), so the content is 50 pixels high
        // with 25 free above and below.
        const double sx = vbW / width;
        const double sy = vbH / height;
        // the larger scale fits the whole viewBox; the other axis is centred
        double s;
        QPointF centring;
        if (sx > sy) {
            s = sx;
            centring = QPointF(0, (sx * height - vbH) / 2);
        } else {
            s = sy;
            centring = QPointF((sy * width - vbW) / 2, 0);
        }
        // Refuses sizes of 0 or less and NaN, since 1 / s is used below.
        if (!(s > 0))
            return;

        // The xmlns attribute decides this, not the depth in the tree.
        const bool outermost = e.hasAttribute(QStringLiteral("xmlns"));
        QTransform t;
        double pixelsW = width;
        double pixelsH = height;
        if (outermost) {
            // only the target-sized corner is drawn back: a larger picture is not kept
            pixelsW = std::min(std::max(target_.width(), width), std::ceil(target_.width()));
            pixelsH = std::min(std::max(target_.height(), height), std::ceil(target_.height()));
            // Calls on t act on points in reverse order: a point is centred first, then scaled by
            // 1 / s, then moved by the viewBox origin, and stretched to the target last.
            if (scalable_)
                t.scale(target_.width() / width, target_.height() / height);
            t.translate(-vbX / s, -vbY / s);
        }
        t.scale(1 / s, 1 / s);
        t.translate(centring.x(), centring.y());

        // Pictures of enclosing svg elements are still alive here, so what they hold is taken off
        // the budget for this one.
        PictureSize size;
        if (!fitPicture(pixelsW, pixelsH, OxSvgRender::pictureBudget - livePixels_, &size))
            return;
        // every picture of the walk counts, alive or gone: past the total the render fails
        const qint64 pixels = qint64(size.width) * size.height;
        if (pixels > OxSvgRender::renderBudget - spentPixels_) {
            failed_ = true;
            return;
        }
        // Counted before the checks below, so a picture that is then given up still uses up its
        // share.
        spentPixels_ += pixels;
        // Multiplying from this side applies the factor after everything else in t, that is, in
        // picture pixels.
        t *= QTransform::fromScale(size.factor, size.factor);
        // A tiny s can make 1 / s infinite.
        if (!isFinite(t))
            return;
        QPixmap picture(size.width, size.height);
        if (picture.isNull())
            return;
        picture.fill(Qt::transparent);
        livePixels_ += pixels;
        {
            // The inner block ends this painter before the picture is drawn. A new QPainter has no
            // brush, so drawPath strokes outlines without filling them, as render arranges for the
            // caller's painter.
            QPainter pp(&picture);
            pp.setRenderHint(QPainter::Antialiasing);
            pp.setPen(pen_);
            pp.setTransform(t, true);
            visitChildren(e, &pp, depth);
        }
        livePixels_ -= pixels;
        // A nested picture went past the budget, so this half-drawn one is dropped.
        if (failed_)
            return;
        // The source area shrinks by the factor while the destination keeps its full size, which
        // stretches a capped picture back.
        const double f = size.factor;
        if (outermost)
            p->drawPixmap(target_, picture, QRectF(0, 0, target_.width() * f, target_.height() * f));
        else
            p->drawPixmap(QRectF(x, y, width, height), picture, QRectF(0, 0, width * f, height * f));
    }

    // A later path with the same id replaces the earlier one. Path data that does not parse gives
    // an empty outline, which paints nothing.
    void keepOutline(const QDomElement &e)
    {
        if (!e.hasAttribute(QStringLiteral("id")) || !e.hasAttribute(QStringLiteral("d")))
            return;
        QList<QObject *> *actions = OxSvgPathD::instance()->parse(e.attribute(QStringLiteral("d")));
        // kept as the finished outline: every use of a glyph draws the same path
        outlines_.insert(e.attribute(QStringLiteral("id")), svgOutline(*actions));
        deleteParseResult(actions);
    }

    // Each call is combined in front of the current transform, so the last one acts on points
    // first: with "translate(10,0) scale(2)" the point x = 3 goes to 6 and then to 16. A text that
    // does not parse yields no calls and changes nothing.
    void applyTransform(const QString &text, QPainter *p)
    {
        QList<QObject *> *calls = OxSvgTransform::instance()->parse(text);
        for (QObject *o : *calls) {
            auto *call = static_cast<OxSvgCall *>(o);
            const int n = call->params->size();
            const double p0 = n > 0 ? call->params->at(0)->value : 0.0;
            QTransform op;
            if (call->name == QLatin1String("translate")) {
                op = QTransform::fromTranslate(p0, n > 1 ? call->params->at(1)->value : 0.0);
            } else if (call->name == QLatin1String("scale")) {
                // A single number scales both axes.
                const double p1 = n > 1 ? call->params->at(1)->value : p0;
                if (p0 == 0 || p1 == 0)
                    continue; // a scale by 0 cannot be undone
                op = QTransform::fromScale(p0, p1);
            } else {
                continue;
            }
            // A call that would overflow the combined transform is skipped; the calls after it
            // still apply.
            if (isFinite(op * p->transform()))
                p->setTransform(op, true);
        }
        deleteParseResult(calls);
    }

    void paintUse(const QDomElement &e, QPainter *p)
    {
        if (!e.hasAttribute(QStringLiteral("xlink:href")))
            return;
        // an outline not met yet (one defined later) paints nothing
        const auto it = outlines_.constFind(e.attribute(QStringLiteral("xlink:href")).mid(1));
        if (it == outlines_.constEnd())
            return;
        // The fill uses brush_ explicitly because the painter has none; drawPath then adds just
        // the stroke.
        p->fillPath(*it, brush_);
        p->drawPath(*it);
    }

    // Reads plain numbers, so unlike the svg sizes a value in ex counts as 0 here.
    void paintRect(const QDomElement &e, QPainter *p)
    {
        const QRectF r(plainNumber(e.attribute(QStringLiteral("x"))), plainNumber(e.attribute(QStringLiteral("y"))),
                       plainNumber(e.attribute(QStringLiteral("width"))),
                       plainNumber(e.attribute(QStringLiteral("height"))));
        p->fillRect(r, colour_);
        p->drawRects(&r, 1);
    }

    OxSvgRender *render_;
    const QPen pen_;
    const QBrush brush_;
    const QColor colour_;
    const QRectF target_;
    const bool scalable_;
    // Shared by all nested pictures, so an outline met in one svg element can be used in any later
    // one.
    QHash<QString, QPainterPath> outlines_;
    // Rises and falls as pictures come and go, whereas spentPixels_ only rises.
    qint64 livePixels_ = 0;
    qint64 spentPixels_ = 0;
    // Stays set once raised, so one walk object serves one render.
    bool failed_ = false;
};

} // namespace

// Replays the commands while keeping the current point, the start of the subpath for Z, and the
// last quadratic control point for T. An action whose command is not exactly one character is
// passed over without touching that state.
QPainterPath svgOutline(const QList<QObject *> &actions)
{
    QPainterPath path;
    QPointF current;
    QPointF start;
    QPointF control;
    bool afterQuad = false;
    for (QObject *o : actions) {
        auto *a = static_cast<OxSvgAction *>(o);
        if (a->command.size() != 1)
            continue;
        const double p0 = a->param(0);
        const double p1 = a->param(1);
        bool quad = false;
        switch (a->command.at(0).unicode()) {
        case 'M':
        case 'm': // both absolute
            current = start = QPointF(p0, p1);
            path.moveTo(current);
            break;
        case 'Z':
        case 'z':
            path.closeSubpath();
            current = start;
            break;
        case 'Q':
            control = QPointF(p0, p1);
            current = QPointF(a->param(2), a->param(3));
            path.quadTo(control, current);
            quad = true;
            break;
        // After "Q 10 20 20 0" the control is (10, 20) and the current point (20, 0), so "T 40 0"
        // reflects the control to (30, -20).
        case 'T':
            // the reflection of the last control point; after anything else a straight segment
            control = afterQuad ? 2 * current - control : QPointF(p0, p1);
            current = QPointF(p0, p1);
            path.quadTo(control, current);
            quad = true;
            break;
        case 'L':
            current = QPointF(p0, p1);
            path.lineTo(current);
            break;
        case 'l':
            current += QPointF(p0, p1);
            path.lineTo(current);
            break;
        case 'H':
            current.setX(p0);
            path.lineTo(current);
            break;
        case 'h':
            current.rx() += p0;
            path.lineTo(current);
            break;
        case 'V':
            current.setY(p0);
            path.lineTo(current);
            break;
        case 'v':
            current.ry() += p0;
            path.lineTo(current);
            break;
        default: // C c S s q t A a I i: not drawn, and the state stays as it was
            // With the flag carried over, a T after Q and a skipped A still reflects the control
            // point of the Q.
            quad = afterQuad;
            break;
        }
        afterQuad = quad;
    }
    return path;
}

OxSvgRender::OxSvgRender(const QString &fontName, int fontPixelSize)
{
    QFont font(fontName, -1, -1, false);
    // QFont takes only pixel sizes above 0.
    if (fontPixelSize > 0)
        font.setPixelSize(fontPixelSize);
    exPixels = QFontMetrics(font).horizontalAdvance(QStringLiteral("x"));
}

bool OxSvgRender::load(QString svg)
{
    // Cleared first, so each failing return leaves an empty document rather than the previous one.
    document = QDomDocument();
    // Must come before setContent, whose recursion this limit bounds.
    if (nestsDeeperThan(svg, maxNesting))
        return false;
    QDomDocument parsed;
    if (!parsed.setContent(svg))
        return false;
    document = parsed;
    return true;
}

bool OxSvgRender::render(QPainter *painter, const QRectF &target, const QColor &colour, bool scalable)
{
    if (!painter || !painter->isActive())
        return false;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(colour, 10));
    const QDomElement root = document.documentElement();
    if (root.isNull() || !std::isfinite(target.x()) || !std::isfinite(target.y()) ||
        !std::isfinite(target.width()) || !std::isfinite(target.height()))
        return false;
    // the painter's own brush would fill outlines in a second colour
    const QBrush brush = painter->brush();
    painter->setBrush(Qt::NoBrush);
    SvgWalk walk(this, target, colour, scalable);
    walk.visit(root, painter, 0);
    painter->setBrush(brush);
    // On failure, whatever already reached the painter stays there.
    return !walk.failed();
}

double OxSvgRender::exSize() { return exPixels; }

// With exPixels at 7, "2ex" is 14; "ex" alone is 0.
double OxSvgRender::toLength(QString text)
{
    if (text.endsWith(QLatin1String("ex")))
        return plainNumber(text.left(text.size() - 2)) * exSize();
    return plainNumber(text);
}

}}}} // namespace com::vorlen::lang::parser
