// The left double click on the canvas. Two modules hear it, the creating one first: on a link it
// splits the link there, on empty canvas it makes a note or a shape as the settings say, on a
// hyperlink badge or a note it makes nothing; then the editing one opens the note under the pointer.
#pragma once

#include "shell/modules/featuremodule.h"

class MainWindow;
QT_BEGIN_NAMESPACE
class QMouseEvent;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

class NewGraphicElement : public FeatureModule {};
class CheckMainWinDoubleClick : public FeatureModule {};
extern NewGraphicElement *newGraphicElementModule;
extern CheckMainWinDoubleClick *checkMainWinDoubleClickModule;

// The creating module starts with the program, the editing one when the window is complete, so
// that it hears every double click after the creating one. Both stay.
void registerNewGraphicElement();
void registerCheckMainWinDoubleClick();

// Left button and no modifier only. The top-most element under the point decides: a link that the
// point lies on splits (OnSplitLink); otherwise nothing happens on a hyperlink badge or inside a
// note, and elsewhere (also on a shape) OnNewNote or OnNewShape as the settings' double-click
// action says.
void doubleClickCreate(MainWindow *window, QMouseEvent *event);
// Left button, no drawing tool, any modifiers: the first note of the document's note list whose
// box holds the point, keeping clear of the resize bands along its sides, opens in its editor
// (the markup one for a markup note), unless it is the one being edited.
void startEditOnDoubleClick(MainWindow *window, QMouseEvent *event);

}}}}} // namespace com::vorlen::pinwell::ui::crud
