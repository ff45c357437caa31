// The memory of a drag's picture in the real program, under Xvfb with a window manager and driven
// by xdotool: a document whose drawing reaches far beyond the window opens, Ctrl+A selects
// everything and a note carries it all away, so that the translucent picture is as large as a
// drag picture gets (three window sizes each way). Once it is dropped, the picture's memory (its
// pixels, and the window that showed them, whose pixels the X server shares) goes back: after
// the drop, its auto-save and "新建", the program takes about the private and the shared memory
// it took with the document before the drag.
#include "dragrepainttest.h"

#include <QElapsedTimer>
#include <QFile>

namespace {

// A line of /proc/<pid>/status in KiB; -1 when it cannot be read.
long statusKb(qint64 pid, const char *key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The address sanitizer holds freed memory back for a while and gives none of it back to the
// system: there the private memory tells nothing of what was freed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool privateMemoryCounts = false;
#else
constexpr bool privateMemoryCounts = true;
#endif

} // namespace

class TestDragMemoryProgram : public DragRepaintTest {
    Q_OBJECT

private slots:
    void initTestCase() { startSession(); }
    void cleanupTestCase() { stopSession(); }

    void dropGivesThePictureBack()
    {
        ProgramRun run(x);
        // 50 notes a row, 40 rows: a drawing of about 6,000 by 3,200 units at 1:1
        const QString window = showDocument(run, "wide.draft", {2000, 0, 0, 0, 50});
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        const QString path = run.path("wide.draft");
        const qint64 pid = run.process().processId();
        QVERIFY(xdo({"key", "--clearmodifiers", "ctrl+a"}));
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", "1500", "900"}));
        QVERIFY(!settledShot(run, window).isNull());
        // the window's picture, which the X server shares, is in place before anything is
        // measured: a program still busy opening the document has none yet
        QTRY_VERIFY2_WITH_TIMEOUT(statusKb(pid, "RssShmem") > 0, "the window's picture is not shared with the X server",
                                  60000);
        QVERIFY(!settledShot(run, window).isNull());
        const long anonBefore = statusKb(pid, "RssAnon");
        const long sharedBefore = statusKb(pid, "RssShmem");
        QVERIFY(anonBefore > 0 && sharedBefore >= 0);

        const int sx = OriginX + 120 * 2 + 50;
        const int sy = OriginY + 15;
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", QString::number(sx), QString::number(sy)}));
        QVERIFY(xdo({"mousedown", "1"}));
        long sharedDuring = -1;
        long anonDuring = -1;
        for (int step = 1; step <= 20; ++step) {
            QVERIFY(xdo({"mousemove", "--window", window, QString::number(sx + 3 * step), QString::number(sy + 2 * step)}));
            QThread::msleep(20);
            sharedDuring = std::max(sharedDuring, statusKb(pid, "RssShmem"));
            anonDuring = std::max(anonDuring, statusKb(pid, "RssAnon"));
        }
        QVERIFY(xdo({"mouseup", "1"}));
        QString place;
        QTRY_VERIFY2_WITH_TIMEOUT((place = firstPlace(path)) == QStringLiteral("60,40"), qPrintable(place), 120000);
        // "新建" (the first entry of "文件"): the document goes, and the memory it and the drag
        // took goes back a moment later
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", "27", "15"}));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(x.pressKeys({"Down", "Return"}));
        QVERIFY2(!run.waitForWindow(QStringLiteral("未命名")).isEmpty(), "no new document");
        long anonAfter = -1;
        long sharedAfter = -1;
        QElapsedTimer clock;
        clock.start();
        do {
            QTest::qWait(500);
            anonAfter = statusKb(pid, "RssAnon");
            sharedAfter = statusKb(pid, "RssShmem");
        } while (((privateMemoryCounts && anonAfter - anonBefore > 8 * 1024) || sharedAfter - sharedBefore >= 4 * 1024)
                 && clock.elapsed() < 20000);
        qInfo("private memory %ld KiB with the document before the drag, %ld during, %ld after \"新建\"; shared %ld, "
              "%ld, %ld",
              anonBefore, anonDuring, anonAfter, sharedBefore, sharedDuring, sharedAfter);
        // the picture alone is tens of megabytes: what it took must show during the drag
        QVERIFY2(sharedDuring + anonDuring - sharedBefore - anonBefore > 20 * 1024,
                 "the drag took no memory for its picture: nothing measured");
        QVERIFY2(sharedAfter - sharedBefore < 4 * 1024, "the picture's window keeps its shared memory");
        // about what it took with the document (the allocator keeps some megabytes it used), far
        // from the picture's more than twenty
        if (privateMemoryCounts)
            QVERIFY2(anonAfter - anonBefore <= 8 * 1024, "the picture keeps its memory");
        run.stop();
    }
};

QTEST_MAIN(TestDragMemoryProgram)
#include "tst_dragmemory_program.moc"
