// Find and replace through its window and module, on a real (offscreen) main window: the window
// fires the events, the module answers them, and what it asks of the note editors is recorded.
#include "tools/search/searchnote.h"
#include "tools/search/searchwindow.h"

#include "canvas/windowtest.h"
#include "docmodel/diagram/doctracking.h"
#include "docmodel/framework/keptelement.h"
#include "editing/editingtest.h"
#include "editing/editnote.h"
#include "canvas/state/editnotestate.h"
#include "lang/text/oxtexteditor.h"
#include "shell/events/actionevents.h"
#include "shell/events/crudevents.h"
#include "shell/events/interactionevents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

using namespace editingtest;
using namespace com::vorlen::pinwell::ui::basic;
using com::vorlen::pinwell::ui::crud::OnFinishEditNote;
using com::vorlen::pinwell::ui::crud::OnLocateEditNote;
using com::vorlen::pinwell::ui::crud::OnStartEditNote;
using com::vorlen::pinwell::ui::crud::OnStartEditOxTextNote;
using com::vorlen::pinwell::ui::crud::OxTextUtil;
using com::vorlen::utils::GU;
using com::vorlen::pinwell::ui::framework::OnSearchAction;
using Matches = QVector<QPair<int, int>>;

// Presses the buttons of the find and replace window and checks what follows in the texts of the
// notes, in the state kept in searchNoteCtx() and in the requests made to the note editors. init()
// gives a test a fresh canvas and main window; the test then makes its notes with notes(), opens
// the window with search() and clicks. Listeners write the requests to log, and taken() returns
// and empties it. The search window and its context outlive a test, so cleanup() resets them by
// hand. The last test registers the real in-place editor, which is why it has to stay last.
Q_DECLARE_METATYPE(Matches)

class TestSearchNote : public QObject {
    Q_OBJECT

    windowtest::FrameParts parts;
    // Opened by init() and closed by cleanup(). The search window is its child only in between.
    MainWindow *window = nullptr;
    std::unique_ptr<Canvas> c;
    // The placements in the order notes() made them. The index here is the note number in the log
    // lines, and a test that deletes a placement sets its entry to null.
    QVector<NoteRef *> refs;
    // The notes behind refs, at the same indexes. They are kept apart so that text() still works
    // for the other notes when an entry of refs is null, but the text of a deleted note must not
    // be read.
    QVector<Note *> contents;
    QStringList log;
    // Units started by listen(). cleanup() deletes them, so no listener writes to the log of a
    // later test twice.
    QVector<GU *> listeners;

    // Null until a find action has made the window, as in matches(), which opens none. cleanup()
    // therefore tests it before use.
    SearchWindow *form() { return searchNoteCtx()->window; }
    SearchDialogForm &ui() { return *form()->ui; }
    // Gives -1 for a placement that is not in refs; deletedNoteIsSkipped() looks for that number
    // in the log.
    int number(NoteRef *r) const { return refs.indexOf(r); }
    QString text(int i) const { return contents.at(i)->text(); }
    QStringList texts() const
    {
        QStringList out;
        for (int i = 0; i < refs.size(); ++i)
            out << text(i);
        return out;
    }

    // Plain notes with these texts, known to the document utility.
    void notes(const QStringList &texts)
    {
        for (const QString &t : texts) {
            // The second coordinate grows by 40 for each note: 0, 40, 80. A second call goes on
            // after the notes already in refs.
            refs << c->noteAt(0, 40 * refs.size(), 60, 20, t);
            contents << refs.last()->note();
        }
        registerElementsOf(*c);
    }
    // Opens the search (the find action) and fills the form.
    void search(const QString &find, const QString &replace = QString(), int option = 0, bool ignoreCase = false)
    {
        OnSearchAction::fire(window);
        QVERIFY(form() && form()->isVisible());
        // The window keeps its settings from one search to the next, so the default values are
        // written too and not left as they were.
        ui().leFind->setText(find);
        ui().leReplace->setText(replace);
        ui().cbbFindOption->setCurrentIndex(option);
        ui().cbIgnoreCase->setChecked(ignoreCase);
    }
    // What the last command asked of the editors, and forget it.
    QStringList taken()
    {
        QStringList out = log;
        log.clear();
        return out;
    }
    void listen(GU *unit)
    {
        // Started at once and remembered for cleanup(), since a unit left running would outlive
        // the window it was made for.
        unit->start();
        listeners << unit;
    }

private slots:
    void initTestCase()
    {
        // Set before init() opens the first window. The parts are a member, so they last as long
        // as the test object.
        MainWindow::setParts(&parts);
        registerSearchNote();
    }
    // cleanup() takes the search window away from its parent each time, so it is still there at
    // the end and is deleted here.
    void cleanupTestCase() { delete searchNoteCtx()->window; }

    void init()
    {
        c = std::make_unique<Canvas>();
        refs.clear();
        contents.clear();
        log.clear();
        window = windowtest::openWindow();
        QVERIFY(window);
        MainWindow *w = window;
        // Passes each change of the document on to the window. Tests that expect a new search
        // after modifyText() depend on this report.
        SingleDocUtil::instance()->setListener(
            [w](com::vorlen::doc::NewDocumentElement *e, com::vorlen::doc::OperationType type) {
                com::vorlen::pinwell::doc::markDocumentChanged(w, e, type);
            });
        QStringList *l = &log;
        // The lines hold the note's number first and then the arguments, with a bool as 0 or 1:
        // "edit 2 0" asks for note 2 with all false.
        listen(com::vorlen::utils::makeLoop(OnFinishEditNote::create([l](MainWindow *) { *l << "finish"; })));
        listen(com::vorlen::utils::makeLoop(OnStartEditNote::create(
            [this](MainWindow *, NoteRef *r, bool all) { log << QString("edit %1 %2").arg(number(r)).arg(all); })));
        // The order is note, caret, start, end: "locate 0 5 3 5" selects characters 3 to 5 of note
        // 0 and puts the caret at 5.
        listen(com::vorlen::utils::makeLoop(OnLocateEditNote::create([this](MainWindow *, NoteRef *r, int caret, int s, int e) {
            log << QString("locate %1 %2 %3 %4").arg(number(r)).arg(caret).arg(s).arg(e);
        })));
        listen(com::vorlen::utils::makeLoop(OnStartEditOxTextNote::create(
            [this](MainWindow *, NoteRef *r, bool all) { log << QString("markup %1 %2").arg(number(r)).arg(all); })));
    }

    void cleanup()
    {
        // The search is ended while its listeners, window and canvas still exist. The wait is
        // there because the window may not be hidden as soon as close() returns.
        if (form() && form()->isVisible()) {
            form()->close();
            QTRY_VERIFY(!form()->isVisible());
        }
        for (GU *unit : listeners)
            com::vorlen::utils::deleteFlow(unit);
        listeners.clear();
        // The listener holds a plain pointer to the main window, so it has to go before the window
        // does.
        SingleDocUtil::instance()->setListener(nullptr);
        // A Qt parent deletes its children. Without this step closing the main window would take
        // the search window with it, and the context would keep a dangling pointer.
        if (form())
            form()->setParent(nullptr);
        windowtest::closeWindow(window);
        // what the next test's search starts from: nothing searched yet
        searchNoteCtx()->clearFound();
        searchNoteCtx()->index = -1;
        searchNoteCtx()->findText.clear();
        if (form())
            ui().leFind->clear();
        c.reset();
    }

    // Matches are pairs of start and end, the end not included. The options are 0 contains, 1
    // starts with, 2 ends with and 3 whole text.
    void matches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<Matches>("expected");
        QTest::newRow("contains, apart") << "abab ab" << "ab" << 0 << false << Matches{{0, 2}, {2, 4}, {5, 7}};
        // The search goes on at the end of the last match, so the "aa" at 1 to 3 is not reported.
        QTest::newRow("contains, no overlap") << "aaaa" << "aa" << 0 << false << Matches{{0, 2}, {2, 4}};
        QTest::newRow("contains, case") << "Ab ab" << "ab" << 0 << false << Matches{{3, 5}};
        QTest::newRow("contains, ignore case") << "Ab ab" << "AB" << 0 << true << Matches{{0, 2}, {3, 5}};
        QTest::newRow("starts with, ignore case") << "Hello" << "he" << 1 << true << Matches{{0, 2}};
        QTest::newRow("starts with, case") << "Hello" << "he" << 1 << false << Matches{};
        // The text has 5 characters and the pattern 3, so the match starts at 5 - 3 = 2.
        QTest::newRow("ends with") << "Hello" << "llo" << 2 << false << Matches{{2, 5}};
        QTest::newRow("whole, equal") << "ab" << "ab" << 3 << false << Matches{{0, 2}};
        QTest::newRow("whole, longer text") << "abc" << "ab" << 3 << false << Matches{};
        // lowering "İ" makes two characters: positions must still index the note's own text
        QTest::newRow("dotted capital I") << "İx" << "x" << 0 << true << Matches{{1, 2}};
        QTest::newRow("dotted capital I, ends with") << "İx" << "X" << 2 << true << Matches{{1, 2}};
        // An empty pattern would fit at every position; it has to give no match.
        QTest::newRow("empty pattern") << "ab" << "" << 0 << false << Matches{};
        QTest::newRow("empty text") << "" << "a" << 3 << false << Matches{};
    }
    void matches()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(int, option);
        QFETCH(bool, ignoreCase);
        QFETCH(Matches, expected);
        QCOMPARE(findMatches(text, pattern, option, ignoreCase), expected);
    }

    void windowForm()
    {
        notes({"x"});
        OnSearchAction::fire(window);
        SearchWindow *w = form();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("查找"));
        QCOMPARE(w->size(), QSize(494, 303));
        QCOMPARE(w->parentWidget(), window);
        QVERIFY(w->windowFlags() & Qt::Tool);
        QCOMPARE(w->focusProxy(), ui().leFind);
        // The expected Tab order. A control added to the window has to be added here at its place,
        // or the chain no longer agrees.
        const QList<QWidget *> order{ui().leFind,      ui().leReplace,    ui().rbGlobal,     ui().radioButton,
                                     ui().cbIgnoreCase, ui().cbbFindOption, ui().pbNext,      ui().pbPrev,
                                     ui().pbReplace,   ui().pbReplaceFind, ui().pbReplaceAll, ui().pbSelectAll};
        // The focus chain also runs through labels, group boxes and the window itself, so widgets
        // that do not take focus by Tab are passed over.
        const auto nextByTab = [](QWidget *w) {
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus));
            return w;
        };
        for (int i = 1; i < order.size(); ++i)
            QCOMPARE(nextByTab(order.at(i - 1)), order.at(i));
        // The program test clicks at (370 + 46, 200 + 14), the centre of this rectangle, so moving
        // the button means changing that point as well.
        QCOMPARE(ui().pbReplaceAll->geometry(), QRect(370, 200, 93, 28));
        QCOMPARE(ui().cbbFindOption->parentWidget(), ui().groupBox_2);
        // The index of an entry is the option number given to findMatches(), so the order of the
        // entries matters as much as their count.
        QCOMPARE(ui().cbbFindOption->count(), 4);
        QCOMPARE(ui().cbbFindOption->itemText(3), QString("整词"));
        QVERIFY(ui().rbGlobal->isChecked());
        QVERIFY(!w->selectionOnly());
        ui().radioButton->setChecked(true);
        QVERIFY(w->selectionOnly());
    }

    // Closing ends the open search; the next find action opens the window again, settings kept.
    // While it is open the find action does nothing.
    void closeAndReopen()
    {
        notes({"ab"});
        search("ab");
        // Hiding does not end the search as close() does, so the find action still counts it as
        // open and leaves the window hidden.
        form()->hide();
        OnSearchAction::fire(window);
        QVERIFY(!form()->isVisible());
        form()->show();
        form()->close();
        QTRY_VERIFY(!form()->isVisible());
        OnSearchAction::fire(window);
        QVERIFY(form()->isVisible());
        QCOMPARE(ui().leFind->text(), QString("ab"));
        // Escape has to end the search in the same way as close(), or the next find action would
        // do nothing.
        QTest::keyClick(form(), Qt::Key_Escape);
        QTRY_VERIFY(!form()->isVisible());
        OnSearchAction::fire(window);
        QVERIFY(form()->isVisible());
    }

    void opacityFollowsActivation()
    {
        notes({"ab"});
        search("ab");
        // Sent by hand, so the handler runs even if the platform reports no change of activation.
        // The expected opacity is 1.0 for an active window and 0.5 otherwise, whichever it is at
        // that moment.
        QEvent change(QEvent::ActivationChange);
        QCoreApplication::sendEvent(form(), &change);
        // the window system keeps opacity in 8 bits
        QVERIFY(qAbs(form()->windowOpacity() - (form()->isActiveWindow() ? 1.0 : 0.5)) < 0.01);
    }

    void stepping()
    {
        notes({"ab ab", "x", "Ab"});
        search("ab");
        ui().pbNext->click();
        // One step first ends the running edit, then opens the note and then selects the match,
        // with the caret at the match's end.
        QCOMPARE(taken(), QStringList({"finish", "edit 0 0", "locate 0 2 0 2"}));
        // Kept to compare the pointer: the same object in the list after the next press shows that
        // the results were reused.
        FoundDesc *first = searchNoteCtx()->found.value(0);
        ui().pbNext->click();
        QCOMPARE(taken(), QStringList({"finish", "edit 0 0", "locate 0 5 3 5"}));
        QCOMPARE(searchNoteCtx()->found.value(0), first); // the second press did not search
        ui().pbNext->click();                              // the last one stays
        QCOMPARE(taken(), QStringList({"finish", "edit 0 0", "locate 0 5 3 5"}));
        ui().pbPrev->click();
        ui().pbPrev->click();
        // Two presses log six lines. The first three belong to the step from the second match to
        // the first, and the rest show that the second press stays there.
        QCOMPARE(taken().mid(3), QStringList({"finish", "edit 0 0", "locate 0 2 0 2"}));
        ui().pbPrev->click(); // the first one stays
        QCOMPARE(taken(), QStringList({"finish", "edit 0 0", "locate 0 2 0 2"}));
        // Ignoring case adds "Ab" of note 2 to the two matches of note 0, which makes three, and
        // the new last one is in note 2.
        ui().cbIgnoreCase->setChecked(true); // changed settings: "前一个" starts at the last
        ui().pbPrev->click();
        QCOMPARE(taken(), QStringList({"finish", "edit 2 0", "locate 2 2 0 2"}));
        QCOMPARE(searchNoteCtx()->found.size(), 3);
    }

    void markupNoteOpensTheMarkupEditor()
    {
        notes({"x", "<b>ab</b>"});
        // Text mode 1 makes this a markup note, which is sent to the markup editor with no request
        // to locate the match.
        refs.at(1)->setTextMode(1);
        search("ab");
        ui().pbNext->click();
        QCOMPARE(taken(), QStringList({"finish", "markup 1 0"}));
        QVERIFY(OxTextUtil::instance()->editor->isVisible());
        // The editor belongs to a shared instance, so it is hidden again and does not stay open
        // over later tests.
        OxTextUtil::instance()->showWindow(false);
    }

    // After "替换" nothing is current; "替换和查找" replaces the current match and shows the first
    // one left. Each replacement is one undo step.
    void replaceOne()
    {
        notes({"ab ab", "ab"});
        search("ab", "xyz");
        // No search was run yet, so this press also searches, takes the first match and replaces
        // it.
        ui().pbReplace->click();
        QCOMPARE(texts(), QStringList({"xyz ab", "ab"}));
        QCOMPARE(taken(), QStringList({"finish"})); // searched again: nothing is shown
        QCOMPARE(searchNoteCtx()->index, -1);
        // Left are the "ab" at 4 to 6 of "xyz ab" and the one in note 1.
        QCOMPARE(searchNoteCtx()->found.size(), 2);
        ui().pbReplaceFind->click(); // nothing current: nothing to replace
        QCOMPARE(texts(), QStringList({"xyz ab", "ab"}));
        ui().pbNext->click();
        // The first "finish" comes from the press that replaced nothing, the other three lines
        // from the step to the match at 4 to 6.
        QCOMPARE(taken(), QStringList({"finish", "finish", "edit 0 0", "locate 0 6 4 6"}));
        ui().pbReplaceFind->click();
        QCOMPARE(texts(), QStringList({"xyz xyz", "ab"}));
        QCOMPARE(taken(), QStringList({"finish", "edit 1 0", "locate 1 2 0 2"}));
        SingleDocUtil::instance()->undo();
        QCOMPARE(texts(), QStringList({"xyz ab", "ab"}));
        SingleDocUtil::instance()->undo();
        QCOMPARE(texts(), QStringList({"ab ab", "ab"}));
    }

    // A replacement equal to the match changes nothing, so the results stay and it moves on.
    void replaceWithTheSameText()
    {
        notes({"ab", "ab"});
        search("ab", "ab");
        ui().pbReplaceFind->click();
        // The first press finds and takes the match in note 0. As that text does not change, there
        // is no new search, and the step goes on to note 1 instead of back to note 0.
        QCOMPARE(taken(), QStringList({"finish", "edit 1 0", "locate 1 2 0 2"}));
        QCOMPARE(SingleDocUtil::instance()->undoList.size(), 0);
    }

    void replaceAll_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QStringList>("after");
        // Replaced text is not searched again: each "a" becomes "aa" once, although the
        // replacement holds two more matches.
        QTest::newRow("replacement holds the match") << QStringList{"a b a", "xa", "b"} << "a" << "aa" << 0 << false
                                                     << QStringList{"aa b aa", "xaa", "b"};
        // A note whose whole text is replaced by nothing stays in place with an empty text.
        QTest::newRow("to nothing") << QStringList{"abcab", "ab"} << "ab" << "" << 0 << false << QStringList{"c", ""};
        QTest::newRow("ignore case, dotted capital I") << QStringList{"İx"} << "x" << "y" << 0 << true
                                                       << QStringList{"İy"};
        QTest::newRow("starts with") << QStringList{"abab", "cab"} << "ab" << "-" << 1 << false
                                     << QStringList{"-ab", "cab"};
        QTest::newRow("whole text") << QStringList{"ab", "ab "} << "ab" << "cd" << 3 << false
                                    << QStringList{"cd", "ab "};
    }
    void replaceAll()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, find);
        QFETCH(QString, replace);
        QFETCH(int, option);
        QFETCH(bool, ignoreCase);
        QFETCH(QStringList, after);
        notes(before);
        search(find, replace, option, ignoreCase);
        // Cleared after the notes are made and the window is opened, so that a set flag afterwards
        // comes from the replacement.
        paintMainCtx()->documentDirty = false;
        ui().pbReplaceAll->click();
        QCOMPARE(texts(), after);
        QVERIFY(paintMainCtx()->documentDirty); // the canvas shows the new texts
        QCOMPARE(taken(), QStringList({"finish"}));
        QCOMPARE(searchNoteCtx()->index, -1);
        // All notes changed by one press come back with a single undo.
        SingleDocUtil::instance()->undo();
        QCOMPARE(texts(), before);
    }

    // A note placed twice is rewritten once, and both placements are fitted.
    void replaceAllInANotePlacedTwice()
    {
        notes({"a-a"});
        NoteRef *second = c->noteRef(refs.at(0)->note());
        // Only 10 wide, too narrow for the new text, so a fitted placement must have grown.
        second->setBound(new Rect(100, 0, 10, 10));
        // The second placement was made after notes() had registered the first, so the canvas is
        // registered again.
        registerElementsOf(*c);
        search("a", "aa");
        ui().pbReplaceAll->click();
        QCOMPARE(text(0), QString("aa-aa"));
        QVERIFY(second->bound()->width > 10);
    }

    // A match the note's text no longer holds is neither shown nor replaced.
    void staleResults()
    {
        notes({"ab", "ab", "ab"});
        search("ab", "x");
        ui().pbNext->click();
        taken();
        // changed plainly, as nothing reports: the result now points into other text
        refs.at(1)->note()->setText("ba");
        // Note 1 now has "ba" at 0 to 2, so the step passes it and shows note 2.
        ui().pbNext->click();
        QCOMPARE(taken(), QStringList({"finish", "edit 2 0", "locate 2 2 0 2"}));
        // This is the current match, so "替换" has nothing valid to replace. "全部替换" after it changes
        // just note 0.
        refs.at(2)->note()->setText("zz");
        ui().pbReplace->click();
        QCOMPARE(texts(), QStringList({"ab", "ba", "zz"}));
        ui().pbReplaceAll->click();
        QCOMPARE(texts(), QStringList({"x", "ba", "zz"}));
    }

    void deletedNoteIsSkipped_data()
    {
        QTest::addColumn<bool>("reported");
        QTest::newRow("reported") << true;
        QTest::newRow("unreported") << false;
    }
    void deletedNoteIsSkipped()
    {
        QFETCH(bool, reported);
        notes({"ab", "ab", "ab"});
        search("ab", "x");
        ui().pbNext->click();
        taken();
        // The reported removal goes through modifyRemove(). The other one only takes the placement
        // off the list, so the search hears nothing and still holds a result for it.
        NoteRef *gone = refs.at(1);
        if (reported)
            gone->modifyRemove();
        else
            c->root->noteRefList()->takeOne(gone);
        // With the entry cleared, number() gives -1 for the removed placement, so any request for
        // it shows up in the log.
        refs[1] = nullptr;
        // More presses than there are matches left, which is harmless because the last match stays
        // current.
        for (int i = 0; i < 3; ++i)
            ui().pbNext->click();
        const QStringList shown = taken();
        QVERIFY2(!shown.join(",").contains(" -1 "), qPrintable(shown.join(",")));
        QVERIFY(shown.contains("locate 2 2 0 2"));
        ui().pbReplaceAll->click();
        QCOMPARE(text(0), QString("x"));
        QCOMPARE(text(2), QString("x"));
        // taken out without a record, the place is nobody's but the test's
        if (!reported)
            com::vorlen::doc::freeDetached(gone);
    }

    // The same settings in another document: the old results are stale, so it searches again.
    void anotherDocument_data()
    {
        QTest::addColumn<bool>("replaceAll");
        QTest::newRow("下一个") << false;
        QTest::newRow("全部替换") << true;
    }
    void anotherDocument()
    {
        QFETCH(bool, replaceAll);
        notes({"ab"});
        search("ab", "x");
        ui().pbNext->click();
        // The old canvas and its notes are destroyed here, while the window stays open with
        // results found in them.
        c = std::make_unique<Canvas>();
        refs.clear();
        contents.clear();
        notes({"y", "ab", "ab"});
        taken();
        if (replaceAll) {
            ui().pbReplaceAll->click();
            QCOMPARE(texts(), QStringList({"y", "x", "x"}));
        } else {
            ui().pbNext->click();
            QCOMPARE(taken(), QStringList({"finish", "edit 1 0", "locate 1 2 0 2"}));
        }
    }

    void selectAll()
    {
        notes({"ab", "x", "xab", "y"});
        // Selects a note without a match first, which shows that the command replaces the
        // selection and does not add to it.
        select(*c, refs.at(1));
        search("ab");
        ui().pbSelectAll->click();
        for (int i = 0; i < refs.size(); ++i)
            QCOMPARE(refs.at(i)->selected(), i == 0 || i == 2);
        QCOMPARE(c->root->selectedRefList()->list().size(), 2);
    }

    // A change of a note while the search is open searches again.
    void changesSearchAgain()
    {
        notes({"ab", "ab"});
        search("ab");
        ui().pbNext->click();
        QCOMPARE(searchNoteCtx()->index, 0);
        // modifyText() reports the change, unlike setText(). "abab" has two matches and note 1 has
        // one, which makes three, and nothing is current because the changed note held the current
        // match.
        refs.at(0)->note()->modifyText("abab");
        QCOMPARE(searchNoteCtx()->index, -1);
        QCOMPARE(searchNoteCtx()->found.size(), 3);
    }

    // A change of another note searches again and keeps the current match, which "替换" then
    // replaces; after a change of the match's own note nothing is current, and nothing replaced.
    void changeElsewhereKeepsTheCurrentMatch_data()
    {
        QTest::addColumn<int>("changed");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("replaced");
        // The columns are the changed note, the index afterwards and the texts after "替换". In the
        // second row "ab x" still has "ab" at 0 to 2, but the match is dropped because its own
        // note changed.
        QTest::newRow("another note") << 1 << 0 << QStringList{"cd", "y x"};
        QTest::newRow("its own note") << 0 << -1 << QStringList{"ab x", "y"};
    }
    void changeElsewhereKeepsTheCurrentMatch()
    {
        QFETCH(int, changed);
        QFETCH(int, index);
        QFETCH(QStringList, replaced);
        notes({"ab", "y"});
        search("ab", "cd");
        ui().pbNext->click();
        QCOMPARE(searchNoteCtx()->index, 0);
        refs.at(changed)->note()->modifyText(text(changed) + " x");
        SingleDocUtil::instance()->commit();
        QCOMPARE(searchNoteCtx()->index, index);
        ui().pbReplace->click();
        QCOMPARE(texts(), replaced);
    }

    // With the in-place editor answering (last: it stays registered): each step ends the edit the
    // one before opened, and stepping and replacing still go on from the current match.
    void throughTheInPlaceEditor()
    {
        com::vorlen::pinwell::ui::crud::registerEditNote();
        notes({"ab", "x ab", "ab"});
        search("ab", "cd");
        ui().pbNext->click();
        ui().pbNext->click();
        QCOMPARE(searchNoteCtx()->index, 1);
        QCOMPARE(c->root->editingNoteRef(), refs.at(1));
        // the match selected, the caret at its end
        auto *st = com::vorlen::pinwell::ui::crud::editNoteState();
        // In "x ab" the match runs from 2 to 4: the selection is anchored at 2, and its other end
        // and the caret are at 4.
        QCOMPARE(QString("%1 %2 %3").arg(st->anchor).arg(st->selectionFocus).arg(st->caret), QString("2 4 4"));
        ui().pbNext->click();
        QCOMPARE(searchNoteCtx()->index, 2);
        ui().pbPrev->click();
        QCOMPARE(c->root->editingNoteRef(), refs.at(1));
        // Ending the edit must not lose the current match in note 1. After its replacement the
        // view goes back to note 0, which holds the first match left.
        ui().pbReplaceFind->click();
        QCOMPARE(texts(), QStringList({"ab", "x cd", "ab"}));
        QCOMPARE(c->root->editingNoteRef(), refs.at(0)); // the first match left
        ui().pbReplace->click();
        QCOMPARE(texts(), QStringList({"cd", "x cd", "ab"}));
        // Ends the edit that may still be open before cleanup() closes the window and destroys the
        // canvas.
        OnFinishEditNote::fire(window);
    }
};

QTEST_MAIN(TestSearchNote)
#include "tst_searchnote.moc"
