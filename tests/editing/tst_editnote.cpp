// Editing a note in place through the window's events: the start with or without the whole text
// selected, typing and the editing keys (rows of key strokes and the text and caret they leave),
// the input method, the clipboard commands and the editor's menu, the blink, how an edit ends and
// what it leaves in the document's undo history.
#include "editing/editnote.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QtTest>

#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/events/menuevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/marks/hyperlinkbadges.h"
#include "canvas/paint/paintindex.h"
#include "canvas/view/canvasframe.h"
#include "canvas/state/editnotestate.h"
#include "canvas/view/viewtransform.h"
#include "editingtest.h"

using namespace canvastest;
using namespace editingtest;
using namespace com::vorlen::pinwell::ui::crud;
using com::vorlen::pinwell::ui::framework::OnStartAction;
using com::vorlen::pinwell::ui::OnMainInputMethod;
using com::vorlen::pinwell::ui::OnMainWinKeyPress;
using com::vorlen::pinwell::ui::OnMainWinKeyRelease;
using com::vorlen::utils::GU;

namespace {

EditNoteState *st() { return editNoteState(); }

// One key stroke as the window publishes it: press, and release for Shift.
void key(MainWindow *w, int k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString &text = QString())
{
    // The event lives on the stack for this one call, so a listener may use it while the event is
    // fired but mustn't keep the pointer.
    QKeyEvent press(QEvent::KeyPress, k, m, text);
    OnMainWinKeyPress::fire(w, &press);
}
void release(MainWindow *w, int k)
{
    // The release carries no modifier, since Shift is no longer held once its own key goes up.
    QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier);
    OnMainWinKeyRelease::fire(w, &up);
}

// Runs a script of strokes: a word is a key name ("Left", "Backspace", "Delete", "Return", "Home",
// "End", "Up", "Down", "Tab"), "Shift"/"-Shift" for the Shift key's press and release, "^X" for
// exactly Ctrl with a letter, "@x" for Alt with a letter, anything else types its text.
void strokes(MainWindow *w, const QString &script)
{
    // These words are matched before anything else, so a script can't type "Up" or "End" as text.
    static const QMap<QString, int> named{{"Left", Qt::Key_Left},       {"Right", Qt::Key_Right},
                                         {"Up", Qt::Key_Up},           {"Down", Qt::Key_Down},
                                         {"Home", Qt::Key_Home},       {"End", Qt::Key_End},
                                         {"Backspace", Qt::Key_Backspace}, {"Delete", Qt::Key_Delete},
                                         {"Return", Qt::Key_Return},   {"Tab", Qt::Key_Tab}};
    // Empty parts are skipped, which lets clipboard() append an empty script to "Home " and means
    // that a script can't type a space.
    for (const QString &word : script.split(' ', Qt::SkipEmptyParts)) {
        // The order of the tests matters: "^Right" has to come before the general "^" case, which
        // would read it as Ctrl+R. That case expects a capital and adds the control character as
        // text: for "^A" it is 'A' - '@' = 1. The "@" case expects a small letter. A plain capital
        // is sent with Shift in its modifiers, without a press of the Shift key itself.
        if (named.contains(word))
            key(w, named[word]);
        else if (word == "Shift")
            key(w, Qt::Key_Shift, Qt::ShiftModifier);
        else if (word == "-Shift")
            release(w, Qt::Key_Shift);
        else if (word == "^Right")
            key(w, Qt::Key_Right, Qt::ControlModifier);
        else if (word.startsWith('^'))
            key(w, Qt::Key_A + (word.at(1).toLatin1() - 'A'), Qt::ControlModifier, QString(QChar(word.at(1).toLatin1() - '@')));
        else if (word.startsWith('@'))
            key(w, Qt::Key_A + (word.at(1).toLatin1() - 'a'), Qt::AltModifier, word.mid(1));
        else
            for (QChar c : word)
                key(w, c.toUpper().unicode(), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    }
}

} // namespace

// One window serves the whole run, while each test function and each data row gets its own Canvas.
// A test normally calls start() to place a note and open it, drives it by publishing window
// events, and then reads the note's text from the document and the caret, selection and snapshots
// from the edit state.
class TestEditNote : public QObject {
    Q_OBJECT
    MainWindow *window = nullptr;
    // MainWindow is given a pointer to this, so it has to outlive the window; cleanupTestCase()
    // closes the window before it takes the pointer back.
    windowtest::FrameParts parts;
    Canvas *c = nullptr;
    // The note being edited, set by start() or by the test itself. It belongs to the current
    // canvas and means nothing after cleanup().
    NoteRef *note = nullptr;

    // Places a note at document (10, 20), 200 by 40, and opens it. The elements are registered
    // before the event is fired; removedNoteEndsTheEdit() shows that a placement the document's
    // context has dropped ends its edit at the next event.
    void start(const QString &text, bool selectAll = false)
    {
        note = c->noteAt(10, 20, 200, 40, text);
        registerElementsOf(*c);
        OnStartEditNote::fire(window, note, selectAll);
    }
    // Reads the note in the document and not the editor's state, so the comparisons also prove
    // that typing reaches the note while the edit is still open.
    QString text() const { return note->note()->text(); }
    // Counts the steps in the document's history. The snapshots in st()->undoSteps are a separate
    // list that serves the current edit and is empty once it has ended.
    int undoSteps() const { return c->util.undoList.size(); }

private slots:
    // The parts are handed over before the window is opened, and the modules are registered before
    // AppStart is fired, so that they are in place when the start is announced.
    void initTestCase()
    {
        MainWindow::setParts(&parts);
        window = windowtest::openWindow();
        QVERIFY(window);
        registerEditNote();
        com::vorlen::pinwell::ui::basic::registerPaintMain();
        com::vorlen::pinwell::ui::basic::registerHyperlink();
        com::vorlen::pinwell::AppStart::fire();
    }
    void cleanupTestCase()
    {
        windowtest::closeWindow(window);
        MainWindow::setParts(nullptr);
        setExecMenuHook(nullptr);
    }
    // QtTest runs this before each test function and before each data row, so no text, undo step
    // or view element of a canvas is carried over.
    void init() { c = new Canvas; }
    // Many tests leave their note open on purpose. The edit is ended before the canvas is deleted,
    // because the edit state would otherwise go on referring to a note whose document is gone.
    void cleanup()
    {
        if (st()->editing)
            OnFinishEditNote::fire(window);
        delete c;
        c = nullptr;
    }

    void startsWithTheCaretAtTheEnd_data()
    {
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("caret after the last character") << false << "x" << "abcx";
        QTest::newRow("the whole text selected") << true << "x" << "x";
    }
    // The caret is at 3 in both rows; what differs is where the selection starts. With 3 the typed
    // "x" is appended, with 0 it replaces the whole "abc".
    void startsWithTheCaretAtTheEnd()
    {
        QFETCH(bool, selectAll);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        start("abc", selectAll);
        QVERIFY(st()->editing);
        QCOMPARE(c->root->editingNoteRef(), note);
        QCOMPARE(st()->caret, 3);
        QCOMPARE(st()->selectionStart(), selectAll ? 0 : 3);
        QVERIFY(note->selected());
        strokes(window, typed);
        QCOMPARE(this->text(), text);
    }

    void keys_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");
        // Positions count characters, and a line break is two of them, CR and LF: 2 + 2 + 2 puts
        // the caret at 6. Equal start and end mean that nothing is selected.
        QTest::newRow("typing") << "" << "ab Return cd" << "ab\r\ncd" << 6 << 6 << 6;
        // Shift is pressed and not released here. It affects what the arrow keys do but doesn't
        // make typed letters select anything.
        QTest::newRow("capital by Shift") << "" << "Shift aB" << "aB" << 2 << 2 << 2;
        QTest::newRow("Alt with a letter inserts nothing") << "ab" << "@x" << "ab" << 2 << 2 << 2;
        QTest::newRow("Backspace takes CR LF together") << "ab" << "Return Backspace" << "ab" << 2 << 2 << 2;
        // After Return the caret is at 4. Left steps over both characters of the break to 2, and
        // Delete removes both, so the caret can't be left between CR and LF.
        QTest::newRow("Delete takes CR LF together") << "ab" << "Return Left Delete" << "ab" << 2 << 2 << 2;
        QTest::newRow("Backspace at the start") << "ab" << "Home Backspace" << "ab" << 0 << 0 << 0;
        QTest::newRow("Tab") << "a" << "Tab" << "a\t" << 2 << 2 << 2;
        QTest::newRow("Shift+Right three times") << "abcde" << "Home Shift Right Right Right" << "abcde" << 3 << 0 << 3;
        // With Shift released, Right moves the caret on from 3 to 4 and drops the selection. It
        // doesn't stop at the selection's end.
        QTest::newRow("Right collapses") << "abcde" << "Home Shift Right Right Right -Shift Right" << "abcde" << 4 << 4 << 4;
        // Here the caret and the selection part: the caret goes from 2 to 3 while the selection
        // stays at 0 to 2. Code that takes the caret for one end of the selection would be wrong
        // in this state.
        QTest::newRow("Ctrl+Right keeps the selection")
            << "abcde" << "Home Shift Right Right -Shift ^Right" << "abcde" << 3 << 0 << 2;
        QTest::newRow("typing replaces the selection") << "abcde" << "Home Shift Right Right -Shift x" << "xcde" << 1 << 1 << 1;
        // The caret starts at the end, so Shift with two Lefts selects 3 to 5. Backspace then
        // removes those two characters and not the one before them.
        QTest::newRow("Backspace removes the selection") << "abcde" << "Shift Left Left -Shift Backspace" << "abc" << 3 << 3 << 3;
        QTest::newRow("Ctrl+A and typing") << "abc" << "Home ^A z" << "z" << 1 << 1 << 1;
        QTest::newRow("Ctrl+A puts the caret at the end") << "abc" << "Home ^A" << "abc" << 3 << 0 << 3;
        // The caret starts at 6. Up takes it to 2 and "x" makes it 3; the second line now runs
        // from 5 to 7, Down lands at its end, 7, and "y" leaves the caret at 8.
        QTest::newRow("Up and Down") << "ab\r\nab" << "Up x Down y" << "abx\r\naby" << 8 << 8 << 8;
        QTest::newRow("Home and End") << "ab" << "Home x End y" << "xaby" << 4 << 4 << 4;
        // The key event does carry a control character as its text, so the row also checks that
        // this text isn't typed into the note.
        QTest::newRow("an unlisted Ctrl key") << "ab" << "^Q" << "ab" << 2 << 2 << 2;
    }
    void keys()
    {
        QFETCH(QString, start);
        QFETCH(QString, script);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionEnd);
        // The note is opened without a selection, so each script begins with the caret behind the
        // last character. The edit must still be open when the script is over.
        this->start(start);
        strokes(window, script);
        QCOMPARE(this->text(), text);
        QCOMPARE(st()->caret, caret);
        QCOMPARE(st()->selectionStart(), selectionStart);
        QCOMPARE(st()->selectionEnd(), selectionEnd);
        QVERIFY(st()->editing);
    }

    // Delete at the end removes nothing and still takes a snapshot: one undo brings the same text.
    void deleteAtTheEndSnapshots()
    {
        start("ab");
        strokes(window, "Delete");
        // The Delete key and the delete command differ here: EditNote::deleteText() with nothing
        // selected takes no snapshot, as the row "delete without a change" expects.
        QCOMPARE(st()->undoSteps.size(), 1);
        st()->undoStep();
        QCOMPARE(text(), QString("ab"));
        QCOMPARE(st()->caret, 2);
    }

    // The committed string replaces the selection; a pre-edit string alone is not shown.
    void inputMethod()
    {
        // The two Lefts with Shift select 2 to 4, "cd". The two committed characters take their
        // place, which puts the caret at 2 + 2 = 4. The second event has no commit string, so text
        // and caret have to stay as they are.
        start("abcd");
        strokes(window, "Shift Left Left -Shift");
        QInputMethodEvent commit(QString(), {});
        commit.setCommitString(QStringLiteral("中文"));
        OnMainInputMethod::fire(window, &commit);
        QCOMPARE(text(), QString("ab中文"));
        QCOMPARE(st()->caret, 4);
        QInputMethodEvent preedit(QStringLiteral("zhong"), {});
        OnMainInputMethod::fire(window, &preedit);
        QCOMPARE(text(), QString("ab中文"));
        QCOMPARE(st()->caret, 4);
    }

    void clipboard_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("select");    // strokes after Home
        QTest::addColumn<QString>("clipboard"); // before the command
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("clipboardAfter");
        QTest::addColumn<int>("snapshots"); // taken by the command
        // Only the note's text is normalised: "x\ny" arrives as four characters, the caret ends at
        // 4, and the clipboard keeps its single LF.
        QTest::newRow("paste normalises line breaks") << "" << "" << "x\ny" << "paste" << "x\r\ny" << 4 << "x\ny" << 1;
        // The break that was already in the note is rewritten as well, so the caret counts it as
        // two: "a", CR, LF, "b" and the pasted "c" make 5.
        QTest::newRow("paste turns a lone LF elsewhere into CR LF")
            << "a\nb" << "End" << "c" << "paste" << "a\r\nbc" << 5 << "c" << 1;
        QTest::newRow("paste of nothing") << "ab" << "" << "" << "paste" << "ab" << 0 << "" << 0;
        // After Home the caret moves to 1, and Shift with Right selects 1 to 2, the "b". The caret
        // stays where the cut text began.
        QTest::newRow("cut the middle of three")
            << "abc" << "Right Shift Right -Shift" << "" << "cut" << "ac" << 1 << "b" << 1;
        // Copy writes whatever is selected, even if that is nothing, so "old" is lost. Cut in an
        // empty note behaves differently and leaves the clipboard's "keep" in place.
        QTest::newRow("copy without a selection empties the clipboard")
            << "abc" << "" << "old" << "copy" << "abc" << 0 << "" << 0;
        QTest::newRow("copy the selection") << "abc" << "Shift End -Shift" << "" << "copy" << "abc" << 3 << "abc" << 0;
        QTest::newRow("delete without a change") << "abc" << "" << "" << "delete" << "abc" << 0 << "" << 0;
        QTest::newRow("cut of an empty note") << "" << "" << "keep" << "cut" << "" << 0 << "keep" << 0;
    }
    void clipboard()
    {
        QFETCH(QString, start);
        QFETCH(QString, select);
        QFETCH(QString, clipboard);
        QFETCH(QString, command);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, clipboardAfter);
        QFETCH(int, snapshots);
        this->start(start);
        // start() leaves the caret at the end; Home brings it to 0 so that a row can count its
        // selection from there.
        strokes(window, "Home " + select);
        QApplication::clipboard()->setText(clipboard);
        // Counted after the preparing strokes, so the difference below belongs to the command
        // alone.
        const int before = st()->undoSteps.size();
        if (command == "paste")
            EditNote::pasteText();
        else if (command == "cut")
            EditNote::cutText();
        else if (command == "copy")
            EditNote::copyText();
        else
            EditNote::deleteText();
        QCOMPARE(this->text(), text);
        QCOMPARE(st()->caret, caret);
        QCOMPARE(QApplication::clipboard()->text(), clipboardAfter);
        QCOMPARE(st()->undoSteps.size() - before, snapshots);
    }

    // The editor's menu, run through the replaceable runner: its entries in order, and a chosen
    // entry runs its command.
    void editMenu()
    {
        start("abc");
        QStringList shown;
        // The hook stands in for running the menu, which would otherwise wait for a user. value(3)
        // gives null if the menu is shorter than expected, so the test then fails on the list of
        // entries and doesn't crash. Index 3 is the fourth entry, "全选".
        setExecMenuHook([&shown](QMenu *menu, const QPoint &) -> QAction * {
            for (QAction *a : menu->actions())
                shown << a->text();
            QAction *all = menu->actions().value(3);
            if (all)
                all->trigger();
            return all;
        });
        // Home leaves the caret at 0 with nothing selected, so the selection from 0 to 3 checked
        // at the end can come from the chosen entry alone.
        strokes(window, "Home");
        EditNote::showEditMenu(QPoint(5, 5));
        // The hook refers to a local list. It is taken out before the first comparison, because a
        // failing QCOMPARE returns at once and would leave the hook pointing to a list that no
        // longer exists.
        setExecMenuHook(nullptr);
        QCOMPARE(shown, QStringList({"复制              Ctrl+C", "粘贴              Ctrl+V", "剪切              Ctrl+X",
                                     "全选              Ctrl+A", "删除              Del", "自动宽度切换 Ctrl+L"}));
        QCOMPARE(st()->selectionStart(), 0);
        QCOMPARE(st()->selectionEnd(), 3);
    }

    void ctrlLTogglesAutomaticWidth()
    {
        start("abc");
        // The state is compared with what the note started with, so the test doesn't depend on the
        // default for new notes.
        const bool before = note->autofit();
        strokes(window, "^L");
        QCOMPARE(note->autofit(), !before);
        strokes(window, "^L");
        QCOMPARE(note->autofit(), before);
    }

    // Each blink shows or hides the caret; between edits nothing listens.
    void blinks()
    {
        start("abc");
        QVERIFY(st()->caretVisible);
        // The blink is published by hand, so the test needn't wait for the timer's interval.
        OnEditNoteEditTimer::fire(st()->editTimer);
        QVERIFY(!st()->caretVisible);
        OnEditNoteEditTimer::fire(st()->editTimer);
        QVERIFY(st()->caretVisible);
        QCOMPARE(st()->editTimer->parent(), window);
        key(window, Qt::Key_Escape);
        // What is checked after Escape is that a late blink changes nothing, whichever way the
        // caret was left by the end of the edit.
        const bool after = st()->caretVisible;
        OnEditNoteEditTimer::fire(st()->editTimer);
        QCOMPARE(st()->caretVisible, after);
    }

    // A blink, or a keystroke that leaves the note's bound, renders only the note's part of the
    // document picture, with the pixels a full render gives there.
    void repaintsOnlyTheNote()
    {
        using namespace com::vorlen::pinwell::ui::basic;
        setView(100, 50, window->toolBarsHeight() + 50);
        start("abc");
        // With automatic width off, another letter on the same line doesn't resize the note. The
        // first "x" gets the height fitting out of the way, so the later "y" leaves the bound
        // alone.
        note->setAutofit(false);
        strokes(window, "x"); // fits the height to the text
        // Grabbing the window makes it paint, which brings the picture up to date before the
        // counters are read.
        window->grab();
        PaintMainCtx *ctx = paintMainCtx();
        const quint64 renders = ctx->documentRenders;
        const quint64 parts = ctx->partRenders;
        OnEditNoteEditTimer::fire(st()->editTimer);
        window->grab();
        strokes(window, "y");
        window->grab();
        QCOMPARE(ctx->documentRenders, renders);
        // One part for the blink and one for the "y". The grab between them keeps the two changes
        // from being painted together and counted as one.
        QCOMPARE(ctx->partRenders, parts + 2);
        const QImage inParts = windowtest::windowPicture(window);
        // updateCanvas() asks for the full render that the picture made in parts is compared with;
        // it is the one document render the next check allows for.
        updateCanvas(window);
        window->grab();
        QCOMPARE(ctx->documentRenders, renders + 1);
        QCOMPARE(windowtest::windowPicture(window), inParts);
        // a line more changes the bound: still only parts are rendered
        strokes(window, "Return");
        window->grab();
        QCOMPARE(ctx->documentRenders, renders + 1);
        QVERIFY(ctx->partRenders > parts + 2);
    }

    // Keystrokes that change the edited note's bound render again only parts of the document
    // picture, and leave the pixels and the walk a full render gives. The edited note is the
    // first one placed: at (100, 100), "ab", fitted to its text. `whole`: a full render instead.
    void boundChangesRenderOnlyWhatChanged_data()
    {
        QTest::addColumn<BuildDrawing>("build");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("whole");
        // Has to be called before a row places anything else, because the test takes the first
        // entry of the note list as the note to edit.
        const auto edited = [](Canvas &c, const QString &text = "ab") {
            c.layer(3);
            return c.noteAt(100, 100, 30, 20, text);
        };
        // Several rows reach the other notes by their index in the note list, so the order of
        // creation counts: 0 is the edited note, 1 "to", 2 "from" and 3 "under". The links leave
        // the edited note as well as arrive at it, so a new bound moves both kinds.
        const auto linked = [edited](Canvas &c) {
            NoteRef *e = edited(c);
            c.join(e, c.noteAt(300, 90, 40, 20, "to"));
            c.join(c.noteAt(90, 250, 40, 20, "from"), e)->link()->setDirection(false);
            c.join(c.noteAt(260, 200, 30, 30, "under"), e);
            return e;
        };
        // Group borders are switched on, so that a member's new bound also changes what is drawn
        // around the group, further out than the note itself.
        const auto grouped = [](Canvas &c, QVector<GraphicElement *> members) {
            c.root->props()->setShowGroupBorder(true);
            auto *g = c.attached(new Group());
            c.root->appendToGroupList(g);
            for (GraphicElement *m : members)
                g->appendToMemberList(m);
        };
        QTest::newRow("links both ways, wider") << BuildDrawing([linked](Canvas &c) { linked(c); }) << "x y z" << false;
        // The text is made longer first, so that each Backspace makes the note narrower. What it
        // uncovers has to be painted again, not just the smaller box that remains.
        QTest::newRow("narrower") << BuildDrawing([linked](Canvas &c) { linked(c)->note()->setText("abcdef"); })
                                  << "Backspace Backspace Backspace" << false;
        // The edited note is a member of both groups, so a single Return changes two borders at
        // once. The second group reaches up to a note at (20, 20).
        QTest::newRow("a line more, in two groups") << BuildDrawing([linked, grouped](Canvas &c) {
            NoteRef *e = linked(c);
            grouped(c, {e, c.root->noteRefList()->at(1), c.root->noteRefList()->at(2)});
            grouped(c, {c.noteAt(20, 20, 20, 20, "g"), e});
        }) << "Return x" << false;
        QTest::newRow("wide dashed pens, zoomed in") << BuildDrawing([linked, grouped](Canvas &c) {
            // Replaces the view the test has set, which works because the test calls build after
            // its own setView(). The wide pens and the scale of 150 make the strokes reach further
            // beyond the boxes they belong to.
            setView(150, 20, mainWindow()->toolBarsHeight() + 20);
            NoteRef *e = linked(c);
            c.root->layerList()->at(0)->setWidth(8);
            c.root->props()->setBorder(4);
            grouped(c, {e, c.root->noteRefList()->at(3)});
        }) << "Return x Backspace Backspace x" << false;
        // When the right side stays put, growth goes to the left, so the part to be painted begins
        // further left than the old bound did.
        QTest::newRow("right aligned: the left edge moves") << BuildDrawing([linked](Canvas &c) {
            c.root->props()->setAlignment(int(Alignment::AlignRight));
            linked(c);
        }) << "x Return x" << false;
        QTest::newRow("shown twice") << BuildDrawing([linked](Canvas &c) {
            NoteRef *e = linked(c);
            // A second placement of the same note. Typing in the first changes the text shown in
            // both, so the box at (200, 30) and the link from it have to be painted again too.
            NoteRef *again = c.noteRef(e->note());
            again->setBound(new Rect(200, 30, 30, 20));
            c.join(again, c.root->noteRefList()->at(1));
        }) << "x Return a" << false;
        // Far from the note: the connectors' bus halfway to the node above moves
        // as the note grows downwards.
        const auto hang = [](GeNode *upper, GeNode *lower) {
            // The relation is kept on both nodes, so each of them has to be entered in the other's
            // list.
            upper->appendToLowerNodeList(lower);
            lower->appendToUpperNodeList(upper);
        };
        QTest::newRow("hierarchy") << BuildDrawing([edited, hang](Canvas &c) {
            // The horizontal offset of 280 brings the sibling at x -220 into the window, at 60
            // from its left edge. Outside the picture it couldn't show a missed repaint.
            setView(100, 280, mainWindow()->toolBarsHeight() + 10);
            NoteRef *e = edited(c);
            NoteRef *upper = c.noteAt(100, 560, 40, 20, "up");
            upper->setLowerArrangement(int(MindArrangement::TopAndBottom));
            hang(upper, e);
            hang(upper, c.noteAt(-220, 200, 40, 20, "sib"));
            e->setLowerArrangement(int(MindArrangement::LeftAndRight));
            hang(e, c.noteAt(500, 100, 40, 20, "low"));
        }) << "x Return Return" << false;
        // The curves of a connection point below the note face the note's centre, which passes
        // the point's as the note grows; the note's own connectors are on a hidden layer.
        QTest::newRow("connection points") << BuildDrawing([edited, hang](Canvas &c) {
            setView(100, 280, mainWindow()->toolBarsHeight() + 10);
            NoteRef *e = edited(c, "a");
            c.layer(3)->setVisible(false);
            e->note()->setLayer(1);
            e->setLowerArrangement(int(MindArrangement::LeftAndRight));
            // The point is 20 wide from x 118, so its centre is at 128. The edited note starts at
            // x 100 and its centre passes that once it is wider than 56, which the four letters
            // are there to bring about.
            NoteRef *below = c.noteAt(118, 500, 20, 20);
            below->setConnector(true);
            below->setLowerArrangement(int(MindArrangement::LeftAndRight));
            hang(e, below);
            hang(below, c.noteAt(400, 560, 40, 20, "end"));
            NoteRef *point = c.noteAt(500, 300, 20, 20);
            point->setConnector(true);
            c.join(e, point);
            c.join(point, c.noteAt(560, 400, 40, 20, "on"));
        }) << "x x x x" << false;
        // The badge stands beside the note's left edge, which this alignment moves with each
        // letter. Both its old and its new place have to be painted.
        QTest::newRow("right aligned, its badge follows") << BuildDrawing([edited](Canvas &c) {
            c.root->props()->setAlignment(int(Alignment::AlignRight));
            edited(c)->note()->setHyperlink("https://example.org/");
        }) << "x x x" << false;
        QTest::newRow("outlines reaching beyond the bound") << BuildDrawing([linked](Canvas &c) {
            c.root->props()->setOutline(int(NoteOutline::Diamond));
            linked(c);
            // The note "to" gives up the document's default style, so that its own ellipse counts
            // beside the diamonds of the others.
            c.root->noteRefList()->at(1)->setUseDefaultStyle(false);
            c.root->noteRefList()->at(1)->setOutline(int(NoteOutline::Ellipse));
        }) << "x Return" << false;
        QTest::newRow("markup") << BuildDrawing([linked](Canvas &c) {
            linked(c)->setTextMode(int(TextMode::OX_TEXT));
        }) << "x Return y" << false;
        QTest::newRow("numbers shown") << BuildDrawing([linked](Canvas &c) {
            view()->setShowZOrder(true);
            linked(c);
        }) << "x Return" << false;
        // The one row that expects a full render. The edited note's markup shows another element
        // inside it, tied to the text by the record with the id "a", and for such a note the test
        // requires the whole document to be rendered when the bound changes.
        QTest::newRow("markup showing an element inside") << BuildDrawing([edited](Canvas &c) {
            NoteRef *e = edited(c, "x\\<inc:\"a\">");
            e->setTextMode(int(TextMode::OX_TEXT));
            Container *record = c.util.createContainer(e);
            record->setId("a");
            record->setNode(c.noteAt(300, 300, 20, 20, "in"));
        }) << "Home Return" << true;
    }
    void boundChangesRenderOnlyWhatChanged()
    {
        using namespace com::vorlen::pinwell::ui::basic;
        QFETCH(BuildDrawing, build);
        QFETCH(QString, keys);
        QFETCH(bool, whole);
        // room for the rows that keep things far from the note
        window->resize(1000, 900);
        // A failing check returns from the function at once; the guard gives the window its usual
        // size back in that case too, so later tests aren't affected.
        const auto restore = qScopeGuard([this] { window->resize(500, 400); });
        // Set before the drawing is built, so that a row can choose another view for itself.
        setView(100, 20, window->toolBarsHeight() + 20);
        build(*c);
        note = c->root->noteRefList()->at(0);
        // Comes after the build, so that everything the row has placed is registered before the
        // edit starts.
        registerElementsOf(*c);
        OnStartEditNote::fire(window, note, false);
        // The first paint renders the document as a whole. It is done before the counter is read,
        // so it isn't taken for a render caused by a keystroke.
        window->grab();
        PaintMainCtx *ctx = paintMainCtx();
        const quint64 renders = ctx->documentRenders;
        const QString was = rectText(note->bound());
        // The window is painted after each stroke, so each change of the bound is handled by
        // itself. A single paint at the end would hide an error in an intermediate step.
        for (const QString &word : keys.split(' ')) {
            strokes(window, word);
            window->grab();
        }
        // Guards the row itself: if the strokes left the bound as it was, the checks below would
        // pass without having tested anything.
        QVERIFY(rectText(note->bound()) != was);
        QCOMPARE(ctx->documentRenders > renders, whole);
        const QImage inParts = windowtest::windowPicture(window);
        // what the paint index followed through the edit is what it learns afresh
        PaintIndex &index = PaintIndex::instance();
        const PaintIndex::Snapshot followed = index.snapshot();
        // Copied and not held by reference, because the walk is read from paintedWalk() again
        // after the repaint and the two are compared.
        const DocumentWalk walk = *paintedWalk();
        // With the index emptied, the full render has to build it again from the document. Any box
        // that the partial updates lost or left stale then shows up as a difference from the
        // earlier snapshot.
        index.forget();
        updateCanvas(window);
        window->grab();
        QCOMPARE(windowtest::windowPicture(window), inParts);
        QVERIFY(index.snapshot() == followed);
        const DocumentWalk &learnt = *paintedWalk();
        // The sizes are compared first, so that the loop can use one index for both lists.
        QCOMPARE(walk.placedBoxes.size(), learnt.placedBoxes.size());
        for (int i = 0; i < walk.placedBoxes.size(); ++i) {
            QCOMPARE(walk.placedBoxes[i].box, learnt.placedBoxes[i].box);
            QCOMPARE(walk.placedBoxes[i].tolerance, learnt.placedBoxes[i].tolerance);
        }
    }

    void howAnEditEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ends");
        QTest::newRow("Escape") << "escape" << true;
        QTest::newRow("OnFinishEditNote") << "finish" << true;
        QTest::newRow("a menu action") << "action" << true;
        // The exception among the actions: the edit stays open, and the test goes on to type a "y"
        // into it.
        QTest::newRow("the bisection (Ctrl+B)") << "BisectionNote" << false;
    }
    // An "x" is typed before each ending, so the edit that is ended has a change in it. The
    // state's flag and the document's editing note have to agree: both are cleared, or both are
    // kept.
    void howAnEditEnds()
    {
        QFETCH(QString, how);
        QFETCH(bool, ends);
        start("abc");
        strokes(window, "x");
        if (how == "escape")
            key(window, Qt::Key_Escape);
        else if (how == "finish")
            OnFinishEditNote::fire(window);
        else if (how == "action")
            OnStartAction::fire(QString());
        else
            OnStartAction::fire(how);
        QCOMPARE(st()->editing, !ends);
        QCOMPARE(c->root->editingNoteRef() == nullptr, ends);
        if (!ends) {
            // the edit goes on and takes keys
            strokes(window, "y");
            QCOMPARE(text(), QString("abcxy"));
        }
    }

    // No change, or changes undone back to the start text at the same width, leave the document's
    // history as it was; any change is one step, undone as one.
    void oneUndoStepPerEdit_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("undoBack");
        QTest::addColumn<int>("steps");
        QTest::newRow("nothing changed") << "Left Right" << 0 << 0;
        // Each stroke takes its own snapshot, so two undo steps bring "abcxy" back to "abc".
        QTest::newRow("typed and undone") << "x y" << 2 << 0;
        // Three strokes give three snapshots within the edit but a single step in the document's
        // history.
        QTest::newRow("typed") << "x Return y" << 0 << 1;
    }
    void oneUndoStepPerEdit()
    {
        QFETCH(QString, script);
        QFETCH(int, undoBack);
        QFETCH(int, steps);
        start("abc");
        // The width counts as part of the change. Automatic width is switched off so that typing
        // and undoing can't leave the note at another width with its old text. The history is
        // measured after this, so that the switch isn't counted.
        note->setAutofit(false);
        const int before = undoSteps();
        strokes(window, script);
        for (int i = 0; i < undoBack; ++i)
            st()->undoStep();
        key(window, Qt::Key_Escape);
        QCOMPARE(undoSteps() - before, steps);
        QVERIFY(!c->root->editingNoteRef());
        // The snapshots belong to the edit that has just ended; left behind, they would offer the
        // next edit the texts of this one.
        QVERIFY(st()->undoSteps.isEmpty());
        QVERIFY(st()->currentSteps.isEmpty());
        if (steps) {
            c->util.undo();
            QCOMPARE(text(), QString("abc"));
        }
    }

    // Ctrl+Return ends the edit, then asks for a new note 28 below this one; both once the key's
    // handling is over.
    void ctrlReturnAsksForANoteBelow()
    {
        start("abc");
        QStringList fired;
        // These two listeners write into a local list, so they are deleted at the end of the test,
        // before the list goes out of scope.
        GU *finish = OnFinishEditNote::create([&fired](MainWindow *) { fired << "finish"; });
        GU *newNote = OnNewNote::create([&fired](MainWindow *, double, double y, bool point, QString text, bool keep) {
            fired << QString("new %1 %2 %3 %4").arg(qRound(y)).arg(point).arg(text).arg(keep);
        });
        finish->start();
        newNote->start();
        key(window, Qt::Key_Return, Qt::ControlModifier, "\r");
        // Right after the key nothing has been published yet and no line break has been typed.
        // QTRY_COMPARE then runs the event loop, which is what lets the two postponed events
        // through.
        QVERIFY(fired.isEmpty());
        QCOMPARE(text(), QString("abc"));
        QTRY_COMPARE(fired.size(), 2);
        // The note's top 20 and its height 40, plus the gap of 28, make 88 in the document. The
        // event carries a screen position, so the value is converted with the current view.
        const int y = qRound(com::vorlen::utils::documentToScreenY(20 + 40 + 28));
        // The two spaces before the last 1 enclose the empty text; 0 stands for point being false
        // and 1 for keep being true.
        QCOMPARE(fired, QStringList({"finish", QString("new %1 0  1").arg(y)}));
        QVERIFY(!st()->editing);
        com::vorlen::utils::deleteFlow(finish);
        com::vorlen::utils::deleteFlow(newNote);
    }

    // A note taken out of the document while edited ends the edit at the next event, untouched.
    void removedNoteEndsTheEdit()
    {
        start("abc");
        // as a removal does: the placement is no longer known to the document
        c->util.context->removeObj(note);
        // This key is the event at which the loss of the note is noticed. It ends the edit and its
        // "x" must not reach the text.
        strokes(window, "x");
        QVERIFY(!st()->editing);
        QVERIFY(!c->root->editingNoteRef());
        QCOMPARE(text(), QString("abc"));
    }

    // Nothing starts with a drawing tool chosen; a connection point is not edited.
    void noEdit_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("connector");
        QTest::newRow("a drawing tool") << 1 << false;
        QTest::newRow("a connection point") << 0 << true;
    }
    void noEdit()
    {
        // Each row sets one obstacle: a chosen tool, or a note that is a connection point. Both
        // are taken away afterwards and the same start event is fired again.
        QFETCH(int, tool);
        QFETCH(bool, connector);
        view()->setCurrentTool(tool);
        note = c->noteAt(10, 20, 200, 40, "abc");
        note->setConnector(connector);
        registerElementsOf(*c);
        OnStartEditNote::fire(window, note, false);
        // The tool is put back before the first check, so that a failing row doesn't leave a
        // drawing tool chosen and the second start isn't blocked by it.
        view()->setCurrentTool(0);
        QVERIFY(!st()->editing);
        QVERIFY(!c->root->editingNoteRef());
        // the module still waits for a start
        note->setConnector(false);
        OnStartEditNote::fire(window, note, false);
        QVERIFY(st()->editing);
    }
};

QTEST_MAIN(TestEditNote)
#include "tst_editnote.moc"
