// Shared ground of the editing tests: a canvas whose selection is set plainly, as a read document
// has it, and whose elements are known to the document utility, so that recorded changes can be
// undone.
#pragma once

#include "canvas/canvastest.h"
#include "canvas/windowtest.h"

namespace editingtest {

using namespace canvastest;

inline void select(Canvas &c, GraphicElement *e)
{
    c.root->appendToSelectedRefList(e);
    e->setSelected(true);
}

// Ids for the placements and their contents.
inline void registerElementsOf(Canvas &c)
{
    windowtest::registerElements();
    for (ZOrderRef *z : c.root->zOrderRefList()->list()) {
        if (auto *node = dynamic_cast<GeNode *>(z->geRef()))
            c.util.context->idOf(Canvas::contentOf(node));
    }
}

} // namespace editingtest
