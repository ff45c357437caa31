// Fast drags of a large selection in the real program, under Xvfb with a window manager and
// driven by xdotool: a document of 3,000 notes and 2,950 links opens, Ctrl+A selects everything
// and a note is carried away in quick steps (down and right, or up and left, each from a fresh
// start). The translucent drag picture is then a window larger than the screen. After the drop
// the screen shows the document as it is: what it shows once it has settled equals what it shows
// after the window was hidden and shown again, which makes the program paint the whole window
// afresh.
#include "dragrepainttest.h"

class TestDragRepaintLargeProgram : public DragRepaintTest {
    Q_OBJECT

private slots:
    void initTestCase() { startSession(); }
    void cleanupTestCase() { stopSession(); }

    // Each row: the direction of the drag, +1 down and right, -1 up and left.
    void canvasShowsTheDocumentAfterAFastDrag_data()
    {
        QTest::addColumn<int>("dir");
        QTest::newRow("down and right") << 1;
        QTest::newRow("up and left") << -1;
    }
    void canvasShowsTheDocumentAfterAFastDrag()
    {
        QFETCH(int, dir);
        ProgramRun run(x);
        const QString window = showDocument(run, "large.draft", {3000, 0, 2950, 0, 50});
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        const QString path = run.path("large.draft");
        QVERIFY(xdo({"key", "--clearmodifiers", "ctrl+a"}));
        // a note of the first row, picked up in its middle; everything goes by (60, 40) one way
        const int sx = OriginX + 120 * 2 + 50;
        const int sy = OriginY + 15;
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", QString::number(sx), QString::number(sy)}));
        QVERIFY(xdo({"mousedown", "1"}));
        for (int step = 1; step <= 20; ++step) {
            QVERIFY(xdo({"mousemove", "--window", window, QString::number(sx + dir * 3 * step),
                         QString::number(sy + dir * 2 * step)}));
            QThread::msleep(10 + step % 2 * 10);
        }
        QVERIFY(xdo({"mouseup", "1"}));
        // the drop has been handled once the auto-save holds it
        const QString moved = dir > 0 ? QStringLiteral("60,40") : QStringLiteral("-60,-40");
        QString place;
        QTRY_VERIFY2_WITH_TIMEOUT((place = firstPlace(path)) == moved, qPrintable(place), 120000);
        // the pointer rests on empty canvas, so that no hover mark or tip differs between the
        // pictures
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", "40", "140"}));
        const QImage shown = settledShot(run, window);
        QVERIFY2(!shown.isNull(), "the screen did not settle after the drop");
        QVERIFY(xdo({"windowminimize", "--sync", window}));
        QVERIFY(xdo({"windowactivate", "--sync", window}));
        const QImage fresh = settledShot(run, window);
        QVERIFY2(!fresh.isNull(), "the screen did not settle after the window came back");
        QVERIFY2(shown == fresh, "the canvas kept an old picture");
        run.stop();
    }

};

QTEST_MAIN(TestDragRepaintLargeProgram)
#include "tst_dragrepaintlarge_program.moc"
