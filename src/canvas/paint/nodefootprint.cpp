// Where the painter draws what follows a placed node: the pieces are painted, without hooks, on
// a device that only notes where each drawing call lands.
#include "canvas/paint/documentpainter.h"
#include "canvas/paint/extentdevice.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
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
