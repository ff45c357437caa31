/*
 * Builds the output window and carries text from the static entry points into its single text box.
 * Each entry point fetches the shared instance and then either goes through addLines, which works
 * line by line, or inserts straight at the end of the document. The m_held flag ties them
 * together: showLog sets it after adding a message, replacesQuietly reads it before old text may
 * be cleared, and an event filter on the application resets it at the next user input.
 */
#include "windows/output/logwindow.h"

#include "docmodel/config/configutil.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

using com::vorlen::pinwell::config::ConfigUtil;

void Ui_LogWindow::setupUi(QWidget *w)
{
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("LogWindow"));
    w->resize(503, 301);
    horizontalLayout = new QHBoxLayout(w);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    teLog = new QPlainTextEdit(w);
    teLog->setObjectName(QStringLiteral("teLog"));
    // Fixed-width for aligned tables; where the family is missing Qt takes a packaged one.
    QFont font;
    font.setFamily(QStringLiteral("Courier New"));
    font.setPointSize(12);
    teLog->setFont(font);
    horizontalLayout->addWidget(teLog);
    w->setWindowTitle(QStringLiteral("输出"));
    QMetaObject::connectSlotsByName(w);
}

LogWindow::LogWindow(QWidget *parent) : CustomWidget(parent), m_ui(new Ui_LogWindow)
{
    m_ui->setupUi(this);
    closeOnEscape = true;
    placeOnFirstShow = true;
    setParent(parent);
    setWindowTitle(QStringLiteral("输出"));
    // Qt::Tool keeps this a floating top-level window although it has a parent; a plain child
    // would be drawn inside the main window.
    setWindowFlags(windowFlags() | Qt::Tool);
}

LogWindow::~LogWindow() { delete m_ui; }

LogWindow *LogWindow::instance()
{
    // Guarded: the window goes with the main window that owns it, and the next call makes a new one.
    static QPointer<LogWindow> window;
    if (!window)
        window = new LogWindow(mainWindow());
    return window;
}

namespace {

bool lastLogOn() { return ConfigUtil::currentConfig()->props()->lastLog(); }

} // namespace

void LogWindow::addLines(const QString &text, bool replace, bool keepView)
{
    QPlainTextEdit *log = m_ui->teLog;
    if (replace)
        log->clear();
    QScrollBar *bar = log->verticalScrollBar();
    // Read before appending, since appendPlainText follows the text down when the view is already
    // at the bottom.
    const int top = bar->value();
    // Empty parts are kept, so "a\r\n\r\nb" gives three lines and a trailing newline leaves an
    // empty last one.
    for (QString line : text.split(QLatin1Char('\n'), Qt::KeepEmptyParts, Qt::CaseSensitive))
        log->appendPlainText(line.remove(QLatin1Char('\r')));
    if (keepView && !replace)
        bar->setValue(top);
}

bool LogWindow::replacesQuietly() const { return !m_held && lastLogOn(); }

void LogWindow::holdMessage()
{
    // Keeps installing and removing the filter paired when several messages arrive in one action.
    if (m_held)
        return;
    m_held = true;
    qApp->installEventFilter(this);
}

void LogWindow::releaseMessage()
{
    if (!m_held)
        return;
    m_held = false;
    qApp->removeEventFilter(this);
}

bool LogWindow::eventFilter(QObject *watched, QEvent *event)
{
    // An application filter runs before the receiver gets the event, so output caused by this key
    // or click already finds the message released. The event itself is passed on.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Drop:
        releaseMessage();
        break;
    default:
        break;
    }
    return CustomWidget::eventFilter(watched, event);
}

void LogWindow::appendLog(QString text)
{
    LogWindow *w = instance();
    if (!w->isVisible() || text.isEmpty())
        return;
    // below a held message the view stays where the user reads it
    w->addLines(text, w->replacesQuietly(), w->m_held);
}

void LogWindow::appendRunLog(QString text)
{
    LogWindow *w = instance();
    // Cleared here because appendLog returns at once on empty text.
    if (text.isEmpty() && w->isVisible() && w->replacesQuietly())
        w->m_ui->teLog->clear();
    appendLog(text);
}

void LogWindow::showLog(QString text)
{
    LogWindow *w = instance();
    CustomWidget::showAt(w);
    w->activateWindow();
    if (!text.isEmpty()) {
        // Takes lastLogOn() rather than replacesQuietly(), so a new message may replace one that
        // is still held. The hold starts after the text is in.
        w->addLines(text, lastLogOn(), false);
        w->holdMessage();
    }
    w->raise();
}

void LogWindow::showText(QString text)
{
    LogWindow *w = instance();
    CustomWidget::showAt(w);
    w->activateWindow();
    // A copy: the caret the user sees stays where it is.
    QTextCursor end = w->m_ui->teLog->textCursor();
    // MoveAnchor drops any selection copied with the cursor; otherwise insertText would overwrite
    // the selected text.
    end.movePosition(QTextCursor::End, QTextCursor::MoveAnchor);
    end.insertText(text);
    w->raise();
}

void LogWindow::showNewText(QString text)
{
    LogWindow *w = instance();
    CustomWidget::showAt(w);
    QPlainTextEdit *log = w->m_ui->teLog;
    // After a clear the document is one empty block. Otherwise an empty block is added only when
    // the last one has text, so showText starts at the beginning of a line.
    if (w->replacesQuietly())
        log->clear();
    else if (!log->document()->lastBlock().text().isEmpty())
        log->appendPlainText(QString());
    showText(text);
}

void LogWindow::changeEvent(QEvent *event)
{
    setWindowOpacity(QApplication::activeWindow() == this ? 1.0 : 0.6);
    CustomWidget::changeEvent(event);
}

void showLogWindow() { CustomWidget::showAt(LogWindow::instance()); }
