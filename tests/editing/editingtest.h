// Shared ground of the editing tests: a canvas whose selection is set plainly, as a read document
// has it, and whose elements are known to the document utility, so that recorded changes can be
// undone.
#pragma once

#include "canvas/canvastest.h"
#include "canvas/windowtest.h"
#include "shell/flow/flow.h"

#include <QVector>

namespace editingtest {

using namespace canvastest;

// Subscriptions a test keeps for its whole run: each listened to from now on, all ended together.
class Subscriptions {
public:
    Subscriptions() = default;
    Subscriptions(const Subscriptions &) = delete;
    Subscriptions &operator=(const Subscriptions &) = delete;
    ~Subscriptions() { clear(); }
    // Loops the wait unit for good.
    void listen(com::vorlen::utils::GU *wait)
    {
        com::vorlen::utils::GU *unit = com::vorlen::utils::makeLoop(wait);
        unit->start();
        m_units << unit;
    }
    void clear()
    {
        for (com::vorlen::utils::GU *u : m_units)
            com::vorlen::utils::deleteFlow(u);
        m_units.clear();
    }

private:
    QVector<com::vorlen::utils::GU *> m_units;
};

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
