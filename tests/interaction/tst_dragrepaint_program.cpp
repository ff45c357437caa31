// Fast drags of a large selection in the real program, under Xvfb with a window manager and
// driven by xdotool: a document of 3,000 notes and 2,950 links opens, Ctrl+A selects everything
// and a note is carried away in quick steps (down and right, or up and left, each from a fresh
// start). The translucent drag picture is then a window larger than the screen. After the drop
// the screen shows the document as it is: what it shows once it has settled equals what it shows
// after the window was hidden and shown again, which makes the program paint the whole window
// afresh.
#include "canvas/canvastest.h"
#include "support/programrun.h"
#include "support/xsession.h"
#include "../../bench/draftgen.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QThread>
#include <QtTest>

using namespace canvastest;

namespace {

const int OriginX = 100;
const int OriginY = 200;

} // namespace

class TestDragRepaintProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }

    QPair<QDateTime, qint64> m_savedStamp;
    QString m_savedPlace;

    // Where the saved document's first note placement stands, "left,top". A document this large
    // takes a while to read, so it is read again only when the file has changed.
    QString firstPlace(const QString &path)
    {
        const QFileInfo info(path);
        const QPair<QDateTime, qint64> stamp(info.lastModified(), info.size());
        if (stamp == m_savedStamp)
            return m_savedPlace;
        SingleDocUtil *util = SingleDocUtil::instance();
        util->newDocument();
        m_savedPlace.clear();
        if (util->load(path) && SingleDocUtil::currentDocument()->noteRefList()->count() > 0)
            m_savedPlace = rectText(SingleDocUtil::currentDocument()->noteRefList()->at(0)->bound()).section(',', 0, 1);
        m_savedStamp = stamp;
        return m_savedPlace;
    }

    // A generated document written to `path`, shown at the origin at 1:1.
    bool writeDocument(const QString &path, const draftgen::Counts &counts)
    {
        configtest::freshConfig();
        SingleDoc *root = draftgen::generate(counts);
        root->props()->setCX(OriginX);
        root->props()->setCY(OriginY);
        root->props()->setZm(100);
        return SingleDocUtil::instance()->save(path);
    }

    // The program started on a generated document `name` written into its folder, its window
    // activated; the window, or empty when it did not come.
    QString showDocument(ProgramRun &run, const QString &name, const draftgen::Counts &counts)
    {
        const QString path = run.path(name);
        if (!run.install() || !writeDocument(path, counts))
            return QString();
        run.start({path});
        const QString window = run.waitForWindow(name);
        if (window.isEmpty() || !xdo({"windowactivate", "--sync", window}))
            return QString();
        return window;
    }

    // The window's part of the screen once two pictures a second apart agree; null when it does
    // not settle.
    QImage settledShot(const ProgramRun &run, const QString &window)
    {
        const QString path = run.path(QStringLiteral("shot.png"));
        QImage last;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            QTest::qWait(1000);
            if (!x.screenshot(path))
                return QImage();
            const QImage now = QImage(path).copy(x.windowRect(window));
            if (!last.isNull() && now == last)
                return now;
            last = now;
        }
        return QImage();
    }

    // The settled screen equals the screen after the window was made smaller and back, which
    // renders the picture whole again at the same view; `what` names the step in a failure.
    bool showsAFullRender(const ProgramRun &run, const QString &window, const QString &what)
    {
        if (!xdo({"mousemove", "--window", window, "--sync", "1500", "900"}))
            return false;
        const QImage shown = settledShot(run, window);
        if (shown.isNull()) {
            qWarning("%s: the screen did not settle", qPrintable(what));
            return false;
        }
        const QSize size = x.windowSize(window);
        if (!xdo({"windowsize", "--sync", window, QString::number(size.width() - 200), QString::number(size.height() - 200)})
            || settledShot(run, window).isNull()
            || !xdo({"windowsize", "--sync", window, QString::number(size.width()), QString::number(size.height())}))
            return false;
        if (settledShot(run, window) != shown) {
            qWarning("%s: the canvas kept an old picture", qPrintable(what));
            return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24"), true), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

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
