#include "shell/ui/helpers.h"

#include "shell/events/menuevents.h"
#include "shell/ui/mainwindow.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace {

DialogAnswerHook &answerHook()
{
    static DialogAnswerHook hook;
    return hook;
}

std::function<void(const QString &)> &urlHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

MainWindow *publishedMainWindow = nullptr;

QVariant ask(DialogRequest::Kind kind, const QString &title, const QString &text,
             const QString &value = QString(), const QString &filter = QString())
{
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
    if (publishedMainWindow)
        return publishedMainWindow;
    static FallbackInvoker *invoker = new FallbackInvoker;
    return invoker;
}

} // namespace

ToInvokeEvent::ToInvokeEvent() : QEvent(TypeId) {}
ToInvokeEvent::~ToInvokeEvent() = default;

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
        auto *timer = new QTimer;
        std::function<void()> f = std::move(e->function);
        // Not single-shot: the first timeout ends the timer, so the call runs once.
        QObject::connect(timer, &QTimer::timeout, timer, [timer, f] {
            timer->stop();
            timer->deleteLater();
            f();
        });
        timer->start(e->delay);
    }
    e->accept();
    return true;
}

void postToMainWindow(std::function<void()> function, int delay)
{
    auto *e = new ToInvokeEvent;
    e->function = std::move(function);
    e->delay = delay;
    QCoreApplication::postEvent(invokeTarget(), e);
}

void setDialogAnswerHook(DialogAnswerHook hook) { answerHook() = std::move(hook); }

bool askYesNo(const QString &text)
{
    if (answerHook())
        return ask(DialogRequest::YesNo, QStringLiteral("提示"), text).toBool();
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), text, QMessageBox::Yes | QMessageBox::No,
                    nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    return box.exec() == QMessageBox::Yes;
}

int askSaveDiscardCancel(const QString &text)
{
    if (answerHook())
        return ask(DialogRequest::SaveDiscardCancel, QStringLiteral("提示"), text).toInt();
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), text);
    QPushButton *buttons[] = {
        box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole),
        box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole),
        box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole),
    };
    box.setDefaultButton(buttons[0]);
    box.setEscapeButton(buttons[2]);
    box.exec();
    for (int i = 0; i < 3; ++i)
        if (box.clickedButton() == buttons[i])
            return i;
    return 2;
}

bool settleUnsavedChanges(MainWindow *window, const std::function<bool()> &modified)
{
    if (!modified())
        return true;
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
    QString entered;
    if (answerHook()) {
        const QVariant answer = ask(DialogRequest::InputText, title, label, text);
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

QString chooseDirectory(const QString &path)
{
    const QString chosen = answerHook()
        ? ask(DialogRequest::ChooseDirectory, QStringLiteral("选择目录"), QStringLiteral("选择目录"), path).toString()
        : QFileDialog::getExistingDirectory(mainWindow(), QStringLiteral("选择目录"), path,
                                            QFileDialog::ShowDirsOnly);
    return chosen.isEmpty() ? path : chosen;
}

QString chooseOpenFile(const QString &caption, const QString &dir, const QString &filter)
{
    if (answerHook())
        return ask(DialogRequest::OpenFile, caption, caption, dir, filter).toString();
    return QFileDialog::getOpenFileName(mainWindow(), caption, dir, filter);
}

QString chooseSaveFile(const QString &caption, const QString &dir, const QString &filter)
{
    if (answerHook())
        return ask(DialogRequest::SaveFile, caption, caption, dir, filter).toString();
    return QFileDialog::getSaveFileName(mainWindow(), caption, dir, filter);
}

QColor askColor(const QColor &initial, QWidget *parent, const QString &title)
{
    if (answerHook())
        return ask(DialogRequest::Color, title, title, initial.name(QColor::HexArgb)).value<QColor>();
    return QColorDialog::getColor(initial, parent, title, QColorDialog::ShowAlphaChannel);
}

QColor *rotateColorChannels(const QColor &c, int mode)
{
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
    if (hi == lo)
        return r;
    auto stretch = [&](int x) { return start + (x - lo) * (end - start) / (hi - lo); };
    r->setRed(stretch(c.red()));
    r->setGreen(stretch(c.green()));
    r->setBlue(stretch(c.blue()));
    return r;
}

QColor *blendColors(const QColor &a, double wa, const QColor &b, double wb)
{
    auto mix = [&](int x, int y) { return static_cast<int>((y * wb + x * wa) / (wa + wb)); };
    return new QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                      mix(a.alpha(), b.alpha()));
}

unsigned int buildStampOf(const QString &date, const QString &time)
{
    QString text = date + time;
    text.replace(QStringLiteral("  "), QStringLiteral(" 0"));
    const QDateTime dt = QLocale(QLocale::English, QLocale::AnyCountry)
                             .toDateTime(text, QStringLiteral("MMM dd yyyyhh:mm:ss"));
    return dt.toTime_t();
}

unsigned int buildStamp()
{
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

MainWindow *mainWindow() { return publishedMainWindow; }
void setMainWindow(MainWindow *window) { publishedMainWindow = window; }

void setToolWindowFlags(QWidget *w) { w->setWindowFlags(w->windowFlags() | Qt::Tool); }

QString dedent(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    static const QRegularExpression nonBlank(QStringLiteral("\\S"));
    int m = 100000000;
    for (const QString &line : lines) {
        const int i = line.indexOf(nonBlank);
        if (i >= 0)
            m = std::min(m, i);
    }
    QStringList parts;
    for (const QString &line : lines) {
        const int cr = line.lastIndexOf(QLatin1Char('\r'));
        const int end = cr >= 0 ? cr : line.size();
        parts.append(end > m ? line.mid(m, end - m) : QString());
    }
    return parts.join(QStringLiteral("\r\n"));
}
