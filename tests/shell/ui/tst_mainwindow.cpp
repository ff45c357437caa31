// The main window: its tool bars and controls, the hook each Qt event becomes, closing with
// unsaved changes, deferred calls and the input-method caret.
#include "shell/events/crudevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/events/menuevents.h"
#include "shell/ui/customtoolbar.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"

#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QToolBar>
#include <QRegularExpression>
#include <QtTest>

using namespace com::vorlen::pinwell::ui;

namespace {

// Stands for the subsystems above the shell: records what the window asks of them.
struct FakeParts : MainWindowParts {
    // Answer to documentModified(). A save listener in closing() clears it during the close, so
    // the window sees the new state when it asks again.
    bool modified = false;
    // Starts as true. A test that wants the second tool bar hidden from the outset sets it before
    // building the window; a later change is taken up through applyPropsToolBarSetting().
    bool propsToolBar = true;
    // Each tool set, in order and with repeats, so a missed or doubled call shows in a comparison.
    QList<int> tools;
    // Only counts: the fake leaves the window's cursor shape alone, so a shape seen by a test was
    // set by the test or by the window itself.
    int cursorRequests = 0;
    int redraws = 0;
    // One list for all seven dialogs, so a button that opens the wrong one, or two at once, fails
    // the same comparison.
    QStringList opened;
    bool documentModified() override { return modified; }
    void setCurrentTool(int tool) override { tools << tool; }
    void applyToolCursor(MainWindow *) override { ++cursorRequests; }
    bool showPropsToolBar() override { return propsToolBar; }
    void requestFullRedraw() override { ++redraws; }
    void showAbout(MainWindow *) override { opened << "about"; }
    void showLayerSelect(MainWindow *) override { opened << "layers"; }
    void showShapeLibrary(MainWindow *) override { opened << "library"; }
    void showOutline(MainWindow *) override { opened << "outline"; }
    void showCalculator(MainWindow *) override { opened << "calculator"; }
    void editHyperlink(MainWindow *) override { opened << "hyperlink"; }
    void selectBackgroundShapes(MainWindow *) override { opened << "background"; }
};

// A one-shot listener on hook E that records the arguments it heard.
template <class E, class Ev>
struct Listener {
    // Owned by the listener. Copying a listener would share this pointer and delete it twice, so
    // each one stays where it was built.
    E *unit;
    MainWindow *window = nullptr;
    // Untyped so that one template serves every event class. It is compared by address and never
    // dereferenced, and the event must still exist at the comparison, or its address could have
    // been reused.
    void *event = nullptr;
    int heard = 0;
    Listener()
    {
        // The callback captures this, so the unit must not outlive the listener; the destructor
        // sees to that.
        unit = E::create([this](MainWindow *w, Ev *e) {
            window = w;
            event = e;
            ++heard;
        });
        unit->setActive(true);
    }
    // Deleting the unit ends the subscription, which lets a test limit a listener to a block and
    // start the next one at zero.
    ~Listener() { delete unit; }
};

// Searches the children at all depths for an exact match of the whole tip and returns the first
// found, or null when there is none. The window keeps ownership of the button.
QPushButton *buttonWithTip(MainWindow &w, const QString &tip)
{
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->toolTip() == tip)
            return b;
    return nullptr;
}

// Straight to the window: outside a real drag the application routes drag events through the
// drag manager, which a synthetic event does not pass.
void deliverDrag(QObject *window, QEvent *e) { window->event(e); }

} // namespace

// Each test builds its window as a local, so the window is destroyed before cleanup() takes the
// parts away. QtTest runs init() and cleanup() around every data row as well, so rows share no
// recorded state.
class TestMainWindow : public QObject {
    Q_OBJECT
    FakeParts parts;

private slots:
    void init()
    {
        // Assigning a fresh value resets every record while the object keeps its address, the one
        // handed to the window code on the next line.
        parts = FakeParts();
        MainWindow::setParts(&parts);
        setDialogAnswerHook(nullptr);
    }
    void cleanup()
    {
        MainWindow::setParts(nullptr);
        // The hook set in closing() captures locals of that test by reference. It has to go even
        // when a failed check returned early, and QtTest still calls cleanup() then.
        setDialogAnswerHook(nullptr);
    }

    // The window is never shown here, so these values have to be in place once the constructor
    // returns, without help from a later layout or show event.
    void form()
    {
        MainWindow w;
        QCOMPARE(w.objectName(), QString("MainWindow"));
        QCOMPARE(w.windowTitle(), QString("思维导图"));
        QVERIFY(w.acceptDrops());
        QVERIFY(w.hasMouseTracking());
        // Tracking is set per widget. Without it the central widget would receive moves only while
        // a button is held, and plain moves over it would go unnoticed.
        QVERIFY(w.centralWidget()->hasMouseTracking());
        // Qt offers input-method composition only to widgets with this attribute.
        QVERIFY(w.testAttribute(Qt::WA_InputMethodEnabled));
        QCOMPARE(w.focusPolicy(), Qt::StrongFocus);
        QCOMPARE(w.contextMenuPolicy(), Qt::NoContextMenu);
        QVERIFY(w.isWindow());
        QCOMPARE(w.mainMenuBar()->width(), 330);
        QCOMPARE(w.toolCombo()->width(), 150);
        QCOMPARE(w.toolBar()->isMovable(), false);
        QCOMPARE(w.propsToolBar()->isFloatable(), false);
        // Two rows: the second tool bar sits below the first.
        QCOMPARE(w.toolBarBreak(w.propsToolBar()), true);
    }

    // Every picture the style sheets and the combo name is in the resources.
    void pictures()
    {
        MainWindow w;
        QStringList names;
        // Captures what stands between the parentheses: "url(:/cursor/icon/feedback-hover.jpg)"
        // gives ":/cursor/icon/feedback-hover.jpg". Quotes would be kept in the capture and make
        // the file lookup fail.
        const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
        for (QPushButton *b : w.findChildren<QPushButton *>())
            for (auto it = url.globalMatch(b->styleSheet()); it.hasNext();)
                names << it.next().captured(1);
        // The fixed count keeps the loop below from passing on an empty list, as it would if the
        // expression stopped matching. Repeated names count each time, so a new or dropped picture
        // in a style sheet changes this number.
        QCOMPARE(names.size(), 16);
        for (const QString &name : names)
            QVERIFY2(QFile::exists(name), qPrintable(name));
        QVERIFY(names.contains(":/cursor/icon/feedback-hover.jpg"));
        for (int i = 0; i < w.toolCombo()->count(); ++i)
            QVERIFY(!w.toolCombo()->itemIcon(i).isNull());
    }

    // The tip is the key that finds the button, so it must equal the window's text to the letter;
    // the second column is the word FakeParts logs for the dialog.
    void buttons_data()
    {
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("opens");
        QTest::newRow("feedback") << "反馈情况" << "about";
        QTest::newRow("link colour") << "指定创建连线时使用的颜色以及已选择的连线使用的颜色" << "layers";
        QTest::newRow("shape library") << "图形库(可以拖动图形进库，或从库中拖动图形出来)" << "library";
        QTest::newRow("hyperlink") << "(超链接) 设置当前已选择图元的链接地址" << "hyperlink";
        QTest::newRow("outline") << "分类大纲" << "outline";
        QTest::newRow("calculator") << "计算器" << "calculator";
        QTest::newRow("background") << "选择背景图元" << "background";
    }
    void buttons()
    {
        QFETCH(QString, tip);
        QFETCH(QString, opens);
        MainWindow w;
        w.show();
        // A real click needs a visible widget, and the style sheet's size takes effect in the
        // layout done for showing.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QPushButton *b = buttonWithTip(w, tip);
        QVERIFY(b);
        // The image buttons take the 30 x 30 of their style sheets.
        if (!b->styleSheet().isEmpty())
            QCOMPARE(b->size(), QSize(30, 30));
        QTest::mouseClick(b, Qt::LeftButton);
        // Comparing the whole list demands exactly one dialog: a second entry fails as surely as a
        // wrong one.
        QCOMPARE(parts.opened, QStringList{opens});
    }

    void trayButtonAsksForATray()
    {
        MainWindow w;
        int heard = 0;
        // The comparison adds 1 only when the hook names this very window, so a call with another
        // pointer leaves the count at 0.
        auto *u = crud::OnCreateBackgroundAction::create([&](MainWindow *win) { heard += win == &w; });
        u->setActive(true);
        buttonWithTip(w, "创建联动托盘")->click();
        // Deleted before the check: a failing QCOMPARE returns at once and would leave a
        // subscriber holding references to dead locals.
        delete u;
        QCOMPARE(heard, 1);
    }

    void linkColour()
    {
        MainWindow w;
        QCOMPARE(w.linkColorButtonColour(), QColor(150, 150, 150));
        QColor red(Qt::red);
        // The text is no colour name, yet red is read back: the colour passed by pointer decides.
        w.setLinkColorButton(QStringLiteral("ignored"), &red);
        QCOMPARE(w.linkColorButtonColour(), red);
        // Qt keeps a separate brush for each colour group. A window without the focus paints from
        // the inactive one, so the colour must be there too.
        QCOMPARE(w.linkColorButton()->palette().brush(QPalette::Inactive, QPalette::Button).color(), red);
    }

    // Items 0 to 5 set the drawing tool of the same number; each choice applies the cursor.
    void toolCombo()
    {
        MainWindow w;
        const QStringList texts{"自由文本", "线条", "折线", "矩形", "椭圆", "贝塞尔曲线"};
        QCOMPARE(w.toolCombo()->count(), texts.size());
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(w.toolCombo()->itemText(i), texts.at(i));
        // It shows the first item whatever tool the configuration holds.
        QCOMPARE(w.toolCombo()->currentIndex(), 0);
        // The combo already stands at 0, and setting the same index again signals nothing.
        // Starting at 1 and ending at 0 makes all six steps real changes, hence six tools and six
        // cursor requests.
        for (int i : {1, 2, 3, 4, 5, 0})
            w.toolCombo()->setCurrentIndex(i);
        QCOMPARE(parts.tools, (QList<int>{1, 2, 3, 4, 5, 0}));
        QCOMPARE(parts.cursorRequests, 6);
        // No item: the tool stays, the cursor is applied all the same.
        w.currentIndexChanged(-1);
        QCOMPARE(parts.tools.size(), 6);
        QCOMPARE(parts.cursorRequests, 7);
        // chosen with the mouse, it leaves the keyboard where it was
        QCOMPARE(w.toolCombo()->focusPolicy(), Qt::NoFocus);
    }

    // A menu shortcut pressed while a widget of the window has the keyboard reaches the window's
    // key hook once, unless the widget claims the chord (a text field's own undo); keys without
    // Ctrl or Alt, and navigation keys, stay with the widget.
    void shortcutsFromTheWindowsWidgets_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("heard");
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("list, Ctrl+Z") << "list" << int(Qt::Key_Z) << ctrl << 1;
        QTest::newRow("list, Ctrl+S") << "list" << int(Qt::Key_S) << ctrl << 1;
        QTest::newRow("list, Alt+S") << "list" << int(Qt::Key_S) << int(Qt::AltModifier) << 1;
        QTest::newRow("list, Down") << "list" << int(Qt::Key_Down) << 0 << 0;
        QTest::newRow("text field, Ctrl+Z") << "field" << int(Qt::Key_Z) << ctrl << 0;
        QTest::newRow("text field, Ctrl+S") << "field" << int(Qt::Key_S) << ctrl << 1;
        QTest::newRow("text field, a") << "field" << int(Qt::Key_A) << 0 << 0;
        QTest::newRow("button, Ctrl+S") << "button" << int(Qt::Key_S) << ctrl << 1;
        QTest::newRow("the window, Ctrl+Z") << "window" << int(Qt::Key_Z) << ctrl << 1;
    }
    void shortcutsFromTheWindowsWidgets()
    {
        QFETCH(QString, widget);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, heard);
        MainWindow w;
        // As a filter on the application the window sees each event before its target does, which
        // is how it can take a chord aimed at one of its children.
        qApp->installEventFilter(&w);
        auto *field = new QLineEdit(&w);
        auto *button = new QPushButton(QStringLiteral("b"), &w);
        w.show();
        w.activateWindow();
        // QApplication::focusWidget() reports a widget only while its window is active, so the
        // focus check below depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The casts give the branches a common type. Any name other than the three listed selects
        // the window itself.
        QWidget *target = widget == "list" ? static_cast<QWidget *>(w.toolCombo())
                          : widget == "field" ? static_cast<QWidget *>(field)
                          : widget == "button" ? static_cast<QWidget *>(button)
                                               : static_cast<QWidget *>(&w);
        if (target != &w) {
            target->setFocus();
            QCOMPARE(QApplication::focusWidget(), target);
        }
        // the key's text as the window system gives it: a control character with Ctrl
        QString text;
        // With Ctrl, Z becomes character 26 and S character 19, counted from A as 1. Alt+S carries
        // a plain "s". Down lies outside the letter range and keeps an empty text.
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            text = modifiers & Qt::ControlModifier ? QString(QChar(key - Qt::Key_A + 1)) : QString(QChar(key)).toLower();
        Listener<OnMainWinKeyPress, QKeyEvent> l;
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        // Delivered synchronously and straight to the target, so the count is final when this
        // returns.
        QApplication::sendEvent(target, &press);
        qApp->removeEventFilter(&w);
        // A key its widget ignores also travels up to the parent. The expected 1 therefore rules
        // out a chord heard twice, once through the filter and once by that route.
        QCOMPARE(l.heard, heard);
        // Only a plain Down on the list moves it, from 0 to 1. In the other rows the selection
        // must stay put, even when the chord was sent to the list.
        QCOMPARE(w.toolCombo()->currentIndex(), widget == "list" && key == Qt::Key_Down && !modifiers ? 1 : 0);
    }

    void toolBarsHeight()
    {
        // Set before the window is built, so the constructor already meets the hidden state.
        parts.propsToolBar = false;
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.propsToolBar()->isVisible());
        QVERIFY(w.toolBar()->height() > 0);
        // A hidden bar adds nothing to the sum.
        QCOMPARE(w.toolBarsHeight(), w.toolBar()->height());
        parts.propsToolBar = true;
        w.applyPropsToolBarSetting();
        QCOMPARE(w.toolBarsHeight(), w.toolBar()->height() + w.propsToolBar()->height());
        // Capture mode brings the height to 0. Leaving it must bring back the second bar, since
        // the setting still allows it.
        w.setCaptureMode(true);
        QCOMPARE(w.toolBarsHeight(), 0);
        w.setCaptureMode(false);
        QVERIFY(w.propsToolBar()->isVisible());
        QCOMPARE(w.toolBarsHeight(), w.toolBar()->height() + w.propsToolBar()->height());
    }

    void updateCanvasAsksForAFullRedraw()
    {
        MainWindow w;
        updateCanvas(&w);
        // The rectangle does not narrow the request: both calls end in the same full redraw, hence
        // 2.
        updateCanvasRect(&w, 1, 2, 3, 4);
        QCOMPARE(parts.redraws, 2);
    }

    // Each block subscribes, sends one event synchronously and unsubscribes at its closing brace.
    // Comparing addresses proves that subscribers get the very event Qt delivered and not a copy,
    // so what they accept or ignore on it counts.
    void forwarding()
    {
        MainWindow w;
        const QPoint p(40, 200);
        {
            Listener<OnMainWinMouseDown, QMouseEvent> l;
            QMouseEvent e(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&w, &e);
            QCOMPARE(l.window, &w);
            QCOMPARE(l.event, (void *)&e);
        }
        {
            Listener<OnMainWinMouseUp, QMouseEvent> l;
            QMouseEvent e(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&w, &e);
            QCOMPARE(l.event, (void *)&e);
        }
        {
            Listener<OnMainWinDoubleClick, QMouseEvent> l;
            QMouseEvent e(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&w, &e);
            QCOMPARE(l.event, (void *)&e);
        }
        {
            Listener<OnMainWinWheelEvent, QWheelEvent> l;
            // The pixel delta is empty and the angle delta is 120, one notch of an ordinary wheel.
            QWheelEvent e(p, w.mapToGlobal(p), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(&w, &e);
            QCOMPARE(l.event, (void *)&e);
        }
        {
            Listener<OnMainWinKeyPress, QKeyEvent> l;
            QKeyEvent e(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
            QApplication::sendEvent(&w, &e);
            QCOMPARE(l.event, (void *)&e);
        }
        {
            Listener<OnMainWinKeyRelease, QKeyEvent> l;
            QKeyEvent e(QEvent::KeyRelease, Qt::Key_S, Qt::NoModifier);
            QApplication::sendEvent(&w, &e);
            QCOMPARE(l.event, (void *)&e);
        }
        {
            Listener<OnMainInputMethod, QInputMethodEvent> l;
            QInputMethodEvent e(QStringLiteral("zhong"), {});
            QApplication::sendEvent(&w, &e);
            QCOMPARE(l.event, (void *)&e);
        }
        {
            Listener<OnMainEnterEvent, QEvent> l;
            QEvent e(QEvent::Enter);
            QApplication::sendEvent(&w, &e);
            QCOMPARE(l.event, (void *)&e);
        }
        {
            Listener<OnMainWinPaint, QPaintEvent> l;
            QPaintEvent e(QRect(0, 0, 10, 10));
            QApplication::sendEvent(&w, &e);
            QCOMPARE(l.event, (void *)&e);
        }
        {
            Listener<OnMainWinResizeEvent, QResizeEvent> l;
            QResizeEvent e(QSize(800, 600), QSize(700, 500));
            QApplication::sendEvent(&w, &e);
            QCOMPARE(l.event, (void *)&e);
        }
        // Declared outside the blocks because the three drag events below keep only a pointer to
        // it.
        QMimeData mime;
        {
            Listener<OnMainDragEnterEvent, QDragEnterEvent> l;
            QDragEnterEvent e(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            deliverDrag(&w, &e);
            QCOMPARE(l.event, (void *)&e);
        }
        {
            Listener<OnMainDragMoveEvent, QDragMoveEvent> l;
            QDragMoveEvent e(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            deliverDrag(&w, &e);
            QCOMPARE(l.event, (void *)&e);
        }
        {
            Listener<OnMainDropEvent, QDropEvent> l;
            QDropEvent e(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            deliverDrag(&w, &e);
            QCOMPARE(l.event, (void *)&e);
        }
    }

    // Two hooks only fire, without units: a permanent handler hears them.
    void fireOnlyForwarding()
    {
        MainWindow w;
        int focusOut = 0, dragLeave = 0;
        // The handler lists are shared by all windows and outlive this test, so their lengths are
        // noted in order to restore them.
        const int focusHandlers = OnMainFocusOutEvent::handlers().size();
        const int leaveHandlers = OnMainDragLeaveEvent::handlers().size();
        OnMainFocusOutEvent::handlers().append([&](MainWindow *win, QFocusEvent *) { focusOut += win == &w; });
        OnMainDragLeaveEvent::handlers().append([&](MainWindow *win, QDragLeaveEvent *) { dragLeave += win == &w; });
        QFocusEvent f(QEvent::FocusOut);
        QApplication::sendEvent(&w, &f);
        QDragLeaveEvent d;
        deliverDrag(&w, &d);
        // Cutting back to the old length drops just the handler appended above. It comes before
        // the checks because the lambdas refer to locals that a failed check would leave behind.
        OnMainFocusOutEvent::handlers().resize(focusHandlers);
        OnMainDragLeaveEvent::handlers().resize(leaveHandlers);
        QCOMPARE(focusOut, 1);
        QCOMPARE(dragLeave, 1);
    }

    // A plain move applies the tool cursor before the subscribers hear it; a held button or
    // modifier keeps the cursor.
    void mouseMoveCursor_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("applied");
        QTest::newRow("plain") << int(Qt::NoButton) << int(Qt::NoModifier) << 1;
        QTest::newRow("button held") << int(Qt::LeftButton) << int(Qt::NoModifier) << 0;
        QTest::newRow("shift held") << int(Qt::NoButton) << int(Qt::ShiftModifier) << 0;
    }
    void mouseMoveCursor()
    {
        QFETCH(int, buttons);
        QFETCH(int, modifiers);
        QFETCH(int, applied);
        MainWindow w;
        // Starts at -1 to tell a hook that never ran from one that ran with no cursor applied,
        // which gives 0.
        int appliedBeforeHook = -1;
        // Reads the counter at the moment the subscriber runs. A cursor applied only afterwards
        // would still read 0 here and fail the plain row.
        auto *u = OnMainWinMouseMove::create([&](MainWindow *, QMouseEvent *) { appliedBeforeHook = parts.cursorRequests; });
        u->setActive(true);
        // For a move the button that caused the event is none; buttons held down go in the second
        // argument.
        QMouseEvent e(QEvent::MouseMove, QPoint(50, 300), Qt::NoButton, Qt::MouseButtons(buttons),
                      Qt::KeyboardModifiers(modifiers));
        QApplication::sendEvent(&w, &e);
        delete u;
        QCOMPARE(appliedBeforeHook, applied);
    }

    // Leaving or losing the focus ends with the arrow, whatever a subscriber set.
    void arrowAfterLeaving_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::newRow("leave") << true;
        QTest::newRow("focus out") << false;
    }
    void arrowAfterLeaving()
    {
        QFETCH(bool, leave);
        MainWindow w;
        w.setCursor(Qt::CrossCursor);
        if (leave) {
            // The subscriber must still find the cross, which shows that the arrow is set after
            // the hook and not before. A failed check here returns from the lambda only, but the
            // test is still marked as failed.
            auto *u = OnMainLeaveEvent::create([&](MainWindow *win, QEvent *) {
                QCOMPARE(win->cursor().shape(), Qt::CrossCursor);
            });
            u->setActive(true);
            QEvent e(QEvent::Leave);
            QApplication::sendEvent(&w, &e);
            delete u;
        } else {
            QFocusEvent e(QEvent::FocusOut);
            QApplication::sendEvent(&w, &e);
        }
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
    }

    // The pointer leaving the canvas is published, whether it goes on to a tool bar (the window
    // itself hears nothing of that) or out of the window; moves within the canvas are not.
    void canvasLeave()
    {
        MainWindow w;
        w.resize(500, 400);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Moves the real pointer, then processes the pending events so that the enter and leave
        // events have arrived before the next check.
        const auto pointerTo = [&w](QPoint p) {
            QCursor::setPos(w.mapToGlobal(p));
            QCoreApplication::processEvents();
        };
        const QPoint canvas = w.centralWidget()->geometry().center();
        const QToolBar *bar = w.findChild<QToolBar *>();
        QVERIFY(bar);
        // Parks the pointer on the canvas before anyone listens, so that arriving there is not
        // part of the counts.
        pointerTo(canvas);
        {
            Listener<OnCanvasLeave, QEvent> left;
            Listener<OnMainLeaveEvent, QEvent> windowLeft;
            pointerTo(canvas + QPoint(5, 5));
            QCOMPARE(left.heard, 0);
            pointerTo(bar->mapTo(&w, bar->rect().center()));
            QCOMPARE(left.heard, 1);
            QCOMPARE(left.window, &w);
            QCOMPARE(windowLeft.heard, 0);
        }
        pointerTo(canvas);
        Listener<OnCanvasLeave, QEvent> left;
        Listener<OnMainLeaveEvent, QEvent> windowLeft;
        // 40 pixels beyond the right edge, so x is 540 at a width of 500. This time the window is
        // left too, and both hooks must fire once.
        pointerTo(QPoint(w.width() + 40, canvas.y()));
        QCOMPARE(left.heard, 1);
        QCOMPARE(windowLeft.heard, 1);
    }

    void closing_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveSucceeds");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("saveFired");
        QTest::addColumn<bool>("closes");
        // The answer -1 matches none of the choices; no question is expected, so it should never
        // be used.
        QTest::newRow("unmodified") << false << -1 << false << false << false << true;
        QTest::newRow("save succeeds") << true << 0 << true << true << true << true;
        // The save hook fires but the document stays modified, as when the user backs out of
        // choosing a file. The window must then stay open, or the changes would be lost.
        QTest::newRow("save cancelled") << true << 0 << false << true << true << false;
        QTest::newRow("discard") << true << 1 << false << true << false << true;
        QTest::newRow("cancel") << true << 2 << false << true << false << false;
    }
    void closing()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, saveSucceeds);
        QFETCH(bool, asked);
        QFETCH(bool, saveFired);
        QFETCH(bool, closes);
        parts.modified = modified;
        QStringList questions;
        // Takes the place of the dialog: it notes the question and returns the row's answer at
        // once, 0 to save, 1 to discard, 2 to cancel.
        setDialogAnswerHook([&](const DialogRequest &r) {
            questions << r.text;
            return QVariant(answer);
        });
        MainWindow w;
        bool saved = false;
        // Plays the part of the save. Clearing the modified flag is the only sign of success it
        // gives.
        auto *u = framework::OnSaveDocAction::create([&](MainWindow *) {
            saved = true;
            if (saveSucceeds)
                parts.modified = false;
        });
        u->setActive(true);
        // A close event starts out accepted, so a row that expects the window to stay open passes
        // only if the window ignores it explicitly.
        QCloseEvent e;
        QApplication::sendEvent(&w, &e);
        delete u;
        QCOMPARE(questions, asked ? QStringList{"数据未保存，是否放弃？"} : QStringList());
        QCOMPARE(saved, saveFired);
        QCOMPARE(e.isAccepted(), closes);
    }

    // Deferred calls run in the order posted; a delayed one runs once.
    void deferredOrder()
    {
        MainWindow w;
        // Names the window that the posted calls are meant for.
        setMainWindow(&w);
        QStringList log;
        postToMainWindow([&] { log << "now"; });
        postToMainWindow([&] { log << "later"; }, 50);
        postToMainWindow(std::function<void()>()); // no work: nothing runs, nothing breaks
        // Runs the event loop until the list matches or the time is up. The lambdas hold the log
        // by reference, so both must have run before this function ends.
        QTRY_COMPARE(log, (QStringList{"now", "later"}));
        // Three times the 50 ms delay: a timer that repeated would have added another "later" by
        // now.
        QTest::qWait(150);
        QCOMPARE(log, (QStringList{"now", "later"}));
        // The setting outlives this test, so it is cleared while the window still exists.
        setMainWindow(nullptr);
    }

    // Offscreen there is no input method: the point is stored and answered.
    void imeCaret()
    {
        MainWindow w;
        QCOMPARE(w.imeCaretPos(), QPoint(0, 0));
        w.setImeCaretPos(120, 80);
        QCOMPARE(w.imeCaretPos(), QPoint(120, 80));
        // One event carries both questions; each answer is then read back under its own flag.
        QInputMethodQueryEvent q(Qt::ImCursorRectangle | Qt::ImEnabled);
        QApplication::sendEvent(&w, &q);
        // The stored point is the top left corner of a 5 by 5 rectangle, not its centre.
        QCOMPARE(q.value(Qt::ImCursorRectangle).toRect(), QRect(120, 80, 5, 5));
        QCOMPARE(q.value(Qt::ImEnabled).toBool(), true);
    }

    void eventFilterLetsEverythingThrough()
    {
        MainWindow w;
        qApp->installEventFilter(&w);
        QWidget other;
        bool heard = false;
        // It only overrides a virtual function and adds no signals or slots, so it needs no
        // Q_OBJECT, which a local class could not have.
        struct Probe : QObject {
            bool *heard;
            bool event(QEvent *e) override
            {
                if (e->type() == QEvent::User)
                    *heard = true;
                return QObject::event(e);
            }
        } probe;
        probe.heard = &heard;
        QEvent e(QEvent::User);
        // A filter that returned true would end the delivery before Probe::event() ran, and heard
        // would stay false.
        QApplication::sendEvent(&probe, &e);
        qApp->removeEventFilter(&w);
        QVERIFY(heard);
    }
};

// Supplies main() with a QApplication, which must exist before any widget is built.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
