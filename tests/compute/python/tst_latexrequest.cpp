// The web LaTeX request against a stand-in service on 127.0.0.1: what is posted (path, header,
// the percent-encoded body), and that an error status, a silent service and a closed port each
// give the empty text with the reason in the output window.
#include "latexservice.h"

#include "compute/python/latexrequest.h"
#include "docmodel/config/configtestutil.h"
#include "lang/formula/oxsympyml.h"
#include "windows/output/logwindow.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

using namespace com::vorlen::pinwell::ui::formula;
using com::vorlen::lang::parser::OxSymPyML;
using latextest::LatexService;

namespace {

QString logText() { return LogWindow::instance()->log()->toPlainText(); }

void clearLog()
{
    LogWindow::instance()->hide();
    LogWindow::instance()->log()->clear();
}

} // namespace

class TestLatexRequest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        configtest::freshConfig();
        setLatexRequestTimeLimit(30000);
        clearLog();
    }
    void cleanup() { setLatexRequestTimeLimit(30000); }

    void posted_data()
    {
        QTest::addColumn<QString>("latex");
        QTest::addColumn<QString>("body");
        QTest::newRow("fraction") << "\\frac{a b}{c}" << "{\"latex\": \"%5Cfrac%7Ba%20b%7D%7Bc%7D\"}";
        QTest::newRow("unreserved stay") << "Az09-._~" << "{\"latex\": \"Az09-._~\"}";
        QTest::newRow("two lines joined") << "a+\r\nb\n-c" << "{\"latex\": \"a%2Bb-c\"}";
        QTest::newRow("tabs go, ends trimmed") << "  x\t= 1 \n" << "{\"latex\": \"x%3D%201\"}";
        QTest::newRow("quote and percent") << "\"50%\"" << "{\"latex\": \"%2250%25%22\"}";
        QTest::newRow("UTF-8") << QString::fromUtf8("α²") << "{\"latex\": \"%CE%B1%C2%B2\"}";
        QTest::newRow("empty") << "" << "{\"latex\": \"\"}";
    }
    // One POST to /api/latex2svg2 with the JSON header; the reply body is the picture.
    void posted()
    {
        QFETCH(QString, latex);
        QFETCH(QString, body);
        LatexService service;
        QVERIFY(service.listening());
        service.reply = QByteArray("<svg>") + QByteArray::number(qHash(latex)) + "</svg>";
        QCOMPARE(latexToSvgRequest(latex), QString::fromLatin1(service.reply));
        QCOMPARE(service.requests.size(), 1);
        QCOMPARE(service.requests[0].method, QByteArray("POST"));
        QCOMPARE(service.requests[0].path, QByteArray("/api/latex2svg2"));
        QCOMPARE(service.requests[0].contentType, QByteArray("application/json"));
        QCOMPARE(QString::fromLatin1(service.requests[0].body), body);
        QCOMPARE(QString::fromLatin1(latexRequestBody(latex)), body);
        QCOMPARE(logText(), QString());
    }

    // Notation is posted as its LaTeX; notation that does not parse is not posted: "语法错误".
    void notation()
    {
        LatexService service;
        QVERIFY(service.listening());
        const QString latex = OxSymPyML::instance()->latexText("x**2/y");
        QVERIFY(!latex.isEmpty());
        QVERIFY(!formulaToSvgRequest("x**2/y").isEmpty());
        QCOMPARE(logText(), QString());
        QVERIFY(OxSymPyML::instance()->latexText("(((").isEmpty());
        QVERIFY(formulaToSvgRequest("(((").isEmpty());
        QCOMPARE(logText(), QString("语法错误"));
        QCOMPARE(service.bodies(), QStringList({QString::fromLatin1(latexRequestBody(latex))}));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("500 with a body") << "status" << "HTTP 状态 500";
        QTest::newRow("404") << "404" << "HTTP 状态 404";
        QTest::newRow("no reply") << "silent" << "300 毫秒内没有应答";
        QTest::newRow("closed port") << "closed" << "";
    }
    // No picture, and the reason in the output window, which is shown for it.
    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        setLatexRequestTimeLimit(300);
        LatexService service;
        QVERIFY(service.listening());
        service.reply = "<html>Internal error</html>";
        if (kind == "status")
            service.status = 500;
        if (kind == "404")
            service.status = 404;
        if (kind == "silent")
            service.silent = true;
        if (kind == "closed") {
            // a port that just had a listener and has none now
            QTcpServer gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost));
            setLatexServiceBase(QStringLiteral("http://127.0.0.1:%1").arg(gone.serverPort()));
        }
        QString error;
        QString result;
        QVERIFY(!httpRequest(latexServiceUrl(), true, "{}", &error, &result));
        if (!reason.isEmpty())
            QCOMPARE(error, reason);
        else
            QVERIFY(!error.isEmpty());
        if (kind == "status")
            QCOMPARE(result, QString("<html>Internal error</html>"));

        clearLog();
        QCOMPARE(latexToSvgRequest("\\frac{a}{b}"), QString());
        QVERIFY(LogWindow::instance()->isVisible());
        QCOMPARE(logText(), QString("LaTeX 渲染服务请求失败：") + error);
        if (kind != "closed")
            QCOMPARE(service.requests.size(), 2);
    }

    // While a request waits, timers and posted work run but the user's input waits for its end:
    // a key typed meanwhile reaches its field only afterwards.
    void userInputWaits()
    {
        LatexService service;
        QVERIFY(service.listening());
        service.silent = true;
        setLatexRequestTimeLimit(500);
        QLineEdit field;
        field.show();
        QApplication::setActiveWindow(&field);
        QVERIFY(QTest::qWaitForWindowActive(&field));
        bool timerRan = false;
        QTimer::singleShot(50, [&] {
            timerRan = true;
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                field.windowHandle(), QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                field.windowHandle(), QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
        });
        QCOMPARE(latexToSvgRequest("x"), QString());
        QVERIFY(timerRan);
        QCOMPARE(field.text(), QString());
        QTRY_COMPARE(field.text(), QString("a"));
    }

    // A GET sends no body; a 2xx other than 200 is a reply.
    void getAndCreated()
    {
        LatexService service;
        QVERIFY(service.listening());
        service.status = 201;
        service.reply = "made";
        QString error;
        QString result;
        QVERIFY(httpRequest(service.address() + "/v", false, QString(), &error, &result));
        QCOMPARE(result, QString("made"));
        QCOMPARE(error, QString());
        QCOMPARE(service.requests.size(), 1);
        QCOMPARE(service.requests[0].method, QByteArray("GET"));
        QCOMPARE(service.requests[0].path, QByteArray("/v"));
        QCOMPARE(service.requests[0].contentType, QByteArray("application/json"));
    }

    // The build's placeholder names no service, so formulas stay local; a named service is
    // asked unless "pythonRender" is on.
    void whichRenderer()
    {
        QCOMPARE(latexServiceUrl(), QString("https://latex.pinwell.invalid/api/latex2svg2"));
        QVERIFY(!latexServiceConfigured());
        QVERIFY(!renderOnWeb());
        {
            LatexService service;
            QVERIFY(latexServiceConfigured());
            QVERIFY(renderOnWeb());
            configtest::freshConfig()->props()->setPythonRender(true);
            QVERIFY(!renderOnWeb());
        }
        QVERIFY(!latexServiceConfigured());
        setLatexServiceBase("https://formulas.example.invalid");
        QVERIFY(!latexServiceConfigured());
        setLatexServiceBase("https://invalid");
        QVERIFY(!latexServiceConfigured());
        setLatexServiceBase("https://latex.example.com");
        QVERIFY(latexServiceConfigured());
        setLatexServiceBase(QString());
    }
};

QTEST_MAIN(TestLatexRequest)
#include "tst_latexrequest.moc"
