// The arranging commands of the operations and context menus: the selected notes and shapes
// aligned on a common edge or centre, spread evenly, given the width or height of the largest,
// fitted to their content, and several selected notes merged into one. Selected links take no
// part (though distributing counts them in the selection's size). Each command that applies is
// one undo step.
#pragma once

#include "shell/modules/featuremodule.h"

class MainWindow;

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class GeneralOperationsElement : public FeatureModule {
public:
    // Every command but fitToMinWidth needs two selected elements of any kind, and then commits
    // and repaints even when nothing moved.
    static void fitToMinWidth(MainWindow *window);
    // The nodes in the order of their centres, from the first edge to the last, with equal gaps.
    static void distributeHorizontalEdges(MainWindow *window);
    static void distributeVerticalEdges(MainWindow *window);
    // The centres at equal steps from the first centre.
    static void distributeHorizontalCenters(MainWindow *window);
    static void distributeVerticalCenters(MainWindow *window);
    static void alignTop(MainWindow *window);
    // On the mean of the centres.
    static void alignVerticalCenter(MainWindow *window);
    static void alignBottom(MainWindow *window);
    static void alignLeft(MainWindow *window);
    static void alignHorizontalCenter(MainWindow *window);
    static void alignRight(MainWindow *window);
    static void makeSameWidth(MainWindow *window);
    static void makeSameHeight(MainWindow *window);
    // The first selected note takes the texts of the others, in selection order, one per line;
    // the others go, and with them a note that no placement shows any more. The first is then
    // the only selected element.
    static void mergeNotes(MainWindow *window);
};
extern GeneralOperationsElement *generalOperationsElementModule;

// Built at start; lives for the whole run.
void registerGeneralOperationsElement();

}}}}} // namespace com::vorlen::pinwell::ui::basic
