// Where the painter draws what follows a placed node: the pieces are painted, without hooks, on
// a device that only notes where each drawing call lands.
#include "canvas/paint/documentpainter.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>
#include <cmath>
#include <limits>

#include "canvas/geometry/elementgeometry.h"
#include "canvas/geometry/selection.h"
#include "canvas/paint/arrangementpainter.h"
#include "canvas/paint/linkpainter.h"
#include "canvas/paint/notepainter.h"
#include "canvas/paint/shapepainter.h"
#include "docmodel/diagram/singledocutil.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::utils::documentFont;
using ::com::vorlen::utils::documentLayer;
using ::com::vorlen::utils::belongsToDocument;
using ::com::vorlen::utils::isConnectionPoint;

namespace {

// Collects the device box of every drawing call, grown by half the pen and a pixel of
// antialiasing; text by its item's advance, ascent and descent.
class ExtentEngine : public QPaintEngine {
public:
    ExtentEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    QRectF box;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            transform = state.transform();
        if (state.state() & QPaintEngine::DirtyPen)
            halfPen = std::max(1.0, state.pen().widthF()) / 2;
    }

    void drawPath(const QPainterPath &path) override { add(path.controlPointRect(), halfPen); }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override
    {
        add(QPolygonF(QVector<QPointF>(points, points + count)).boundingRect(), halfPen);
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        QVector<QPointF> p;
        p.reserve(count);
        for (int i = 0; i < count; ++i)
            p << QPointF(points[i]);
        drawPolygon(p.constData(), count, mode);
    }
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(QRectF(lines[i].p1(), lines[i].p2()).normalized(), halfPen);
    }
    void drawLines(const QLine *lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(QRectF(QPointF(lines[i].p1()), QPointF(lines[i].p2())).normalized(), halfPen);
    }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(rects[i].normalized(), halfPen);
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(QRectF(rects[i]).normalized(), halfPen);
    }
    void drawEllipse(const QRectF &r) override { add(r.normalized(), halfPen); }
    void drawEllipse(const QRect &r) override { add(QRectF(r).normalized(), halfPen); }
    void drawPoints(const QPointF *points, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(QRectF(points[i], points[i]), halfPen);
    }
    void drawPoints(const QPoint *points, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(QRectF(QPointF(points[i]), QPointF(points[i])), halfPen);
    }
    void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) override { add(r.normalized(), 0); }
    void drawImage(const QRectF &r, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
    {
        add(r.normalized(), 0);
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &, const QPointF &) override { add(r.normalized(), 0); }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        add(QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent()).normalized(), 0);
    }

private:
    QTransform transform;
    double halfPen = 0.5;

    void add(const QRectF &r, double grow)
    {
        const QRectF device = transform.mapRect(r.adjusted(-grow, -grow, grow, grow)).adjusted(-1, -1, 1, 1);
        box = box.isNull() ? device : box.united(device);
    }
};

class ExtentDevice : public QPaintDevice {
public:
    ExtentEngine engine;
    QPaintEngine *paintEngine() const override { return const_cast<ExtentEngine *>(&engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 1 << 30;
        case PdmWidthMM:
        case PdmHeightMM:
            return (1 << 30) / 96 * 25;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }
};

// The pieces of a footprint, each painted alone, in document coordinates.
class Footprint {
public:
    Footprint(MainWindow *window) : window(window), font(documentFont()), metrics(font), room(markRoom(metrics.height()))
    {
        f.bounded = true;
    }

    NodeFootprint f;

    // What `paint` draws, with the room of the marks beside it; whether it left antialiasing on.
    template <class Paint>
    bool area(Paint &&paint)
    {
        ExtentDevice device;
        QPainter painter(&device);
        painter.setFont(font);
        paint(&painter);
        const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
        painter.end();
        const QRectF &box = device.engine.box;
        if (!box.isNull())
            f.areas << box.adjusted(-room, -room, room, room);
        return antialiased;
    }

    // A paint-order entry: a node with its connectors, or a link.
    void entry(GraphicElement *e)
    {
        if (!e || f.elements.contains(e))
            return;
        bool antialiased = false;
        if (e->typeCode() == TypeLinkRef) {
            auto *link = static_cast<LinkRef *>(e);
            const Layer *layer = link->link() ? documentLayer(link->link()->layer()) : nullptr;
            if (!layer || !layer->visible())
                return;
            // the number stands between the two centres, wherever the ends are drawn
            const GeNode *from = link->fromNoteRef();
            const GeNode *to = link->toNoteRef();
            if (from && from->bound() && to && to->bound()) {
                const QPointF m = (::com::vorlen::utils::boundCentre(from->bound())
                                   + ::com::vorlen::utils::boundCentre(to->bound())) / 2;
                f.areas << QRectF(m, m).adjusted(-room, -room, room, room);
            }
            antialiased = area([&](QPainter *p) { paintLink(window, p, link, 0, false); });
        } else if (e->typeCode() == TypeNoteRef) {
            auto *note = static_cast<NoteRef *>(e);
            antialiased = area([&](QPainter *p) {
                paintNote(window, p, &metrics, note, false);
                paintArrangementLines(p, note);
            });
            boundArea(note);
        } else if (e->typeCode() == TypeShapeRef) {
            auto *shape = static_cast<ShapeRef *>(e);
            antialiased = area([&](QPainter *p) {
                paintShape(window, p, shape, false);
                paintArrangementLines(p, shape);
            });
            boundArea(shape);
        } else {
            return;
        }
        f.elements << e;
        f.antialiasing << antialiased;
    }

    // A node that draws curves through itself towards its neighbours.
    void connectionPoint(GeNode *node)
    {
        if (isConnectionPoint(node))
            entry(node);
    }

    // The bound itself, for the marks that hooks put on it even where nothing else is drawn.
    void boundArea(const GeNode *node)
    {
        if (const Rect *b = node->bound()) {
            const QRectF r = QRectF(QPointF(b->left, b->top), QPointF(double(b->left) + b->width, double(b->top) + b->height))
                                 .normalized();
            f.areas << r.adjusted(-room, -room, room, room);
        }
    }

    void group(const Group *g)
    {
        if (f.groups.contains(g))
            return;
        f.groups << g;
        const SingleDocProps *props = SingleDocUtil::currentDocument()->props();
        f.borders << (props->showGroupBorder() ? groupBorder(g) : QPolygonF());
        f.borderReach = std::abs(double(props->border())) + 2 + room;
    }

private:
    MainWindow *window;
    const QFont font;
    const QFontMetrics metrics;
    const double room;
};

// A markup note that lays other placed elements out inside it moves them as its text changes.
bool placesOthers(const GeNode *node)
{
    if (node->typeCode() != TypeNoteRef)
        return false;
    const auto *note = static_cast<const NoteRef *>(node);
    if (note->textMode() != int(TextMode::OX_TEXT))
        return false;
    for (const Container *record : note->incContainerList()->list()) {
        if (record && record->node())
            return true;
    }
    return false;
}

} // namespace

QRectF paintedBox(const QTransform &transform, const QRect &clip, const std::function<void(QPainter *)> &paint)
{
    ExtentDevice device;
    QPainter painter(&device);
    painter.setFont(documentFont());
    painter.setClipRect(clip);
    painter.setTransform(transform);
    paint(&painter);
    painter.end();
    return device.engine.box;
}

NodeFootprint nodeFootprint(MainWindow *window, GeNode *node)
{
    if (!node || !node->bound())
        return NodeFootprint();
    QVector<GeNode *> placements;
    if (node->typeCode() == TypeNoteRef && static_cast<NoteRef *>(node)->note()) {
        for (NoteRef *r : static_cast<NoteRef *>(node)->note()->noteRefList()->list()) {
            if (r && r->bound() && belongsToDocument(r))
                placements << r;
        }
    }
    if (!placements.contains(node))
        placements.prepend(node);

    Footprint print(window);
    for (GeNode *p : placements) {
        if (placesOthers(p))
            return NodeFootprint();
        print.entry(p);
    }
    const QVector<Group *> groups = SingleDocUtil::currentDocument()->groupList()->list();
    for (GeNode *p : placements) {
        for (LinkRef *link : p->inGeList()->list() + p->outGeList()->list()) {
            if (!link || !belongsToDocument(link))
                continue;
            print.entry(link);
            print.connectionPoint(link->fromNoteRef());
            print.connectionPoint(link->toNoteRef());
        }
        // connectors from the nodes above end at this one, and a connection point below curves
        // towards it
        for (GeNode *upper : p->upperNodeList()->list()) {
            if (!upper || !belongsToDocument(upper))
                continue;
            if (isConnectionPoint(upper))
                print.entry(upper);
            else
                print.area([&](QPainter *painter) { paintArrangementLines(painter, upper); });
        }
        for (GeNode *lower : p->lowerNodeList()->list()) {
            if (lower && belongsToDocument(lower))
                print.connectionPoint(lower);
        }
        for (const Group *g : groups) {
            if (g && g->memberList()->contains(p))
                print.group(g);
        }
    }
    return print.f;
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
