// The output window headless: what each entry point does to the log, with "lastLog" on and off,
// and that the one window outlives hiding with its text.
#include "docmodel/config/configutil.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "windows/output/logwindow.h"

#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

using com::vorlen::pinwell::config::ConfigUtil;

namespace {

QStringList paragraphs()
{
    QStringList result;
    for (QTextBlock b = LogWindow::instance()->log()->document()->begin(); b.isValid(); b = b.next())
        result << b.text();
    return result;
}

void setLastLog(bool on) { ConfigUtil::currentConfig()->props()->setLastLog(on); }

// A widget that takes drops.
class DropTarget : public QWidget {
public:
    DropTarget() { setAcceptDrops(true); }
    bool dropped = false;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent *event) override
    {
        dropped = true;
        event->acceptProposedAction();
    }
};

} // namespace

class TestLogWindow : public QObject {
    Q_OBJECT
    MainWindow *m_main = nullptr;

private slots:
    void initTestCase()
    {
        m_main = new MainWindow;
        setMainWindow(m_main);
    }

    void cleanupTestCase()
    {
        // The output window is a child of the main window and goes with it, as at the end of
        // the program.
        setMainWindow(nullptr);
        delete m_main;
    }

    // Must run first: nothing may have shown the window yet.
    void textBeforeTheFirstShowIsLost()
    {
        setLastLog(false);
        LogWindow::appendLog(QStringLiteral("lost"));
        LogWindow *w = LogWindow::instance();
        QVERIFY(!w->isVisible());
        showLogWindow();
        QVERIFY(w->isVisible());
        QCOMPARE(w->log()->toPlainText(), QString());
    }

    void windowSettings()
    {
        LogWindow *w = LogWindow::instance();
        QCOMPARE(LogWindow::instance(), w);
        QCOMPARE(w->objectName(), QStringLiteral("LogWindow"));
        QCOMPARE(w->windowTitle(), QStringLiteral("输出"));
        QCOMPARE(w->size(), QSize(503, 301));
        QCOMPARE(w->parentWidget(), static_cast<QWidget *>(m_main));
        QVERIFY((w->windowFlags() & Qt::Tool) == Qt::Tool);
        QVERIFY(w->closeOnEscape);
        QVERIFY(!w->deleteOnClose);
        QCOMPARE(w->log()->objectName(), QStringLiteral("teLog"));
        QCOMPARE(w->log()->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(w->log()->font().pointSize(), 12);
        QVERIFY(!w->log()->isReadOnly());
    }

    // Each row starts on a shown window whose log holds "old".
    void entryPoints_data()
    {
        QTest::addColumn<bool>("lastLog");
        QTest::addColumn<QStringList>("calls"); // "append:", "show:", "text:" and "hide" steps
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("CR LF lines end in an empty paragraph")
            << true << QStringList{"append:a\r\nb\r\n"} << QStringList{"a", "b", ""};
        QTest::newRow("empty parts kept")
            << false << QStringList{"append:a\n\nb"} << QStringList{"old", "a", "", "b"};
        QTest::newRow("empty text does not clear") << true << QStringList{"append:"} << QStringList{"old"};
        QTest::newRow("lastLog keeps the newest output")
            << true << QStringList{"show:one", "show:two"} << QStringList{"two"};
        QTest::newRow("without lastLog outputs add up")
            << false << QStringList{"show:one", "show:two"} << QStringList{"old", "one", "two"};
        QTest::newRow("raw text continues the last paragraph, even with lastLog")
            << true << QStringList{"show:x", "text:y"} << QStringList{"xy"};
        QTest::newRow("raw text goes on right after the last character")
            << false << QStringList{"text: a\nb"} << QStringList{"old a", "b"};
        QTest::newRow("a hidden window drops the text and keeps its own")
            << true << QStringList{"hide", "append:lost", "show:"} << QStringList{"old"};
    }

    void entryPoints()
    {
        QFETCH(bool, lastLog);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, expected);
        LogWindow *w = LogWindow::instance();
        showLogWindow();
        w->log()->setPlainText(QStringLiteral("old"));
        setLastLog(lastLog);
        for (const QString &call : calls) {
            const QString text = call.section(QLatin1Char(':'), 1);
            if (call == QLatin1String("hide"))
                w->hide();
            else if (call.startsWith(QLatin1String("append:")))
                LogWindow::appendLog(text);
            else if (call.startsWith(QLatin1String("show:")))
                LogWindow::showLog(text);
            else if (call.startsWith(QLatin1String("text:")))
                LogWindow::showText(text);
        }
        QVERIFY(w->isVisible());
        QCOMPARE(paragraphs(), expected);
    }

    // A message (showLog) stays for the rest of the user's action: quiet output after it (a
    // picture's SVG, a run's printing, a run that printed nothing) goes below it; the next
    // message still replaces it, and after the user's next key, click or drop quiet output
    // replaces it too. A new raw output (pip's) begins on a line of its own, or replaces the
    // earlier output. Each row starts on a shown window whose log holds "old", after a key press.
    void aMessageStaysForTheAction_data()
    {
        QTest::addColumn<bool>("lastLog");
        QTest::addColumn<QStringList>("calls"); // as in entryPoints, and "new:", "run:", "key", "click", "drop"
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("a picture after a failure") << true << QStringList{"show:语法错误", "append:<svg/>"}
                                                   << QStringList{"语法错误", "<svg/>"};
        QTest::newRow("a run that printed nothing after a failure")
            << true << QStringList{"show:语法错误", "run:"} << QStringList{"语法错误"};
        QTest::newRow("a run's printing after a failure") << true << QStringList{"show:语法错误", "run:a\nb"}
                                                          << QStringList{"语法错误", "a", "b"};
        QTest::newRow("the next message replaces it") << true << QStringList{"show:one", "append:x", "show:two"}
                                                      << QStringList{"two"};
        QTest::newRow("after a key quiet output replaces it")
            << true << QStringList{"show:语法错误", "key", "append:<svg/>"} << QStringList{"<svg/>"};
        QTest::newRow("after a click") << true << QStringList{"show:语法错误", "click", "run:"} << QStringList{""};
        QTest::newRow("after a drop") << true << QStringList{"show:语法错误", "drop", "append:<svg/>"}
                                      << QStringList{"<svg/>"};
        QTest::newRow("without lastLog all adds up")
            << false << QStringList{"show:语法错误", "key", "append:<svg/>"} << QStringList{"old", "语法错误", "<svg/>"};
        QTest::newRow("quiet output alone replaces") << true << QStringList{"append:a", "append:b"} << QStringList{"b"};
        QTest::newRow("a new raw output replaces the earlier")
            << true << QStringList{"show:语法错误", "key", "new:Collecting", "text: sympy\n"}
            << QStringList{"Collecting sympy", ""};
        QTest::newRow("a new raw output on a line of its own")
            << false << QStringList{"show:语法错误", "new:Collecting", "text: sympy"}
            << QStringList{"old", "语法错误", "Collecting sympy"};
        QTest::newRow("after a message of the action, below it")
            << true << QStringList{"show:语法错误", "new:Collecting"} << QStringList{"语法错误", "Collecting"};
        QTest::newRow("after a line break, on the empty line")
            << false << QStringList{"text:x\n", "new:Collecting"} << QStringList{"oldx", "Collecting"};
    }

    void aMessageStaysForTheAction()
    {
        QFETCH(bool, lastLog);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, expected);
        LogWindow *w = LogWindow::instance();
        showLogWindow();
        // the user acted before the row: nothing of an earlier row is held
        QTest::keyClick(m_main, Qt::Key_Shift);
        w->log()->setPlainText(QStringLiteral("old"));
        setLastLog(lastLog);
        for (const QString &call : calls) {
            const QString text = call.section(QLatin1Char(':'), 1);
            if (call == QLatin1String("key")) {
                QTest::keyClick(m_main, Qt::Key_A);
            } else if (call == QLatin1String("click")) {
                QTest::mouseClick(w->log()->viewport(), Qt::LeftButton);
            } else if (call == QLatin1String("drop")) {
                // as a drag brings it: entering the widget first
                DropTarget target;
                QMimeData data;
                QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&target, &enter);
                QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&target, &drop);
                QVERIFY(target.dropped);
            } else if (call.startsWith(QLatin1String("append:"))) {
                LogWindow::appendLog(text);
            } else if (call.startsWith(QLatin1String("run:"))) {
                LogWindow::appendRunLog(text);
            } else if (call.startsWith(QLatin1String("show:"))) {
                LogWindow::showLog(text);
            } else if (call.startsWith(QLatin1String("text:"))) {
                LogWindow::showText(text);
            } else if (call.startsWith(QLatin1String("new:"))) {
                LogWindow::showNewText(text);
            }
        }
        QCOMPARE(paragraphs(), expected);
    }

    // A failure's reason stays in view while a long picture text is added below it.
    void aMessageStaysInView()
    {
        setLastLog(true);
        LogWindow *w = LogWindow::instance();
        showLogWindow();
        QTest::keyClick(m_main, Qt::Key_Shift);
        LogWindow::showLog(QStringLiteral("语法错误"));
        QStringList svg;
        for (int i = 0; i < 200; ++i)
            svg << QStringLiteral("<path d=\"M 0 %1\"/>").arg(i);
        LogWindow::appendLog(svg.join(QLatin1Char('\n')));
        QCOMPARE(paragraphs().size(), 201);
        QCOMPARE(w->log()->verticalScrollBar()->value(), 0);
        QCOMPARE(w->log()->cursorForPosition(QPoint(2, 2)).block().text(), QStringLiteral("语法错误"));
    }

    // The user's caret and view stay where they were.
    void showTextLeavesTheCaret()
    {
        LogWindow *w = LogWindow::instance();
        w->log()->setPlainText(QStringLiteral("first\nsecond"));
        QTextCursor caret = w->log()->textCursor();
        caret.setPosition(2);
        w->log()->setTextCursor(caret);
        LogWindow::showText(QStringLiteral(" third"));
        QCOMPARE(w->log()->textCursor().position(), 2);
        QCOMPARE(paragraphs(), (QStringList{"first", "second third"}));
    }

    // Escape and the close button only hide the window; the next output finds its text.
    void closingHidesAndKeepsTheText_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("close button") << false;
    }

    void closingHidesAndKeepsTheText()
    {
        QFETCH(bool, escape);
        setLastLog(false);
        LogWindow *w = LogWindow::instance();
        LogWindow::showLog(QStringLiteral("kept"));
        const QString before = w->log()->toPlainText();
        if (escape)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->close();
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(LogWindow::instance(), w);
        LogWindow::showLog(QStringLiteral("next"));
        QVERIFY(w->isVisible());
        QCOMPARE(w->log()->toPlainText(), before + QStringLiteral("\nnext"));
    }

    // The main window that owns the output window is deleted (as a test or a closed window does)
    // and another takes its place: every entry point finds a new window under the new owner.
    void outlivesItsOwner_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("instance") << "instance";
        QTest::newRow("showLog") << "showLog";
        QTest::newRow("showText") << "showText";
        QTest::newRow("appendLog") << "appendLog";
        QTest::newRow("showLogWindow") << "showLogWindow";
    }

    void outlivesItsOwner()
    {
        QFETCH(QString, call);
        setLastLog(false);
        LogWindow::showLog(QStringLiteral("old"));
        setMainWindow(nullptr);
        delete m_main;
        m_main = new MainWindow;
        setMainWindow(m_main);
        if (call == QLatin1String("showLog"))
            LogWindow::showLog(QStringLiteral("new"));
        else if (call == QLatin1String("showText"))
            LogWindow::showText(QStringLiteral("new"));
        else if (call == QLatin1String("appendLog"))
            LogWindow::appendLog(QStringLiteral("new"));
        else if (call == QLatin1String("showLogWindow"))
            showLogWindow();
        LogWindow *w = LogWindow::instance();
        QCOMPARE(w->parentWidget(), static_cast<QWidget *>(m_main));
        const bool shown = call.startsWith(QLatin1String("show"));
        QCOMPARE(w->isVisible(), shown);
        QCOMPARE(w->log()->toPlainText(), call == QLatin1String("showLog") || call == QLatin1String("showText")
                                              ? QStringLiteral("new")
                                              : QString());
    }
};

QTEST_MAIN(TestLogWindow)
#include "tst_logwindow.moc"
