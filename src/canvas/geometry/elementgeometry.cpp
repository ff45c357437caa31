/*
 * Works out where notes, shapes and links lie in the current document, for picking, rubber-band
 * selection and fitting bounds. Link questions share one chain: borderSegment joins the borders of
 * the two end nodes, shiftSegment moves that line sideways, and the tests measure against the
 * result. A missing node or bound yields no segment, which the tests read as no hit. Text sizes
 * all build on characterWidth; autofitNoteBound gets its measurements through a cache shared
 * between notes. Layers, fonts and edge width are read from the current document at each call, so
 * there must be one.
 */
#include "canvas/geometry/elementgeometry.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <memory>

#include "canvas/geometry/geometry.h"
#include "canvas/geometry/numeric.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/diagram/singledocutil.h"
#include "shell/ui/offthread.h"

namespace com { namespace vorlen { namespace utils {

using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::utils::math;

namespace {

constexpr double pi = 3.141592653589793;
constexpr double halfPi = pi / 2;
constexpr double twoPi = 2 * pi;

// Looked up afresh on each call and not kept, so results follow a switch to another document.
SingleDocProps *documentProps() { return SingleDocUtil::currentDocument()->props(); }

// A placement without note content counts as empty text; the placement itself must not be null.
QString noteText(const NoteRef *note) { return note->note() ? note->note()->text() : QString(); }

} // namespace

std::optional<QPointF> borderPointFrom(const QPointF &from, const Rect *r)
{
    if (!r)
        return std::nullopt;
    // The intersection comes back as a heap object that the caller has to free, hence the
    // unique_ptr.
    const std::unique_ptr<DPoint> p(rectBorderIntersection(from.x(), from.y(), r->left, r->top, r->width, r->height));
    if (!p)
        return std::nullopt;
    return QPointF(p->x, p->y);
}

int characterWidth(const QFontMetrics &metrics, QChar c)
{
    // a line break shows nothing: fonts without a glyph for it would give it a box's width, which
    // would widen lines and shift the caret after every break
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
        return 0;
    // A tab is a fixed width, not a jump to a tab stop: with a space of 4 pixels it takes 16
    // wherever it stands in the line.
    return c == QLatin1Char('\t') ? 4 * metrics.horizontalAdvance(QLatin1Char(' ')) : metrics.horizontalAdvance(c);
}

// Halves are kept: left 10 and width 5 give 12.5. The bound must not be null.
QPointF boundCentre(const Rect *r) { return {r->left + r->width * 0.5, r->top + r->height * 0.5}; }

std::optional<LinkSegment> borderSegment(const Rect *from, const Rect *to)
{
    if (!from || !to)
        return std::nullopt;
    // Each border point is sought from the opposite node's centre, so both lie on the line through
    // the two centres. Coinciding centres leave no direction and give no segment.
    const std::optional<QPointF> pt = borderPointFrom(boundCentre(from), to);
    const std::optional<QPointF> pf = borderPointFrom(boundCentre(to), from);
    if (!pt || !pf)
        return std::nullopt;
    return LinkSegment{*pt, *pf};
}

std::optional<LinkSegment> shiftSegment(const LinkSegment &segment, int offset, double minLength)
{
    const double dx = segment.fromEnd.x() - segment.toEnd.x();
    const double dy = segment.fromEnd.y() - segment.toEnd.y();
    const double len = std::sqrt(dx * dx + dy * dy);
    // Written as a negation so that a NaN length is refused as well. It also keeps the division
    // below away from a zero length, provided minLength is above 0.
    if (!(len >= minLength))
        return std::nullopt;
    // Rounding can push the quotient slightly past 1 or -1, where acos would return NaN; the clamp
    // prevents that. acos covers only 0 to pi, so a negative dy is mirrored into the other half of
    // the circle.
    double a = std::acos(std::clamp(dx / len, -1.0, 1.0));
    if (dy < 0)
        a = twoPi - a;
    const double o = offset;
    // With toEnd (0, 0), fromEnd (10, 0) and offset 5 the angle is 0 and the shift is (0, -5), so
    // a positive offset moves this link towards smaller y. A negative offset moves it to the other
    // side.
    const QPointF shift(o * std::cos(a - halfPi), o * std::sin(a - halfPi));
    return LinkSegment{segment.toEnd + shift, segment.fromEnd + shift, a};
}

std::optional<LinkSegment> offsetLinkSegment(const LinkRef *link, double minLength)
{
    if (!link)
        return std::nullopt;
    const GeNode *fromNode = link->fromNoteRef();
    const GeNode *toNode = link->toNoteRef();
    const std::optional<LinkSegment> border =
        borderSegment(fromNode ? fromNode->bound() : nullptr, toNode ? toNode->bound() : nullptr);
    // The direction as the painter measures it, so that a link is picked where it is drawn.
    return border ? shiftSegment(*border, link->offset(), minLength) : std::nullopt;
}

// Writes the tolerance only when it returns a box, and needs a valid pointer for it. A layer width
// of 4 gives 2 + 5 = 7 window pixels.
std::optional<QRectF> linkHitArea(const LinkRef *link, int *tolerance)
{
    const Link *content = link ? link->link() : nullptr;
    // A link on a layer the document does not have is not hittable (nor drawn).
    const Layer *layer = content ? documentLayer(content->layer()) : nullptr;
    const Rect *F = layer && link->fromNoteRef() ? link->fromNoteRef()->bound() : nullptr;
    const Rect *T = layer && link->toNoteRef() ? link->toNoteRef()->bound() : nullptr;
    if (!F || !T)
        return std::nullopt;
    *tolerance = layer->width() / 2 + linkPickMargin;
    // A hit lies within the tolerance of the segment, beside it and not beyond its ends, which
    // lie in the end nodes' bounds moved by the offset.
    const double reach = std::abs(double(link->offset()));
    // Both edges of each bound enter the minimum and maximum, so a negative width or height still
    // gives a proper box. Adding in doubles avoids int overflow.
    const double left = std::min({double(F->left), double(F->left) + F->width, double(T->left), double(T->left) + T->width});
    const double right = std::max({double(F->left), double(F->left) + F->width, double(T->left), double(T->left) + T->width});
    const double top = std::min({double(F->top), double(F->top) + F->height, double(T->top), double(T->top) + T->height});
    const double bottom = std::max({double(F->top), double(F->top) + F->height, double(T->top), double(T->top) + T->height});
    return QRectF(QPointF(left - reach, top - reach), QPointF(right + reach, bottom + reach));
}

bool withinHitArea(const QRectF &area, int tolerance, double x, double y, double scale)
{
    // a unit more for the rounding of the segment's ends
    const double d = tolerance / scale + 1;
    // The tolerance is in window pixels and is divided by the scale to reach document units: 7
    // pixels at scale 2 make 3.5, plus the extra unit 4.5. The scale must not be 0.
    return area.left() - d <= x && x <= area.right() + d && area.top() - d <= y && y <= area.bottom() + d;
}

bool hitTestLink(const LinkRef *link, double x, double y)
{
    int tolerance = 0;
    const std::optional<QRectF> area = linkHitArea(link, &tolerance);
    // The box test comes first because it needs no border intersections or trigonometry; most of
    // the work below is spared for points far from the link. It must never be tighter than the
    // exact test, or links would miss hits.
    if (!area || !withinHitArea(*area, tolerance, x, y, currentScale()))
        return false;
    const std::optional<LinkSegment> segment = offsetLinkSegment(link);
    if (!segment)
        return false;
    const QPointF &pt = segment->toEnd;
    const QPointF &pf = segment->fromEnd;
    const double d = distanceToLine(x, y, pt.x(), pt.y(), pf.x(), pf.y());
    if (!(currentScale() * d < tolerance))
        return false;
    const double span = pointDistance(pt.x(), pt.y(), pf.x(), pf.y());
    return pointDistance(x, y, pt.x(), pt.y()) < span && pointDistance(x, y, pf.x(), pf.y()) < span;
}

std::optional<LinkSegment> linkSpanHit(const LinkRef *link, double x, double y)
{
    const Link *content = link ? link->link() : nullptr;
    const Layer *layer = content ? documentLayer(content->layer()) : nullptr;
    if (!layer)
        return std::nullopt;
    const std::optional<LinkSegment> segment = offsetLinkSegment(link, geometryTolerance);
    if (!segment)
        return std::nullopt;
    const QPointF &pt = segment->toEnd;
    const QPointF &pf = segment->fromEnd;
    const int tolerance = layer->width() / 2 + linkPickMargin;
    if (!(currentScale() * distanceToLine(x, y, pt.x(), pt.y(), pf.x(), pf.y()) < tolerance))
        return std::nullopt;
    // A product is zero or negative when the coordinate lies between the two ends or on one of
    // them. One axis suffices, since a level link has no extent in y: for ends (0, 10) and (100,
    // 10), the point (50, 12) gives -2500 in x and passes, though y gives 4.
    if ((x - pf.x()) * (x - pt.x()) <= 0 || (y - pt.y()) * (y - pf.y()) <= 0)
        return segment;
    return std::nullopt;
}

Layer *documentLayer(int index)
{
    const auto *layers = SingleDocUtil::currentDocument()->layerList();
    return index >= 0 && index < layers->count() ? layers->at(index) : nullptr;
}

bool linkIntersectsRect(const LinkRef *link, int x, int y, int width, int height)
{
    const std::optional<LinkSegment> segment = offsetLinkSegment(link);
    if (!segment)
        return false;
    const QPointF &pt = segment->toEnd;
    const QPointF &pf = segment->fromEnd;
    // Testing the ends first catches a link wholly inside the rectangle, which crosses none of its
    // edges. The edge loop below catches one that passes through with both ends outside.
    if (pointInRect(x, y, width, height, truncInt(pt.x()), truncInt(pt.y()))
        || pointInRect(x, y, width, height, truncInt(pf.x()), truncInt(pf.y())))
        return true;
    const double l = x;
    const double t = y;
    const double r = l + width;
    const double b = t + height;
    const double edges[4][4] = {{l, t, r, t}, {r, b, r, t}, {r, b, l, b}, {l, b, l, t}};
    for (const auto &e : edges) {
        const std::unique_ptr<DPoint> p(segmentIntersection(pt.x(), pt.y(), pf.x(), pf.y(), e[0], e[1], e[2], e[3]));
        if (p)
            return true;
    }
    return false;
}

bool nodeContainsPoint(const GeNode *node, int x, int y) { return node && rectContainsPoint(node->bound(), x, y); }

bool nodeIntersectsRect(const GeNode *node, int x, int y, int width, int height)
{
    return node && rectIntersects(node->bound(), x, y, width, height);
}

Rect *boundOf(SingleDocDocumentElement *e)
{
    if (!e || (e->typeCode() != TypeNoteRef && e->typeCode() != TypeShapeRef))
        return nullptr;
    // The cast relies on the type check above: only note and shape placements are treated as
    // GeNode here.
    return static_cast<GeNode *>(e)->bound();
}

// Copies the numbers into the caller's Rect, so later changes to the node's bound do not show in
// it. Without a node or bound the target keeps its old values.
void copyBound(const GeNode *node, Rect *target)
{
    const Rect *b = node ? node->bound() : nullptr;
    if (!b || !target)
        return;
    target->left = b->left;
    target->top = b->top;
    target->width = b->width;
    target->height = b->height;
}

void boundingRectOfNodes(const QVector<GraphicElement *> &elements, Rect *target)
{
    if (!target)
        return;
    qint64 minLeft = 1000000000;
    qint64 minTop = 1000000000;
    qint64 maxRight = -1000000000;
    qint64 maxBottom = -1000000000;
    for (GraphicElement *e : elements) {
        const Rect *b = boundOf(e);
        if (!b)
            continue;
        minLeft = std::min<qint64>(minLeft, b->left);
        minTop = std::min<qint64>(minTop, b->top);
        // Sums are taken in 64 bits, as left + width can pass the int range. A single node with
        // left 10 and width 20 gives a maxRight of 30 and a final width of 21.
        maxRight = std::max(maxRight, qint64(b->left) + b->width);
        maxBottom = std::max(maxBottom, qint64(b->top) + b->height);
    }
    target->left = clampToInt(minLeft);
    target->top = clampToInt(minTop);
    target->width = clampToInt(maxRight - minLeft + 1);
    target->height = clampToInt(maxBottom - minTop + 1);
}

void convexHull(const QVector<QPoint *> &points, QVector<QPoint *> *hull)
{
    if (points.isEmpty() || !hull)
        return;
    // The leftmost point is sure to be on the hull; among equal x the first in the list is taken.
    QPoint *q = points.first();
    for (QPoint *p : points) {
        if (p->x() < q->x())
            q = p;
    }
    // Products of coordinate differences can exceed 64 bits for bounds near the int limits.
    const auto turnsRight = [](const QPoint *q, const QPoint *r, const QPoint *s) {
        // A difference of two ints needs up to 33 bits, so a product can need more than 64. The
        // sign of a - b tells on which side of the line from q to r the point s lies; zero means
        // collinear and keeps r.
        const __int128 a = __int128(qint64(r->x()) - q->x()) * (qint64(s->y()) - q->y());
        const __int128 b = __int128(qint64(s->x()) - q->x()) * (qint64(r->y()) - q->y());
        return a - b < 0;
    };
    for (;;) {
        QPoint *r = q;
        for (QPoint *s : points) {
            if (s == q)
                continue;
            // The first other point becomes the candidate, and any point to its side replaces it,
            // so r ends as the next corner. For (0, 0), (4, 0), (4, 4), (0, 4) the hull becomes
            // (4, 0), (4, 4), (0, 4), (0, 0).
            if (r == q || turnsRight(q, r, s))
                r = s;
        }
        // Each round either appends a point not yet in the hull or returns, so the loop ends. The
        // start point is appended only when the walk comes back to it. The hull should come in
        // empty, as points already in it can stop the walk early.
        if (r == q || hull->contains(r))
            return;
        hull->append(r);
        q = r;
    }
}

int textWidth(const QFontMetrics *metrics, const QString &text)
{
    if (!metrics)
        return 0;
    int sum = 0;
    // Characters are measured singly, so kerning between neighbours does not count; this matches
    // the widths walkPlainLines uses to break lines.
    for (QChar c : text)
        sum += characterWidth(*metrics, c);
    return sum;
}

void forEachCharacter(const QString &text, const std::function<void()> &onBegin,
                      const std::function<bool(int, const QString &)> &onChar,
                      const std::function<void()> &onEnd)
{
    if (onBegin)
        onBegin();
    for (int i = 0; i < text.length(); ++i) {
        if (onChar && onChar(i, QString(text.at(i))))
            break;
    }
    // Runs after an early stop too, so whatever onBegin set up can be closed here.
    if (onEnd)
        onEnd();
}

namespace {

QFont pixelFont(const QString &family, int size)
{
    QFont font(family);
    // A size of 0 or below would only make Qt complain; such a font keeps the default size.
    if (size > 0)
        font.setPixelSize(size);
    return font;
}

} // namespace

QFont documentFont() { return pixelFont(documentProps()->fontName(), documentProps()->fontSize()); }

QFont noteFont(const NoteRef *note)
{
    if (!note)
        return QFont();
    if (note->useDefaultStyle())
        return documentFont();
    return pixelFont(note->fontName(), note->fontSize());
}

int noteAlignment(const NoteRef *note)
{
    if (!note)
        return int(Alignment::AlignLeft);
    return note->useDefaultStyle() ? documentProps()->alignment() : note->alignment();
}

int minimumNoteWidth(const NoteRef *note)
{
    if (!note)
        return 0;
    if (note->connector())
        return 20;
    const QFontMetrics metrics(noteFont(note));
    int widest = 0;
    // Empty text leaves the widest at 0, and the result is then just the two edges.
    for (QChar c : noteText(note))
        widest = std::max(widest, characterWidth(metrics, c));
    return clampToInt(widest + 2 * qint64(documentProps()->edgeWidth()));
}

namespace {

// What a fitted note's size follows: its text in its font.
struct TextFit {
    // lineHeight is the height of one line, maxWidth the widest line without edges, and extra the
    // height added by line feeds, so the first line is not in extra.
    int lineHeight = 0;
    qint64 maxWidth = 0;
    qint64 extra = 0;
};

TextFit measureTextFit(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    TextFit fit;
    fit.lineHeight = metrics.height() + noteLineGap;
    qint64 lineWidth = 0;
    for (QChar c : text) {
        const int w = characterWidth(metrics, c);
        if (c == QLatin1Char('\n')) {
            // A line feed starts the next line at its own width, which characterWidth makes 0.
            // With characters 8 wide and a line height of 16, "ab", a line feed and "c" give
            // maxWidth 16 and extra 16.
            lineWidth = w;
            fit.extra += fit.lineHeight;
        } else {
            lineWidth += w;
        }
        fit.maxWidth = std::max(fit.maxWidth, lineWidth);
    }
    return fit;
}

// Fits already measured, by font family, pixel size and text: a step that moves thousands of
// notes measures each again, and a moved note's text and font have seldom changed. The text is
// shared with the note, not copied.
struct FitKey {
    QString family;
    int pixelSize = 0;
    QString text;
    bool operator==(const FitKey &other) const
    {
        // The cheap size comparison goes first and the text, possibly long, last.
        return pixelSize == other.pixelSize && family == other.family && text == other.text;
    }
};

// QHash finds this through the key's namespace, so it must stay beside FitKey. It may use only
// what operator== compares, or equal keys could land in different places.
uint qHash(const FitKey &key, uint salt = 0)
{
    return ::qHash(key.text, salt) ^ ::qHash(key.family, salt) ^ uint(key.pixelSize);
}

constexpr int fitCacheLimit = 1 << 16;

QHash<FitKey, TextFit> &fitCache()
{
    static QHash<FitKey, TextFit> fits;
    // Emptied when the document goes: the texts it shares are that document's, and would keep
    // its memory (scattered through what it took) from going back to the system.
    static const int watching = SingleDocUtil::instance()->addWatcher([](::com::vorlen::doc::NewDocumentElement *e, ::com::vorlen::doc::OperationType type) {
        // once the window has shown the new document, as the document itself
        if (type == ::com::vorlen::doc::OpDelete && isDocumentRoot(e))
            freeOffWindowThread(fits, 200);
    });
    Q_UNUSED(watching);
    return fits;
}

// The note must not be null. Edge width is left out of the result, so changing it does not make
// cached fits wrong.
TextFit textFitOf(const NoteRef *note)
{
    const bool own = !note->useDefaultStyle();
    const int size = own ? note->fontSize() : documentProps()->fontSize();
    // a font without a pixel size follows the application's default size: not kept
    if (size <= 0)
        return measureTextFit(noteFont(note), noteText(note));
    // The key holds the font actually in force, not where it came from. Notes with their own style
    // and default-style notes share an entry when family, size and text agree, and a changed
    // document font simply leads to another key.
    FitKey key{own ? note->fontName() : documentProps()->fontName(), size, noteText(note)};
    QHash<FitKey, TextFit> &fits = fitCache();
    const auto found = fits.constFind(key);
    if (found != fits.constEnd())
        return found.value();
    const TextFit fit = measureTextFit(pixelFont(key.family, size), key.text);
    // A full cache is dropped whole, with no record of use to maintain; fits still needed are
    // measured again. Results are returned by value, so clearing cannot invalidate one already
    // handed out.
    if (fits.size() >= fitCacheLimit)
        fits.clear();
    fits.insert(key, fit);
    return fit;
}

} // namespace

void autofitNoteBound(NoteRef *note)
{
    if (!note)
        return;
    const TextFit fit = textFitOf(note);
    const int lineHeight = fit.lineHeight;
    const qint64 pad = 2 * qint64(documentProps()->edgeWidth());
    const qint64 maxWidth = fit.maxWidth;
    const qint64 extra = fit.extra;
    // plain numbers until a change is known: a Rect is a QObject, and a step that moves
    // thousands of notes fits each
    const Rect *b = note->bound();
    const int currentLeft = b ? b->left : 0;
    const int currentTop = b ? b->top : 0;
    const int currentWidth = b ? b->width : 0;
    const int newWidth = clampToInt(pad + maxWidth);
    // The first line's height is added here, on top of one per line feed in extra. With an edge
    // width of 3, a line height of 16 and one line feed, the height is 16 + 6 + 16 = 38.
    const int newHeight = clampToInt(extra + pad + lineHeight);
    qint64 left = currentLeft;
    const int alignment = noteAlignment(note);
    // With left 100, width 50 and a new width of 30, right alignment moves left to 120 and keeps
    // the right edge at 150; centring moves it to 110 and keeps the middle at 125.
    if (alignment == int(Alignment::AlignRight))
        left = qint64(currentLeft) + currentWidth - newWidth;
    else if (alignment == int(Alignment::AlignCenter))
        left = currentLeft + (qint64(currentWidth) - newWidth) / 2;
    const int fittedLeft = clampToInt(left);
    // An unchanged note stops here, with no Rect created and no modifyBound call. A note without a
    // bound always goes on and gets one at top 0.
    if (b && b->left == fittedLeft && b->top == currentTop && b->width == newWidth && b->height == newHeight)
        return;
    note->modifyBound(new Rect(fittedLeft, currentTop, newWidth, newHeight));
}

void fitShapeToImage(ShapeRef *shape)
{
    if (!shape || shape->scalable())
        return;
    const Shape *content = shape->shape();
    if (!content || content->image().isEmpty())
        return;
    QImage picture;
    // The picture is stored as base64 text of a PNG. If it cannot be decoded, the bound stays as
    // it was.
    if (!picture.loadFromData(QByteArray::fromBase64(content->image().toLatin1()), "PNG"))
        return;
    // Works on a clone, which keeps the position, and passes it to modifyBound; the live bound is
    // not edited in place.
    Rect *fitted = shape->bound() ? shape->bound()->clone() : new Rect();
    fitted->width = picture.width();
    fitted->height = picture.height();
    shape->modifyBound(fitted);
}

}}} // namespace com::vorlen::utils
