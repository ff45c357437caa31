// main's registration: no module exists before the application starts; the start builds the
// modules that start with it, the first document action the rest of the document modules.
#include "shell/events/actionevents.h"
#include "shell/events/docevents.h"
#include "shell/events/menuevents.h"
#include "shell/events/mainwinevents.h"
#include "app/main/registration.h"
#include "canvas/view/canvasframe.h"
#include "canvas/view/panzoom.h"
#include "canvas/paint/shapepainter.h"
#include "canvas/drawing/drawtools.h"
#include "compute/editors/shapeeditstate.h"
#include "compute/editors/sympyeditorstate.h"
#include "compute/operations/configcompute.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/docactions.h"
#include "docmodel/diagram/doctracking.h"
#include "docmodel/diagram/singledocutil.h"
#include "editing/backgroundtray.h"
#include "editing/filelistmenu.h"
#include "editing/groups.h"
#include "editing/menubar.h"
#include "editing/viewmenus.h"
#include "interaction/arrange.h"
#include "interaction/dragnoteedge.h"
#include "interaction/groupselect.h"
#include "interaction/keyboardmove.h"
#include "interaction/mouseselect.h"
#include "interaction/movenotes.h"
#include "interaction/rectselect.h"
#include "interaction/stacking.h"
#include "interaction/zorder.h"
#include "tools/export/exportto.h"
#include "tools/script/runscript.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace com::vorlen::pinwell;

// Runs registration, the application start and a series of hand-fired window events in one
// process, and after each step reads the global module pointers to see what has been built. A null
// pointer means the module does not exist yet. The pointers are shared by the whole program and
// keep their values from step to step, so each check relies on all the steps before it. The last
// steps work on the current document and check results there as well as the pointers.
class TestRegistration : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // One long slot, because the null checks hold only until the first trigger has fired. Split or
    // reordered, a later part would meet modules that an earlier part had already built.
    void modulesBuiltByTheirTriggers()
    {
        // Reads the pointers afresh at each call, so the same check serves before and after
        // registration. A module left out of this list is not covered by it.
        const auto none = [] {
            return !doc::initRelationLayersModule && !doc::docDataChangedModule && !doc::autoSaveModule
                   && !ui::newDocModule && !ui::loadDocModule && !ui::saveDocModule && !ui::saveAsDocModule
                   && !ui::basic::paintMainModule && !ui::basic::coordinatesTranslationModule
                   && !ui::basic::coordinatesZoomModule && !ui::basic::drawAnywhereModule
                   && !ui::basic::drawLineSegmentsModule && !ui::basic::drawRectModule && !ui::basic::drawEllipseModule
                   && !ui::basic::drawBezierModule && !ui::basic::mouseSelectModule && !ui::basic::rectSelectModule
                   && !ui::basic::keyboardMoveModule && !ui::basic::moveNotesModule && !ui::basic::dragNoteEdgeModule
                   && !ui::framework::buildMainMenuModule && !ui::framework::buildFileMenuModule
                   && !ui::framework::buildEditMenuModule && !ui::framework::buildFileListMenuModule
                   && !ui::crud::shapeEditStateModule && !ui::crud::sympyEditorStateModule
                   && !ui::basic::stackGraphicElementModule
                   && !ui::basic::generalOperationsElementModule && !ui::basic::selectGroupModule
                   && !ui::crud::newGroupModule && !ui::crud::removeGroupModule && !ui::crud::detachFromGroupModule
                   && !ui::crud::attachToGroupModule && !ui::crud::drawGroupBoxModule
                   && !ui::crud::createBackgroundModule && !ui::run::script::runScriptModule
                   && !ui::impexp::exportToModule
                   && !ui::formula::configComputeModule;
        };
        // Kept apart from none() because these four must be null again after the start and after
        // each command, when none() no longer holds.
        const auto noZOrderModule = [] {
            return !ui::basic::moveZOrderToFrontModule && !ui::basic::bringToFrontOneUnitActionModule
                   && !ui::basic::moveZOrderToBackModule && !ui::basic::bringToBackOneUnitActionModule;
        };
        QVERIFY(none());
        registerModules();
        // Registration may only connect modules to their triggers; one constructed here would fail
        // this second call.
        QVERIFY(none());

        // Must come before the start, which writes the configuration file; the temporary folder
        // keeps that file away from a real one.
        config::ConfigUtil::setFilePath(dir.filePath("config.json"));
        // The modules are built inside this call: the checks follow at once, with no event loop
        // run in between.
        AppStart::fire();
        QVERIFY(doc::initRelationLayersModule && doc::autoSaveModule && ui::basic::paintMainModule);
        QVERIFY(ui::basic::drawAnywhereModule && ui::basic::drawLineSegmentsModule && ui::basic::drawRectModule
                && ui::basic::drawEllipseModule && ui::basic::drawBezierModule);
        QVERIFY(ui::basic::mouseSelectModule && ui::basic::keyboardMoveModule && ui::basic::moveNotesModule);
        QVERIFY(!ui::basic::dragNoteEdgeModule);
        QVERIFY(ui::framework::buildFileListMenuModule);
        // The file list menu starts with the application, while the main and file menus are still
        // unbuilt at this point.
        QVERIFY(!ui::framework::buildMainMenuModule && !ui::framework::buildFileMenuModule);
        QVERIFY(ui::crud::shapeEditStateModule && ui::crud::sympyEditorStateModule);
        QVERIFY(ui::basic::stackGraphicElementModule && ui::basic::generalOperationsElementModule
                && ui::basic::selectGroupModule);
        QVERIFY(ui::crud::newGroupModule && ui::crud::removeGroupModule && ui::crud::detachFromGroupModule
                && ui::crud::attachToGroupModule && ui::crud::drawGroupBoxModule && ui::crud::createBackgroundModule);
        // the paint-order modules exist only while their command runs
        QVERIFY(noZOrderModule());
        QVERIFY(ui::run::script::runScriptModule);
        QVERIFY(ui::impexp::exportToModule);
        QVERIFY(ui::formula::configComputeModule);
        QVERIFY(!ui::basic::coordinatesTranslationModule && !ui::basic::coordinatesZoomModule);
        QVERIFY(!ui::basic::rectSelectModule);
        QVERIFY(QFile::exists(dir.filePath("config.json")));
        QCOMPARE(doc::SingleDocUtil::currentDocument()->layerList()->count(), 10);
        // Checked after currentDocument() was called above: having a document with its layers does
        // not count as a document action.
        QVERIFY(!doc::docDataChangedModule && !ui::newDocModule);

        // A second start builds nothing more.
        auto *layers = doc::initRelationLayersModule;
        // The address is taken before the second start, since a plain null check would also pass
        // for a module that had been built again.
        AppStart::fire();
        QCOMPARE(doc::initRelationLayersModule, layers);

        ui::framework::OnNewDocAction::fire(nullptr);
        // Change tracking arrives together with the module for new documents. Load, save and
        // save-as stay null, as their own actions have not been fired.
        QVERIFY(ui::newDocModule && doc::docDataChangedModule);
        QVERIFY(!ui::loadDocModule && !ui::saveDocModule && !ui::saveAsDocModule);

        // A placement changed in the document lets its kept picture go.
        auto &pictures = ui::basic::ShapePictures::instance();
        auto *u = doc::SingleDocUtil::instance();
        doc::ShapeRef *ref = u->createShapeRef(nullptr, u->createShape());
        // The image's pixels are never set or looked at; only the key that finds it matters.
        const quint64 key = pictures.keep(QImage(4, 4, QImage::Format_ARGB32_Premultiplied));
        QVERIFY(pictures.find(key));
        // The reference must hold the key before its border changes, otherwise it would read 0
        // from the outset and the check below would prove nothing.
        ref->setPixmap(key);
        ref->modifyBorder(3);
        QCOMPARE(ref->pixmap(), quint64(0));
        // Both sides are checked: the reference forgets its key, and the store drops the image
        // under it.
        QVERIFY(!pictures.find(key));

        // The edge drag starts on the first mouse move.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // No button is held, so a bare move is enough to build the module.
        ui::OnMainWinMouseMove::fire(nullptr, &move);
        QVERIFY(ui::basic::dragNoteEdgeModule);

        // The pan starts on its first press, the zoom on its first wheel turn.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        ui::OnMainWinMouseDown::fire(nullptr, &press);
        // The panning flag shows that the press which builds the module also reaches it; the first
        // press is not lost.
        QVERIFY(ui::basic::coordinatesTranslationModule && ui::basic::coordinatesTranslationCtx()->panning);
        // The rubber band too, though a right press starts no band.
        QVERIFY(ui::basic::rectSelectModule && !ui::basic::rectSelectContext()->active);
        // An angle delta of 120 is one notch of a common wheel: Qt counts in eighths of a degree,
        // so 120 / 8 = 15 degrees.
        QWheelEvent turn(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                         Qt::NoScrollPhase, false);
        ui::OnMainWinWheelEvent::fire(nullptr, &turn);
        QVERIFY(ui::basic::coordinatesZoomModule);

        // Each paint-order command builds its module, which runs it and is gone again.
        auto *util = doc::SingleDocUtil::instance();
        doc::ZOrderRef *first = util->createZOrderRef(nullptr, util->createNoteRef(nullptr, util->createNote()));
        doc::NoteRef *second = util->createNoteRef(nullptr, util->createNote());
        util->createZOrderRef(nullptr, second);
        // The commands below are given no note, so the selection is what tells them which one to
        // move.
        second->setSelected(true);
        // Set before the first command: work put off for later is dropped instead of running after
        // the checks.
        ui::basic::zOrderNumbersCtx()->postDelayed = [](std::function<void()>, int) {};
        ui::framework::OnBringToBackOneUnitAction::fire(nullptr);
        QVERIFY(noZOrderModule());
        // The module is gone by now, so its work shows only in the document. Index 1 leaves one
        // entry ahead of the first note's: that of the selected second note, moved back one place.
        QCOMPARE(doc::SingleDocUtil::currentDocument()->zOrderRefList()->indexOf(first), 1);
        ui::framework::OnBringToFrontOneUnitAction::fire(nullptr);
        ui::framework::OnBringToFrontAction::fire(nullptr);
        ui::framework::OnBringToBackAction::fire(nullptr);
        QVERIFY(noZOrderModule());
    }
};

// Supplies main and the application object. The slot is found through the meta-object, which is
// why the generated moc file is included below.
QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"
