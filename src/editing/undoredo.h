// Undo and redo: Ctrl+Z and Ctrl+Y (exactly) fire the actions, which the menus fire too. While a
// note is edited in place they step the editor's own text history; otherwise the document's
// history of committed changes, after which nothing is selected.
#pragma once

#include "shell/modules/featuremodule.h"

class MainWindow;
QT_BEGIN_NAMESPACE
class QKeyEvent;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class UndoKey : public FeatureModule {};
class RedoKey : public FeatureModule {};
class UndoMenu : public FeatureModule {};
class RedoMenu : public FeatureModule {};
extern UndoKey *undoKeyModule;
extern RedoKey *redoKeyModule;
extern UndoMenu *undoMenuModule;
extern RedoMenu *redoMenuModule;

// Each built by the first firing of its event, which it hears; they live for the whole run.
void registerRedoMenu();
void registerUndoMenu();
void registerRedoKey();
void registerUndoKey();

void undoKey(MainWindow *window, QKeyEvent *event);
void redoKey(MainWindow *window, QKeyEvent *event);
void undoAction(MainWindow *window);
void redoAction(MainWindow *window);
// The document's step: the open transaction goes, the last committed change is taken back (or
// done again), the selection is emptied and the canvas repainted.
void undoDocument(MainWindow *window);
void redoDocument(MainWindow *window);

}}}}} // namespace com::vorlen::pinwell::ui::basic
