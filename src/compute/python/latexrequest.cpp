/*
 * Fetches a formula's picture from a web service and decides whether that service is used at all.
 * formulaToSvgRequest parses notation to LaTeX, latexToSvgRequest wraps it in a JSON body, and
 * httpRequest waits for the reply, which counts only if hasExtent accepts it. The base address
 * override and the time limit are shared by all requests, so a setter affects those that follow.
 */
#include "compute/python/latexrequest.h"

#include "compute/python/formulasvg.h"

#include "docmodel/config/configutil.h"
#include "windows/output/logwindow.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

using com::vorlen::pinwell::config::ConfigUtil;

namespace {

// A function-local static exists from its first use, whatever the order in which other statics are
// set up.
QString &serviceBaseOverride()
{
    static QString base;
    return base;
}

int requestTimeLimit = 30000;

QString serviceBase()
{
    const QString &base = serviceBaseOverride();
    return base.isEmpty() ? QStringLiteral(PINWELL_LATEX_URL) : base;
}

} // namespace

// The path is simply appended, so the base should not end in a slash.
QString latexServiceUrl() { return serviceBase() + QStringLiteral("/api/latex2svg2"); }

bool latexServiceConfigured()
{
    // ".invalid" never resolves: that is the placeholder of a build that names no service.
    const QString host = QUrl(serviceBase(), QUrl::TolerantMode).host().toLower();
    // A base without a scheme, such as "example.com", parses as a path; its host is empty and it
    // counts as unconfigured.
    return !host.isEmpty() && host != QLatin1String("invalid") && !host.endsWith(QLatin1String(".invalid"));
}

bool renderOnWeb() { return !ConfigUtil::currentConfig()->props()->pythonRender() && latexServiceConfigured(); }

void setLatexServiceBase(const QString &base) { serviceBaseOverride() = base; }

int latexRequestTimeLimit() { return requestTimeLimit; }

void setLatexRequestTimeLimit(int milliseconds) { requestTimeLimit = milliseconds; }

bool httpRequest(const QString &url, bool post, const QString &body, QString *error, QString *result)
{
    result->clear();
    error->clear();
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setRawHeader("Content-Type", "application/json");
    QNetworkAccessManager manager;
    // The reply belongs to the manager and goes with it on return.
    QNetworkReply *reply = post ? manager.post(request, body.toLocal8Bit()) : manager.get(request);

    // A silent service must not hold the window: the wait has a limit, and while it lasts the
    // user can neither change the document being written nor start another request.
    bool timedOut = false;
    // Declared after the manager and timedOut, so it is destroyed before them and cannot fire into
    // either.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply, [reply, &timedOut] {
        timedOut = true;
        reply->abort();
    });
    // abort() emits finished too, so a timeout also ends this loop.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not signal again, and the loop would not end.
    if (!reply->isFinished()) {
        limit.start(requestTimeLimit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    limit.stop();

    // An aborted reply is closed and has nothing to read. The body is taken before the checks, so
    // an error reply's text reaches the caller too.
    if (reply->isOpen())
        *result = QString::fromUtf8(reply->readAll());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The order picks the clearest reason: abort() also sets a network error, and so does a status
    // like 404. The last check catches what remains, such as a connection lost after a 200.
    if (timedOut) {
        *error = QStringLiteral("%1 毫秒内没有应答").arg(requestTimeLimit);
        return false;
    }
    // An error page is no picture.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        *error = QStringLiteral("HTTP 状态 %1").arg(status.toInt());
        return false;
    }
    if (reply->error() != QNetworkReply::NoError) {
        *error = reply->errorString();
        return false;
    }
    return true;
}

QByteArray latexRequestBody(const QString &latex)
{
    // For example, "x^2 + 1" is sent as "x%5E2%20%2B%201". The body is plain ASCII, so the
    // caller's fromLatin1 loses nothing.
    QString text = latex.trimmed();
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\t'));
    // Only unreserved characters stay, so quotes and backslashes cannot break the JSON string.
    return QByteArray("{\"latex\": \"") + QUrl::toPercentEncoding(text) + QByteArray("\"}");
}

QString latexToSvgRequest(const QString &latex)
{
    QString error;
    QString result;
    if (!httpRequest(latexServiceUrl(), true, QString::fromLatin1(latexRequestBody(latex)), &error, &result)) {
        LogWindow::showLog(QStringLiteral("LaTeX 渲染服务请求失败：") + error);
        return QString();
    }
    // A reply without extent gives the empty text with no message.
    return hasExtent(result) ? result : QString();
}

QString formulaToSvgRequest(const QString &notation)
{
    QString latex;
    return notationLatex(notation, &latex) ? latexToSvgRequest(latex) : QString();
}

}}}}} // namespace com::vorlen::pinwell::ui::formula
