#include "canvas/paint/documentpainter.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <limits>

#include "shell/events/drawevents.h"
#include "canvas/paint/arrangementpainter.h"
#include "canvas/paint/dashedstroke.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/paint/linkpainter.h"
#include "canvas/paint/notepainter.h"
#include "canvas/paint/paintindex.h"
#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"
#include "canvas/paint/shapepainter.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::utils::clampedRect;
using ::com::vorlen::utils::clampToInt;
using ::com::vorlen::utils::convexHull;
using ::com::vorlen::utils::documentFont;
using ::com::vorlen::utils::documentLayer;
using ::com::vorlen::utils::elementOfRef;
using ::com::vorlen::utils::linkHitArea;
using ::com::vorlen::utils::noteAlignment;
using ::com::vorlen::utils::truncInt;

namespace {

QPainterPath pathThrough(const QPolygonF &polygon)
{
    QPainterPath path;
    path.addPolygon(polygon);
    return path;
}

// The z-order number above a node, one document-font height over its top.
void numberAbove(const GeNode *node, int number, int fontHeight, QPainter *painter)
{
    if (const Rect *b = node->bound())
        paintZOrderNumber(b->left, clampToInt(qint64(b->top) - fontHeight), number, painter);
}

} // namespace

QPolygonF groupBorder(const Group *group)
{
    QVector<QPoint> corners;
    for (const GraphicElement *m : group->memberList()->list()) {
        const Rect *b = m && isKindOf(m->typeCode(), TypeGeNode) ? static_cast<const GeNode *>(m)->bound() : nullptr;
        if (!b)
            continue;
        const int left = clampToInt(qint64(b->left) - 10);
        const int top = clampToInt(qint64(b->top) - 10);
        const int right = clampToInt(qint64(b->left) + b->width + 10);
        const int bottom = clampToInt(qint64(b->top) + b->height + 10);
        corners << QPoint(left, top) << QPoint(left, bottom) << QPoint(right, bottom) << QPoint(right, top);
    }
    QVector<QPoint *> points;
    points.reserve(corners.size());
    for (QPoint &p : corners)
        points << &p;
    QVector<QPoint *> hull;
    convexHull(points, &hull);
    QPolygonF polygon;
    for (const QPoint *p : hull)
        polygon << QPointF(*p);
    if (!polygon.isEmpty())
        polygon << polygon.first();
    return polygon;
}

namespace {

// What the painter can still change, in device coordinates: its clip, else its device.
QRectF deviceArea(const QPainter *painter)
{
    if (painter->hasClipping())
        return painter->combinedTransform().mapRect(painter->clipBoundingRect());
    const QPaintDevice *device = painter->device();
    return device ? QRectF(0, 0, device->width(), device->height()) : QRectF();
}

// The device area in document coordinates; empty when unknown, which leaves nothing out.
QRectF documentArea(const QPainter *painter, const QRectF &area)
{
    const QTransform t = painter->combinedTransform();
    if (area.isEmpty() || !t.isInvertible())
        return QRectF();
    return t.inverted().mapRect(area);
}

// The bound as a rectangle of positive size, whatever the signs of its width and height.
QRectF extent(const Rect *b)
{
    return QRectF(QPointF(b->left, b->top), QPointF(double(b->left) + b->width, double(b->top) + b->height)).normalized();
}

// For a walk over every entry that leaves out what lies outside its picture (exports): the box
// outside which an element certainly paints nothing (its hooks' marks included); none when that
// may be anywhere. The margin takes the hooks' marks beside an element (badges, frames) and pen
// widths. Note text may run right and down beyond the bound, so a note's box is open to the
// right and down. No box: nodes with hierarchy connectors and connection points (their lines
// reach other nodes), markup notes (whether they leave antialiasing on for what follows depends
// on their text). The canvas's renders take the paint index's boxes instead.
std::optional<QRectF> paintBox(const GraphicElement *e, const SingleDocProps *props, int fontHeight)
{
    const double margin = markRoom(fontHeight);
    constexpr double open = 1e300;
    switch (e->typeCode()) {
    case TypeShapeRef:
    case TypeNoteRef: {
        const auto *node = static_cast<const GeNode *>(e);
        const Rect *b = node->bound();
        if (!b || node->lowerNodeList()->count() > 0)
            return std::nullopt;
        if (e->typeCode() == TypeNoteRef) {
            const auto *note = static_cast<const NoteRef *>(e);
            if (note->connector() || note->textMode() == int(TextMode::OX_TEXT))
                return std::nullopt;
        }
        // outlines reach half a size beyond the bound, a shape's picture a whole size
        const double border = std::max(std::abs(double(node->border())), std::abs(double(props->border()))) + 10;
        const QRectF box = extent(b);
        const double d = box.width() + box.height() + border + margin;
        if (e->typeCode() == TypeNoteRef) {
            // a centred or right-aligned line wider than the room inside the edges starts left of
            // the bound by as much as the glyphs and the edge take, with the note's own font
            const double reach = d + std::abs(double(props->edgeWidth()));
            const bool leftAligned = noteAlignment(static_cast<const NoteRef *>(e)) == int(Alignment::AlignLeft);
            const double left = leftAligned ? box.left() - reach : -open;
            return QRectF(QPointF(left, box.top() - reach), QPointF(open, open));
        }
        return box.adjusted(-d, -d, d, d);
    }
    case TypeLinkRef: {
        const auto *link = static_cast<const LinkRef *>(e);
        const Rect *F = link->fromNoteRef() ? link->fromNoteRef()->bound() : nullptr;
        const Rect *T = link->toNoteRef() ? link->toNoteRef()->bound() : nullptr;
        const Layer *layer = link->link() ? documentLayer(link->link()->layer()) : nullptr;
        if (!F || !T || !layer || !layer->visible())
            return std::nullopt;
        const double pad = std::abs(double(link->offset())) + 4 * std::abs(double(layer->width())) + margin;
        const QRectF f = extent(F);
        const QRectF t = extent(T);
        return QRectF(QPointF(std::min(f.left(), t.left()), std::min(f.top(), t.top())),
                      QPointF(std::max(f.right(), t.right()), std::max(f.bottom(), t.bottom())))
            .adjusted(-pad, -pad, pad, pad);
    }
    default:
        return std::nullopt;
    }
}

// Whether painting an entry that paintBox bounds switches antialiasing on: a link on a shown
// layer, a node whose content's layer is shown (its connectors' pen).
bool leavesAntialiasing(const GraphicElement *e)
{
    if (e->typeCode() == TypeLinkRef)
        return true;
    const PdeNode *content = isKindOf(e->typeCode(), TypeGeNode)
                                 ? elementOfRef(const_cast<GeNode *>(static_cast<const GeNode *>(e)))
                                 : nullptr;
    const Layer *layer = content ? documentLayer(content->layer()) : nullptr;
    return layer && layer->visible();
}

// Whether a box of paintBox lies wholly outside the area (edges touching count as meeting).
bool outside(const QRectF &box, const QRectF &area)
{
    return box.left() > area.right() || box.top() > area.bottom() || box.right() < area.left()
           || box.bottom() < area.top();
}

bool missesArea(const GraphicElement *e, const SingleDocProps *props, const QRectF &area, int fontHeight)
{
    if (area.isEmpty())
        return false;
    const std::optional<QRectF> box = paintBox(e, props, fontHeight);
    return box && outside(*box, area);
}

} // namespace

PlacedBox placedBoxOf(const GraphicElement *e)
{
    PlacedBox placed;
    if (!e)
        return placed;
    if (isKindOf(e->typeCode(), TypeGeNode)) {
        if (const Rect *b = static_cast<const GeNode *>(e)->bound()) {
            placed.box = extent(b);
            placed.kind = PlacedBox::Node;
        }
    } else if (e->typeCode() == TypeLinkRef) {
        if (const std::optional<QRectF> area = linkHitArea(static_cast<const LinkRef *>(e), &placed.tolerance)) {
            placed.box = *area;
            placed.kind = PlacedBox::Link;
        }
    }
    return placed;
}

namespace {

bool whollySelected(const Group *group)
{
    for (const GraphicElement *m : group->memberList()->list()) {
        if (m && !m->selected())
            return false;
    }
    return true;
}

} // namespace

namespace {

// One entry of the paint order with its number, as the walk paints it.
void paintEntry(MainWindow *window, QPainter *painter, GraphicElement *e, int number, const QFont &font,
                const QFontMetrics &metrics, bool fireHooks)
{
    switch (e->typeCode()) {
    case TypeShapeRef: {
        auto *shape = static_cast<ShapeRef *>(e);
        paintShape(window, painter, shape, fireHooks);
        paintArrangementLines(painter, shape);
        numberAbove(shape, number, metrics.height(), painter);
        break;
    }
    case TypeNoteRef: {
        auto *note = static_cast<NoteRef *>(e);
        painter->setFont(font);
        paintNote(window, painter, &metrics, note, fireHooks);
        paintArrangementLines(painter, note);
        numberAbove(note, number, metrics.height(), painter);
        break;
    }
    case TypeLinkRef: {
        auto *link = static_cast<LinkRef *>(e);
        // a hidden layer hides the whole link, number and hooks included
        const Layer *layer = link->link() ? documentLayer(link->link()->layer()) : nullptr;
        if (layer && layer->visible())
            paintLink(window, painter, link, number, fireHooks);
        break;
    }
    default:
        break;
    }
}

// What follows the entries: OnAfterDrawAllNote, the group borders (those of `groups`, all when
// null) and OnAfterDrawAll.
void paintAfterEntries(MainWindow *window, QPainter *painter, bool fireHooks, bool selectedOnly,
                       const QVector<int> *groups)
{
    SingleDoc *doc = SingleDocUtil::currentDocument();
    const SingleDocProps *props = doc->props();
    // the marks drawn here (hover, band) belong to the canvas, not to a picture of the drawing
    if (fireHooks)
        OnAfterDrawAllNote::fire(window, painter);

    const int width = props->border() == 0 ? 1 : props->border();
    QColor colour = props->borderColor() ? *props->borderColor() : QColor();
    painter->setPen(QPen(colour, width, Qt::DotLine));
    if (props->showGroupBorder()) {
        const QVector<Group *> all = doc->groupList()->list();
        const int count = groups ? groups->size() : all.size();
        for (int k = 0; k < count; ++k) {
            Group *group = all[groups ? groups->at(k) : k];
            // a picture of the selection frames no group that reaches beyond it
            if (!group || (selectedOnly && !whollySelected(group)))
                continue;
            QPolygonF border = groupBorder(group);
            if (border.isEmpty())
                continue;
            drawAnchoredDashedPath(painter, pathThrough(border));
            OnAfterDrawGroupBorder::fire(group, &border, &colour, width);
        }
    }
    if (fireHooks)
        OnAfterDrawAll::fire(window, painter);
}

void paintDocumentIn(MainWindow *window, QPainter *painter, bool fireHooks, bool onlySelected, const QRectF &device)
{
    SingleDoc *doc = SingleDocUtil::currentDocument();
    const SingleDocProps *props = doc->props();
    const QFont font = documentFont();
    const QFontMetrics metrics(font);
    painter->setFont(font);
    OnBeforeDrawAllNote::fire(window, painter);

    const QVector<ZOrderRef *> entries = doc->zOrderRefList()->list();
    int number = entries.size();
    const bool selectedOnly = onlySelected && doc->selectedRefList()->count() > 0;
    const QRectF area = config::ConfigUtil::currentConfig()->props()->showZOrder() ? QRectF()
                                                                                   : documentArea(painter, device);
    for (int index = 0; index < entries.size(); ++index) {
        --number; // skipped entries count as well
        ZOrderRef *entry = entries[index];
        GraphicElement *e = entry ? entry->geRef() : nullptr;
        if (!e || (selectedOnly && !e->selected()))
            continue;
        if (missesArea(e, props, area, metrics.height())) {
            // what a painted entry would leave on the painter for what follows
            if (!painter->testRenderHint(QPainter::Antialiasing) && leavesAntialiasing(e))
                painter->setRenderHint(QPainter::Antialiasing, true);
            continue;
        }
        paintEntry(window, painter, e, number, font, metrics, fireHooks);
    }
    paintAfterEntries(window, painter, fireHooks, selectedOnly, nullptr);
}

} // namespace

void paintDocument(MainWindow *window, QPainter *painter, bool fireHooks, bool onlySelected)
{
    if (painter)
        paintDocumentIn(window, painter, fireHooks, onlySelected, deviceArea(painter));
}

void paintWholeDocument(MainWindow *window, QPainter *painter, bool fireHooks)
{
    paintDocument(window, painter, fireHooks, false);
}

void paintWholeDocumentIn(MainWindow *window, QPainter *painter, bool fireHooks, const QRectF &area)
{
    if (painter)
        paintDocumentIn(window, painter, fireHooks, false, area.intersected(deviceArea(painter)));
}

bool indexedEntries(QPainter *painter, const QRectF &area, QVector<int> *entries)
{
    entries->clear();
    if (!painter)
        return false;
    const QRectF device = area.intersected(deviceArea(painter));
    const QRectF seen = documentArea(painter, device);
    // z-order numbers take the pen and font of whatever was drawn before them: only a walk over
    // every entry draws them as they are
    if (config::ConfigUtil::currentConfig()->props()->showZOrder() || seen.isEmpty())
        return false;
    PaintIndex &index = PaintIndex::instance();
    index.refresh();
    index.entriesIn(seen, entries);
    return true;
}

int paintIndexedSlice(MainWindow *window, QPainter *painter, const QRectF &area, const QVector<int> &entries,
                      int from, int most, qint64 nanos)
{
    const int count = entries.size();
    from = std::min(std::max(from, 0), count);
    if (!painter)
        return from;
    QElapsedTimer clock;
    clock.start();
    PaintIndex &index = PaintIndex::instance();
    index.refresh();
    const QRectF seen = documentArea(painter, area.intersected(deviceArea(painter)));
    SingleDoc *doc = SingleDocUtil::currentDocument();
    const QFont font = documentFont();
    const QFontMetrics metrics(font);
    painter->setFont(font);
    if (from == 0)
        OnBeforeDrawAllNote::fire(window, painter);
    const auto *order = doc->zOrderRefList();
    const int n = order->count();
    // the one piece of painter state an entry hands on: some switch antialiasing on, none off
    const auto antialiasing = [&](int at) {
        if (index.antialiasedAt(at) && !painter->testRenderHint(QPainter::Antialiasing))
            painter->setRenderHint(QPainter::Antialiasing, true);
    };
    const int last = int(std::min<qint64>(count, qint64(from) + std::max(most, 1)));
    int k = from;
    while (k < last && (k == from || nanos < 0 || clock.nsecsElapsed() < nanos)) {
        const int i = entries[k++];
        antialiasing(i);
        const ZOrderRef *entry = i < n ? order->at(i) : nullptr;
        if (GraphicElement *e = entry ? entry->geRef() : nullptr)
            paintEntry(window, painter, e, n - 1 - i, font, metrics, true);
    }
    if (k < count)
        return k;
    antialiasing(n);
    QVector<int> groups;
    const SingleDocProps *props = doc->props();
    if (props->showGroupBorder())
        index.groupsIn(seen, props->border() == 0 ? 1 : std::abs(double(props->border())), &groups);
    paintAfterEntries(window, painter, true, false, &groups);
    return k;
}

void paintIndexedDocument(MainWindow *window, QPainter *painter, const QRectF &area)
{
    if (!painter)
        return;
    QVector<int> entries;
    if (!indexedEntries(painter, area, &entries)) {
        paintDocumentIn(window, painter, true, false, area.intersected(deviceArea(painter)));
        return;
    }
    paintIndexedSlice(window, painter, area, entries, 0, entries.size(), -1);
}

double markRoom(int fontHeight) { return 64 + 4 * fontHeight; }

void paintElementFrame(MainWindow *, QPainter *painter, GeNode *node)
{
    if (!painter || !node || !node->bound())
        return;
    const SingleDocProps *props = SingleDocUtil::currentDocument()->props();
    const bool byDocument = node->useDefaultStyle();
    const int b = byDocument ? props->border() : node->border();
    const QColor *source = byDocument ? props->borderColor() : node->borderColor();
    QColor colour = source ? *source : QColor();
    const int outline = byDocument ? props->outline() : node->outline();
    const int w = b == 0 ? 1 : b;
    painter->setPen(QPen(colour, w, Qt::SolidLine));

    // the bound and the border can be anything an int holds: sizes are summed wide, and the
    // rectangles drawn and reported are held within the coordinate limit
    const qint64 d = b > 0 ? qint64(b) + 10 : 10;
    const qint64 g = d / 2;
    const Rect &r = *node->bound();
    const qint64 L = r.left;
    const qint64 T = r.top;
    const qint64 W = r.width;
    const qint64 H = r.height;
    switch (outline) {
    case int(NoteOutline::Rect): {
        const QRect box = clampedRect(L - g, T - g, W + d, H + d);
        painter->drawRect(box);
        OnAfterDrawRectOutline::fire(node, box.x(), box.y(), box.width(), box.height(), &colour, w);
        break;
    }
    case int(NoteOutline::RoundRect): {
        const QRect box = clampedRect(L - g, T - g, W + d, H + d);
        painter->drawRoundedRect(box, 10.0, 10.0, Qt::AbsoluteSize);
        OnAfterDrawRoundRectOutline::fire(node, box.x(), box.y(), box.width(), box.height(), &colour, w);
        break;
    }
    case int(NoteOutline::Ellipse): {
        // the ellipse through the four corners of the bound
        const double radius = H / 2.0;
        const double ew = std::sqrt(radius * radius + double(W) * W) + radius;
        const double eh = std::sqrt(ew * ew - double(W) * W);
        const int x = truncInt(L - (ew - W) / 2);
        const int y = truncInt(T - (eh - H) / 2);
        const QRect box = clampedRect(x, y, truncInt(ew), truncInt(eh));
        painter->drawEllipse(box);
        OnAfterDrawEllipseOutline::fire(node, box.x(), box.y(), box.width(), box.height(), &colour, w);
        break;
    }
    case int(NoteOutline::Hexagon): {
        const double x0 = L - g;
        const double y0 = T - g;
        const qint64 Wd = W + d;
        const qint64 Hd = H + d;
        QPolygonF polygon(QVector<QPointF>{{x0, y0},
                           {x0 + Wd, y0},
                           {x0 + Wd + double(Hd / 5), y0 + Hd / 2.0},
                           {x0 + Wd, y0 + Hd},
                           {x0, y0 + Hd},
                           {x0 - Hd / 5.0, y0 + Hd / 2.0},
                           {x0, y0}});
        painter->drawPath(pathThrough(polygon));
        OnAfterDrawHexagonOutline::fire(node, &polygon, &colour, w);
        break;
    }
    case int(NoteOutline::Diamond): {
        const double hw = W / 2.0;
        const double hh = H / 2.0;
        QPolygonF polygon(QVector<QPointF>{{L + hw, T - hh},
                           {L + W + hw, T + hh},
                           {L + hw, T + H + hh},
                           {L - hw, T + hh},
                           {L + hw, T - hh}});
        painter->drawPath(pathThrough(polygon));
        OnAfterDrawDiamondOutline::fire(node, &polygon, &colour, w);
        break;
    }
    default:
        break;
    }
}

void paintZOrderNumber(int x, int y, int number, QPainter *painter)
{
    if (painter && config::ConfigUtil::currentConfig()->props()->showZOrder())
        painter->drawText(x, y, QString::number(number));
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
