// Repaints after drags in the real program (dragrepainttest.h): a note dropped and its move undone,
// and clicks after a pan; after each the screen shows what a full render of the document gives.
#include "dragrepainttest.h"

class TestDragRepaintProgram : public DragRepaintTest {
    Q_OBJECT

private slots:
    void initTestCase() { startSession(); }
    void cleanupTestCase() { stopSession(); }

    // A note dropped elsewhere, and its move undone: after each the screen shows what a full render
    // of the document gives. The note is grouped, its links carry annotations and it ends links of
    // others.
    void oneNoteDropAndUndoShowTheDocument()
    {
        ProgramRun run(x);
        const QString window = showDocument(run, "small.draft", {100, 10, 100, 4, 10});
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        const QString path = run.path("small.draft");
        const QString before = firstPlace(path);
        // the first note, picked up in its middle and carried by (45, 30)
        const int sx = OriginX + 50;
        const int sy = OriginY + 15;
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", QString::number(sx), QString::number(sy)}));
        QVERIFY(xdo({"mousedown", "1"}));
        for (int step = 1; step <= 5; ++step) {
            QVERIFY(xdo({"mousemove", "--window", window, QString::number(sx + 9 * step), QString::number(sy + 6 * step)}));
            QThread::msleep(300);
        }
        QVERIFY(xdo({"mouseup", "1"}));
        // what the screen shows once it settled; then the drop is in the file
        QVERIFY(showsAFullRender(run, window, "after the drop"));
        QString place;
        QTRY_VERIFY2_WITH_TIMEOUT((place = firstPlace(path)) != before, qPrintable(place), 120000);
        QVERIFY(xdo({"key", "--clearmodifiers", "ctrl+z"}));
        QVERIFY(showsAFullRender(run, window, "after the undo"));
        QTRY_VERIFY2_WITH_TIMEOUT((place = firstPlace(path)) == before, qPrintable(place), 120000);
        run.stop();
    }

    // A note dropped onto a note two rows down (a link made between them), the link undone and
    // made again: after each the screen shows what a full render of the document gives.
    void linkDropUndoAndRedoShowTheDocument()
    {
        ProgramRun run(x);
        const QString window = showDocument(run, "links.draft", {100, 10, 100, 4, 10});
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", "1500", "900"}));
        const QImage before = settledShot(run, window);
        QVERIFY(!before.isNull());
        // the first note, picked up in its middle and dropped onto the first note of the third row
        const int sx = OriginX + 50;
        const int sy = OriginY + 15;
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", QString::number(sx), QString::number(sy)}));
        QVERIFY(xdo({"mousedown", "1"}));
        for (int step = 1; step <= 5; ++step) {
            QVERIFY(xdo({"mousemove", "--window", window, QString::number(sx + 1), QString::number(sy + 32 * step)}));
            QThread::msleep(300);
        }
        QVERIFY(xdo({"mouseup", "1"}));
        QVERIFY(showsAFullRender(run, window, "after the link drop"));
        const QImage linked = settledShot(run, window);
        QVERIFY2(linked != before, "the drop made no link");
        QVERIFY(xdo({"key", "--clearmodifiers", "ctrl+z"}));
        QVERIFY(showsAFullRender(run, window, "after the undo"));
        // (the selection and the last-click cross differ from before the drop)
        const QImage undone = settledShot(run, window);
        QVERIFY2(undone != linked, "the undo changed nothing");
        QVERIFY(xdo({"key", "--clearmodifiers", "ctrl+y"}));
        QVERIFY(showsAFullRender(run, window, "after the redo"));
        QVERIFY2(settledShot(run, window) != undone, "the redo changed nothing");
        run.stop();
    }

    // After a pan (from then on the window shows a copy of the picture's window part), clicks
    // that select a note, another note and nothing: after each the screen shows what a full
    // render of the document gives.
    void clicksAfterAPanShowTheDocument()
    {
        ProgramRun run(x);
        const QString window = showDocument(run, "clicks.draft", {100, 10, 100, 4, 10});
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", "700", "600"}));
        QVERIFY(xdo({"mousedown", "3"}));
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", "680", "590"}));
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", "660", "580"}));
        QVERIFY(xdo({"mouseup", "3"}));
        // the first notes of the first row, 40 pixels up and left of where they were
        const int y = OriginY + 15 - 20;
        const QVector<QPair<int, QString>> clicks{{OriginX + 50 - 40, "a note selected"},
                                                  {OriginX + 120 + 50 - 40, "another note selected"},
                                                  {OriginX - 80, "nothing selected"}};
        for (const auto &click : clicks) {
            QVERIFY(xdo({"mousemove", "--window", window, "--sync", QString::number(click.first), QString::number(y)}));
            QVERIFY(xdo({"click", "1"}));
            QVERIFY2(showsAFullRender(run, window, click.second), qPrintable(click.second));
        }
        run.stop();
    }
};

QTEST_MAIN(TestDragRepaintProgram)
#include "tst_dragrepaint_program.moc"
