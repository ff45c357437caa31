// Typing held by the markup editor ("标记编辑器", "同步" off) in the real program, under Xvfb with a
// window manager and driven by xdotool as a user drives it:
// - typed at the end of a note's source: the title shows "*"; Ctrl+S in the main window saves
//   the typing and the "*" goes; more typing, then "退出" from the main window: the question
//   about unsaved changes comes, and "保存" (Return) puts the typing in the file;
// - typed, then "新建": the question comes first, and "保存" puts the typing in the old file;
// - typed while "查找" is open, then "全部替换" there changes the same note, then the editor is
//   closed: it asks before it replaces the newer text, and "否" (Escape) keeps the replacement
//   (and the editor, which a second close then closes);
// - a note whose text has CR LF breaks opened in the editor and closed without typing: nothing
//   is changed, "退出" asks nothing, and the file is as it was;
// - Ctrl+Z in the editor right after it opened a note (also one opened after another note was
//   in it), then closed: the file keeps both notes' texts;
// - the canvas edit ended (a click on the canvas, Ctrl+S in the main window), then typing and the
//   editor's Ctrl+S: auto-save puts the typing in the file; with "同步" checked, the first key
//   typed over the match that "下一个" of "查找" selected is written and saved too;
// - typing held, then a command on its note ("操作 ▸ 合并" with another note, Ctrl+K): the
//   command works on the typing;
// - "新建" after typing: the editor of the old document's note closes;
// - with "标记文本" as the new notes' text mode, a double click on empty canvas and typing at once:
//   the typing replaces "新记录", also in a second new note made while the editor is open (which
//   auto-save does not wait for while it holds no typing).
#include "docmodel/config/configelements.h"
#include "interaction/programdocument.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QtTest>

using namespace canvastest;
using namespace programdocument;

namespace {

// The title "文件" on the menu bar, in window coordinates, and how many Down keys reach "新建"
// and "退出" in its menu (separators are skipped).
const QPoint FileMenuTitle(27, 15);
const int DownToNew = 1;
const int DownToQuit = 12;

// In the search window's coordinates: the centres of its two fields, of "下一个" and of "全部替换".
const QPoint FindField(80 + 125, 20 + 15);
const QPoint ReplaceField(80 + 125, 60 + 15);
const QPoint NextButton(370 + 46, 30 + 14);
const QPoint ReplaceAllButton(370 + 46, 200 + 14);

// The title "操作" on the menu bar; Up from its top reaches its last entry, "合并".
const QPoint OperationsMenuTitle(146, 15);

// In the editor's coordinates: the box "同步", and a point of the source field.
const QPoint SyncBox(12, 14);
const QPoint InTheSource(400, 250);

// The notes, in document coordinates, and a point inside each; a point of empty canvas.
const QRect NotePlace(0, 0, 200, 40);
const QPoint InTheNote(100, 20);
const QRect OtherPlace(0, 100, 200, 40);
const QPoint InTheOtherNote(100, 120);
const QPoint EmptyCanvas(400, 300);

// Qt's colour of selected text.
bool isHighlight(QRgb p) { return qAbs(qRed(p) - 48) + qAbs(qGreen(p) - 140) + qAbs(qBlue(p) - 198) < 30; }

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
    // The program started on a file `name` of the run's folder holding one markup note with
    // `source`, the note open in "标记编辑器": the main window's and the editor's ids, or why not.
    bool startWithEditor(ProgramRun &run, const QString &name, const QString &source, QString *window,
                         QString *editor, QString *why)
    {
        *why = QStringLiteral("the program could not be installed or the document written");
        if (!run.install() || !saveMarkupNote(run.path(name), NotePlace, source))
            return false;
        run.start({run.path(name)});
        *window = run.waitForWindow(name);
        *why = QStringLiteral("the program showed no window for the document");
        if (window->isEmpty())
            return false;
        *editor = openEditor(run, *window);
        *why = QStringLiteral("no window \"标记编辑器\" for the markup note");
        return !editor->isEmpty();
    }
    // Double-clicks the note and waits for the markup editor; its id. The editor is moved off the
    // main window's menu bar, where the window manager puts it first.
    QString openEditor(ProgramRun &run, const QString &window, const QPoint &inTheNote = InTheNote)
    {
        if (!pointTo(x, window, inTheNote.x(), inTheNote.y()) || !xdo({"click", "--repeat", "2", "--delay", "80", "1"}))
            return QString();
        const QString editor = run.waitForWindow("标记编辑器");
        if (editor.isEmpty() || !xdo({"windowmove", "--sync", editor, "700", "450"}))
            return QString();
        return editor;
    }
    // Waits until the window is the active one, as the user sees it before typing.
    bool waitForActive(const QString &window)
    {
        QElapsedTimer clock;
        clock.start();
        while (x.output({"getactivewindow"}).trimmed() != window) {
            if (clock.elapsed() > ProgramRun::Timeout)
                return false;
            QTest::qWait(100);
        }
        return true;
    }
    // Waits until the window shows selected text.
    bool waitForSelection(ProgramRun &run, const QString &window)
    {
        const QRect area = x.windowRect(window);
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const QString shot = run.path("selection.png");
            const QImage screen = x.screenshot(shot) ? QImage(shot) : QImage();
            int selected = 0;
            for (int py = qMax(0, area.top()); py <= area.bottom() && py < screen.height(); ++py)
                for (int px = qMax(0, area.left()); px <= area.right() && px < screen.width(); ++px)
                    selected += isHighlight(screen.pixel(px, py)) ? 1 : 0;
            if (selected > 20)
                return true;
            if (clock.elapsed() > ProgramRun::Timeout)
                return false;
            QTest::qWait(200);
        }
    }
    // Waits until the file holds exactly these note texts, in any order.
    bool waitForSavedTexts(const QString &path, QStringList expected, QStringList *saved)
    {
        expected.sort();
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            *saved = savedTexts(path);
            saved->sort();
            if (*saved == expected)
                return true;
            if (clock.elapsed() > 60000)
                return false;
            QTest::qWait(500);
        }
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
    // Waits until `window` has the title `wanted`; else, for the failure's message, the titles it
    // had meanwhile, each with the milliseconds at which it came.
    bool waitForTitle(const QString &window, const QString &wanted, int timeoutMs, QString *history) const
    {
        QElapsedTimer clock;
        clock.start();
        QStringList seen;
        QString last;
        for (;;) {
            const QString title = x.output({"getwindowname", window}).trimmed();
            if (title == wanted)
                return true;
            if (title != last)
                seen << QString("%1 ms \"%2\"").arg(clock.elapsed()).arg(title);
            last = title;
            if (clock.elapsed() > timeoutMs) {
                *history = seen.join(", ");
                return false;
            }
            QTest::qWait(100);
        }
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
        const QString source = QStringLiteral("{b 标题}");
        QString window, editor, why;
        QVERIFY2(startWithEditor(run, "held.draft", source, &window, &editor, &why), qPrintable(why));
        const QString path = run.path("held.draft");

        QVERIFY(typeAtTheEnd(run, editor, " one"));
        x.screenshot(run.path("typed.png"));
        QVERIFY2(!run.waitForWindow("held.draft*", 30000).isEmpty(), "the title shows no \"*\" for the typing");

        QVERIFY(run.keys(window, {"ctrl+s"}));
        QTRY_COMPARE_WITH_TIMEOUT(savedTexts(path), QStringList{source + " one"}, ProgramRun::Timeout);
        QString titles;
        QVERIFY2(waitForTitle(window, "held.draft", 30000, &titles),
                 qPrintable("the title still shows \"*\" after the save; it showed " + titles));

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
        const QString source = QStringLiteral("{b 标题}");
        QString window, editor, why;
        QVERIFY2(startWithEditor(run, "new.draft", source, &window, &editor, &why), qPrintable(why));
        const QString path = run.path("new.draft");
        QVERIFY(typeAtTheEnd(run, editor, " one"));

        QVERIFY(chooseFileMenuEntry(window, DownToNew));
        const QString question = run.waitForWindow("提示", 30000);
        x.screenshot(run.path("new.png"));
        QVERIFY2(!question.isEmpty(), "\"新建\" asked nothing about the typing");
        QVERIFY(press({"Return"}));
        QVERIFY2(!run.waitForWindow("未命名", 60000).isEmpty(), "no new document");
        QCOMPARE(savedTexts(path), QStringList{source + " one"});
        // nothing is left to type into for a note of the document that is gone
        const bool closed = run.waitForNoWindow("标记编辑器", 30000);
        x.screenshot(run.path("after-new.png"));
        QVERIFY2(closed, "the editor stayed open on a note of the document that is gone");
        QVERIFY(run.running());
        run.stop();
    }

    // The editor's Ctrl+Z right after it loaded a note changes nothing: it never goes before the
    // loaded text (to an empty editor), nor to the text of the note that was in it before.
    void undoStopsAtTheLoadedText_data()
    {
        QTest::addColumn<bool>("otherFirst");
        QTest::newRow("first note opened") << false;
        QTest::newRow("after another note") << true;
    }
    void undoStopsAtTheLoadedText()
    {
        QFETCH(bool, otherFirst);
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("undo.draft");
        const QStringList texts{"{b 一}", "{i 二}"};
        QVERIFY(saveMixedNotes(path, {NotePlace, OtherPlace}, texts, {true, true}));
        run.start({path});
        const QString window = run.waitForWindow("undo.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        if (otherFirst) {
            const QString other = openEditor(run, window, InTheOtherNote);
            QVERIFY2(!other.isEmpty(), "no window \"标记编辑器\" for the other note");
            QVERIFY(run.keys(other, {"alt+F4"}));
            QVERIFY(run.waitForNoWindow("标记编辑器"));
        }
        const QString editor = openEditor(run, window);
        QVERIFY2(!editor.isEmpty(), "no window \"标记编辑器\" for the markup note");
        QVERIFY(xdo({"windowactivate", "--sync", editor}) && clickAt(editor, InTheSource));
        QVERIFY(run.keys(editor, {"ctrl+z"}));
        x.screenshot(run.path("undone.png"));
        QVERIFY(run.keys(editor, {"alt+F4"}));
        QVERIFY(run.waitForNoWindow("标记编辑器"));

        QVERIFY(chooseFileMenuEntry(window, DownToQuit));
        const bool asked = questionBeforeTheEnd(run);
        if (asked)
            QVERIFY(press({"Return"}));
        QVERIFY2(waitForTheEnd(run), "the program did not end");
        QCOMPARE(savedTexts(path), texts);
        QVERIFY2(!asked, "the editor's undo changed the note");
    }

    // Once the note's edit on the canvas has gone, the editor still belongs to its note: typing
    // and its Ctrl+S go into the note, which auto-save then saves.
    void editorWritesAfterTheEditEnded_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("a click on the canvas") << "click";
        QTest::newRow("Ctrl+S in the main window") << "save";
    }
    void editorWritesAfterTheEditEnded()
    {
        QFETCH(QString, ending);
        ProgramRun run(x);
        const QString source = QStringLiteral("{b 标题}");
        QString window, editor, why;
        QVERIFY2(startWithEditor(run, "ended.draft", source, &window, &editor, &why), qPrintable(why));
        const QString path = run.path("ended.draft");
        if (ending == "click")
            QVERIFY(pointTo(x, window, EmptyCanvas.x(), EmptyCanvas.y()) && xdo({"click", "1"}));
        else
            QVERIFY(run.keys(window, {"ctrl+s"}));

        QVERIFY(typeAtTheEnd(run, editor, " one"));
        QVERIFY(run.keys(editor, {"ctrl+s"}));
        QStringList saved;
        const bool written = waitForSavedTexts(path, {source + " one"}, &saved);
        x.screenshot(run.path("written.png"));
        QVERIFY2(written, qPrintable("the file holds " + saved.join(" | ")));
        run.stop();
    }

    // With "同步" checked, the first key typed over the match that "下一个" selected reaches the
    // note: nothing is held, and auto-save saves it.
    void syncWritesTheFirstKeyAfterAFind()
    {
        ProgramRun run(x);
        QString window, editor, why;
        QVERIFY2(startWithEditor(run, "sync.draft", QStringLiteral("{b title}"), &window, &editor, &why), qPrintable(why));
        const QString path = run.path("sync.draft");
        QVERIFY(xdo({"windowactivate", "--sync", editor}) && clickAt(editor, SyncBox));

        QVERIFY(xdo({"mousemove", "--window", window, "--sync", "900", "600"}));
        QVERIFY(run.keys(window, {"ctrl+f"}));
        const QString search = run.waitForWindow("查找", 30000);
        QVERIFY2(!search.isEmpty(), "Ctrl+F showed no find window");
        // beside the editor, not over it
        QVERIFY(xdo({"windowmove", "--sync", search, "50", "600"}));
        QVERIFY(xdo({"windowactivate", "--sync", search}));
        QVERIFY(clickAt(search, FindField));
        QVERIFY(run.type("title"));
        QVERIFY(clickAt(search, NextButton));
        // the editor shows the match selected and has the keyboard
        QVERIFY2(waitForSelection(run, editor), "the editor shows no selected match");
        QVERIFY(waitForActive(editor));
        QVERIFY(run.type("x"));
        QStringList saved;
        const bool written = waitForSavedTexts(path, {"{b x}"}, &saved);
        x.screenshot(run.path("synced.png"));
        QVERIFY2(written, qPrintable("the file holds " + saved.join(" | ")));
        run.stop();
    }

    // A command that changes the note, or takes it away, works on what the editor shows: the
    // typing goes into the note first.
    void commandsWorkOnTheTyping_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("合并") << "merge" << " x" << QStringList{"{b 一} x\r\n二"};
        QTest::newRow("分割") << "split" << ",{i x}" << QStringList{"二", "{b 一}", "{i x}"};
    }
    void commandsWorkOnTheTyping()
    {
        QFETCH(QString, command);
        QFETCH(QString, typed);
        QFETCH(QStringList, saved);
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("command.draft");
        QVERIFY(saveMixedNotes(path, {NotePlace, OtherPlace}, {"{b 一}", "二"}, {true, false}));
        run.start({path});
        const QString window = run.waitForWindow("command.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        const QString editor = openEditor(run, window);
        QVERIFY2(!editor.isEmpty(), "no window \"标记编辑器\" for the markup note");
        QVERIFY(typeAtTheEnd(run, editor, typed));

        // the note selected on the canvas
        QVERIFY(pointTo(x, window, EmptyCanvas.x(), EmptyCanvas.y()) && xdo({"click", "1"}));
        QVERIFY(pointTo(x, window, InTheNote.x(), InTheNote.y()) && xdo({"click", "1"}));
        if (command == "merge") {
            QVERIFY(pointTo(x, window, InTheOtherNote.x(), InTheOtherNote.y()));
            QVERIFY(xdo({"keydown", "ctrl"}) && xdo({"click", "1"}) && xdo({"keyup", "ctrl"}));
            QVERIFY(clickAt(window, OperationsMenuTitle) && press({"Up", "Return"}));
        } else {
            QVERIFY(run.keys(window, {"ctrl+k"}));
            const QString separator = run.waitForWindow("请输入分隔符", 30000);
            QVERIFY2(!separator.isEmpty(), "Ctrl+K asked for no separator");
            // "," is offered
            QVERIFY(run.keys(separator, {"Return"}));
        }
        QStringList found;
        const bool done = waitForSavedTexts(path, saved, &found);
        x.screenshot(run.path("command.png"));
        QVERIFY2(done, qPrintable("the file holds " + found.join(" | ")));
        run.stop();
    }

    // With new notes in markup mode, a double click on empty canvas opens the editor with the
    // keyboard in its source and "新记录" selected: what is typed at once replaces it, also in a
    // second new note made while the editor is open.
    void newMarkupNoteTakesTheTypingAtOnce()
    {
        using com::vorlen::pinwell::config::Config;
        using com::vorlen::pinwell::config::TextModeConfig;
        ProgramRun run(x);
        QVERIFY(run.install([](Config *c) { c->props()->setTextMode(int(TextModeConfig::OX_TEXT)); }));
        const QString path = run.path("typed.draft");
        QVERIFY(saveNotes(path, {}, {}));
        run.start({path});
        const QString window = run.waitForWindow("typed.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        const QString editor = openEditor(run, window, QPoint(100, 100));
        QVERIFY2(!editor.isEmpty(), "a double click made no markup note");
        QVERIFY(waitForActive(editor));
        QVERIFY(run.type("abc"));
        x.screenshot(run.path("first.png"));

        // the second while the editor shows the first; auto-save does not wait for the open editor
        QVERIFY(pointTo(x, window, 100, 250) && xdo({"click", "--repeat", "2", "--delay", "80", "1"}));
        QStringList saved;
        QVERIFY2(waitForSavedTexts(path, {"abc", "新记录"}, &saved), qPrintable("the file holds " + saved.join(" | ")));
        QVERIFY(waitForActive(editor));
        QVERIFY(run.type("def"));
        x.screenshot(run.path("second.png"));
        QVERIFY(run.keys(editor, {"alt+F4"}));
        QVERIFY2(waitForSavedTexts(path, {"abc", "def"}, &saved), qPrintable("the file holds " + saved.join(" | ")));
        run.stop();
    }

    void replacementElsewhereIsNotUndone()
    {
        ProgramRun run(x);
        QString window, editor, why;
        QVERIFY2(startWithEditor(run, "replaced.draft", QStringLiteral("{b title}"), &window, &editor, &why), qPrintable(why));
        const QString path = run.path("replaced.draft");

        // the find window opened first: Ctrl+F, a shortcut of the menus, would write the typing in
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", "900", "600"}));
        QVERIFY(run.keys(window, {"ctrl+f"}));
        const QString search = run.waitForWindow("查找", 30000);
        QVERIFY2(!search.isEmpty(), "Ctrl+F showed no find window");
        QVERIFY(xdo({"windowmove", "--sync", search, "50", "600"}));
        QVERIFY(typeAtTheEnd(run, editor, " one"));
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
        // "否" leaves it open, showing the replacement; closed again, it asks nothing more
        QVERIFY(run.waitForNoWindow("提示", 30000));
        QVERIFY(run.keys(editor, {"alt+F4"}));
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
