// The property viewer and the property strip follow what the user works on (ModifyProperties):
// every selection event hands both trees the selection, else the note in editing, else the
// document; a refresh asked for while a mouse button is held waits for its release. The module
// also owns Alt+Z (show the viewer) and Escape (close it), and re-measures notes whose text
// style changed.
#pragma once

#include "panels/ndeuielement.h"
#include "shell/modules/featuremodule.h"

#include <QList>
#include <QObject>
#include <functional>

class MainWindow;
class QKeyEvent;
class QMouseEvent;

namespace com { namespace vorlen { namespace pinwell {
namespace doc {
class NoteRef;
class SingleDocDocumentElement;
} // namespace doc

namespace ui { namespace basic {

class ModifyProperties : public FeatureModule {
public:
    static void onSelectedDocumentElement(MainWindow *window);
    static void onSelectedNoteRef(MainWindow *window);
    static void onSelectedShapeRef(MainWindow *window);
    static void onSelectedDocument(MainWindow *window);
    static void onMouseUp(MainWindow *window, QMouseEvent *event);
    static void onKeyPress(MainWindow *window, QKeyEvent *event);
    static void onSingleDocChanged(doc::SingleDocDocumentElement *element);

    static void refreshNotes(MainWindow *window);
    static void refreshShapes(MainWindow *window);
    static void refreshDocument(MainWindow *window);
    // Fits notes to their text again after a change of their style: every note placement when
    // the document's style changed, the placement itself when one changed. Not while an undo or
    // redo replays, and not for a note being re-measured (its new bound is a change as well).
    static void remeasureChangedNotes(doc::SingleDocDocumentElement *element);

    // The elements providers; each returns a new list that the caller deletes.
    // The selection in its order; else the note in editing; else the document.
    static ::com::vorlen::ui::NdeuiElements *selectedOrEdited();
    // The selected note placements; else the note in editing; else nothing.
    static ::com::vorlen::ui::NdeuiElements *selectedNoteRefs();
    // The selected shape placements.
    static ::com::vorlen::ui::NdeuiElements *selectedShapeRefs();
};

extern ModifyProperties *modifyPropertiesModule;
void registerModifyProperties();

// What ModifyProperties keeps between events; created at load.
class DataChangedCtx : public QObject {
public:
    // The note placements being re-measured right now.
    QList<::com::vorlen::doc::NewDocumentElement *> remeasureGuard;
    // The refresh waiting for the mouse button's release.
    enum { NoRefresh = 1, RefreshNotes = 2, RefreshShapes = 3, RefreshDocument = 4 };
    int pendingRefresh = NoRefresh;
    // The buttons held now, and how a note placement is fitted to its text; tests replace them.
    std::function<Qt::MouseButtons()> mouseButtons;
    std::function<void(doc::NoteRef *)> measure;
    DataChangedCtx();
};

DataChangedCtx *dataChangedCtx();

}} // namespace ui::basic
}}} // namespace com::vorlen::pinwell
