// Shared ground of the canvas tests: a fresh document and configuration per test, and a
// builder for placed notes, shapes, layers and links at given bounds.
#pragma once

#include <QMetaType>
#include <functional>

#include "docmodel/config/configtestutil.h"
#include "docmodel/diagram/diagramtest.h"

namespace canvastest {

using namespace diagramtest;
using com::vorlen::pinwell::config::ConfigProps;
using com::vorlen::pinwell::config::ConfigUtil;

// The current view, set plainly.
inline ConfigProps *view() { return ConfigUtil::currentConfig()->props(); }
inline void setView(int zoom, int centerX, int centerY)
{
    view()->setZoom(zoom);
    view()->setCenterX(centerX);
    view()->setCenterY(centerY);
}
// "zoom centerX centerY", for comparisons.
inline QString viewText()
{
    return QString("%1 %2 %3").arg(view()->zoom()).arg(view()->centerX()).arg(view()->centerY());
}
inline QString rectText(const Rect *r)
{
    return r ? QString("%1,%2,%3,%4").arg(r->left).arg(r->top).arg(r->width).arg(r->height) : QString("null");
}

struct Canvas : Doc {
    Canvas() { configtest::freshConfig(); }

    NoteRef *noteAt(int left, int top, int width, int height, const QString &text = QString())
    {
        NoteRef *r = noteRef(note(text));
        r->setBound(new Rect(left, top, width, height));
        return r;
    }
    ShapeRef *shapeAt(int left, int top, int width, int height)
    {
        ShapeRef *r = shapeRef(shape());
        r->setBound(new Rect(left, top, width, height));
        return r;
    }
    Layer *layer(int width)
    {
        auto *l = attached(new Layer());
        l->setWidth(width);
        root->appendToLayerList(l);
        return l;
    }
    // A link placement between two node placements, on the given layer index.
    LinkRef *join(GeNode *from, GeNode *to, int layerIndex = 0)
    {
        Link *l = link(contentOf(from), contentOf(to));
        l->setLayer(layerIndex);
        return linkRef(l, from, to);
    }
    static PdeNode *contentOf(GeNode *n)
    {
        if (auto *note = dynamic_cast<NoteRef *>(n))
            return note->note();
        return static_cast<ShapeRef *>(n)->shape();
    }
    // Takes an element out of the paint order, as if it were not placed there.
    void unplace(GraphicElement *e)
    {
        for (ZOrderRef *z : root->zOrderRefList()->list()) {
            if (z->geRef() == e)
                z->removeOnce();
        }
    }
};

// A 10 by 10 note at (0, 0) linked to a 10 by 10 note at (toLeft, toTop), the link on the
// document's only layer, of the given width.
struct LinkedPair : Canvas {
    NoteRef *from;
    NoteRef *to;
    LinkRef *link;
    explicit LinkedPair(int toLeft = 100, int toTop = 0, int layerWidth = 4)
    {
        layer(layerWidth);
        from = noteAt(0, 0, 10, 10);
        to = noteAt(toLeft, toTop, 10, 10);
        link = join(from, to);
    }
};

// Builds the drawing of one test row.
using BuildDrawing = std::function<void(Canvas &)>;

} // namespace canvastest

Q_DECLARE_METATYPE(canvastest::BuildDrawing)
