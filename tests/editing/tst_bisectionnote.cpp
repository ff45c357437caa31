// Splitting the note edited in place at its caret, as Ctrl+B announces it: where nothing happens,
// what the two notes hold, where the new one is and what style it has, the undo steps, and that
// editing goes on in the new note.
#include "editing/bisectionnote.h"

#include <QKeyEvent>
#include <QtTest>

#include "shell/events/actionevents.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/events/menuevents.h"
#include "shell/ui/mainwindow.h"
#include "canvas/state/editnotestate.h"
#include "editing/editnote.h"
#include "editingtest.h"

using namespace canvastest;
using namespace editingtest;
using namespace com::vorlen::pinwell::ui::crud;
using com::vorlen::pinwell::ui::OnMainWinKeyPress;
using com::vorlen::pinwell::ui::framework::OnBisectionNoteAction;
using com::vorlen::pinwell::ui::framework::OnStartAction;

namespace {

EditNoteState *st() { return editNoteState(); }

void key(MainWindow *w, int k, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    OnMainWinKeyPress::fire(w, &press);
}

// Ctrl+B as the edit menu's key handler runs it.
void bisect(MainWindow *w)
{
    OnStartAction::fire(QStringLiteral("BisectionNote"));
    OnBisectionNoteAction::fire(w);
}

} // namespace

class TestBisectionNote : public QObject {
    Q_OBJECT
    MainWindow *window = nullptr;
    windowtest::FrameParts parts;
    Canvas *c = nullptr;
    NoteRef *note = nullptr;

    void place(const QString &text)
    {
        note = c->noteAt(30, 40, 150, 60, text);
        note->setAutofit(false);
        note->setUseDefaultStyle(false);
        note->setTextColor(new QColor(200, 10, 10));
        note->setFontSize(17);
        c->root->props()->setFontSize(12);
        registerElementsOf(*c);
    }
    QVector<NoteRef *> notes() const { return c->root->noteRefList()->list(); }

private slots:
    void initTestCase()
    {
        MainWindow::setParts(&parts);
        window = windowtest::openWindow();
        QVERIFY(window);
        registerEditNote();
        registerBisectionNote();
        com::vorlen::pinwell::ui::basic::registerPaintMain();
        com::vorlen::pinwell::AppStart::fire();
    }
    void cleanupTestCase()
    {
        windowtest::closeWindow(window);
        MainWindow::setParts(nullptr);
    }
    void init() { c = new Canvas; }
    void cleanup()
    {
        if (st()->editing)
            OnFinishEditNote::fire(window);
        delete c;
        c = nullptr;
    }

    // Nothing without an edit or with the caret at either end; the edit goes on.
    void nothingToSplit_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("lefts"); // Left presses after the start (caret at the end)
        QTest::newRow("no edit") << false << 0;
        QTest::newRow("caret at the end") << true << 0;
        QTest::newRow("caret at the start") << true << 3;
    }
    void nothingToSplit()
    {
        QFETCH(bool, edit);
        QFETCH(int, lefts);
        place("abc");
        if (edit)
            OnStartEditNote::fire(window, note, false);
        for (int i = 0; i < lefts; ++i)
            key(window, Qt::Key_Left);
        const int steps = c->util.undoList.size();
        bisect(window);
        QCOMPARE(notes().size(), 1);
        QCOMPARE(note->note()->text(), QString("abc"));
        QCOMPARE(c->util.undoList.size(), steps);
        QCOMPARE(st()->editing, edit);
        QCOMPARE(c->root->editingNoteRef() == note, edit);
    }

    // The text before the caret stays, the rest goes into a new note 10 below with the same left
    // edge, width and style; editing goes on in it with the caret at its end.
    void splits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lefts");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("in a word") << "abcdef" << 4 << "ab" << "cdef";
        QTest::newRow("after a line break") << "ab\r\ncd" << 2 << "ab\r\n" << "cd";
    }
    void splits()
    {
        QFETCH(QString, text);
        QFETCH(int, lefts);
        QFETCH(QString, first);
        QFETCH(QString, second);
        place(text);
        OnStartEditNote::fire(window, note, false);
        for (int i = 0; i < lefts; ++i)
            key(window, Qt::Key_Left);
        bisect(window);
        QCOMPARE(notes().size(), 2);
        NoteRef *made = notes().last();
        QCOMPARE(note->note()->text(), first);
        QCOMPARE(made->note()->text(), second);
        QVERIFY(made->note() != note->note());
        QCOMPARE(made->note()->noteRefList()->list(), QVector<NoteRef *>({made}));
        const Rect *a = note->bound();
        const Rect *b = made->bound();
        QCOMPARE(b->top, a->top + a->height + 10);
        QCOMPARE(b->left, a->left);
        QCOMPARE(b->width, a->width);
        QCOMPARE(*made->textColor(), QColor(200, 10, 10));
        QCOMPARE(made->fontSize(), 17);
        QVERIFY(!made->useDefaultStyle());
        // painted above everything else
        QCOMPARE(c->root->zOrderRefList()->list().last()->geRef(), made);
        QVERIFY(st()->editing);
        QCOMPARE(c->root->editingNoteRef(), made);
        QCOMPARE(st()->caret, second.size());
        QVERIFY(!note->selected());
        key(window, Qt::Key_X, "x");
        QCOMPARE(made->note()->text(), second + "x");
    }

    // The new note is in no group; the bisected one stays in its own.
    void newNoteIsUngrouped()
    {
        place("abcdef");
        auto *g = c->attached(new Group());
        c->root->appendToGroupList(g);
        g->appendToMemberList(note);
        note->setGrouped(true);
        registerElementsOf(*c);
        OnStartEditNote::fire(window, note, false);
        key(window, Qt::Key_Left);
        bisect(window);
        QCOMPARE(notes().size(), 2);
        QVERIFY(!notes().last()->grouped());
        QVERIFY(note->grouped());
    }

    // Typing before Ctrl+B is one undo step and the split another; an unchanged edit of the new
    // note adds none.
    void twoUndoSteps()
    {
        place("abcd");
        OnStartEditNote::fire(window, note, false);
        key(window, Qt::Key_X, "x");
        key(window, Qt::Key_Left);
        key(window, Qt::Key_Left);
        key(window, Qt::Key_Left);
        const int steps = c->util.undoList.size();
        bisect(window);
        key(window, Qt::Key_Escape);
        QCOMPARE(c->util.undoList.size(), steps + 2);
        QCOMPARE(notes().size(), 2);
        c->util.undo();
        QCOMPARE(notes().size(), 1);
        QCOMPARE(note->note()->text(), QString("abcdx"));
        c->util.undo();
        QCOMPARE(note->note()->text(), QString("abcd"));
        c->util.redo();
        c->util.redo();
        QCOMPARE(notes().size(), 2);
        QCOMPARE(note->note()->text(), QString("ab"));
        QCOMPARE(notes().last()->note()->text(), QString("cdx"));
        QCOMPARE(*notes().last()->textColor(), QColor(200, 10, 10));
    }
};

QTEST_MAIN(TestBisectionNote)
#include "tst_bisectionnote.moc"
