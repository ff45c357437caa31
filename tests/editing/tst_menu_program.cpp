// The menus and the hyperlink dialog in the real program, under Xvfb with a window manager and
// driven by xdotool as a user drives them:
// - "文件" clicked, "另存" chosen with the arrow keys and the file dialog answered: the document is
//   written there and the title names it; saved under a second name, the first file heads
//   "打开最近文件", and choosing it there opens it again;
// - a note clicked, the hyperlink button clicked, an address typed, "选择文件" clicked and its
//   file dialog cancelled, and "确定" clicked: the auto-saved file holds the typed address on the
//   note, and the canvas shows the badge beside it;
// - "新建" on an untouched document, then "退出": the program ends without a question;
// - "打开" of a file that does not read, from a saved document: one message, under the title of
//   the new untitled document, then nothing more is asked, and "退出" ends the program;
// - "矩形" chosen in the tool list, a rectangle drawn, then "自由文本" chosen there: Ctrl+Z takes
//   the drawing back (the list does not keep the keyboard from the menus' shortcuts).
#include "interaction/programdocument.h"
#include "support/programrun.h"
#include "support/screenpicture.h"
#include "support/xsession.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

using namespace canvastest;
using namespace programdocument;

namespace {

// The title "文件" on the menu bar at the left of the tool bar, in window coordinates.
const QPoint FileMenuTitle(27, 15);

// The drawing-tool list on the tool bar, in window coordinates; its entries from "自由文本" down
// to "矩形".
const QPoint ToolList(760, 20);
const int DownToRectangle = 3;

// The entries of "文件" down to "新建", "打开", "另存", "打开最近文件" and "退出" (separators are
// skipped).
const int DownToNew = 1;
const int DownToOpen = 3;
const int DownToSaveAs = 5;
const int DownToRecent = 8;
const int DownToQuit = 12;

QStringList downs(int n)
{
    QStringList keys;
    for (int i = 0; i < n; ++i)
        keys << "Down";
    return keys;
}

// The hyperlinks of the saved document's notes by their text; "missing" for an unreadable file.
QMap<QString, QString> savedLinks(const QString &path)
{
    QMap<QString, QString> links;
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return {{"", "missing"}};
    for (NoteRef *n : SingleDocUtil::currentDocument()->noteRefList()->list())
        links[n->note() ? n->note()->text() : QString()] = n->note() ? n->note()->hyperlink() : QString();
    return links;
}

// How many shapes the saved document has; -1 for an unreadable file.
int savedShapes(const QString &path)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return -1;
    return SingleDocUtil::currentDocument()->shapeRefList()->count();
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// How many pixels of `area` differ between two pictures by more than a faint shade.
int changedPixels(const QImage &a, const QImage &b, const QRect &area)
{
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q)) > 30)
                ++changed;
        }
    }
    return changed;
}

} // namespace

class TestMenuProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }
    bool press(const QStringList &keys) { return x.pressKeys(keys); }
    bool clickAt(const QString &window, const QPoint &p) { return x.clickAt(window, p); }
    // Where the window's top-left corner is on the screen.
    QPoint originOf(const QString &window)
    {
        if (!xdo({"mousemove", "--window", window, "--sync", "0", "0"}))
            return QPoint(-1, -1);
        const QRegularExpressionMatch m =
            QRegularExpression("x:(-?\\d+) y:(-?\\d+)").match(x.output({"getmouselocation"}));
        return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-1, -1);
    }
    QImage screen(ProgramRun &run, const QString &name)
    {
        const QString shot = run.path(name);
        return x.screenshot(shot) ? QImage(shot) : QImage();
    }
    // Answers the file dialog titled `title` with `path`.
    bool answerFileDialog(ProgramRun &run, const QString &title, const QString &path)
    {
        const QString dialog = run.waitForWindow(title);
        if (dialog.isEmpty())
            return false;
        // the file name field has the focus
        return xdo({"windowactivate", "--sync", dialog}) && run.type(path) && run.keys(dialog, {"Return"})
               && run.waitForNoWindow(title);
    }
    // Opens "文件" by a click and walks down to an entry with the arrow keys.
    bool openFileMenuAt(const QString &window, int downsToEntry)
    {
        return clickAt(window, FileMenuTitle) && press(downs(downsToEntry));
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24"), true), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void saveAsAndOpenRecent()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString first = run.path("first.draft");
        const QString second = run.path("second.draft");
        run.start();
        const QString window = run.waitForWindow("未命名*");
        QVERIFY2(!window.isEmpty(), "the program showed no window");

        QVERIFY(openFileMenuAt(window, DownToSaveAs));
        QVERIFY(press({"Return"}));
        QVERIFY2(answerFileDialog(run, "选择另存的文件", first), "no save-as dialog");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(first), ProgramRun::Timeout);
        QVERIFY(!run.waitForWindow("first.draft").isEmpty());
        QVERIFY(savedLinks(first).value("") != "missing");

        // Saved under another name, the first file is the recent one.
        QVERIFY(openFileMenuAt(window, DownToSaveAs));
        QVERIFY(press({"Return"}));
        QVERIFY2(answerFileDialog(run, "选择另存的文件", second), "no second save-as dialog");
        QVERIFY(!run.waitForWindow("second.draft").isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(second), ProgramRun::Timeout);

        // "打开最近文件": Right opens the submenu on its first entry.
        QVERIFY(openFileMenuAt(window, DownToRecent));
        QVERIFY(press({"Right"}));
        x.screenshot(run.path("recent.png"));
        QVERIFY(press({"Return"}));
        QVERIFY2(!run.waitForWindow("first.draft").isEmpty(), "the recent entry did not open the first file");
        QTRY_COMPARE_WITH_TIMEOUT(ProgramRun::readJson(run.configPath())
                                      .value("recentFileList")
                                      .toArray()
                                      .first()
                                      .toObject()
                                      .value("name")
                                      .toObject()
                                      .value("value")
                                      .toString(),
                                  first, ProgramRun::Timeout);
        run.stop();
    }

    // "新建" on the untitled document nobody touched: the new document is not modified (its title
    // has no "*"), and "退出" then closes the program without a question.
    void newThenQuitAsksNothing()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        run.start();
        const QString window = run.waitForWindow("未命名*");
        QVERIFY2(!window.isEmpty(), "the program showed no window");

        QVERIFY(openFileMenuAt(window, DownToNew));
        QVERIFY(press({"Return"}));
        QVERIFY2(!run.waitForWindow("未命名", 30000).isEmpty(), "the new document is shown as modified");

        QVERIFY(openFileMenuAt(window, DownToQuit));
        QVERIFY(press({"Return"}));
        QElapsedTimer clock;
        clock.start();
        while (run.running() && x.windows("提示").isEmpty() && clock.elapsed() < ProgramRun::Timeout)
            QTest::qWait(100);
        x.screenshot(run.path("quit.png"));
        QVERIFY2(x.windows("提示").isEmpty(), "quitting asked a question");
        QVERIFY2(!run.running(), "the program did not end");
    }

    void openUnreadableFile()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString saved = run.path("saved.draft");
        {
            Canvas c;
            c.noteAt(0, 50, 80, 40, "一");
            QVERIFY(SingleDocUtil::instance()->save(saved));
        }
        const QString broken = run.path("broken.draft");
        const QByteArray brokenBytes("{\"noteList\": [ broken");
        {
            QFile f(broken);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(brokenBytes);
        }
        const QByteArray savedBytes = bytesOf(saved);
        run.start({saved});
        const QString window = run.waitForWindow("saved.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        QVERIFY(openFileMenuAt(window, DownToOpen));
        QVERIFY(press({"Return"}));
        QVERIFY2(answerFileDialog(run, "选择打开的文件", broken), "no open dialog");
        const QString message = run.waitForWindow("提示");
        QVERIFY2(!message.isEmpty(), "no message");
        // the new document is there while the message shows
        QTRY_COMPARE_WITH_TIMEOUT(x.output({"getwindowname", window}).trimmed(), QString("未命名"), 30000);
        x.screenshot(run.path("message.png"));
        QVERIFY(run.keys(message, {"Return"}));
        QElapsedTimer clock;
        clock.start();
        while (x.windows("提示").contains(message) && clock.elapsed() < ProgramRun::Timeout)
            QTest::qWait(100);
        QVERIFY2(x.windows("提示").isEmpty(), "a question followed the message");
        QCOMPARE(x.output({"getwindowname", window}).trimmed(), QString("未命名"));

        QVERIFY(openFileMenuAt(window, DownToQuit));
        QVERIFY(press({"Return"}));
        clock.restart();
        while (run.running() && x.windows("提示").isEmpty() && clock.elapsed() < ProgramRun::Timeout)
            QTest::qWait(100);
        x.screenshot(run.path("quit.png"));
        QVERIFY2(x.windows("提示").isEmpty(), "quitting asked a question");
        QVERIFY2(!run.running(), "the program did not end");
        QCOMPARE(bytesOf(broken), brokenBytes);
        QCOMPARE(bytesOf(saved), savedBytes);
        QVERIFY(!QFile::exists(broken + ".bak"));
    }

    void hyperlinkOnASelectedNote()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("linked.draft");
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            c.noteAt(0, 50, 80, 40, "一")->setUseDefaultStyle(true);
            c.noteAt(200, 50, 80, 40, "二")->setUseDefaultStyle(true);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        QCOMPARE(savedLinks(path).value("一"), QString());

        run.start({path});
        const QString window = run.waitForWindow("linked.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        // the first note selected by a click
        QVERIFY(pointTo(x, window, 40, 70));
        QVERIFY(xdo({"click", "1"}));
        // the pointer away from the notes, over the tool bar
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", "600", "70"}));
        const QImage picture(QStringLiteral(":/cursor/icon/pwHyperlink.png"));
        QVERIFY(!picture.isNull());
        QImage before;
        QPoint button(-1, -1);
        QElapsedTimer clock;
        clock.start();
        while (button.x() < 0 && clock.elapsed() < ProgramRun::Timeout) {
            before = screen(run, "before.png");
            button = findPicture(before, picture, QRect(0, 0, 1600, 120));
            if (button.x() < 0)
                QTest::qWait(200);
        }
        QVERIFY2(button.x() >= 0, "no hyperlink button on the screen");

        QVERIFY(xdo({"mousemove", "--sync", QString::number(button.x()), QString::number(button.y())}));
        QVERIFY(xdo({"click", "1"}));
        const QString dialog = run.waitForWindow("输入链接");
        QVERIFY2(!dialog.isEmpty(), "no hyperlink dialog");
        QVERIFY(xdo({"windowactivate", "--sync", dialog}));
        QVERIFY(run.type("https://example.org/a b"));
        // "选择文件", the file dialog cancelled: the typed address stays
        QVERIFY(x.clickAt(dialog, QPoint(646, 41)));
        const QString files = run.waitForWindow("选择打开的文件");
        QVERIFY2(!files.isEmpty(), "no file dialog");
        QVERIFY(run.keys(files, {"Escape"}));
        QVERIFY(run.waitForNoWindow("选择打开的文件"));
        // "确定" (Return would press "选择文件" again, which has the focus now)
        QVERIFY(x.clickAt(dialog, QPoint(496, 104)));
        QVERIFY(run.waitForNoWindow("输入链接"));

        QMap<QString, QString> links;
        QTRY_VERIFY2_WITH_TIMEOUT(!(links = savedLinks(path)).value("一").isEmpty(), "nothing was saved", 60000);
        QCOMPARE(links.value("一"), QString("https://example.org/a b"));
        QCOMPARE(links.value("二"), QString());

        // The badge, 20 x 20 just left of the note's top-left corner, shows on the canvas.
        const QPoint origin = originOf(window);
        QVERIFY(origin.x() >= 0);
        xdo({"mousemove", "--window", window, "--sync", "600", "70"});
        const QRect badge(origin.x() + OriginX - 25, origin.y() + OriginY + 50, 20, 20);
        int changed = 0;
        QTRY_VERIFY_WITH_TIMEOUT((changed = changedPixels(before, screen(run, "after.png"), badge)) > 40,
                                 ProgramRun::Timeout);
        run.stop();
    }

    // The tool list is used with the mouse and leaves the keyboard to the canvas: after choosing
    // a tool there, Ctrl+Z takes back the drawing.
    void shortcutsAfterTheToolList()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("drawn.draft");
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            c.noteAt(0, 0, 80, 40, "一")->setUseDefaultStyle(true);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        run.start({path});
        const QString window = run.waitForWindow("drawn.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        QVERIFY(clickAt(window, ToolList) && press(downs(DownToRectangle) << "Return"));
        QVERIFY(pointTo(x, window, 300, 200) && xdo({"mousedown", "1"}));
        for (int step = 1; step <= 5; ++step)
            QVERIFY(pointTo(x, window, 300 + step * 20, 200 + step * 20));
        QVERIFY(xdo({"mouseup", "1"}));
        int shapes = -1;
        QTRY_VERIFY2_WITH_TIMEOUT((shapes = savedShapes(path)) == 1, qPrintable(QString::number(shapes)), 60000);

        QVERIFY(clickAt(window, ToolList) && press({"Up", "Up", "Up", "Return"}));
        x.screenshot(run.path("chosen.png"));
        QVERIFY(run.keys(window, {"ctrl+z"}));
        const auto undone = [&] { return (shapes = savedShapes(path)) == 0; };
        QTRY_VERIFY2_WITH_TIMEOUT(undone(), qPrintable(QString::number(shapes)), 60000);
        run.stop();
    }
};

QTEST_MAIN(TestMenuProgram)
#include "tst_menu_program.moc"
