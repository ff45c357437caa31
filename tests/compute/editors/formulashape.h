// Shared by the program tests that write a formula into a shape of a saved document: the shape's
// picture before, and the one shape as the program saved it.
#pragma once

#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"

namespace formulashape {

using namespace canvastest;

// A plain blue picture, without any glyph.
const QString oldSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"60\">"
                       "<rect width=\"120\" height=\"60\" fill=\"#88aaff\"/></svg>";

// The one shape of a saved document: "formula|mode|oxsvg|bound", and its picture.
inline QString savedShape(const QString &path, QString *svg)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return QString();
    const auto refs = SingleDocUtil::currentDocument()->shapeRefList()->list();
    if (refs.size() != 1 || !refs.first()->shape())
        return QString("shapes: %1").arg(refs.size());
    const ShapeRef *r = refs.first();
    *svg = r->shape()->svg();
    return QString("%1|%2|%3|%4").arg(r->shape()->formula()).arg(r->shapeMLMode()).arg(r->oxsvg()).arg(rectText(r->bound()));
}

} // namespace formulashape
