// The markup editor ("标记编辑器") beside the canvas in the real program, under Xvfb with a window
// manager and driven by xdotool as a user drives it:
// - typing held in the editor while "全部替换" of the find window changes its note: whatever then
//   asks "记录已在别处修改，是否用标记编辑器中的文本替换？" (the editor's close button, Alt+F4 on it, a
//   double click on another markup note, "新建", the main window's Ctrl+Z after a click on empty
//   canvas) and is answered "否" leaves the editor on its note, in front, showing the newer text
//   (after the undo: the text it brought back); its first Ctrl+Z brings the typing back, its
//   Ctrl+S writes it, and the saved file holds it;
// - the editor's right-click menu: "撤消" and "重做" step through the typing;
// - opened the first time, the editor's frame covers neither the menus and tool bars nor its note;
// - a markup note open in the editor and then clicked on the canvas is selected, and the canvas's
//   keys and a drag act on it: Delete removes it, Ctrl+X and Ctrl+C put its text on the clipboard
//   (with the typing written in first), Ctrl+Right moves it, and so does a drag of 400 pixels.
#include "interaction/programdocument.h"
#include "markupeditorprogram.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>

using namespace canvastest;
using namespace markupeditorprogram;
using namespace programdocument;

namespace {

// The title "文件" on the menu bar, in window coordinates, and how many Down keys reach "新建".
const QPoint FileMenuTitle(27, 15);
const int DownToNew = 1;

// The notes, in document coordinates, and a point inside each, off the resize bands and inside
// also once the notes are fitted to their texts.
const QRect NotePlace(0, 0, 200, 40);
const QPoint InTheNote(25, 15);
const QRect OtherPlace(0, 100, 200, 40);
const QPoint InTheOtherNote(25, 115);
// The menu bar and both tool bars, in the main window's coordinates: the canvas starts below.
const QRect MenusAndToolBars(0, 0, 1600, 81);
// Empty canvas, in document coordinates, clear of the editor and the find window.
const QPoint EmptyCanvas(1000, 0);

} // namespace

class TestMarkupEditorProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }

    // Waits until the window is the active one.
    bool waitForActive(const QString &window, int timeoutMs)
    {
        return ProgramRun::waitUntil([&] { return x.output({"getactivewindow"}).trimmed() == window; }, timeoutMs);
    }
    // The centre of the close button on the window manager's title bar of a window, on the
    // screen: the rightmost of the small square buttons of the frame around it, above the window.
    QPoint closeButton(const QString &window)
    {
        QProcess p;
        p.setProcessEnvironment(x.environment());
        const QRegularExpression parentLine("Parent window id: (0x[0-9a-f]+)");
        p.start("xwininfo", {"-id", window, "-tree"});
        p.waitForFinished(30000);
        const QString own = QString::fromUtf8(p.readAllStandardOutput());
        const QRegularExpressionMatch parent = parentLine.match(own);
        p.start("xwininfo", {"-id", window});
        p.waitForFinished(30000);
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        const QRegularExpressionMatch top = QRegularExpression("Absolute upper-left Y:\\s+(-?\\d+)").match(info);
        if (!parent.hasMatch() || !top.hasMatch())
            return QPoint();
        p.start("xwininfo", {"-id", parent.captured(1), "-tree"});
        p.waitForFinished(30000);
        // children as "0x… (has no name): ()  12x12+226+3  +1055+440"
        const QRegularExpression child("(\\d+)x(\\d+)[+-]\\d+[+-]\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)");
        QPoint best;
        for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
            const QRegularExpressionMatch m = child.match(line);
            if (!m.hasMatch())
                continue;
            const int w = m.captured(1).toInt();
            const int h = m.captured(2).toInt();
            const QPoint at(m.captured(3).toInt() + w / 2, m.captured(4).toInt() + h / 2);
            if (w == h && w >= 8 && w <= 32 && at.y() < top.captured(1).toInt() && (best.isNull() || at.x() > best.x()))
                best = at;
        }
        return best;
    }

    // A window's place on the screen as xwininfo tells it: the client's, or (`frame`) that of the
    // window manager's frame around it.
    QRect placeOnScreen(const QString &window, bool frame)
    {
        QProcess p;
        p.setProcessEnvironment(x.environment());
        QString id = window;
        if (frame) {
            p.start("xwininfo", {"-id", window, "-tree"});
            p.waitForFinished(30000);
            const QRegularExpressionMatch parent =
                QRegularExpression("Parent window id: (0x[0-9a-f]+)").match(QString::fromUtf8(p.readAllStandardOutput()));
            if (!parent.hasMatch())
                return QRect();
            id = parent.captured(1);
        }
        p.start("xwininfo", {"-id", id});
        p.waitForFinished(30000);
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        const auto number = [&info](const char *label) {
            const QRegularExpressionMatch m = QRegularExpression(QString(label) + ":\\s+(-?\\d+)").match(info);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                     number("Height"));
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24"), true), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    // "否" to the question about a newer text keeps the typing one Ctrl+Z away in the editor,
    // whichever way the question came: the close or the switch is not done.
    void noKeepsTheTypingInTheEditor_data()
    {
        QTest::addColumn<QString>("route");
        // the other note's text in the end: the main window's undo takes the replacement back
        QTest::addColumn<QString>("other");
        QTest::newRow("the editor's close button") << "close button" << "note30";
        QTest::newRow("Alt+F4 on the editor") << "alt+F4" << "note30";
        QTest::newRow("a double click on the other note") << "other note" << "note30";
        QTest::newRow("新建") << "new" << "note30";
        QTest::newRow("the main window's Ctrl+Z") << "undo" << "note20";
    }
    void noKeepsTheTypingInTheEditor()
    {
        QFETCH(QString, route);
        QFETCH(QString, other);
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("kept.draft");
        const QString first = QStringLiteral("{\\<.size: 20>大}小");
        QVERIFY(saveMixedNotes(path, {NotePlace, OtherPlace}, {first, "note20"}, {true, true}));
        run.start({path});
        const QString window = run.waitForWindow("kept.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        const QString editor = openEditor(x, run, window, InTheNote);
        QVERIFY2(!editor.isEmpty(), "no window \"标记编辑器\" for the markup note");

        // the find window opened first: Ctrl+F, a shortcut of the menus, would write the typing in
        const QString search = openFindWindow(x, run, window);
        QVERIFY2(!search.isEmpty(), "Ctrl+F showed no find window");
        QVERIFY(typeAtTheEnd(x, run, editor, "XYZ"));
        QVERIFY(fillFindWindow(x, run, search, "20", "30"));
        QVERIFY(x.clickAt(search, ReplaceAllButton));

        if (route == "close button") {
            const QPoint button = closeButton(editor);
            QVERIFY2(!button.isNull(), "no close button found on the editor's frame");
            QVERIFY(xdo({"mousemove", "--sync", QString::number(button.x()), QString::number(button.y())}));
            QVERIFY(xdo({"click", "1"}));
        } else if (route == "alt+F4") {
            QVERIFY(run.keys(editor, {"alt+F4"}));
        } else if (route == "undo") {
            // a click on empty canvas ends the note's edit there, then the document's undo
            QVERIFY(pointTo(x, window, EmptyCanvas.x(), EmptyCanvas.y()));
            QVERIFY(xdo({"click", "1"}));
            QVERIFY(run.keys(window, {"ctrl+z"}));
        } else if (route == "other note") {
            QVERIFY(pointTo(x, window, InTheOtherNote.x(), InTheOtherNote.y()));
            QVERIFY(xdo({"click", "--repeat", "2", "--delay", "80", "1"}));
        } else {
            QVERIFY(x.clickAt(window, FileMenuTitle));
            QStringList downs;
            for (int i = 0; i < DownToNew; ++i)
                downs << "Down";
            QVERIFY(x.pressKeys(downs) && x.pressKeys({"Return"}));
        }
        const QString question = run.waitForWindow("提示", 30000);
        x.screenshot(run.path("question.png"));
        QVERIFY2(!question.isEmpty(), "no question before the typing would go");
        // "否"
        QVERIFY(run.keys(question, {"Escape"}));
        QVERIFY(run.waitForNoWindow("提示", 30000));

        // the editor, still there and in front, shows the newer text (after the undo: the text the
        // undo brought back); its first Ctrl+Z brings the typing back, and its Ctrl+S writes it
        // into its note
        const bool inFront = waitForActive(editor, 30000);
        x.screenshot(run.path("kept.png"));
        QVERIFY2(inFront, "the editor is not in front after \"否\"");
        QVERIFY2(x.windows("提示").isEmpty(), "a second question came");
        QVERIFY(run.keys(editor, {"ctrl+z"}));
        QVERIFY(run.keys(editor, {"ctrl+s"}));
        x.screenshot(run.path("undone.png"));
        QVERIFY(run.keys(window, {"ctrl+s"}));
        QStringList saved;
        const bool written = waitForSavedTexts(path, {first + "XYZ", other}, &saved, 30000);
        QVERIFY2(written, qPrintable("the file holds " + saved.join(" | ")));
        const QString title = x.output({"getwindowname", window}).trimmed();
        QVERIFY2(title == "kept.draft", qPrintable("the main window's title is " + title));
        run.stop();
    }

    // The editor's right-click menu: "撤消" and "重做" step through the typing as Ctrl+Z and
    // Ctrl+Y do (the first entries, reached with Down: greyed entries are passed over).
    void contextMenuUndoesAndRedoes()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("menu.draft");
        const QString markup = QStringLiteral("{\\<.bold: true>标题}正文");
        QVERIFY(saveMixedNotes(path, {NotePlace, OtherPlace}, {markup, "甲乙"}, {true, false}));
        run.start({path});
        const QString window = run.waitForWindow("menu.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        const QString editor = openEditor(x, run, window, InTheNote);
        QVERIFY2(!editor.isEmpty(), "no window \"标记编辑器\" for the markup note");
        QVERIFY(typeAtTheEnd(x, run, editor, "XYZ"));

        // "撤消" twice, then "重做" once
        const QStringList entries{"Down", "Down", "Down Down"};
        for (const QString &keys : entries) {
            const int before = run.visibleWindows().size();
            QVERIFY(x.run({"mousemove", "--window", editor, "--sync", QString::number(InTheSource.x()),
                           QString::number(InTheSource.y())}));
            QVERIFY(xdo({"click", "3"}));
            const bool shown = ProgramRun::waitUntil([&] { return run.visibleWindows().size() > before; }, 30000);
            QVERIFY2(shown, "the right click showed no menu");
            QVERIFY(x.pressKeys(keys.split(' ') << "Return"));
            QVERIFY(ProgramRun::waitUntil([&] { return run.visibleWindows().size() == before; }, 30000));
        }
        x.screenshot(run.path("stepped.png"));
        QVERIFY(run.keys(editor, {"ctrl+s"}));
        QVERIFY(run.keys(window, {"ctrl+s"}));
        QStringList saved;
        const bool written = waitForSavedTexts(path, {markup + "XY", "甲乙"}, &saved, 30000);
        QVERIFY2(written, qPrintable("the file holds " + saved.join(" | ")));
        run.stop();
    }

    // The editor opens the first time over the canvas, clear of the menus, the tool bars and the
    // note it opens on, also when the note lies where the editor would lie centred.
    void editorOpensClearOfMenusAndNote_data()
    {
        QTest::addColumn<QRect>("place");
        QTest::newRow("a note at the left") << NotePlace;
        // where the editor, centred over the canvas, would lie
        QTest::newRow("a note under the canvas's middle") << QRect(300, 350, 200, 40);
    }
    void editorOpensClearOfMenusAndNote()
    {
        QFETCH(QRect, place);
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("place.draft");
        QVERIFY(saveMixedNotes(path, {place, OtherPlace}, {QStringLiteral("{\\<.size: 20>大}小"), "甲乙"}, {true, false}));
        run.start({path});
        const QString window = run.waitForWindow("place.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        QVERIFY(pointTo(x, window, place.left() + 25, place.top() + 15));
        QVERIFY(xdo({"click", "--repeat", "2", "--delay", "80", "1"}));
        const QString editor = run.waitForWindow("标记编辑器");
        QVERIFY2(!editor.isEmpty(), "no window \"标记编辑器\" for the markup note");
        x.screenshot(run.path("opened.png"));

        const QRect client = placeOnScreen(window, false);
        QVERIFY(client.width() > 0);
        const QRect menus = MenusAndToolBars.translated(client.topLeft());
        const QRect note = place.translated(client.topLeft() + QPoint(OriginX, OriginY));
        QRect frame;
        // the window manager frames the window once it is mapped
        const QSize inside = x.windowSize(editor);
        QVERIFY(ProgramRun::waitUntil(
            [&] {
                frame = placeOnScreen(editor, true);
                return frame.height() > inside.height() && frame.width() < 1600;
            },
            30000));
        const QString where = QString("the editor's frame %1,%2 %3x%4")
                                  .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
        QVERIFY2(!frame.intersects(menus), qPrintable(where + " covers the menus or tool bars"));
        QVERIFY2(!frame.intersects(note), qPrintable(where + " covers the note"));
        QVERIFY2(QRect(0, 0, 1600, 1000).contains(frame), qPrintable(where + " leaves the screen"));
        run.stop();
    }

    // The markup note open in the editor, clicked once on the canvas: its frame stays, it is
    // selected, and the canvas's keys and a drag act on it.
    void keysActOnTheClickedNote_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("bound");
        const QString markup = QStringLiteral("{\\<.bold: true>标题}正文");
        QTest::newRow("Delete") << "Delete" << "" << QStringList{"甲乙"} << "" << "";
        QTest::newRow("Ctrl+X, typing held") << "ctrl+x" << "x" << QStringList{"甲乙"} << markup + "x" << "";
        QTest::newRow("Ctrl+C, typing held") << "ctrl+c" << "x" << QStringList{markup + "x", "甲乙"} << markup + "x"
                                             << "";
        QTest::newRow("Ctrl+Right") << "ctrl+Right" << "" << QStringList{markup, "甲乙"} << "" << "10,0";
        QTest::newRow("a drag of 400 pixels") << "drag" << "" << QStringList{markup, "甲乙"} << "" << "400,0";
    }
    void keysActOnTheClickedNote()
    {
        QFETCH(QString, keys);
        QFETCH(QString, typed);
        QFETCH(QStringList, saved);
        QFETCH(QString, clipboard);
        QFETCH(QString, bound);
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("keys.draft");
        const QString markup = QStringLiteral("{\\<.bold: true>标题}正文");
        QVERIFY(saveMixedNotes(path, {NotePlace, OtherPlace}, {markup, "甲乙"}, {true, false}));
        run.start({path});
        const QString window = run.waitForWindow("keys.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        const QString editor = openEditor(x, run, window, InTheNote);
        QVERIFY2(!editor.isEmpty(), "no window \"标记编辑器\" for the markup note");
        if (!typed.isEmpty())
            QVERIFY(typeAtTheEnd(x, run, editor, typed));

        // One click on the note gives the canvas the keyboard; it and the drag's press land apart
        // from the press before, so that none of them makes a double click, however quick.
        const QPoint clicked = InTheNote + QPoint(50, 0);
        QVERIFY(pointTo(x, window, clicked.x(), clicked.y()) && xdo({"click", "1"}));
        QVERIFY2(waitForActive(window, 30000), "the click did not give the main window the keyboard");
        if (keys == "drag") {
            const QPoint pressed = clicked + QPoint(50, 0);
            QVERIFY(pointTo(x, window, pressed.x(), pressed.y()) && xdo({"mousedown", "1"}));
            for (int step = 1; step <= 8; ++step)
                QVERIFY(pointTo(x, window, pressed.x() + step * 50, pressed.y()));
            QVERIFY(xdo({"mouseup", "1"}));
        } else {
            QVERIFY(x.pressKeys({keys}));
        }
        x.screenshot(run.path("acted.png"));
        if (!clipboard.isEmpty()) {
            const bool copied = ProgramRun::waitUntil([&] { return x.clipboard() == clipboard; }, 30000);
            QVERIFY2(copied, qPrintable("the clipboard holds " + x.clipboard()));
        }

        QVERIFY(run.keys(window, {"ctrl+s"}));
        QStringList found;
        const bool written = waitForSavedTexts(path, saved, &found, 30000);
        QVERIFY2(written, qPrintable("the file holds " + found.join(" | ")));
        if (!bound.isEmpty()) {
            // the texts were there before the save: its place tells that it came
            QString place;
            const bool moved = ProgramRun::waitUntil(
                [&] { return (place = savedBounds(path).value(markup).section(',', 0, 1)) == bound; }, 30000);
            QVERIFY2(moved, qPrintable("the note was saved at " + place));
        }
        run.stop();
    }
};

QTEST_MAIN(TestMarkupEditorProgram)
#include "tst_markupeditor_program.moc"
