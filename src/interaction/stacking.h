// Stacking the selected notes and shapes in a column under the topmost of them, 10 units apart,
// lined up on its left edge, its right edge or its centre (the operations and context menus);
// and the small sort by which every arranging command orders the selected nodes.
#pragma once

#include "shell/modules/featuremodule.h"
#include "docmodel/diagram/diagram.h"

#include <QList>
#include <functional>

class MainWindow;

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// compare(a, b) >= 1 puts b before a.
using NodeComparison = std::function<int(doc::GeNode *a, doc::GeNode *b)>;

// An exchange sort: for each i, for each later j, list[i] and list[j] swap when compare(list[i],
// list[j]) >= 1. Ascending by the comparison; equal nodes keep no guaranteed order.
void sortElements(QList<doc::GeNode *> &list, const NodeComparison &compare);

// a - b held in the int range, so that comparing far bounds keeps its sign.
int compareCoordinates(qint64 a, qint64 b);

// The selected note and shape placements that have a bound, in selection order.
QList<doc::GeNode *> selectedNodes();

class StackGraphicElement : public FeatureModule {
public:
    static void stackLeft(MainWindow *window);
    static void stackRight(MainWindow *window);
    static void stackCenter(MainWindow *window);
};
extern StackGraphicElement *stackGraphicElementModule;

// Built at start; lives for the whole run.
void registerStackGraphicElement();

}}}}} // namespace com::vorlen::pinwell::ui::basic
