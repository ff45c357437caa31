/*
 * Builds the main window with its two tool bars and turns most Qt events it receives into hook
 * events for other modules. Work that belongs to other subsystems goes through parts(), one object
 * shared by the whole program; setParts has to install it before construction, because the
 * constructor already calls it, and until then a do-nothing default answers. Key presses reach
 * OnMainWinKeyPress directly through keyPressEvent, or through eventFilter and takeShortcut while
 * a child widget has the keyboard. For a repaint, updateCanvas first asks the parts for a full
 * redraw and then has Qt schedule the paint.
 */
#include "shell/ui/mainwindow.h"

#include "shell/events/crudevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/events/menuevents.h"
#include "shell/ui/customtoolbar.h"
#include "shell/ui/helpers.h"
#include "shell/ui/screenexpose.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>

using namespace com::vorlen::pinwell::ui;

// ---------------------------------------------------------------------------------------------
// The parts the subsystems above the shell supply; the base leaves each one out.

MainWindowParts::~MainWindowParts() = default;
void MainWindowParts::createOutline(MainWindow *) {}
void MainWindowParts::createUpgradeWin(MainWindow *) {}
void MainWindowParts::createPanels(MainWindow *) {}
void MainWindowParts::bindPanels(MainWindow *) {}
void MainWindowParts::createToolWindows(MainWindow *) {}
void MainWindowParts::checkUpdateAtStart(MainWindow *) {}
void MainWindowParts::showAbout(MainWindow *) {}
void MainWindowParts::showLayerSelect(MainWindow *) {}
void MainWindowParts::rebuildLayerSelect(MainWindow *) {}
void MainWindowParts::closeLayerSelect(MainWindow *) {}
void MainWindowParts::showShapeLibrary(MainWindow *) {}
void MainWindowParts::showOutline(MainWindow *) {}
void MainWindowParts::showCalculator(MainWindow *) {}
void MainWindowParts::editHyperlink(MainWindow *) {}
void MainWindowParts::selectBackgroundShapes(MainWindow *) {}
void MainWindowParts::onLayerSelected(MainWindow *, com::vorlen::doc::NewDocumentElement *) {}
// The null string makes updateSchemaButton clear the button's text.
QString MainWindowParts::schemaName() { return QString(); }
void MainWindowParts::showPropertiesWindow(MainWindow *, bool) {}
void MainWindowParts::showConfigWindow(MainWindow *) {}
void MainWindowParts::checkMathLibraries(MainWindow *) {}
void MainWindowParts::checkTorchLibraries(MainWindow *) {}
void MainWindowParts::showUpgrade(MainWindow *) {}
// With this default closeEvent has no modified document to report, so nothing is asked on its
// account.
bool MainWindowParts::documentModified() { return false; }
void MainWindowParts::setCurrentTool(int) {}
void MainWindowParts::applyToolCursor(MainWindow *) {}
// True, unlike the other boolean default, so the second tool bar stays visible when no
// configuration is attached.
bool MainWindowParts::showPropsToolBar() { return true; }
void MainWindowParts::requestFullRedraw() {}

namespace {

// Returns a reference to the pointer, so the same function serves setParts for writing and parts()
// for reading. It is null until setParts runs.
MainWindowParts *&installedParts()
{
    static MainWindowParts *parts = nullptr;
    return parts;
}

// The resource prefix of every picture of the window.
QString icon(const char *name) { return QStringLiteral(":/cursor/icon/") + QLatin1String(name); }

// border-image stretches the picture over the 30 x 30 box whatever its own size, which a
// background image would not do.
QString plainRule(const QString &picture)
{
    return QStringLiteral("QPushButton{width: 30px; height: 30px; border-image: url(%1);border-width: 0px; "
                          "border-radius: 0px;}")
        .arg(picture);
}
QString stateRule(const char *state, const QString &picture)
{
    return QStringLiteral("QPushButton::%1{width: 30px; height: 30px; border-image: url(%2);border-width: 0px; "
                          "border-radius: 0px;}")
        .arg(QLatin1String(state), picture);
}

// An image button: its picture, and the pictures under the mouse and while pressed when given.
QPushButton *imageButton(const char *normal, const char *hover, const char *pressed, const QString &tip)
{
    // Created without a parent; the caller must add it to a layout, which then gives it an owner.
    auto *b = new QPushButton;
    QString sheet = plainRule(icon(normal));
    // Pass a null hover when there is no such picture: the rule is left out and the normal picture
    // stays under the mouse.
    if (hover)
        sheet += stateRule("hover", icon(hover));
    // Appended after the hover rule on purpose: a pressed button is also under the mouse, and of
    // two rules that match equally the later one wins.
    sheet += stateRule("pressed", icon(pressed));
    b->setStyleSheet(sheet);
    b->setToolTip(tip);
    return b;
}

// Publishes the pointer leaving the canvas, the central widget: the window hears nothing when the
// pointer goes on to one of its tool bars. (A watcher of its own: the window is also the
// application's event filter and would see the event twice.)
class CanvasLeaveWatch : public QObject {
public:
    // The window is also the QObject parent, so the watcher is deleted with it and m_window cannot
    // outlive its target.
    explicit CanvasLeaveWatch(MainWindow *window) : QObject(window), m_window(window) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Leave)
            OnCanvasLeave::fire(m_window, event);
        // False lets the central widget handle the event as usual; the watcher just observes.
        return false;
    }

private:
    MainWindow *m_window;
};

// Sets the brush for all colour groups, so the colour stays the same when the window loses
// activation. The palette is changed as a copy and has to be set back to take effect.
void setButtonColour(QPushButton *b, const QColor &c)
{
    QPalette p = b->palette();
    p.setBrush(QPalette::All, QPalette::Button, QBrush(c, Qt::SolidPattern));
    b->setPalette(p);
}

} // namespace

// Replaces whatever was installed before; null brings back the do-nothing default of parts().
void MainWindow::setParts(MainWindowParts *parts) { installedParts() = parts; }

// Never null, so callers use the result unchecked. The installed pointer is looked up on each
// call, so parts set later take effect from the next call.
MainWindowParts *MainWindow::parts()
{
    static MainWindowParts none;
    return installedParts() ? installedParts() : &none;
}

// ---------------------------------------------------------------------------------------------

void Ui_MainWindow::setupUi(QMainWindow *w)
{
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("MainWindow"));
    w->resize(1384, 600);
    w->setAttribute(Qt::WA_MouseTracking, true);
    // Without this the window would get no drag or drop events, and the drag handlers below would
    // stay silent.
    w->setAcceptDrops(true);
    w->setWindowIcon(QIcon(icon("pinwell.png")));
    // The widgets made here become children of the window, which deletes them; the form record
    // just points at them.
    centralWidget = new QWidget(w);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    w->setCentralWidget(centralWidget);
    menuBar = new QMenuBar(w);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setGeometry(QRect(0, 0, 1384, 26));
    w->setMenuBar(menuBar);
    statusBar = new QStatusBar(w);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setEnabled(true);
    statusBar->setAttribute(Qt::WA_MouseTracking, false);
    statusBar->setAttribute(Qt::WA_TabletTracking, false);
    statusBar->setAutoFillBackground(false);
    w->setStatusBar(statusBar);
    w->setWindowTitle(QCoreApplication::translate("MainWindow", "思维导图"));
    QMetaObject::connectSlotsByName(w);
}

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent, Qt::WindowFlags())
{
    m_ui = new Ui_MainWindow;
    m_schemaButton = new QPushButton;
    // Must come before the lines below, which use the central widget that setupUi creates.
    m_ui->setupUi(this);
    // Mouse moves without a button must reach the window.
    m_ui->centralWidget->setAttribute(Qt::WA_MouseTracking, true);
    m_ui->centralWidget->installEventFilter(new CanvasLeaveWatch(this));

    // This bar, placed inside the first tool bar, is the one mainMenuBar() returns; the form's own
    // menuBar is a separate widget.
    m_toolMenuBar = new QMenuBar;
    m_toolMenuBar->setCursor(Qt::ArrowCursor);
    m_toolMenuBar->setFixedWidth(330);

    m_toolBar = new CustomToolBar;
    m_toolBar->addWidget(m_toolMenuBar);
    m_toolBar->addSeparator();
    // Runs createOutline and createUpgradeWin while the window is half built: the second tool bar
    // and the tool list do not exist yet, so those two steps must not use them.
    m_toolBar->addWidget(buildButtonStrip());
    m_toolBar->setCursor(Qt::ArrowCursor);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setAutoFillBackground(true);
    m_toolBar->addSeparator();
    setContextMenuPolicy(Qt::NoContextMenu);
    addToolBar(m_toolBar);
    addToolBarBreak(Qt::TopToolBarArea);

    // The break added above puts this bar on a row of its own, which is why toolBarsHeight adds
    // the two heights.
    m_propsToolBar = new CustomToolBar;
    m_propsToolBar->setCursor(Qt::ArrowCursor);
    m_propsToolBar->addSeparator();
    // Called once both tool bars exist, since the parts append their panels to them.
    parts()->createPanels(this);
    m_propsToolBar->setAutoFillBackground(true);
    m_propsToolBar->setMovable(false);
    m_propsToolBar->setFloatable(false);
    addToolBar(m_propsToolBar);

    setWindowState(Qt::WindowMaximized);
    setBackgroundRole(QPalette::NoRole);
    // Needed for the input method to send inputMethodEvent and to ask inputMethodQuery for the
    // caret.
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setAttribute(Qt::WA_KeyCompression, true);
    // Qt then does not clear the background before a paint, so the OnMainWinPaint listeners must
    // fill the area themselves or old pixels remain.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setFocusPolicy(Qt::StrongFocus);
    // Masks the flags rather than adding one: what stays is a plain top-level window.
    setWindowFlags(windowFlags() & Qt::WindowDoesNotAcceptFocus);

    // Binding follows createPanels because it needs the panels. The update check runs last, when
    // the window is fully assembled.
    parts()->bindPanels(this);
    parts()->createToolWindows(this);
    applyPropsToolBarSetting();
    parts()->checkUpdateAtStart(this);
}

QWidget *MainWindow::buildButtonStrip()
{
    auto *strip = new QWidget;
    strip->setCursor(Qt::ArrowCursor);
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *feedback = imageButton("feedback.jpg", "feedback-hover.jpg", "feedback-press.jpg",
                                 QStringLiteral("反馈情况"));
    feedback->setFlat(true);
    feedback->setAutoFillBackground(true);
    feedback->setFocusPolicy(Qt::NoFocus);
    // The button is the connection's context object, so the lambda, which holds the window's
    // pointer, is disconnected when the button is destroyed.
    connect(feedback, &QPushButton::clicked, feedback, [this] { parts()->showAbout(this); });
    layout->addWidget(feedback);

    m_linkColorButton = new QPushButton;
    // Built from the document of the moment: another document may have come since the last build.
    connect(m_linkColorButton, &QPushButton::clicked, m_linkColorButton, [this] {
        parts()->rebuildLayerSelect(this);
        parts()->showLayerSelect(this);
    });
    m_linkColorButton->setFlat(true);
    m_linkColorButton->setAutoFillBackground(true);
    setButtonColour(m_linkColorButton, QColor(150, 150, 150, 255));
    m_linkColorButton->setFocusPolicy(Qt::NoFocus);
    m_linkColorButton->setToolTip(QStringLiteral("指定创建连线时使用的颜色以及已选择的连线使用的颜色"));
    layout->addWidget(new QLabel(QStringLiteral("连线:")));
    layout->addWidget(m_linkColorButton);

    auto *library = imageButton("pwShapeLib.png", nullptr, "pwShapeLibPressed.png",
                                QStringLiteral("图形库(可以拖动图形进库，或从库中拖动图形出来)"));
    connect(library, &QPushButton::clicked, library, [this] { parts()->showShapeLibrary(this); });
    layout->addWidget(library);

    auto *hyperlink = imageButton("pwHyperlink.png", nullptr, "pwHyperlinkPressed.png",
                                  QStringLiteral("(超链接) 设置当前已选择图元的链接地址"));
    connect(hyperlink, &QPushButton::clicked, hyperlink, [this] { editHyperlink(); });
    layout->addWidget(hyperlink);

    parts()->createOutline(this);
    auto *outline = imageButton("pwTopicClassify.png", nullptr, "pwTopicClassifyPressed.png",
                                QStringLiteral("分类大纲"));
    connect(outline, &QPushButton::clicked, outline, [this] { parts()->showOutline(this); });
    layout->addWidget(outline);

    auto *calculator = imageButton("calc.png", nullptr, "calc-press.png", QStringLiteral("计算器"));
    connect(calculator, &QPushButton::clicked, calculator, [this] { parts()->showCalculator(this); });
    layout->addWidget(calculator);

    auto *tray = imageButton("tray.png", nullptr, "tray-press.png", QStringLiteral("创建联动托盘"));
    connect(tray, &QPushButton::clicked, tray, [this] { crud::OnCreateBackgroundAction::fire(this); });
    layout->addWidget(tray);

    parts()->createUpgradeWin(this);
    layout->addWidget(new QSplitter(Qt::Vertical));

    auto *background = imageButton("pwBackground.png", "pwBackgroundHover.png", "pwBackgroundPressed.png",
                                   tr("选择背景图元"));
    connect(background, &QPushButton::clicked, background, [this] { selectBackgroundShapes(); });
    layout->addWidget(background);

    m_toolCombo = new QComboBox;
    m_toolCombo->setView(new QListView);
    m_toolCombo->setStyleSheet(QStringLiteral(
        "QComboBox{border: 5px solid #0000FF; font-family: '微软雅黑'; font-size: 20px; color: #000000; "
        "background: #dFdFFF;}"
        "QComboBox QAbstractItemView{width: 300px; height: 50px; padding-left: 0px; font-family: '微软雅黑'; "
        "font-size: 20px; color: #000000; background: #dFdFFF;}"
        "QComboBox QAbstractItemView::item{width: 300px; height: 50px; padding-left: 0px; color: #000000; "
        "background: #dFdFFF;}"));
    // The order is the tool number: an entry's index goes unchanged to setCurrentTool, so 矩形, the
    // fourth entry, is tool 3. Adding an entry also means widening the 0 to 5 range in
    // currentIndexChanged.
    const struct {
        const char *text;
        const char *picture;
    } tools[] = {{"自由文本", "stLink.png"}, {"线条", "stLine.png"},   {"折线", "stLineSeg.png"},
                 {"矩形", "stRect.png"},     {"椭圆", "stEllipse.png"}, {"贝塞尔曲线", "stBezier.png"}};
    for (const auto &t : tools)
        m_toolCombo->addItem(QIcon(icon(t.picture)), QString::fromUtf8(t.text), QVariant());
    m_toolCombo->setFixedWidth(150);
    m_toolCombo->setToolTip(tr("选择操作工具"));
    // Chosen with the mouse; the keyboard stays with the canvas (shortcuts, the drawing tools' keys).
    m_toolCombo->setFocusPolicy(Qt::NoFocus);
    // Connected after the list is filled: adding the first entry moves the index from -1 to 0, and
    // an earlier connection would record tool 0 in the configuration during construction.
    connect(m_toolCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(currentIndexChanged(int)));
    layout->addWidget(m_toolCombo);
    return strip;
}

MainWindow::~MainWindow()
{
    // Frees just the record; its widgets go later with the window's children.
    delete m_ui;
    // Never placed in a layout, so nothing else owns it.
    delete m_schemaButton;
    // Clears the global pointer so that nobody reaches a destroyed window through it, but leaves
    // it alone when another window has been registered since.
    if (mainWindow() == this)
        setMainWindow(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Operations other subsystems call.

int MainWindow::toolBarsHeight() const
{
    // A hidden first bar counts as no bars at all, without looking at the second; in capture mode,
    // with both hidden, the canvas starts at the window's top edge.
    if (!m_toolBar->isVisible())
        return 0;
    // With bars of 40 and 30 pixels this gives 70, or 40 while the second one is hidden.
    return m_toolBar->height() + (m_propsToolBar->isVisible() ? m_propsToolBar->height() : 0);
}

// The cheap test comes first: a point on the bars is refused without looking for covering windows.
// That second check gets the point in screen coordinates, hence mapToGlobal.
bool MainWindow::canvasShowsAt(const QPoint &pos) const
{
    return pos.y() > toolBarsHeight() && windowShowsAt(this, mapToGlobal(pos));
}

// While on, the window is shown full screen but fully transparent, rather than hidden. Switching
// off always ends maximized, whatever the state was before.
void MainWindow::setCaptureMode(bool on)
{
    m_toolBar->setVisible(!on);
    m_propsToolBar->setVisible(!on);
    setWindowOpacity(on ? 0.0 : 1.0);
    if (on)
        showFullScreen();
    else
        showMaximized();
}

// A null colour leaves the button as it is. The colour is copied into the palette, so the pointer
// stays the caller's.
void MainWindow::setLinkColorButton(const QString &, QColor *colour)
{
    if (colour)
        setButtonColour(m_linkColorButton, *colour);
}

// Reads the same palette role that setButtonColour writes, so before the first setLinkColorButton
// it answers the initial grey (150, 150, 150).
QColor MainWindow::linkColorButtonColour() const
{
    return m_linkColorButton->palette().brush(QPalette::Active, QPalette::Button).color();
}

void MainWindow::setRebuildCall(RebuildTarget target, std::function<void()> call)
{
    // A second call for the same target replaces the first; an empty function detaches it.
    m_rebuildCalls.insert(target, std::move(call));
}

void MainWindow::rebuild(RebuildTarget target)
{
    // Works on a copy, so a rebuild call may replace its own entry while it runs. A target without
    // an entry yields an empty function, which the test skips because calling it would throw.
    const std::function<void()> call = m_rebuildCalls.value(target);
    if (call)
        call();
}

void MainWindow::updateSchemaButton() { m_schemaButton->setText(parts()->schemaName()); }
void MainWindow::editHyperlink() { parts()->editHyperlink(this); }
void MainWindow::selectBackgroundShapes() { parts()->selectBackgroundShapes(this); }
void MainWindow::onLayerSelected(com::vorlen::doc::NewDocumentElement *layer) { parts()->onLayerSelected(this, layer); }
void MainWindow::applyPropsToolBarSetting() { m_propsToolBar->setVisible(parts()->showPropsToolBar()); }

void MainWindow::currentIndexChanged(int index)
{
    // Qt reports -1 when nothing is selected; the recorded tool is then kept and just the cursor
    // is refreshed.
    if (index >= 0 && index <= 5)
        parts()->setCurrentTool(index);
    parts()->applyToolCursor(this);
}

// The input method is notified only while this window is the focus object; its query then comes
// back through inputMethodQuery, which reads the point stored here.
void MainWindow::setImeCaretPos(int x, int y) { m_imeCaret.place(this, QPoint(x, y)); }

void updateCanvas(QWidget *window)
{
    // Requested before update(), so the flag is set by the time the scheduled paint arrives. It
    // needs no window, since parts() is static.
    MainWindow::parts()->requestFullRedraw();
    if (window)
        window->update();
}

// The rectangle narrows the area Qt repaints, not the rendering: the full redraw is requested just
// as in updateCanvas.
void updateCanvasRect(QWidget *window, int x, int y, int width, int height)
{
    MainWindow::parts()->requestFullRedraw();
    if (window)
        window->update(x, y, width, height);
}

// ---------------------------------------------------------------------------------------------
// Qt events become hook events; the modules do the rest.

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the key press from the widget it was meant for, so that happens only
    // when takeShortcut has already handled it.
    if (event->type() == QEvent::KeyPress && takeShortcut(watched, static_cast<QKeyEvent *>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::takeShortcut(QObject *receiver, QKeyEvent *event)
{
    // Only the first receiver, a widget of this window that has the keyboard; what it passes on
    // reaches the window's own key handling anyway.
    auto *widget = qobject_cast<QWidget *>(receiver);
    // The window itself is excluded because its key presses arrive at keyPressEvent anyway and
    // would otherwise be handled twice.
    if (!widget || widget == this || widget->window() != this || widget != QApplication::focusWidget())
        return false;
    // Chords of a character key: navigation keys stay with the widget.
    const int key = event->key();
    // Ctrl+S has key 0x53 and passes. Ctrl+Left lies far above 0x7e and stays with the widget, as
    // does Shift+A, because Shift alone does not make a chord.
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || key < 0x20 || key > 0x7e)
        return false;
    // A widget that wants the chord claims it as it claims it from Qt's shortcuts (a text field's
    // Ctrl+Z, Ctrl+A, Ctrl+C).
    QKeyEvent claim(QEvent::ShortcutOverride, key, event->modifiers(), event->text(), event->isAutoRepeat(),
                    ushort(event->count()));
    // A new event starts out accepted, so without this a widget that takes no notice of it would
    // seem to claim every chord.
    claim.ignore();
    // Delivered at once, so the answer can be read on the next line. The event passes through
    // eventFilter too, but its type is not KeyPress, so takeShortcut is not entered again.
    QCoreApplication::sendEvent(widget, &claim);
    if (claim.isAccepted())
        return false;
    keyPressEvent(event);
    // A listener may have ignored the event, and Qt stops passing a key press up to the parents
    // only if it is both handled and accepted. Without this the chord could climb to the window
    // and fire a second time.
    event->accept();
    return true;
}

void MainWindow::customEvent(QEvent *event)
{
    // Work posted with postToMainWindow arrives here; other custom events fall through to the
    // base.
    if (!runToInvokeEvent(event))
        QMainWindow::customEvent(event);
}

void MainWindow::mousePressEvent(QMouseEvent *event) { OnMainWinMouseDown::fire(this, event); }
void MainWindow::mouseReleaseEvent(QMouseEvent *event) { OnMainWinMouseUp::fire(this, event); }
void MainWindow::mouseDoubleClickEvent(QMouseEvent *event) { OnMainWinDoubleClick::fire(this, event); }

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    // A drag or a held modifier keeps whatever cursor its tool set.
    if (event->modifiers() == Qt::NoModifier && event->buttons() == Qt::NoButton)
        parts()->applyToolCursor(this);
    // Fired after the tool cursor is set, so a listener that chooses another cursor has the last
    // word.
    OnMainWinMouseMove::fire(this, event);
}

void MainWindow::wheelEvent(QWheelEvent *event) { OnMainWinWheelEvent::fire(this, event); }
void MainWindow::keyPressEvent(QKeyEvent *event) { OnMainWinKeyPress::fire(this, event); }
void MainWindow::keyReleaseEvent(QKeyEvent *event) { OnMainWinKeyRelease::fire(this, event); }

void MainWindow::focusOutEvent(QFocusEvent *event)
{
    OnMainFocusOutEvent::fire(this, event);
    QMainWindow::focusOutEvent(event);
    // Set after the listeners have run, so the arrow replaces any cursor they chose;
    // mouseMoveEvent brings the tool's cursor back on the next plain move.
    setCursor(Qt::ArrowCursor);
}

void MainWindow::enterEvent(QEvent *event) { OnMainEnterEvent::fire(this, event); }

void MainWindow::leaveEvent(QEvent *event)
{
    OnMainLeaveEvent::fire(this, event);
    QMainWindow::leaveEvent(event);
    setCursor(Qt::ArrowCursor);
}

void MainWindow::paintEvent(QPaintEvent *event) { OnMainWinPaint::fire(this, event); }
void MainWindow::resizeEvent(QResizeEvent *event) { OnMainWinResizeEvent::fire(this, event); }

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Passes a function, not a value, because writing in held typing can change the modified state
    // before it is asked. A close event starts out accepted, so only a refusal needs action.
    if (!settleUnsavedChanges(this, [] { return parts()->documentModified(); }))
        event->ignore();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Listeners must accept the event here if they want the drop: Qt sends the later move and drop
    // events only after an accepted enter.
    OnMainDragEnterEvent::fire(this, event);
    QMainWindow::dragEnterEvent(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    OnMainDragMoveEvent::fire(this, event);
    QMainWindow::dragMoveEvent(event);
}

void MainWindow::dragLeaveEvent(QDragLeaveEvent *event) { OnMainDragLeaveEvent::fire(this, event); }
void MainWindow::dropEvent(QDropEvent *event) { OnMainDropEvent::fire(this, event); }

void MainWindow::inputMethodEvent(QInputMethodEvent *event)
{
    OnMainInputMethod::fire(this, event);
    QMainWindow::inputMethodEvent(event);
}

QVariant MainWindow::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // With the caret at (100, 200) the answer is the square from there to (104, 204), in window
    // coordinates.
    if (query == Qt::ImCursorRectangle)
        return m_imeCaret.cursorRectangle();
    return QMainWindow::inputMethodQuery(query);
}
