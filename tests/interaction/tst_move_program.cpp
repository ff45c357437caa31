// Moving and resizing with the mouse in the real program, under Xvfb and driven by xdotool: a
// document of three notes is opened; the first is dragged 120 units right and 80 down in steps,
// the second's right border 40 units to the right. The document auto-saves five seconds after the
// last change: the file then has the first note moved, the second wider, and the third where it
// was.
#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"
#include "programdocument.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QtTest>

using namespace canvastest;
using namespace programdocument;

namespace {

QString boundText(const QMap<QString, QString> &bounds, const char *text) { return bounds.value(QString::fromUtf8(text)); }

} // namespace

class TestMoveProgram : public QObject {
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

    void dragANoteAndABorder()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("three.draft");
        QVERIFY(saveNotes(path, {QRect(0, 50, 80, 40), QRect(150, 200, 80, 40), QRect(300, 50, 80, 40)}));
        QCOMPARE(boundText(savedBounds(path), "一"), QString("0,50,80,40"));

        run.start({path});
        const QString window = run.waitForWindow("three.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        // the first note, picked up in its middle and carried in eight steps
        QVERIFY(pointTo(window, 40, 70));
        QVERIFY(xdo({"mousedown", "1"}));
        for (int step = 1; step <= 8; ++step)
            QVERIFY(pointTo(window, 40 + step * 15, 70 + step * 10));
        QVERIFY(xdo({"mouseup", "1"}));
        // the second note's right border (at x 230), one unit inside it, dragged in four steps
        QVERIFY(pointTo(window, 200, 220));
        QVERIFY(pointTo(window, 229, 220));
        QVERIFY(xdo({"mousedown", "1"}));
        for (int step = 1; step <= 4; ++step)
            QVERIFY(pointTo(window, 229 + step * 10, 220));
        QVERIFY(xdo({"mouseup", "1"}));
        QVERIFY(pointTo(window, 500, 400));

        const QString shot = run.path("moved.png");
        x.screenshot(shot);
        QMap<QString, QString> bounds;
        QTRY_VERIFY2_WITH_TIMEOUT(((bounds = savedBounds(path)), boundText(bounds, "二").section(',', 2, 2) == "120"),
                                  "the resize was not saved", 60000);
        // a moved placement is fitted to its text again: only its place is the move's
        QCOMPARE(boundText(bounds, "一").section(',', 0, 1), QString("120,130"));
        QCOMPARE(boundText(bounds, "二").section(',', 0, 2), QString("150,200,120"));
        QCOMPARE(boundText(bounds, "三"), QString("300,50,80,40"));
        run.stop();
    }
};

QTEST_MAIN(TestMoveProgram)
#include "tst_move_program.moc"
