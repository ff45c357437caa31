// The tray under the selection: 10 units beyond the selected elements on every side (both edges
// counted), a link counting by its two ends; styled from the document and the settings;
// directly below the lowest selected element; the selection left as it was; one undo step.
// Dragging the tray alone then carries what rests on it.
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "canvas/geometry/selection.h"
#include "canvas/state/movenotescontext.h"
#include "editing/backgroundtray.h"
#include "interaction/arrangetest.h"
#include "interaction/movenotes.h"

using namespace arrangetest;
using namespace com::vorlen::pinwell::ui::crud;

namespace {

// The shape placement that is neither A to I nor S: the tray.
ShapeRef *trayOf(Scene &s)
{
    for (ShapeRef *r : s.root->shapeRefList()->list()) {
        if (s.nameOf(r) == "?")
            return r;
    }
    return nullptr;
}

} // namespace

class TestBackgroundTray : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerCreateBackground();
        com::vorlen::pinwell::ui::basic::registerMoveNotes();
        QVERIFY(!createBackgroundModule);
        com::vorlen::pinwell::AppStart::fire();
        QVERIFY(createBackgroundModule);
    }

    void extent_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("bound");
        QTest::newRow("two notes") << QStringList{"A", "B"} << "-10,-10,321,171";
        QTest::newRow("a note and a link reaching beyond it") << QStringList{"A", "L"} << "-10,-10,521,271";
        QTest::newRow("a shape and a note") << QStringList{"S", "A"} << "-10,-10,141,521";
        QTest::newRow("far edges stay in range")
            << QStringList{"F1", "F2"} << QString("-2147483648,-2147483648,2147483647,2147483647");
    }
    void extent()
    {
        QFETCH(QStringList, selection);
        QFETCH(QString, bound);
        Scene s;
        s.addNote("A", 0, 0, 100, 50);
        s.addNote("B", 200, 100, 100, 50);
        s.addNote("C", 400, 200, 100, 50);
        s.addShape("S", 20, 400, 100, 100);
        s.addLink("L", "A", "C");
        s.addNote("F1", -2147483640, -2147483640, 10, 10);
        s.addNote("F2", 2147483000, 2147483000, 600, 600);
        s.done();
        s.select(selection);
        OnCreateBackgroundAction::fire(nullptr);
        ShapeRef *tray = trayOf(s);
        QVERIFY(tray);
        QCOMPARE(rectText(tray->bound()), bound);
    }

    // Nine elements, the selected at 3 and 7: the tray takes 3 and what was there moves to 4. It
    // has the document's colours, border and outline, the setting's default-style flag, scales
    // and is magnetic, is not selected, and goes with one undo.
    void placedBelowTheLowestSelected()
    {
        Scene s;
        for (int i = 0; i < 9; ++i)
            s.addNote(QString("N%1").arg(i), i * 30, 0, 10, 10);
        s.root->props()->setBackgroundColor(new QColor(1, 2, 3, 255));
        s.root->props()->setBorderColor(new QColor(4, 5, 6, 255));
        s.root->props()->setShapeBorder(3);
        s.root->props()->setOutline(int(NoteOutline::Rect));
        canvastest::view()->setUseDefaultStyle(false);
        s.done();
        s.select({"N7", "N3"});
        OnCreateBackgroundAction::fire(nullptr);
        ShapeRef *tray = trayOf(s);
        QVERIFY(tray);
        s.named["T"] = tray;
        QCOMPARE(s.order(), QString("N0 N1 N2 T N3 N4 N5 N6 N7 N8"));
        QCOMPARE(rectText(tray->bound()), QString("80,-10,151,31"));
        QCOMPARE(*tray->backgroundColor(), QColor(1, 2, 3));
        QCOMPARE(*tray->borderColor(), QColor(4, 5, 6));
        QCOMPARE(tray->border(), 3);
        QCOMPARE(tray->outline(), int(NoteOutline::Rect));
        QVERIFY(!tray->useDefaultStyle());
        QVERIFY(tray->scalable() && tray->magnetic());
        QVERIFY(!tray->asBackground());
        QVERIFY(tray->shape() && tray->shape()->shapeRefList()->contains(tray));
        QCOMPARE(s.selection(), QString("N7 N3"));
        QCOMPARE(s.undoSteps(), 1);

        // the tray alone, dragged, carries both notes
        com::vorlen::utils::deselectAll();
        s.select({"T"});
        com::vorlen::pinwell::ui::basic::collectDraggedElements();
        QStringList carried;
        for (GeNode *n : com::vorlen::pinwell::ui::basic::moveNotesContext()->draggedElements)
            carried << s.nameOf(n);
        QCOMPARE(carried.join(' '), QString("T N3 N4 N5 N6 N7"));

        s.util.undo();
        QCOMPARE(s.order(), QString("N0 N1 N2 N3 N4 N5 N6 N7 N8"));
        QCOMPARE(s.root->shapeRefList()->count(), 0);
        QCOMPARE(s.root->shapeList()->count(), 0);
        canvastest::view()->setUseDefaultStyle(true);
    }

    void oneSelectedMakesNone()
    {
        Scene s;
        s.addNote("A", 0, 0, 10, 10);
        s.addNote("B", 20, 0, 10, 10);
        s.done();
        s.select({"A"});
        s.leaveAChangeOpen();
        OnCreateBackgroundAction::fire(nullptr);
        QCOMPARE(s.root->shapeList()->count(), 0);
        QCOMPARE(s.root->zOrderRefList()->count(), 2);
        QCOMPARE(s.undoSteps(), 0);
    }
};

QTEST_MAIN(TestBackgroundTray)
#include "tst_backgroundtray.moc"
