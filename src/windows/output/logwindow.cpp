#include "windows/output/logwindow.h"

#include "docmodel/config/configutil.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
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
    setParent(parent);
    setWindowTitle(QStringLiteral("输出"));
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

void LogWindow::appendLog(QString text)
{
    LogWindow *w = instance();
    if (!w->isVisible() || text.isEmpty())
        return;
    QPlainTextEdit *log = w->m_ui->teLog;
    if (ConfigUtil::currentConfig()->props()->lastLog())
        log->clear();
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (QString line : lines)
        log->appendPlainText(line.remove(QLatin1Char('\r')));
}

void LogWindow::appendRunLog(QString text)
{
    LogWindow *w = instance();
    if (text.isEmpty() && w->isVisible() && ConfigUtil::currentConfig()->props()->lastLog())
        w->m_ui->teLog->clear();
    appendLog(text);
}

void LogWindow::showLog(QString text)
{
    LogWindow *w = instance();
    CustomWidget::showAt(w);
    w->activateWindow();
    appendLog(text);
    w->raise();
}

void LogWindow::showText(QString text)
{
    LogWindow *w = instance();
    CustomWidget::showAt(w);
    w->activateWindow();
    // A copy: the caret the user sees stays where it is.
    QTextCursor end = w->m_ui->teLog->textCursor();
    end.movePosition(QTextCursor::End, QTextCursor::MoveAnchor);
    end.insertText(text);
    w->raise();
}

void LogWindow::changeEvent(QEvent *event)
{
    setWindowOpacity(QApplication::activeWindow() == this ? 1.0 : 0.6);
    CustomWidget::changeEvent(event);
}

void showLogWindow() { CustomWidget::showAt(LogWindow::instance()); }
