// Typing held by the markup editor ("标记编辑器", "同步" off) in the real program, under Xvfb with a
// window manager and driven by xdotool as a user drives it:
// - typed at the end of a note's source: the title shows "*"; Ctrl+S in the main window saves
//   the typing and the "*" goes; more typing, then "退出" from the main window: the question
//   about unsaved changes comes, and "保存" (Return) puts the typing in the file;
// - typed, then "新建": the question comes first, and "保存" puts the typing in the old file;
// - typed, then "全部替换" in "查找" changes the same note, then the editor is closed: it asks
//   before it replaces the newer text, and "否" (Escape) keeps the replacement;
// - a note whose text has CR LF breaks opened in the editor and closed without typing: nothing
//   is changed, "退出" asks nothing, and the file is as it was.
#include "interaction/programdocument.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

using namespace canvastest;
using namespace programdocument;

namespace {

// The title "文件" on the menu bar, in window coordinates, and how many Down keys reach "新建"
// and "退出" in its menu (separators are skipped).
const QPoint FileMenuTitle(27, 15);
const int DownToNew = 1;
const int DownToQuit = 12;

// In the search window's coordinates: the centres of its two fields and of "全部替换".
const QPoint FindField(80 + 125, 20 + 15);
const QPoint ReplaceField(80 + 125, 60 + 15);
const QPoint ReplaceAllButton(370 + 46, 200 + 14);

// The note, in document coordinates, and a point inside it.
const QRect NotePlace(0, 0, 200, 40);
const QPoint InTheNote(100, 20);

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestEditOxTextNoteProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }
    bool press(const QStringList &keys) { return x.pressKeys(keys); }
    bool clickAt(const QString &window, const QPoint &p) { return x.clickAt(window, p); }
    // Opens "文件" by a click and chooses the entry so many Down keys away.
    bool chooseFileMenuEntry(const QString &window, int downs)
    {
        QStringList keys;
        for (int i = 0; i < downs; ++i)
            keys << "Down";
        return clickAt(window, FileMenuTitle) && press(keys) && press({"Return"});
    }
    // Double-clicks the note and waits for the markup editor; its id. The editor is moved off the
    // main window's menu bar, where the window manager puts it first.
    QString openEditor(ProgramRun &run, const QString &window)
    {
        if (!pointTo(x, window, InTheNote.x(), InTheNote.y())
            || !xdo({"click", "--repeat", "2", "--delay", "80", "1"}))
            return QString();
        const QString editor = run.waitForWindow("标记编辑器");
        if (editor.isEmpty() || !xdo({"windowmove", "--sync", editor, "700", "450"}))
            return QString();
        return editor;
    }
    // Types at the end of the editor's source.
    bool typeAtTheEnd(ProgramRun &run, const QString &editor, const QString &text)
    {
        return xdo({"windowactivate", "--sync", editor}) && clickAt(editor, QPoint(400, 250))
               && run.keys(editor, {"ctrl+End"}) && run.type(text);
    }
    // Waits until the program ended or a question ("提示") shows; whether one shows.
    bool questionBeforeTheEnd(ProgramRun &run)
    {
        QElapsedTimer clock;
        clock.start();
        while (run.running() && x.windows("提示").isEmpty() && clock.elapsed() < ProgramRun::Timeout)
            QTest::qWait(100);
        return !x.windows("提示").isEmpty();
    }
    bool waitForTheEnd(ProgramRun &run) { return !run.running() || run.process().waitForFinished(ProgramRun::Timeout); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24"), true), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void typingIsAnUnsavedChange()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("held.draft");
        const QString source = QStringLiteral("{b 标题}");
        QVERIFY(saveMarkupNote(path, NotePlace, source));
        run.start({path});
        const QString window = run.waitForWindow("held.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        const QString editor = openEditor(run, window);
        QVERIFY2(!editor.isEmpty(), "no window \"标记编辑器\" for the markup note");

        QVERIFY(typeAtTheEnd(run, editor, " one"));
        x.screenshot(run.path("typed.png"));
        QVERIFY2(!run.waitForWindow("held.draft*", 30000).isEmpty(), "the title shows no \"*\" for the typing");

        QVERIFY(run.keys(window, {"ctrl+s"}));
        QTRY_COMPARE_WITH_TIMEOUT(savedTexts(path), QStringList{source + " one"}, ProgramRun::Timeout);
        QVERIFY2(!run.waitForWindow("held.draft", 30000).isEmpty(), "the title still shows \"*\" after the save");

        QVERIFY(typeAtTheEnd(run, editor, " two"));
        QVERIFY2(!run.waitForWindow("held.draft*", 30000).isEmpty(), "the title shows no \"*\" for the typing");
        QVERIFY(chooseFileMenuEntry(window, DownToQuit));
        const bool asked = questionBeforeTheEnd(run);
        x.screenshot(run.path("quit.png"));
        QVERIFY2(asked, "\"退出\" asked nothing about the typing");
        // "保存" is the default answer
        QVERIFY(press({"Return"}));
        QVERIFY2(waitForTheEnd(run), "the program did not end");
        QCOMPARE(savedTexts(path), QStringList{source + " one two"});
    }

    void newWritesTheTypingBackFirst()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("new.draft");
        const QString source = QStringLiteral("{b 标题}");
        QVERIFY(saveMarkupNote(path, NotePlace, source));
        run.start({path});
        const QString window = run.waitForWindow("new.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        const QString editor = openEditor(run, window);
        QVERIFY2(!editor.isEmpty(), "no window \"标记编辑器\" for the markup note");
        QVERIFY(typeAtTheEnd(run, editor, " one"));

        QVERIFY(chooseFileMenuEntry(window, DownToNew));
        const QString question = run.waitForWindow("提示", 30000);
        x.screenshot(run.path("new.png"));
        QVERIFY2(!question.isEmpty(), "\"新建\" asked nothing about the typing");
        QVERIFY(press({"Return"}));
        QVERIFY2(!run.waitForWindow("未命名", 60000).isEmpty(), "no new document");
        QCOMPARE(savedTexts(path), QStringList{source + " one"});
        QVERIFY(run.running());
        run.stop();
    }

    void replacementElsewhereIsNotUndone()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("replaced.draft");
        QVERIFY(saveMarkupNote(path, NotePlace, QStringLiteral("{b title}")));
        run.start({path});
        const QString window = run.waitForWindow("replaced.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        const QString editor = openEditor(run, window);
        QVERIFY2(!editor.isEmpty(), "no window \"标记编辑器\" for the markup note");
        QVERIFY(typeAtTheEnd(run, editor, " one"));

        QVERIFY(xdo({"mousemove", "--window", window, "--sync", "900", "600"}));
        QVERIFY(run.keys(window, {"ctrl+f"}));
        const QString search = run.waitForWindow("查找", 30000);
        QVERIFY2(!search.isEmpty(), "Ctrl+F showed no find window");
        QVERIFY(xdo({"windowactivate", "--sync", search}));
        // a click into each field first: keys typed before the window has its focus are lost;
        // and plain letters, which xdotool types without changing the key map under the program
        QVERIFY(clickAt(search, FindField));
        QVERIFY(run.type("title"));
        QVERIFY(clickAt(search, ReplaceField));
        QVERIFY(run.type("head"));
        QVERIFY(clickAt(search, ReplaceAllButton));
        x.screenshot(run.path("replaced.png"));

        // the window manager's close of the editor asks before the replacement goes
        QVERIFY(run.keys(editor, {"alt+F4"}));
        const QString question = run.waitForWindow("提示", 30000);
        x.screenshot(run.path("close.png"));
        QVERIFY2(!question.isEmpty(), "closing the editor replaced the newer text without a question");
        QVERIFY(run.keys(question, {"Escape"}));
        QVERIFY(run.waitForNoWindow("标记编辑器"));
        QVERIFY(chooseFileMenuEntry(window, DownToQuit));
        if (questionBeforeTheEnd(run))
            QVERIFY(press({"Return"}));
        QVERIFY2(waitForTheEnd(run), "the program did not end");
        QCOMPARE(savedTexts(path), QStringList{"{b head}"});
    }

    void crLfNoteOpenedAndClosedStaysAsItIs()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("crlf.draft");
        QVERIFY(saveMarkupNote(path, NotePlace, QStringLiteral("{b 一}\r\n{i 二}")));
        const QByteArray before = bytesOf(path);
        QVERIFY(before.contains("\\r\\n"));
        run.start({path});
        const QString window = run.waitForWindow("crlf.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        const QString editor = openEditor(run, window);
        QVERIFY2(!editor.isEmpty(), "no window \"标记编辑器\" for the markup note");
        QVERIFY(run.keys(editor, {"alt+F4"}));
        QVERIFY(run.waitForNoWindow("标记编辑器"));
        QVERIFY(!run.waitForWindow("crlf.draft", 30000).isEmpty());

        QVERIFY(chooseFileMenuEntry(window, DownToQuit));
        const bool asked = questionBeforeTheEnd(run);
        x.screenshot(run.path("quit.png"));
        QVERIFY2(!asked, "opening and closing the editor changed the document");
        QVERIFY2(waitForTheEnd(run), "the program did not end");
        QCOMPARE(bytesOf(path), before);
    }
};

QTEST_MAIN(TestEditOxTextNoteProgram)
#include "tst_editoxtextnote_program.moc"
