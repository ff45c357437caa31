// A canvas move-drag of a formula shape dropped on the shape formula editor, on a real (offscreen)
// main window with Qt's drag replaced by a run that sends the editor the drag's entry and drop:
// the shape stays where it was (the drop ends the canvas function, so the release on the window
// moves nothing); a plain drop loads its source, a Ctrl drop writes the editor's into it.
#include "editortest.h"

#include "canvas/state/functioncheck.h"
#include "canvas/state/movenotescontext.h"
#include "canvas/view/canvasframe.h"
#include "shell/events/docevents.h"
#include "compute/editors/shapeeditor.h"
#include "compute/editors/shapeeditstate.h"
#include "interaction/movenotes.h"
#include "interaction/selectiontest.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QRadioButton>

using namespace selectiontest;
using namespace editortest;
using com::vorlen::pinwell::config::ShapeMLMode;
using com::vorlen::pinwell::ui::crud::ShapeUtil;
using com::vorlen::pinwell::ui::framework::FunctionCheck;

namespace {

ShapeEditor *editor() { return ShapeUtil::instance()->editor(); }

// One formula shape, selected, and a note beside it.
struct Scene : NamedScene {
    ShapeRef *shape;
    Scene()
    {
        shape = shapeAt(0, 0, 60, 40);
        shape->shape()->setFormula("x**2/y");
        shape->shape()->setSvg("<svg/>");
        shape->setShapeMLMode(int(ShapeRefMLMode::SYMPY_EX));
        named["S"] = shape;
        named["N"] = placed(100, 0, 50, 30, "N");
        select({"S"});
        windowtest::registerElements();
        util.context->idOf(shape->shape());
        SingleDocUtil::instance()->discardTransaction();
        SingleDocUtil::instance()->clearHistory();
    }
};

} // namespace

class TestShapeEditorDrop : public SelectionWindowTest {
    Q_OBJECT

    Qt::KeyboardModifiers dropModifiers;
    bool entered = false;

    // The press on the shape and a move of a pixel start the drag; the drag "runs" by entering
    // the editor and dropping there; then the button is released over the canvas, where the
    // pointer went back.
    void dragOntoEditor(Qt::KeyboardModifiers modifiers)
    {
        dropModifiers = modifiers;
        mouse(QEvent::MouseButtonPress, 30, 20);
        mouse(QEvent::MouseMove, 31, 20);
        QVERIFY(moveNotesContext()->dragging);
        QCoreApplication::sendPostedEvents(window, ToInvokeEvent::TypeId);
        QVERIFY(entered);
        mouse(QEvent::MouseButtonRelease, 31, 20);
    }

private slots:
    void initTestCase()
    {
        // the output window outlives the test's windows: made before any of them
        LogWindow::instance();
        installParts();
        registerPaintMain();
        registerMoveNotes();
        com::vorlen::pinwell::ui::crud::registerShapeEditState();
        com::vorlen::pinwell::AppStart::fire();
        setExecDragHook([this](QDrag *, Qt::DropActions, Qt::DropAction) {
            QMimeData data;
            // the drag starts over the window, then leaves it for the editor
            QDragEnterEvent overWindow(QPoint(31, 20 + top), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            overWindow.ignore();
            QCoreApplication::sendEvent(window, &overWindow);
            QDragMoveEvent across(QPoint(80, 20 + top), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            across.setAccepted(overWindow.isAccepted());
            QCoreApplication::sendEvent(window, &across);
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(window, &leave);
            QDragEnterEvent enter(QPoint(20, 20), Qt::MoveAction, &data, Qt::LeftButton, dropModifiers);
            enter.ignore();
            QCoreApplication::sendEvent(editor(), &enter);
            entered = enter.isAccepted();
            if (entered) {
                QDropEvent drop(QPointF(20, 20), Qt::MoveAction, &data, Qt::NoButton, dropModifiers);
                QCoreApplication::sendEvent(editor(), &drop);
            }
            return Qt::MoveAction;
        });
    }
    void cleanupTestCase()
    {
        setExecDragHook(nullptr);
        stopListening();
    }
    void init()
    {
        QVERIFY(openCanvas(0));
        entered = false;
        hideAndClearLog();
    }
    void cleanup()
    {
        FunctionCheck::endFunction();
        closeCanvas();
    }

    // A plain drop loads the shape's source and mode; nothing moves or changes in the document.
    void plainDropLoads()
    {
        Scene scene;
        showDocumentAtTop();
        ConfigUtil::currentConfig()->props()->setShapeMLMode(int(ShapeMLMode::LATEX));
        editor()->setText("\\frac{a}{b}");
        dragOntoEditor(Qt::NoModifier);
        QCOMPARE(editor()->text(), QString("x**2/y"));
        QCOMPARE(ConfigUtil::currentConfig()->props()->shapeMLMode(), int(ShapeMLMode::SYMPY_EX));
        QVERIFY(editor()->symPyExButton()->isChecked());
        QVERIFY(!moveNotesContext()->dragging);
        QVERIFY(!FunctionCheck::inFunction());
        QCOMPARE(rectText(scene.shape->bound()), QString("0,0,60,40"));
        QCOMPARE(SingleDocUtil::instance()->undoList.size(), 0);
    }

    // A Ctrl drop writes the editor's LaTeX into the shape and typesets it; the shape stays put,
    // and one undo step takes the change back.
    void ctrlDropApplies()
    {
        Scope scope;
        StandInArea area;
        QVERIFY(area.ok());
        Scene scene;
        showDocumentAtTop();
        ConfigUtil::currentConfig()->props()->setPythonRender(true);
        ConfigUtil::currentConfig()->props()->setShapeMLMode(int(ShapeMLMode::LATEX));
        editor()->setText("\\frac{a}{b}");
        dragOntoEditor(Qt::ControlModifier);
        QTRY_COMPARE(SingleDocUtil::instance()->undoList.size(), 1);
        QCOMPARE(scene.shape->shape()->formula(), QString("\\frac{a}{b}"));
        QCOMPARE(scene.shape->shape()->svg(), standInSvg("\\frac{a}{b}"));
        QCOMPARE(scene.shape->shapeMLMode(), int(ShapeRefMLMode::LATEX));
        QVERIFY(scene.shape->oxsvg());
        QCOMPARE(rectText(scene.shape->bound()), QString("0,0,60,40"));
        QCOMPARE(rectText(static_cast<GeNode *>(scene.named["N"])->bound()), QString("100,0,50,30"));
        SingleDocUtil::instance()->undo();
        QCOMPARE(scene.shape->shape()->formula(), QString("x**2/y"));
        QCOMPARE(scene.shape->shape()->svg(), QString("<svg/>"));
        QCOMPARE(scene.shape->shapeMLMode(), int(ShapeRefMLMode::SYMPY_EX));
    }
};

QTEST_MAIN(TestShapeEditorDrop)
#include "tst_shapeeditordrop.moc"
