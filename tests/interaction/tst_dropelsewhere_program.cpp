// Drops where the canvas does not show, in the real program under Xvfb with a window manager,
// driven by xdotool: a document of three notes opens, and another program's window, kept on top,
// lies over part of the canvas (over the third note). The first note is picked up (the pointer on
// it, so that it is framed as hovered) and dropped over the tool bars, onto that window over
// empty canvas, or onto that window over the third note. The drop changes nothing: once the
// second note has been moved as a marker and the document auto-saved, the first note is where it
// was and no link was made. And the hover frame has gone from the first note, as the pointer is
// off the canvas: even after the window was minimised and shown again, the note looks as it does
// once the pointer has come back over empty canvas.
#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"
#include "programdocument.h"
#include "support/foreignwindow.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QElapsedTimer>
#include <QImage>
#include <QtTest>

using namespace canvastest;
using namespace programdocument;

namespace {

const unsigned Green = 0x208020;

// The number of link placements of a saved document; -1 when it cannot be read.
int savedLinks(const QString &path)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    return util->load(path) ? SingleDocUtil::currentDocument()->linkRefList()->count() : -1;
}

} // namespace

class TestDropElsewhereProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }
    bool pointTo(const QString &window, int dx, int dy) { return programdocument::pointTo(x, window, dx, dy); }

    // A screenshot of `area` of the screen once two taken a second apart agree; null when the
    // screen does not settle.
    QImage settled(const ProgramRun &run, const QRect &area)
    {
        const QString path = run.path(QStringLiteral("shot.png"));
        QImage last;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            QTest::qWait(1000);
            if (!x.screenshot(path))
                return QImage();
            const QImage now = QImage(path).copy(area);
            if (!last.isNull() && now == last)
                return now;
            last = now;
        }
        return QImage();
    }

    // Whether the screen shows the colour at a point.
    bool shows(const ProgramRun &run, const QPoint &at, unsigned colour)
    {
        const QString path = run.path(QStringLiteral("check.png"));
        return x.screenshot(path) && (QImage(path).pixel(at) & 0xffffff) == colour;
    }

    // The first note picked up and dropped at `drop`: nothing changes.
    void dropChangesNothing(const QPoint &drop);

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24"), true), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    // The drop's place in document coordinates (the tool bars lie above the document's top); one
    // function each, as each starts the program.
    void dropOverTheToolBarsChangesNothing() { dropChangesNothing(QPoint(200, -170)); }
    void dropOntoAnotherWindowOverEmptyCanvasChangesNothing() { dropChangesNothing(QPoint(350, 150)); }
    void dropOntoAnotherWindowOverANoteChangesNothing() { dropChangesNothing(QPoint(440, 70)); }
};

void TestDropElsewhereProgram::dropChangesNothing(const QPoint &drop)
{
    ProgramRun run(x);
    QVERIFY(run.install());
    const QString path = run.path("drops.draft");
    QVERIFY(saveNotes(path, {QRect(0, 50, 80, 40), QRect(0, 250, 80, 40), QRect(400, 50, 80, 40)}));
    run.start({path});
    const QString window = run.waitForWindow("drops.draft");
    QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
    QTRY_VERIFY_WITH_TIMEOUT(x.windowRect(window).width() > 1000, ProgramRun::Timeout);
    const QRect area = x.windowRect(window);
    // the screen point of a document point
    const auto screen = [&area](int dx, int dy) { return area.topLeft() + QPoint(OriginX + dx, OriginY + dy); };

    // over the document from (300, 0) to (600, 200), the third note among it
    ForeignWindow other(x.display(), QRect(screen(300, 0), QSize(300, 200)), Green);
    QVERIFY2(!other.id().isEmpty(), "no other window could be made");
    QTRY_VERIFY2_WITH_TIMEOUT(shows(run, screen(440, 70), Green) && shows(run, screen(350, 150), Green),
                              "the other window does not lie over the canvas", ProgramRun::Timeout);

    // the first note, hovered, picked up in its middle and carried in eight steps
    QVERIFY(pointTo(window, 30, 70));
    QVERIFY(pointTo(window, 40, 70));
    QVERIFY(xdo({"mousedown", "1"}));
    for (int step = 1; step <= 8; ++step)
        QVERIFY(pointTo(window, 40 + (drop.x() - 40) * step / 8, 70 + (drop.y() - 70) * step / 8));
    QVERIFY(xdo({"mouseup", "1"}));

    // the first note's place on the screen, its frames included
    const QRect note(screen(-6, 44), QSize(92, 52));
    QVERIFY(xdo({"windowminimize", "--sync", window}));
    QVERIFY(xdo({"windowactivate", "--sync", window}));
    const QImage afterDrop = settled(run, note);
    QVERIFY2(!afterDrop.isNull(), "the screen did not settle after the drop");
    QVERIFY(pointTo(window, 250, 150));
    const QImage pointerBack = settled(run, note);
    QVERIFY2(!pointerBack.isNull(), "the screen did not settle with the pointer on the canvas");
    if (afterDrop != pointerBack) {
        afterDrop.save(run.path("after-drop.png"));
        x.screenshot(QDir::temp().filePath("dropelsewhere-after-drop.png"));
    }
    QVERIFY2(afterDrop == pointerBack, "the first note looks otherwise once the pointer is back on the canvas");

    // the second note moved by 100 to the right as a marker: the auto-save holds it
    QVERIFY(pointTo(window, 40, 270));
    QVERIFY(xdo({"mousedown", "1"}));
    for (int step = 1; step <= 4; ++step)
        QVERIFY(pointTo(window, 40 + step * 25, 270));
    QVERIFY(xdo({"mouseup", "1"}));
    QMap<QString, QString> bounds;
    QTRY_VERIFY2_WITH_TIMEOUT(((bounds = savedBounds(path)), bounds.value("二").section(',', 0, 1) == "100,250"),
                              "the marker move was not saved", 60000);
    QCOMPARE(bounds.value("一").section(',', 0, 1), QString("0,50"));
    QCOMPARE(bounds.value("三").section(',', 0, 1), QString("400,50"));
    QCOMPARE(savedLinks(path), 0);
    QVERIFY(run.running());
    run.stop();
}

QTEST_MAIN(TestDropElsewhereProgram)
#include "tst_dropelsewhere_program.moc"

#include "support/foreignwindowx11.h"
