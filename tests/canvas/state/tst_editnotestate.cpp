// The in-place editing state: its snapshot history (the worked sequence of undo and redo), and the
// three layout walks that place the caret, move it to a point and test a point against the
// selection, on notes laid out as the painter lays them out.
#include "canvas/state/editnotestate.h"

#include <QFontMetrics>
#include <QtTest>

#include "canvas/canvastest.h"
#include "canvas/geometry/elementgeometry.h"

using namespace canvastest;
using com::vorlen::pinwell::ui::crud::EditNoteState;
using com::vorlen::pinwell::ui::crud::editNoteState;
using com::vorlen::utils::noteFont;

namespace {

// A note being edited at (10, 20), 200 wide, with the text, in the document's style.
struct Edited : Canvas {
    NoteRef *n;
    EditNoteState *st = editNoteState();
    explicit Edited(const QString &text, int alignment = 0, int width = 200)
    {
        root->props()->setAlignment(alignment);
        n = noteAt(10, 20, width, 100, text);
        n->setUseDefaultStyle(true);
        root->setEditingNoteRef(n);
        st->clearSteps(st->undoSteps);
        st->clearSteps(st->currentSteps);
        st->caret = st->anchor = st->selectionFocus = 0;
    }
    ~Edited() { root->setEditingNoteRef(nullptr); }
    QFontMetrics metrics() const { return QFontMetrics(noteFont(n)); }
    int w(const QString &s) const
    {
        const QFontMetrics m = metrics();
        return com::vorlen::utils::textWidth(&m, s);
    }
    int lineHeight() const { return metrics().height() + 1; }
    int edge() const { return root->props()->edgeWidth(); }
    void type(const QString &text, int caret)
    {
        n->note()->setText(text);
        st->caret = st->anchor = st->selectionFocus = caret;
        st->recordStep();
    }
    QString shown() const { return n->note()->text() + "|" + QString::number(st->caret); }
};

} // namespace

class TestEditNoteState : public QObject {
    Q_OBJECT
private slots:
    void undoAndRedoFollowTheWorkedSequence()
    {
        Edited e("T0");
        e.type("T0", 2); // S0, at the start
        e.st->undoStep();
        QCOMPARE(e.shown(), QString("T0|2")); // nothing to undo at the start
        e.type("T1", 1);
        e.st->redoStep();
        QCOMPARE(e.shown(), QString("T1|1")); // nothing to redo after typing
        e.type("T22", 3);
        e.st->undoStep();
        QCOMPARE(e.shown(), QString("T1|1"));
        e.st->undoStep();
        QCOMPARE(e.shown(), QString("T0|2"));
        e.st->redoStep();
        QCOMPARE(e.shown(), QString("T1|1"));
        e.st->redoStep();
        QCOMPARE(e.shown(), QString("T22|3"));
        e.st->redoStep();
        QCOMPARE(e.shown(), QString("T22|3"));
        // typing after an undo drops what redo could bring back
        e.st->undoStep();
        e.type("T3", 2);
        QCOMPARE(e.st->undoSteps.size(), 2);
        QCOMPARE(e.st->undoSteps.last()->text, QString("T1"));
        e.st->redoStep();
        QCOMPARE(e.shown(), QString("T3|2"));
    }

    void caretGeometry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("beforeCaret"); // on the caret's line
        QTest::addColumn<QString>("line");        // the caret's whole line, for the alignment
        QTest::addColumn<int>("lineIndex");
        QTest::newRow("empty left") << "" << 0 << 0 << "" << "" << 0;
        QTest::newRow("empty centre") << "" << 1 << 0 << "" << "" << 0;
        QTest::newRow("empty right") << "" << 2 << 0 << "" << "" << 0;
        QTest::newRow("end of the first line") << "ab\r\ncd" << 0 << 2 << "ab" << "ab" << 0;
        QTest::newRow("start of the second line") << "ab\r\ncd" << 0 << 4 << "" << "cd" << 1;
        QTest::newRow("end of the text") << "ab\r\ncd" << 0 << 6 << "cd" << "cd" << 1;
        QTest::newRow("after a final break") << "ab\r\n" << 0 << 4 << "" << "" << 1;
        QTest::newRow("centred second line") << "abcd\r\nx" << 1 << 7 << "x" << "x" << 1;
        QTest::newRow("right-aligned") << "abc" << 2 << 1 << "a" << "abc" << 0;
        QTest::newRow("clamped past the end") << "ab" << 0 << 9 << "ab" << "ab" << 0;
    }
    void caretGeometry()
    {
        QFETCH(QString, text);
        QFETCH(int, alignment);
        QFETCH(int, caret);
        QFETCH(QString, beforeCaret);
        QFETCH(QString, line);
        QFETCH(int, lineIndex);
        Edited e(text, alignment);
        const int avail = 200 - 2 * e.edge();
        const int offset = alignment == 0 ? 0 : alignment == 1 ? (avail - e.w(line)) / 2 : avail - e.w(line);
        e.st->caret = caret;
        e.st->updateCaretGeometry();
        QCOMPARE(e.st->caretX, offset + e.w(beforeCaret));
        QCOMPARE(e.st->caretY, lineIndex * e.lineHeight());
        QVERIFY(e.st->caret <= text.size());
    }

    void caretKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("to");
        QTest::newRow("right over CR LF") << "ab\r\ncd" << 2 << 1 << 0 << 4;
        QTest::newRow("left over CR LF") << "ab\r\ncd" << 4 << -1 << 0 << 2;
        QTest::newRow("left at the start") << "ab" << 0 << -1 << 0 << 0;
        QTest::newRow("right at the end") << "ab" << 2 << 1 << 0 << 2;
        QTest::newRow("up on the first line") << "ab\r\ncd" << 1 << 0 << -1 << 1;
        QTest::newRow("up to the line above") << "ab\r\nab" << 5 << 0 << -1 << 1;
        QTest::newRow("down to the line below") << "ab\r\nab" << 1 << 0 << 1 << 5;
        QTest::newRow("down on the last line") << "ab\r\nab" << 5 << 0 << 1 << 5;
        QTest::newRow("down past a shorter line") << "abcd\r\nx" << 4 << 0 << 1 << 7;
    }
    void caretKeys()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(int, to);
        Edited e(text);
        e.st->caret = from;
        e.st->updateCaretGeometry();
        e.st->moveCaret(dx, dy);
        QCOMPARE(e.st->caret, to);
    }

    // Points relative to the text origin, in the middle of a line's height: past a line's end the
    // caret goes after its last character; below the text it stays on the last line.
    void caretToPoint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("leftOfPoint"); // the text left of the point on its line
        QTest::addColumn<int>("dx");               // added to the width of leftOfPoint
        QTest::addColumn<int>("line");             // of the point
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("caretLine");
        QTest::newRow("start of the text") << "abc" << "" << 0 << 0 << 0 << 0;
        QTest::newRow("above the text") << "abc" << "ab" << 0 << -2 << 2 << 0;
        QTest::newRow("past the first line") << "ab\r\ncd" << "ab" << 50 << 0 << 2 << 0;
        QTest::newRow("second line start") << "ab\r\ncd" << "" << 0 << 1 << 4 << 1;
        QTest::newRow("below the text") << "ab\r\ncd" << "c" << 1 << 5 << 5 << 1;
    }
    void caretToPoint()
    {
        QFETCH(QString, text);
        QFETCH(QString, leftOfPoint);
        QFETCH(int, dx);
        QFETCH(int, line);
        QFETCH(int, caret);
        QFETCH(int, caretLine);
        Edited e(text);
        e.st->moveCaretToPoint(e.w(leftOfPoint) + dx, line * e.lineHeight() + e.lineHeight() / 2);
        QCOMPARE(e.st->caret, caret);
        QCOMPARE(e.st->caretY, caretLine * e.lineHeight());
    }

    // The middle test is strict: from the (rounded up) middle of a character on, the point is
    // after it; one pixel left of that, before it.
    void pointOnACharactersMiddle()
    {
        Edited e("abc");
        const int middle = e.w("a") + (e.w("b") + 1) / 2;
        e.st->moveCaretToPoint(middle, 1);
        QCOMPARE(e.st->caret, 2);
        QCOMPARE(e.st->caretX, e.w("ab"));
        e.st->moveCaretToPoint(middle - 1, 1);
        QCOMPARE(e.st->caret, 1);
        QCOMPARE(e.st->caretX, e.w("a"));
    }

    void hitTestOnTheSelection_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("leftOfPoint");
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("hit");
        QTest::newRow("no selection, over the text") << 1 << 1 << "a" << 0 << false;
        QTest::newRow("on the selected b") << 1 << 2 << "a" << 0 << true;
        QTest::newRow("left of it") << 2 << 1 << "" << 0 << false;
        QTest::newRow("on the second line's c") << 0 << 6 << "" << 1 << true;
        QTest::newRow("selection on the first line only") << 0 << 2 << "" << 1 << false;
    }
    void hitTestOnTheSelection()
    {
        QFETCH(int, anchor);
        QFETCH(int, focus);
        QFETCH(QString, leftOfPoint);
        QFETCH(int, line);
        QFETCH(bool, hit);
        Edited e("ab\r\ncd");
        e.st->anchor = anchor;
        e.st->selectionFocus = focus;
        const int x = 10 + e.edge() + e.w(leftOfPoint) + (leftOfPoint.isEmpty() && !hit ? -2 : 1);
        const int y = 20 + e.edge() + line * e.lineHeight() + e.lineHeight() / 2;
        QCOMPARE(e.st->hitTest(x, y), hit);
    }

    // The blink timer: one, child of the given parent; a restart hides the caret and fires at once.
    void editTimer()
    {
        EditNoteState *st = editNoteState();
        QObject parent;
        st->createEditTimer(&parent);
        QTimer *timer = st->editTimer;
        QVERIFY(timer);
        st->createEditTimer(&parent);
        QCOMPARE(st->editTimer, timer);
        QCOMPARE(timer->parent(), &parent);
        st->caretVisible = true;
        st->restartEditTimer();
        QVERIFY(!st->caretVisible);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 500);
        delete timer; // with its parent's end the state must not keep it
        st->editTimer = nullptr;
    }
};

QTEST_MAIN(TestEditNoteState)
#include "tst_editnotestate.moc"
