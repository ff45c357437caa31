#include "shell/ui/helpers.h"

#include "shell/events/mainwinevents.h"
#include "shell/events/menuevents.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/screenexpose.h"
#include "shell/ui/dragpicture.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace {

// A function-local static is constructed on the first call, so a setter that runs during static
// initialisation already finds it. The other hook accessors work the same way. An empty function
// means that Qt does the work.
DialogAnswerHook &answerHook()
{
    static DialogAnswerHook hook;
    return hook;
}

ExecDragHook &dragHook()
{
    static ExecDragHook hook;
    return hook;
}

ExecMenuHook &menuHook()
{
    static ExecMenuHook hook;
    return hook;
}

std::function<void(const QString &)> &urlHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

std::function<QPoint()> &pointerHook()
{
    static std::function<QPoint()> hook;
    return hook;
}

// Not owned and not guarded: whoever publishes a window must publish null before that window is
// destroyed, because the pointer is handed out and posted to without a check.
MainWindow *publishedMainWindow = nullptr;

// A count and not a flag, since boxes nest: when an inner one closes, the outer one must still be
// seen as open.
int modalDialogs = 0;

// Counts one modal box as open for as long as it lives.
class ModalScope {
public:
    ModalScope() { ++modalDialogs; }
    ~ModalScope() { --modalDialogs; }
    // A copy would lower the count on destruction without ever having raised it.
    ModalScope(const ModalScope &) = delete;
    ModalScope &operator=(const ModalScope &) = delete;
};

// The extension the first pattern of a file filter names: "draft" for "草图 (*.draft)", empty for
// "*" or no pattern.
QString filterSuffix(const QString &filter)
{
    // For "Images (*.png *.jpg)" the first match gives "png"; for "*.*" nothing matches, because a
    // star cannot be part of the extension, and captured(1) is then empty.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s;*?()]+)"));
    return pattern.match(filter).captured(1);
}

QString withSuffix(const QString &path, const QString &suffix)
{
    // An empty path is a cancelled choice and has to stay empty. With the suffix "draft", "plan"
    // becomes "plan.draft" while "plan.txt" keeps the extension it has.
    if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + suffix;
}

QVariant ask(DialogRequest::Kind kind, const QString &title, const QString &text,
             const QString &value = QString(), const QString &filter = QString())
{
    // Callers test answerHook() before they come here, since calling an empty std::function
    // throws. Each caller converts the answer to the type its kind of request needs.
    return answerHook()(DialogRequest{kind, title, text, value, filter});
}

// Runs deferred calls while no main window exists yet (start-up, tests).
class FallbackInvoker : public QObject {
public:
    void customEvent(QEvent *event) override
    {
        if (!runToInvokeEvent(event))
            QObject::customEvent(event);
    }
};

QObject *invokeTarget()
{
    // The receiver is chosen when the call is posted: one posted before the window was published
    // stays with the fallback even if the window appears before it runs.
    if (publishedMainWindow)
        return publishedMainWindow;
    // Never deleted, so events posted to it keep a live receiver until the program ends.
    static FallbackInvoker *invoker = new FallbackInvoker;
    return invoker;
}

} // namespace

ToInvokeEvent::ToInvokeEvent() : QEvent(TypeId) {}
ToInvokeEvent::~ToInvokeEvent() = default;

// False means that the event is of another type and the caller's customEvent still has to handle
// it.
bool runToInvokeEvent(QEvent *event)
{
    if (event->type() != ToInvokeEvent::TypeId)
        return false;
    auto *e = static_cast<ToInvokeEvent *>(event);
    if (!e->function) {
        // Posted without work: nothing to run (calling it would end the program).
    } else if (e->delay <= 0) {
        e->function();
    } else {
        // held by the application, so that a call still waiting at the end goes with it
        auto *timer = new QTimer(QCoreApplication::instance());
        // Taken out of the event, which Qt deletes as soon as delivery ends, long before the timer
        // fires.
        std::function<void()> f = std::move(e->function);
        // Not single-shot: the first timeout ends the timer, so the call runs once.
        QObject::connect(timer, &QTimer::timeout, timer, [timer, f] {
            // Stopped before the call: the function may open a dialog, and the dialog's own event
            // loop would otherwise let the timer fire again.
            timer->stop();
            // The timer is still emitting its signal here, so its deletion has to wait until
            // control is back in the event loop.
            timer->deleteLater();
            f();
        });
        timer->start(e->delay);
    }
    e->accept();
    return true;
}

// The function does not run inside this call, even with a delay of 0; it waits for the event loop.
// A positive delay, in milliseconds, starts to count when the event is delivered. If the receiver
// is destroyed before that, the call is dropped with its event; once the timer runs, it no longer
// depends on the receiver.
void postToMainWindow(std::function<void()> function, int delay)
{
    auto *e = new ToInvokeEvent;
    e->function = std::move(function);
    e->delay = delay;
    QCoreApplication::postEvent(invokeTarget(), e);
}

void setDialogAnswerHook(DialogAnswerHook hook) { answerHook() = std::move(hook); }

int openModalDialogs() { return modalDialogs; }

bool askYesNo(const QString &text)
{
    // Opened before the hook is asked, so that code run by the hook sees the same count as under a
    // real box.
    const ModalScope open;
    if (answerHook())
        return ask(DialogRequest::YesNo, QStringLiteral("提示"), text).toBool();
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), text, QMessageBox::Yes | QMessageBox::No,
                    nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Only the labels change; the buttons remain the standard Yes and No, so the result of exec
    // can still be compared with QMessageBox::Yes.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    // Escape and closing the box count as No, the only button with a rejecting role.
    return box.exec() == QMessageBox::Yes;
}

namespace {

struct Choice {
    QString text;
    QMessageBox::ButtonRole role;
};

// A question of three answers, the last of them "取消" (also Escape and closing the box): the
// index of the answer.
int askThreeWay(DialogRequest::Kind kind, const QString &text, const Choice (&choices)[3], int defaultChoice)
{
    const ModalScope open;
    // The hook answers with the index itself. An answer that is no number converts to 0, the first
    // choice, and not to the cancelling one.
    if (answerHook())
        return ask(kind, QStringLiteral("提示"), text).toInt();
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), text);
    QPushButton *buttons[3];
    for (int i = 0; i < 3; ++i)
        buttons[i] = box.addButton(choices[i].text, choices[i].role);
    box.setDefaultButton(buttons[defaultChoice]);
    // Makes Escape and the close button report buttons[2] as the clicked one, so that they need no
    // case of their own.
    box.setEscapeButton(buttons[2]);
    box.exec();
    // Compared by pointer, because exec returns no usable value for custom buttons and the
    // platform may order them on screen by role. The index is therefore the place in `choices`,
    // not the place in the box.
    for (int i = 0; i < 3; ++i)
        if (box.clickedButton() == buttons[i])
            return i;
    return 2;
}

} // namespace

// Answers 0 to save, 1 to discard and 2 to cancel; settleUnsavedChanges switches on these numbers,
// so the order of the choices must not change alone.
int askSaveDiscardCancel(const QString &text)
{
    return askThreeWay(DialogRequest::SaveDiscardCancel, text,
                       {{QStringLiteral("保存"), QMessageBox::AcceptRole},
                        {QStringLiteral("不保存"), QMessageBox::DestructiveRole},
                        {QStringLiteral("取消"), QMessageBox::RejectRole}},
                       0);
}

int askOverwriteSaveAsCancel(const QString &text)
{
    // Nothing is written over on a hasty Return.
    return askThreeWay(DialogRequest::OverwriteSaveAsCancel, text,
                       {{QStringLiteral("覆盖"), QMessageBox::DestructiveRole},
                        {QStringLiteral("另存"), QMessageBox::AcceptRole},
                        {QStringLiteral("取消"), QMessageBox::RejectRole}},
                       2);
}

namespace {

struct HeldTyping {
    std::function<bool()> held;
    std::function<bool()> writeBack;
};

HeldTyping &heldTyping()
{
    static HeldTyping typing;
    return typing;
}

} // namespace

void setHeldTyping(std::function<bool()> held, std::function<bool()> writeBack)
{
    // Both callbacks are replaced together, so that the test and the write-back belong to the same
    // owner.
    heldTyping() = {std::move(held), std::move(writeBack)};
}

// Without a callback no typing is held.
bool typingHeld() { return heldTyping().held && heldTyping().held(); }

// Without a callback there is nothing to write back, which counts as success; otherwise
// settleUnsavedChanges would refuse whenever none is installed.
bool writeBackHeldTyping() { return !heldTyping().writeBack || heldTyping().writeBack(); }

namespace {
std::function<bool()> &editedApart()
{
    static std::function<bool()> apart;
    return apart;
}
} // namespace

void setNoteEditedApart(std::function<bool()> apart) { editedApart() = std::move(apart); }
bool noteEditedApart() { return editedApart() && editedApart()(); }

// True means that the caller may go on and let the document go: it was unmodified, was saved, or
// the user gave the changes up. Held typing is written back first because it can turn an
// unmodified document into a modified one, and `modified` has to be asked after that.
bool settleUnsavedChanges(MainWindow *window, const std::function<bool()> &modified)
{
    // the question then covers the typing, and "保存" saves it; typing kept from a newer text
    // stays where it is, with the document
    if (!writeBackHeldTyping())
        return false;
    if (!modified())
        return true;
    // After a save `modified` is asked again at once, so the action must have finished saving when
    // fire returns. Discarding leaves the modified state as it is.
    switch (askSaveDiscardCancel(QStringLiteral("数据未保存，是否放弃？"))) {
    case 0:
        ::com::vorlen::pinwell::ui::framework::OnSaveDocAction::fire(window);
        // Still modified: the save was cancelled or failed.
        return !modified();
    case 1:
        return true;
    default:
        return false;
    }
}

void showInformation(const QString &text)
{
    const ModalScope open;
    if (answerHook()) {
        ask(DialogRequest::Information, QStringLiteral("提示"), text);
        return;
    }
    QMessageBox::information(nullptr, QStringLiteral("提示"), text);
}

QString decodeInputEscapes(const QString &s)
{
    QString out;
    out.reserve(s.size());
    // Works on pairs: a backslash takes the next character with it. A typed \n becomes a line
    // break, while \\n becomes a backslash followed by the letter n, because the second backslash
    // is already used up. A lone backslash at the very end has no partner and is kept.
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c != QLatin1Char('\\') || i == s.size() - 1) {
            out.append(c);
            continue;
        }
        const QChar n = s.at(++i);
        if (n == QLatin1Char('n'))
            out.append(QLatin1Char('\n'));
        else if (n == QLatin1Char('r'))
            out.append(QLatin1Char('\r'));
        else if (n == QLatin1Char('t'))
            out.append(QLatin1Char('\t'));
        else
            out.append(n); // a backslash, or any other character, stands for itself
    }
    return out;
}

QString inputText(const QString &title, const QString &label, const QString &text)
{
    const ModalScope open;
    QString entered;
    if (answerHook()) {
        const QVariant answer = ask(DialogRequest::InputText, title, label, text);
        // An invalid answer is the hook's way to cancel; an empty string is a text that was
        // entered.
        if (!answer.isValid())
            return QString();
        entered = answer.toString();
    } else {
        QInputDialog dialog;
        dialog.setOkButtonText(QStringLiteral("确定"));
        dialog.setCancelButtonText(QStringLiteral("取消"));
        dialog.setWindowTitle(title);
        dialog.setTextValue(text);
        dialog.setTextEchoMode(QLineEdit::Normal);
        dialog.setLabelText(label);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        entered = dialog.textValue();
    }
    return decodeInputEscapes(entered);
}

QString chooseDirectory(const QString &path, const QString &caption)
{
    const ModalScope open;
    const QString chosen = answerHook()
        ? ask(DialogRequest::ChooseDirectory, caption, caption, path).toString()
        : QFileDialog::getExistingDirectory(mainWindow(), caption, path, QFileDialog::ShowDirsOnly);
    // Cancelling gives back the path passed in, so the caller cannot tell it from choosing the
    // same directory again.
    return chosen.isEmpty() ? path : chosen;
}

QString chooseOpenFile(const QString &caption, const QString &dir, const QString &filter)
{
    const ModalScope open;
    if (answerHook())
        return ask(DialogRequest::OpenFile, caption, caption, dir, filter).toString();
    return QFileDialog::getOpenFileName(mainWindow(), caption, dir, filter);
}

QString chooseSaveFile(const QString &caption, const QString &dir, const QString &filter)
{
    const ModalScope open;
    // There is no dialog here to add the extension, so it is added by hand, from the first pattern
    // of the whole filter list.
    if (answerHook())
        return withSuffix(ask(DialogRequest::SaveFile, caption, caption, dir, filter).toString(), filterSuffix(filter));
    QFileDialog dialog(mainWindow(), caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Given to the dialog itself, so that the question about replacing a file asks about the
    // file that will be written.
    dialog.setDefaultSuffix(filterSuffix(filter));
    // When the user picks another file type, the extension added to a bare name has to follow it.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString &chosen) { dialog.setDefaultSuffix(filterSuffix(chosen)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString chooseMenuItem(const QStringList &items, const QPoint &globalPos)
{
    if (answerHook()) {
        // Only this branch counts the menu here; doing so for the real menu as well would count it
        // twice.
        const ModalScope open;
        const QString chosen = ask(DialogRequest::Menu, QString(), items.join(QLatin1Char('\n'))).toString();
        // Only an item the menu shows can be chosen.
        return !chosen.isEmpty() && items.contains(chosen) ? chosen : QString();
    }
    QMenu menu;
    for (const QString &item : items) {
        // An empty string in the list stands for a separator.
        if (item.isEmpty())
            menu.addSeparator();
        else
            menu.addAction(item);
    }
    // execMenu counts the menu as open
    const QAction *chosen = execMenu(&menu, globalPos);
    // The action belongs to the local menu, so its text is returned and not the pointer. Items
    // with equal texts cannot be told apart by the result.
    return chosen ? chosen->text() : QString();
}

QColor askColor(const QColor &initial, QWidget *parent, const QString &title)
{
    const ModalScope open;
    // The colour is passed with its alpha first, half-transparent red as "#80ff0000", so that the
    // hook sees the transparency too. An answer that is no colour gives an invalid QColor, as
    // cancelling the real dialog does.
    if (answerHook())
        return ask(DialogRequest::Color, title, title, initial.name(QColor::HexArgb)).value<QColor>();
    return QColorDialog::getColor(initial, parent, title, QColorDialog::ShowAlphaChannel);
}

QColor *rotateColorChannels(const QColor &c, int mode)
{
    // The caller owns the result. For red, green, blue of 10, 20, 30, mode 1 gives 30, 10, 20 and
    // mode 2 gives 20, 30, 10. setRgb makes the result opaque, so the alpha of `c` is not carried
    // over; with another mode the colour stays invalid.
    auto *r = new QColor;
    if (mode == 1)
        r->setRgb(c.blue(), c.red(), c.green());
    else if (mode == 2)
        r->setRgb(c.green(), c.blue(), c.red());
    return r;
}

QColor *stretchColorChannels(const QColor &c, int start, int end)
{
    auto *r = new QColor(c);
    const int hi = std::max({c.red(), c.green(), c.blue()});
    const int lo = std::min({c.red(), c.green(), c.blue()});
    // A grey has no spread to stretch, and the division below would be by zero; the unchanged copy
    // is returned.
    if (hi == lo)
        return r;
    // Maps the lowest channel to `start` and the highest to `end`, in whole numbers. With 50, 100,
    // 150 stretched to 0..255, the middle channel becomes 50 * 255 / 100 = 127. The alpha stays
    // that of `c`.
    auto stretch = [&](int x) { return start + (x - lo) * (end - start) / (hi - lo); };
    r->setRed(stretch(c.red()));
    r->setGreen(stretch(c.green()));
    r->setBlue(stretch(c.blue()));
    return r;
}

QColor *blendColors(const QColor &a, double wa, const QColor &b, double wb)
{
    // The weights need not add up to 1, since their sum divides the result, but that sum must not
    // be zero. A channel of 100 with weight 1 and one of 200 with weight 3 give 700 / 4 = 175;
    // fractions are cut off.
    auto mix = [&](int x, int y) { return static_cast<int>((y * wb + x * wa) / (wa + wb)); };
    return new QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                      mix(a.alpha(), b.alpha()));
}

unsigned int buildStampOf(const QString &date, const QString &time)
{
    QString text = date + time;
    // __DATE__ pads a day below 10 with a space, as in "Mar  5", while the pattern wants two
    // digits: "Mar 05".
    text.replace(QStringLiteral("  "), QStringLiteral(" 0"));
    // The month names of __DATE__ are English whatever the user's locale. Date and time were
    // joined without a space, hence "yyyyhh" in the pattern.
    const QDateTime dt = QLocale(QLocale::English, QLocale::AnyCountry)
                             .toDateTime(text, QStringLiteral("MMM dd yyyyhh:mm:ss"));
    // Read as local time, since the text names no zone. A text that does not parse gives the
    // largest unsigned value.
    return dt.toTime_t();
}

unsigned int buildStamp()
{
    // The macros are expanded when this source is compiled, so rebuilding only other sources does
    // not move the stamp.
    return buildStampOf(QStringLiteral(__DATE__), QStringLiteral(__TIME__));
}

void setOpenUrlHook(std::function<void(const QString &)> hook) { urlHook() = std::move(hook); }

void openUrl(const QString &url)
{
    if (urlHook()) {
        urlHook()(url);
        return;
    }
    QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}

void setPointerPositionHook(std::function<QPoint()> hook) { pointerHook() = std::move(hook); }

QPoint pointerPosition() { return pointerHook() ? pointerHook()() : QCursor::pos(); }

void setExecDragHook(ExecDragHook hook) { dragHook() = std::move(hook); }

namespace {

// A drag whose button came up before it could start (press, moves and release all waiting while a
// large selection was being prepared) ends at once where the pointer is, as that release would
// have ended it: a Qt drag would wait for a release that has gone, its picture hanging on the
// pointer until the next click.
Qt::DropAction dropWhereThePointerIs(QDrag *drag, Qt::DropActions actions, Qt::DropAction defaultAction)
{
    const QPoint global = QCursor::pos();
    // Finds widgets of this application only; over another program's window there is no target and
    // the drag ends without a drop.
    QWidget *target = QApplication::widgetAt(global);
    // A child that takes no drops leaves them to its nearest ancestor that does, as in a Qt drag.
    while (target && !target->acceptDrops())
        target = target->parentWidget();
    if (!target)
        return Qt::IgnoreAction;
    const QPoint pos = target->mapFromGlobal(global);
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    // The target gets enter, move and drop in the order of a real drag, because widgets may
    // prepare on the first two what they use in the drop. A target that refuses the enter gets
    // neither of the others.
    QDragEnterEvent enter(pos, actions, drag->mimeData(), Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(pos, actions, drag->mimeData(), Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(pos), actions, drag->mimeData(), Qt::NoButton, modifiers);
    // The preferred action is proposed only if the drag allows it; the target may still set
    // another one, which is what gets returned.
    if (actions.testFlag(defaultAction))
        drop.setDropAction(defaultAction);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

} // namespace

Qt::DropAction execDrag(QDrag *drag, Qt::DropActions supportedActions, Qt::DropAction defaultDropAction)
{
    if (!drag)
        return Qt::IgnoreAction;
    // Set only when the main window itself is the drag's source. Guarded, because the drag runs an
    // event loop in which the window may be destroyed.
    const QPointer<MainWindow> window = qobject_cast<MainWindow *>(drag->source());
    Qt::DropAction action;
    if (!dragHook()) {
        const QWidget *source = qobject_cast<QWidget *>(drag->source());
        const QPointer<QWidget> sourceWindow = source ? source->window() : nullptr;
        // the drag may be gone once it has run
        const QSize pictureSize = drag->pixmap().size() / std::max(drag->pixmap().devicePixelRatioF(), 1.0);
        const QPoint hotSpot = drag->hotSpot();
        // Read before the drag starts, and kept, because it also decides below whether a picture
        // was ever on the screen.
        const bool released = QGuiApplication::mouseButtons() == Qt::NoButton;
        if (released) {
            action = dropWhereThePointerIs(drag, supportedActions, defaultDropAction);
            // QDrag::exec was not called on this path, so the drag has to be disposed of here.
            drag->deleteLater();
        } else {
            action = drag->exec(supportedActions, defaultDropAction); // Qt lets the drag go
            releaseDragPictureWindow();
        }
        // Where the picture last hung and the window it came from are shown afresh: the server
        // may keep them hidden behind the picture's window, which is gone.
        if (!released && sourceWindow && !pictureSize.isEmpty()) {
            // With the pointer at (500, 300), a hot spot of (10, 10) and a picture of 100 by 50,
            // the picture's part starts at (490, 290); the area is then widened to take in the
            // whole source window.
            const QRect area = QRect(QCursor::pos() - hotSpot, pictureSize).united(sourceWindow->frameGeometry());
            const QScreen *screen = sourceWindow->screen();
            exposeScreenArea(screen ? area.intersected(screen->virtualGeometry()) : area,
                             sourceWindow->devicePixelRatioF());
        }
    } else {
        action = dragHook()(drag, supportedActions, defaultDropAction);
        // A hook must leave the drag alive: it is deleted here, once control is back in the event
        // loop.
        drag->deleteLater();
    }
    // the release that ended the drag never reaches the window
    if (window)
        ::com::vorlen::pinwell::ui::OnMainWinDragEnd::fire(window);
    return action;
}

void setExecMenuHook(ExecMenuHook hook) { menuHook() = std::move(hook); }

QAction *execMenu(QMenu *menu, const QPoint &globalPosition)
{
    if (!menu)
        return nullptr;
    // auto-save waits while the menu is open
    const ModalScope open;
    // The returned action belongs to the menu, so callers must use it while the menu lives.
    // Dismissing a real menu gives null.
    if (menuHook())
        return menuHook()(menu, globalPosition);
    return menu->exec(globalPosition);
}

MainWindow *mainWindow() { return publishedMainWindow; }
void setMainWindow(MainWindow *window) { publishedMainWindow = window; }

// Adds to the flags already set. Qt hides a visible widget when its flags change, so this belongs
// before the window is shown.
void setToolWindowFlags(QWidget *w) { w->setWindowFlags(w->windowFlags() | Qt::Tool); }

QString dedent(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // Drops at most one blank line at each end, such as those left by the opening and closing
    // quotes of an indented literal.
    if (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    static const QRegularExpression nonBlank(QStringLiteral("\\S"));
    // Larger than any real indent. If no line has visible text it stays so, and each line comes
    // out empty below.
    int m = 100000000;
    for (const QString &line : lines) {
        // A carriage return counts as blank too, so an empty line ending in one does not pull the
        // common indent down to zero.
        const int i = line.indexOf(nonBlank);
        if (i >= 0)
            m = std::min(m, i);
    }
    QStringList parts;
    for (const QString &line : lines) {
        const int cr = line.lastIndexOf(QLatin1Char('\r'));
        const int end = cr >= 0 ? cr : line.size();
        // With a common indent of 4, "    a" becomes "a" and "      b" becomes "  b". A line that
        // ends within the indent becomes empty.
        parts.append(end > m ? line.mid(m, end - m) : QString());
    }
    // The carriage returns were cut off above, so input with either kind of line end comes out
    // with one kind, and none after the last line.
    return parts.join(QStringLiteral("\r\n"));
}
