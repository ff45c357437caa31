/*
 * Connects the program's parts before any of them runs. It first installs callbacks through which
 * lower layers reach the canvas's text measure, the on-screen position of a document rectangle,
 * the picture cache and the shape library's icon list. It then attaches the feature modules to
 * their trigger events in one fixed sequence. Nothing is built here: the modules come to life
 * later, when events such as the program's start or the main window's creation fire, so all of
 * this has to be in place before the first of those events.
 */
#include "app/main/registration.h"

#include "app/main/startupmodules.h"
#include "canvas/view/canvasframe.h"
#include "canvas/marks/hover.h"
#include "canvas/marks/hyperlinkbadges.h"
#include "canvas/marks/lastclick.h"
#include "canvas/paint/notepainter.h"
#include "canvas/view/panzoom.h"
#include "canvas/view/viewtransform.h"
#include "canvas/paint/shapepainter.h"
#include "canvas/drawing/drawtools.h"
#include "compute/editors/shapeeditstate.h"
#include "compute/editors/sympyeditorstate.h"
#include "compute/operations/configcompute.h"
#include "docmodel/diagram/docactions.h"
#include "docmodel/diagram/doctracking.h"
#include "editing/backgroundtray.h"
#include "editing/bisectionnote.h"
#include "editing/contextmenu.h"
#include "editing/copynotes.h"
#include "editing/deletenote.h"
#include "editing/doubleclick.h"
#include "editing/editnote.h"
#include "editing/editoxtextnote.h"
#include "editing/filelistmenu.h"
#include "editing/groups.h"
#include "editing/menubar.h"
#include "editing/newnote.h"
#include "editing/newshape.h"
#include "editing/split.h"
#include "editing/undoredo.h"
#include "editing/viewmenus.h"
#include "interaction/annotationlink.h"
#include "interaction/arrange.h"
#include "interaction/changelinklayer.h"
#include "interaction/controlalttool.h"
#include "interaction/dragnoteedge.h"
#include "interaction/groupselect.h"
#include "interaction/keyboardmove.h"
#include "interaction/linknotes.h"
#include "interaction/mouseselect.h"
#include "interaction/movenotes.h"
#include "interaction/rectselect.h"
#include "interaction/stacking.h"
#include "interaction/zorder.h"
#include "lang/text/oxtexteditor.h"
#include "panels/modifyproperties.h"
#include "panels/schemamanage.h"
#include "tools/capture/ocrextraction.h"
#include "tools/capture/screenshot.h"
#include "tools/export/exportto.h"
#include "tools/library/iconselector.h"
#include "tools/script/runscript.h"
#include "tools/search/searchnote.h"

#include "shell/ui/customwidget.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"

#include <QListView>

namespace com { namespace vorlen { namespace pinwell {

// Call this once, before the application object and the main window exist. Code added here must
// not touch widgets, pixmaps or the window directly; wrap such work in a callback, as the lambdas
// below do, so that it runs only when somebody asks for the result.
void registerModules()
{
    // The program's fixed start-up order; each subsystem's modules join at their places.
    // Registration makes no module and needs no application object.
    // The markup editor, below the canvas, fits the notes it writes with the canvas's measure.
    ui::crud::setNoteMeasure(ui::basic::measureNoteText);
    // Tool windows open clear of the note or shape they work on, wherever the canvas shows it.
    setDocumentRectOnScreen([](const QRect &r) -> QRect {
        // Looked up on each call rather than captured, because no window exists yet when this
        // lambda is installed, and the window can be gone again by the time a tool window asks.
        MainWindow *w = mainWindow();
        // Without a visible window there is no screen position to give, so the answer is a null
        // rectangle, and an empty input gets the same. A caller has to test for it before placing
        // anything.
        if (!w || !w->isVisible() || r.isEmpty())
            return QRect();
        // The far corner is built from left plus width because QRect::right() is one less: a
        // rectangle at 10 with width 100 has right() 109, while its far edge is at 110. Both
        // corners go through the document-to-screen conversion, so the size follows the zoom as
        // well as the position.
        const QPoint first(utils::documentToScreenXRounded(r.left()), utils::documentToScreenYRounded(r.top()));
        const QPoint last(utils::documentToScreenXRounded(r.left() + r.width()),
                          utils::documentToScreenYRounded(r.top() + r.height()));
        // The converted points are relative to the window, and mapToGlobal moves them to screen
        // coordinates. The two-point QRect constructor counts both corners as inside, so corners
        // 100 pixels apart give a width of 101.
        return QRect(w->mapToGlobal(first), w->mapToGlobal(last)).normalized();
    });
    // A placement whose picture goes out of date lets the kept picture go with it.
    doc::setCachedPictureRelease([](quint64 key) { ui::basic::ShapePictures::instance().remove(key); });
    // Icons dragged out of the shape library, above the editing modules, become shapes on the canvas.
    ui::crud::setIconLibrary({[]() -> const QObject * { return ui::crud::SvgIconUtil::instance()->selector()->iconListView(); },
                              [] { return ui::crud::SvgIconUtil::instance()->selector()->currentSvg(); }});
    // The number behind each call is its place in the sequence, 1 to 84. A call put in between
    // shifts the numbers after it.
    registerAppInit();                 // 1
    doc::registerInitRelationLayers(); // 2
    doc::registerDocDataChanged();     // 3
    doc::registerAutoSave();           // 4
    // MainWinRun and MainWinInit are both triggered by the main window's creation. MainWinRun
    // comes first; it waits for the title event that MainWinInit's handler fires while it starts
    // an untitled document.
    ui::registerMainWinRun();          // 5
    ui::registerMainWinInit();         // 6
    // No menu appears at this point. The main menu's build event is fired by onMainWindowCreated,
    // once there is a window to carry it, so the builders only need to be attached by then.
    ui::framework::registerBuildMainMenu();   // 7
    ui::framework::registerBuildFileMenu();   // 8
    ui::framework::registerBuildEditMenu();   // 9
    ui::framework::registerBuildNotesMenu();  // 10
    ui::framework::registerBuildShapesMenu(); // 11
    ui::framework::registerBuildViewMenu();   // 12
    ui::framework::registerBuildRunMenu();    // 13
    ui::framework::registerBuildFormatMenu(); // 14
    ui::framework::registerBuildHelpMenu();   // 15
    ui::framework::registerRightMouseKeyMenu(); // 16
    ui::basic::registerMouseOverMain(); // 17
    ui::basic::registerMouseSelect();  // 18
    ui::basic::registerPaintMain();    // 19
    ui::basic::registerDragNoteEdge(); // 20
    ui::crud::registerNewGraphicElement(); // 21
    ui::crud::registerNewNote();       // 22
    ui::crud::registerNewNoteOnly();   // 23
    ui::crud::registerNewShape();      // 24
    ui::crud::registerSplitLink();     // 25
    ui::crud::registerCheckMainWinDoubleClick(); // 26
    ui::registerNewDoc();              // 27
    ui::registerLoadDoc();             // 28
    ui::registerSaveDoc();             // 29
    ui::registerSaveAsDoc();           // 30
    ui::crud::registerEditNote();      // 31
    ui::basic::registerRectSelect();   // 32
    ui::basic::registerMoveNotes();    // 33
    ui::basic::registerMoveZOrderToFront();         // 34
    ui::basic::registerBringToFrontOneUnitAction(); // 35
    ui::basic::registerMoveZOrderToBack();          // 36
    ui::basic::registerBringToBackOneUnitAction();  // 37
    ui::basic::registerSearchNote();      // 38
    ui::basic::registerRecordLastClick(); // 39
    ui::basic::registerStackGraphicElement();      // 40
    ui::basic::registerGeneralOperationsElement(); // 41
    ui::crud::registerLinkNotes();     // 42
    ui::crud::registerDeleteNote();    // 43
    ui::crud::registerCopyNotes();     // 44
    ui::crud::registerPasteImageToShape(); // 45
    ui::basic::registerRedoMenu();     // 46
    ui::basic::registerUndoMenu();     // 47
    ui::basic::registerRedoKey();      // 48
    ui::basic::registerUndoKey();      // 49
    ui::basic::registerCoordinatesTranslation(); // 50
    ui::basic::registerCoordinatesZoom();        // 51
    ui::basic::registerModifyProperties();       // 52
    ui::basic::registerChangeLinkLayer(); // 53
    // Its late place does not delay the panels' first filling. That waits for the end of
    // initialisation, which MainWinInit announces after the menu event and before it asks for the
    // first document.
    ui::registerAssistWindowsInit();   // 54
    trace::registerFunctionTrace();    // 55
    ui::impexp::registerExportTo();    // 56
    ui::crud::registerControlAltTool(); // 57
    ui::basic::registerAnnotationLink(); // 58
    ui::crud::registerNewGroup();        // 59
    ui::crud::registerRemoveGroup();     // 60
    ui::crud::registerDetachFromGroup(); // 61
    ui::crud::registerAttachToGroup();   // 62
    ui::crud::registerDrawGroupBox();    // 63
    ui::crud::registerEditOxTextNote();  // 64
    ui::basic::registerSelectGroup();    // 65
    ui::run::script::registerRunScript(); // 66
    ui::basic::registerKeyboardMove(); // 67
    ui::framework::registerBuildFileListMenu(); // 68
    ui::crud::registerShapeEditState(); // 69
    ui::crud::registerSympyEditorState(); // 70
    ui::crud::registerSplitNote();     // 71
    ui::crud::registerBisectionNote(); // 72
    ui::crud::registerSvgIconOperate(); // 73
    ui::crud::registerCreateBackground(); // 74
    ui::basic::registerSchemaManage();     // 75
    ui::basic::registerDrawAnywhere();     // 76
    ui::basic::registerDrawLineSegments(); // 77
    ui::basic::registerDrawRect();         // 78
    ui::basic::registerDrawEllipse();      // 79
    ui::basic::registerDrawBezier();       // 80
    ui::basic::registerHyperlink();        // 81
    ui::basic::registerScreenShot();       // 82
    ui::basic::registerOcrExtraction();    // 83
    ui::formula::registerConfigCompute();  // 84
}

}}} // namespace com::vorlen::pinwell
