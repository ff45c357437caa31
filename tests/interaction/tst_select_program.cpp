// Selecting and moving with the mouse and the keyboard in the real program, under Xvfb and driven
// by xdotool: a document of three notes is opened; a rubber band over empty canvas takes the
// first two, a Ctrl+click adds the third, another removes the first, then Ctrl+Right and Right
// move what is selected. The document auto-saves five seconds after the last change: the file
// then has the second and third notes 11 units further right and the first where it was.
#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"
#include "programdocument.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QtTest>

using namespace canvastest;
using namespace programdocument;

class TestSelectProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }
    bool pointTo(const QString &window, int dx, int dy) { return programdocument::pointTo(x, window, dx, dy); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void bandCtrlClicksAndArrowKeys()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("three.draft");
        QVERIFY(saveNotes(path, {QRect(0, 50, 80, 40), QRect(150, 50, 80, 40), QRect(300, 50, 80, 40)}));
        QCOMPARE(savedBounds(path).value("一"), QString("0,50,80,40"));

        run.start({path});
        const QString window = run.waitForWindow("three.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        // the band from empty canvas left of the first note to the middle of the second
        QVERIFY(pointTo(window, -40, 20));
        QVERIFY(xdo({"mousedown", "1"}));
        for (int step = 1; step <= 4; ++step)
            QVERIFY(pointTo(window, -40 + step * 55, 20 + step * 20));
        QVERIFY(xdo({"mouseup", "1"}));
        // Ctrl+click on the third, then on the first
        QVERIFY(xdo({"keydown", "ctrl"}));
        QVERIFY(pointTo(window, 340, 70));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(pointTo(window, 40, 70));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(xdo({"keyup", "ctrl"}));
        QVERIFY(run.keys(window, {"ctrl+Right", "Right"}));

        const QString shot = run.path("selected.png");
        x.screenshot(shot);
        // Where each note stands: a note whose placement changes (being selected is a change) is
        // fitted to its text again, so only the places are compared.
        const auto place = [](const QString &bound) { return bound.section(',', 0, 1); };
        QMap<QString, QString> bounds;
        QTRY_VERIFY2_WITH_TIMEOUT(place((bounds = savedBounds(path)).value("二")) != "150,50", "nothing was saved",
                                  60000);
        QCOMPARE(place(bounds.value("一")), QString("0,50"));
        QCOMPARE(place(bounds.value("二")), QString("161,50"));
        QCOMPARE(place(bounds.value("三")), QString("311,50"));
        run.stop();
    }
};

QTEST_MAIN(TestSelectProgram)
#include "tst_select_program.moc"
