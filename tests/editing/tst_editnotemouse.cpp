// The mouse while a note is edited in place, through the window's events: placing the caret and
// selecting by pressing, Shift+click and dragging, the edge bands, a word by a double click,
// moving and copying the selected text by dragging it (Qt's drag replaced by a run that sends the
// drag's events), the editor's menu on a right click, the pointer shape, and jumping to a found
// text.
#include "editing/editnote.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/state/editnotestate.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/diagram/doctracking.h"
#include "editingtest.h"

using namespace canvastest;
using namespace editingtest;
using namespace windowtest;
using namespace com::vorlen::pinwell::ui::crud;
using com::vorlen::pinwell::ui::OnMainWinKeyPress;
using com::vorlen::pinwell::ui::OnMainWinKeyRelease;
using com::vorlen::utils::GU;

namespace {

EditNoteState *st() { return editNoteState(); }

// The band at either edge that belongs to the edge drag is twice this wide.
constexpr int halfBand = 3;

void shiftKey(MainWindow *w, bool down)
{
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift, down ? Qt::ShiftModifier : Qt::NoModifier);
    if (down)
        OnMainWinKeyPress::fire(w, &e);
    else
        OnMainWinKeyRelease::fire(w, &e);
}

// The replaced drag run: what it does while it "runs".
std::function<void()> whileDragging;
int dragRuns = 0;

} // namespace

class TestEditNoteMouse : public QObject {
    Q_OBJECT
    MainWindow *window = nullptr;
    FrameParts parts;
    Canvas *c = nullptr;
    NoteRef *note = nullptr;
    QTemporaryDir dir;

    // A note of one line at (40, 100), 300 wide, the view 1:1 with the document origin at the
    // window's origin; its edit started with the caret at the end.
    void start(const QString &text)
    {
        setView(100, 0, 0);
        c->root->props()->setHalfDragNoteEdgeWidth(halfBand);
        note = c->noteAt(40, 100, 300, 40, text);
        note->setAutofit(false);
        registerElementsOf(*c);
        OnStartEditNote::fire(window, note, false);
    }
    QString text() const { return note->note()->text(); }
    // The window point before character i of the text, halfway down the first line.
    QPoint at(int i) const
    {
        const QFontMetrics m(com::vorlen::utils::noteFont(note));
        int x = note->bound()->left + c->root->props()->edgeWidth();
        for (int k = 0; k < i; ++k)
            x += com::vorlen::utils::characterWidth(m, text().at(k));
        return QPoint(x, note->bound()->top + c->root->props()->edgeWidth() + m.height() / 2);
    }
    void press(const QPoint &p, Qt::MouseButton b = Qt::LeftButton) { sendMouse(window, QEvent::MouseButtonPress, p.x(), p.y(), b, b); }
    void moveHeld(const QPoint &p, Qt::MouseButton b = Qt::LeftButton) { sendMouse(window, QEvent::MouseMove, p.x(), p.y(), Qt::NoButton, b); }
    void release(const QPoint &p, Qt::MouseButton b = Qt::LeftButton) { sendMouse(window, QEvent::MouseButtonRelease, p.x(), p.y(), b, Qt::NoButton); }
    void click(const QPoint &p)
    {
        press(p);
        release(p);
    }
    // Selects from..to by a click and a Shift+click.
    void selectRange(int from, int to)
    {
        click(at(from));
        shiftKey(window, true);
        click(at(to));
        shiftKey(window, false);
    }
    void runPosted() { QCoreApplication::sendPostedEvents(window, ToInvokeEvent::TypeId); }
    // A drag event at a window point, sent to the window as Qt sends it; whether it was accepted.
    bool dragEvent(QEvent::Type type, const QPoint &p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QMimeData data;
        if (type == QEvent::DragEnter) {
            QDragEnterEvent e(p, Qt::MoveAction, &data, Qt::LeftButton, m);
            e.ignore();
            QCoreApplication::sendEvent(window, &e);
            return e.isAccepted();
        }
        if (type == QEvent::DragMove) {
            QDragMoveEvent e(p, Qt::MoveAction, &data, Qt::LeftButton, m);
            e.ignore();
            QCoreApplication::sendEvent(window, &e);
            return e.isAccepted();
        }
        QDropEvent e(p, Qt::MoveAction, &data, Qt::NoButton, m);
        QCoreApplication::sendEvent(window, &e);
        return e.isAccepted();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        ConfigUtil::setFilePath(dir.filePath("config.json"));
        MainWindow::setParts(&parts);
        window = openWindow();
        QVERIFY(window);
        registerEditNote();
        com::vorlen::pinwell::ui::basic::registerPaintMain();
        com::vorlen::pinwell::AppStart::fire();
        setExecDragHook([](QDrag *drag, Qt::DropActions actions, Qt::DropAction) {
            ++dragRuns;
            // the dragged text is not carried in the drag
            if (actions != Qt::MoveAction || !drag->mimeData() || !drag->mimeData()->formats().isEmpty())
                return Qt::IgnoreAction;
            if (whileDragging)
                whileDragging();
            return Qt::MoveAction;
        });
    }
    void cleanupTestCase()
    {
        setExecDragHook(nullptr);
        setExecMenuHook(nullptr);
        windowtest::closeWindow(window);
        MainWindow::setParts(nullptr);
    }
    void init()
    {
        c = new Canvas;
        dragRuns = 0;
        whileDragging = nullptr;
    }
    void cleanup()
    {
        runPosted();
        release(QPoint(-50, -50));
        if (st()->editing)
            OnFinishEditNote::fire(window);
        delete c;
        c = nullptr;
    }

    // Presses at character positions ("2"), in the left or right band ("L", "R"), "S" before one
    // holding Shift: where the caret and the selection end up.
    void pressPlacesTheCaret_data()
    {
        QTest::addColumn<QString>("presses");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");
        QTest::newRow("a click places the caret") << "2" << 2 << 2 << 2;
        QTest::newRow("a second click moves it") << "2 4" << 4 << 4 << 4;
        QTest::newRow("Shift+click extends from the anchor") << "2 S4" << 4 << 2 << 4;
        QTest::newRow("Shift+click before the anchor") << "4 S1" << 1 << 1 << 4;
        QTest::newRow("the left band leaves the caret") << "2 L" << 2 << 2 << 2;
        QTest::newRow("the right band leaves the caret") << "2 R" << 2 << 2 << 2;
    }
    void pressPlacesTheCaret()
    {
        QFETCH(QString, presses);
        QFETCH(int, caret);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionEnd);
        start("abcdef");
        const Rect *b = note->bound();
        const int y = at(0).y();
        for (const QString &p : presses.split(' ')) {
            const bool shift = p.startsWith('S');
            const QString where = shift ? p.mid(1) : p;
            QPoint point;
            if (where == "L")
                point = QPoint(b->left + 2 * halfBand - 1, y);
            else if (where == "R")
                point = QPoint(b->left + b->width - 2 * halfBand + 1, y);
            else
                point = at(where.toInt());
            if (shift)
                shiftKey(window, true);
            click(point);
            if (shift)
                shiftKey(window, false);
        }
        QVERIFY(st()->editing);
        QCOMPARE(st()->caret, caret);
        QCOMPARE(st()->selectionStart(), selectionStart);
        QCOMPARE(st()->selectionEnd(), selectionEnd);
    }

    // Moves with the button held select up to the pointer and render only the note's part of the
    // document picture; outside the note they change nothing.
    void dragSelects()
    {
        using namespace com::vorlen::pinwell::ui::basic;
        start("abcdef");
        window->grab();
        PaintMainCtx *ctx = paintMainCtx();
        const quint64 renders = ctx->documentRenders;
        press(at(1));
        moveHeld(at(3));
        window->grab();
        moveHeld(at(4));
        moveHeld(QPoint(at(5).x(), 10));
        release(QPoint(at(5).x(), 10));
        window->grab();
        QCOMPARE(st()->selectionStart(), 1);
        QCOMPARE(st()->selectionEnd(), 4);
        QCOMPARE(st()->caret, 4);
        QCOMPARE(ctx->documentRenders, renders);
        QCOMPARE(text(), QString("abcdef"));
    }

    // "cd" selected, pressed in its middle and dragged to a character position; the drop event
    // itself lands elsewhere: the last position the drag reported counts. Exactly Ctrl copies.
    void textDrag_data()
    {
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::newRow("moved to the end") << 6 << int(Qt::NoModifier) << "abefcd" << 6;
        QTest::newRow("moved to the start") << 0 << int(Qt::NoModifier) << "cdabef" << 2;
        QTest::newRow("copied right: the caret before the copy") << 6 << int(Qt::ControlModifier) << "abcdefcd" << 6;
        QTest::newRow("copied left: the caret after the copy") << 1 << int(Qt::ControlModifier) << "acdbcdef" << 3;
        QTest::newRow("Ctrl with Shift moves") << 5 << int(Qt::ControlModifier | Qt::ShiftModifier) << "abecdf" << 5;
        QTest::newRow("dropped on the selection") << 3 << int(Qt::ControlModifier) << "abcdef" << 3;
    }
    void textDrag()
    {
        QFETCH(int, to);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, caret);
        start("abcdef");
        selectRange(2, 4);
        const int snapshots = st()->undoSteps.size();
        const QPoint target = at(to);
        bool entered = false;
        bool moveAccepted = false;
        quint64 movesRendered = 0;
        whileDragging = [&] {
            using com::vorlen::pinwell::ui::basic::paintMainCtx;
            entered = dragEvent(QEvent::DragEnter, at(3));
            window->grab();
            const quint64 renders = paintMainCtx()->documentRenders;
            dragEvent(QEvent::DragMove, at(5), Qt::KeyboardModifiers(modifiers));
            window->grab();
            moveAccepted = dragEvent(QEvent::DragMove, target, Qt::KeyboardModifiers(modifiers));
            window->grab();
            // the caret follows the pointer: only the note is rendered again
            movesRendered = paintMainCtx()->documentRenders - renders;
            dragEvent(QEvent::DragMove, QPoint(target.x(), 5), Qt::KeyboardModifiers(modifiers));
            dragEvent(QEvent::Drop, QPoint(target.x(), 5), Qt::KeyboardModifiers(modifiers));
        };
        press(at(3));
        moveHeld(at(3) + QPoint(1, 0));
        QCOMPARE(dragRuns, 0);
        runPosted();
        QCOMPARE(dragRuns, 1);
        QVERIFY(entered);
        QVERIFY(moveAccepted);
        QCOMPARE(movesRendered, quint64(0));
        QCOMPARE(this->text(), text);
        QCOMPARE(st()->caret, caret);
        QCOMPARE(st()->selectionStart(), caret);
        QCOMPARE(st()->selectionEnd(), caret);
        QCOMPARE(st()->undoSteps.size(), snapshots + 1);
        QVERIFY(st()->editing);
        // the next press places the caret again
        click(at(1));
        QCOMPARE(st()->caret, 1);
    }

    // Released where it was pressed, a press on the selection collapses it there and starts no
    // drag.
    void pressOnTheSelectionWithoutAMove()
    {
        start("abcdef");
        selectRange(1, 5);
        press(at(3));
        release(at(3));
        runPosted();
        QCOMPARE(dragRuns, 0);
        QCOMPARE(st()->caret, 3);
        QCOMPARE(st()->selectionStart(), 3);
        QCOMPARE(st()->selectionEnd(), 3);
        QCOMPARE(text(), QString("abcdef"));
    }

    // A drag that ended off the window (no drop here) leaves the text alone, and the next press
    // is a press again.
    void textDragEndedElsewhere()
    {
        start("abcdef");
        selectRange(2, 4);
        whileDragging = [&] { dragEvent(QEvent::DragEnter, at(3)); };
        press(at(3));
        moveHeld(at(4));
        runPosted();
        QCOMPARE(dragRuns, 1);
        sendMouse(window, QEvent::MouseMove, 5, 5, Qt::NoButton, Qt::NoButton);
        click(at(1));
        QCOMPARE(st()->caret, 1);
        QCOMPARE(text(), QString("abcdef"));
    }

    // The caret placed by the double click's first click; the word around it up to characters
    // below 33.
    void doubleClickSelectsAWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");
        QTest::newRow("inside the first word") << "ab cd" << 1 << 0 << 2;
        QTest::newRow("before a space: nothing") << "ab cd" << 2 << 2 << 2;
        QTest::newRow("before a tab: nothing") << "ab\tcd" << 2 << 2 << 2;
        QTest::newRow("the last word from its end") << "ab cd" << 5 << 3 << 5;
        QTest::newRow("punctuation is part of a word") << "a,b c" << 1 << 0 << 3;
    }
    void doubleClickSelectsAWord()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionEnd);
        start(text);
        const QPoint p = at(caret);
        click(p);
        QCOMPARE(st()->caret, caret);
        sendMouse(window, QEvent::MouseButtonDblClick, p.x(), p.y(), Qt::LeftButton, Qt::LeftButton);
        release(p);
        QCOMPARE(st()->caret, caret);
        QCOMPARE(st()->selectionStart(), selectionStart);
        QCOMPARE(st()->selectionEnd(), selectionEnd);
    }

    // Which presses end the edit: only a left one outside the note, which keeps what was typed.
    void pressOutside_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("ends");
        QTest::newRow("left") << int(Qt::LeftButton) << true;
        QTest::newRow("right") << int(Qt::RightButton) << false;
        QTest::newRow("middle") << int(Qt::MiddleButton) << false;
    }
    void pressOutside()
    {
        QFETCH(int, button);
        QFETCH(bool, ends);
        start("abc");
        const int steps = c->util.undoList.size();
        QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        OnMainWinKeyPress::fire(window, &x);
        press(QPoint(20, 20), Qt::MouseButton(button));
        release(QPoint(20, 20), Qt::MouseButton(button));
        setExecMenuHook([](QMenu *, const QPoint &) -> QAction * { return nullptr; });
        runPosted();
        setExecMenuHook(nullptr);
        QCOMPARE(st()->editing, !ends);
        QCOMPARE(c->root->editingNoteRef() == nullptr, ends);
        QCOMPARE(c->util.undoList.size() - steps, ends ? 1 : 0);
        QCOMPARE(text(), QString("abcx"));
    }

    // A right click opens the editor's menu inside or outside the note, unless the pointer moved
    // more than 3 pixels along an axis between press and release; other buttons open nothing.
    void rightClickMenu_data()
    {
        QTest::addColumn<QPoint>("pressAt");
        QTest::addColumn<QPoint>("moveBy");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("menus");
        QTest::newRow("inside") << QPoint(100, 110) << QPoint(0, 0) << int(Qt::RightButton) << 1;
        QTest::newRow("outside") << QPoint(20, 20) << QPoint(0, 0) << int(Qt::RightButton) << 1;
        QTest::newRow("moved 3 pixels") << QPoint(100, 110) << QPoint(3, -3) << int(Qt::RightButton) << 1;
        QTest::newRow("moved 4 pixels") << QPoint(100, 110) << QPoint(0, 4) << int(Qt::RightButton) << 0;
        QTest::newRow("moved 4 and back") << QPoint(100, 110) << QPoint(-4, 0) << int(Qt::RightButton) << 0;
        QTest::newRow("middle button") << QPoint(100, 110) << QPoint(0, 0) << int(Qt::MiddleButton) << 0;
    }
    void rightClickMenu()
    {
        QFETCH(QPoint, pressAt);
        QFETCH(QPoint, moveBy);
        QFETCH(int, button);
        QFETCH(int, menus);
        start("abc");
        QStringList shown;
        setExecMenuHook([&shown](QMenu *menu, const QPoint &) -> QAction * {
            shown << menu->actions().value(0)->text();
            return nullptr;
        });
        const auto b = Qt::MouseButton(button);
        press(pressAt, b);
        moveHeld(pressAt + moveBy, b);
        if (QTest::currentDataTag() == QByteArray("moved 4 and back"))
            moveHeld(pressAt, b);
        release(pressAt + (QTest::currentDataTag() == QByteArray("moved 4 and back") ? QPoint() : moveBy), b);
        QVERIFY(shown.isEmpty());
        runPosted();
        setExecMenuHook(nullptr);
        QCOMPARE(shown.size(), menus);
        if (menus)
            QCOMPARE(shown.first(), QString("复制              Ctrl+C"));
        QVERIFY(st()->editing);
    }

    // The I-beam over the text, the pointer as it is in the edge bands, the tool's pointer outside.
    void pointerShape_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("pointer");
        QTest::newRow("over the text") << "text" << "I-beam";
        QTest::newRow("in the left band") << "left band" << "kept";
        QTest::newRow("in the right band below the note") << "right band below" << "kept";
        QTest::newRow("outside") << "outside" << "tool";
    }
    void pointerShape()
    {
        QFETCH(QString, where);
        QFETCH(QString, pointer);
        start("abc");
        const Rect *b = note->bound();
        QPoint p(20, 20);
        if (where == "text")
            p = QPoint(b->left + 2 * halfBand, b->top + b->height);
        else if (where == "left band")
            p = QPoint(b->left + 2 * halfBand - 1, b->top + 5);
        else if (where == "right band below")
            p = QPoint(b->left + b->width, b->top + b->height + 50);
        // what the start asked for is applied first
        QCoreApplication::processEvents();
        window->setCursor(Qt::SizeHorCursor);
        hoverAt(window, p.x(), p.y());
        QCoreApplication::processEvents();
        const Qt::CursorShape shape = window->cursor().shape();
        if (pointer == "I-beam")
            QCOMPARE(shape, Qt::IBeamCursor);
        else if (pointer == "kept")
            QCOMPARE(shape, Qt::SizeHorCursor);
        else
            QVERIFY(shape != Qt::IBeamCursor && shape != Qt::SizeHorCursor);
    }

    // A found text in the edited note is selected. A wholly visible note stays where it is and
    // nothing is repainted; otherwise its centre comes to the middle of the window's width and its
    // top to the top of the canvas, and the edit goes on although the view is a setting.
    void locate_data()
    {
        QTest::addColumn<QPoint>("noteAt");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("wholly visible") << QPoint(40, 100) << false;
        QTest::newRow("right of the window") << QPoint(900, 100) << true;
        QTest::newRow("above the canvas") << QPoint(40, -30) << true;
        // y below 1000 counts from the window's bottom edge
        QTest::newRow("its bottom below the window") << QPoint(40, -1020) << true;
    }
    void locate()
    {
        QFETCH(QPoint, noteAt);
        QFETCH(bool, scrolls);
        ConfigUtil::instance()->setListener([](com::vorlen::doc::NewDocumentElement *e, com::vorlen::doc::OperationType t) {
            com::vorlen::pinwell::doc::configChangeListener(nullptr, e, t);
        });
        setView(100, 0, window->toolBarsHeight());
        c->root->props()->setHalfDragNoteEdgeWidth(halfBand);
        const int y = noteAt.y() < -1000 ? window->height() + noteAt.y() + 1000 : noteAt.y();
        note = c->noteAt(noteAt.x(), y, 200, 40, "find me here");
        note->setAutofit(false);
        NoteRef *other = c->noteAt(40, 200, 100, 40, "other");
        registerElementsOf(*c);
        OnStartEditNote::fire(window, note, false);
        QCoreApplication::processEvents();
        PaintCounter paints(window);
        const QString viewBefore = viewText();
        // another note than the edited one is no match
        OnLocateEditNote::fire(window, other, 1, 0, 1);
        QCOMPARE(st()->caret, 12);
        OnLocateEditNote::fire(window, note, 7, 5, 7);
        QVERIFY(st()->editing);
        QCOMPARE(c->root->editingNoteRef(), note);
        QCOMPARE(st()->caret, 7);
        QCOMPARE(st()->selectionStart(), 5);
        QCOMPARE(st()->selectionEnd(), 7);
        QCoreApplication::processEvents();
        if (!scrolls) {
            QCOMPARE(viewText(), viewBefore);
            QCOMPARE(paints.count, 0);
        } else {
            QVERIFY(viewText() != viewBefore);
            QVERIFY(paints.count > 0);
            const double middle = com::vorlen::utils::documentToScreenX(note->bound()->left + note->bound()->width / 2);
            QVERIFY2(std::abs(middle - window->width() / 2) <= 1, qPrintable(QString::number(middle)));
            QCOMPARE(qRound(com::vorlen::utils::documentToScreenY(note->bound()->top)), window->toolBarsHeight());
        }
        // the setting's change is saved all the same
        QCoreApplication::sendPostedEvents();
        QVERIFY(st()->editing);
        ConfigUtil::instance()->setListener(nullptr);
    }
};

QTEST_MAIN(TestEditNoteMouse)
#include "tst_editnotemouse.moc"
