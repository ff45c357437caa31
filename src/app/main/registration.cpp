#include "app/main/registration.h"

#include "app/main/startupmodules.h"
#include "canvas/canvasframe.h"
#include "canvas/notepainter.h"
#include "canvas/panzoom.h"
#include "docmodel/diagram/docactions.h"
#include "docmodel/diagram/doctracking.h"
#include "lang/text/oxtexteditor.h"

namespace com { namespace vorlen { namespace pinwell {

void registerModules()
{
    // The program's fixed start-up order; each subsystem's modules join at their places.
    // Registration makes no module and needs no application object.
    // The markup editor, below the canvas, fits the notes it writes with the canvas's measure.
    ui::crud::setNoteMeasure(ui::basic::measureNoteText);
    registerAppInit();                 // 1
    doc::registerInitRelationLayers(); // 2
    doc::registerDocDataChanged();     // 3
    doc::registerAutoSave();           // 4
    ui::registerMainWinRun();          // 5
    ui::registerMainWinInit();         // 6
    ui::basic::registerPaintMain();    // 19
    ui::registerNewDoc();              // 27
    ui::registerLoadDoc();             // 28
    ui::registerSaveDoc();             // 29
    ui::registerSaveAsDoc();           // 30
    ui::basic::registerCoordinatesTranslation(); // 50
    ui::basic::registerCoordinatesZoom();        // 51
    ui::registerAssistWindowsInit();   // 54
    trace::registerFunctionTrace();    // 55
}

}}} // namespace com::vorlen::pinwell
