// The update window against an HTTPS service on 127.0.0.1 run in this process: the check and
// what it offers, the download that keeps only a package whose signature verifies, and the
// install that verifies again, keeps every file inside "update/", starts the installer and ends
// the program, or refuses and leaves everything as it was.
#include "tools/update/installerlauncher.h"
#include "tools/update/upgradewin.h"
#include "updatefixture.h"

#include "docmodel/config/configutil.h"
#include "shell/ui/helpers.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkProxyFactory>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using com::vorlen::pinwell::config::ConfigProps;
using com::vorlen::pinwell::config::ConfigUtil;
using updatetest::Entry;
using updatetest::HttpsServer;
using updatetest::Signer;

namespace {

// Looked up afresh on each call rather than kept in a pointer, because init() and query() call
// createConfig() while the program runs, and a kept pointer could then name an earlier
// configuration.
ConfigProps *props() { return ConfigUtil::currentConfig()->props(); }

// Key of the check's reply in server.replies. HttpsServer looks replies up by path alone, so the
// query string that the check appends does not have to appear here.
const QString CheckPath = QStringLiteral("/v1.1/update-dev.json");

QByteArray answerJson(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// A file that cannot be opened reads as "<missing>", which keeps it apart from an empty file and
// makes a failed comparison say what happened.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Makes the parent folders first, so a test can name a deep path such as "update/a/b.txt" in one
// step. An existing file is truncated, and a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Everything below a folder, links not followed: what each path is, and a file's bytes.
QMap<QString, QByteArray> tree(const QString &root)
{
    QMap<QString, QByteArray> found;
    // Hidden entries are included so that a stray dot file shows up, and System so that a link
    // whose target does not exist is listed too: the "linkedFile" case of installRefused() makes
    // one.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString key = QDir(root).relativeFilePath(path);
        // Asked before isDir(), because isDir() looks through a link: a link to a folder would
        // otherwise be recorded as "folder" and its target would go unnoticed.
        if (info.isSymLink())
            found.insert(key, "link to " + info.symLinkTarget().toUtf8());
        else if (info.isDir())
            found.insert(key, "folder");
        else
            found.insert(key, readFile(path));
    }
    return found;
}

// 512 bytes that hold each byte value exactly twice, since 7 and 256 share no factor: i = 1 gives
// 7, i = 37 gives 259, which wraps to 3. Zero bytes and line ends are among them, so text handling
// anywhere on the way would change the content.
QByteArray allBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 512; ++i)
        bytes.append(char(i * 7));
    return bytes;
}

} // namespace

// The service and the signer live for the whole run, while folder, configuration, hooks and window
// are made anew by init(). The service answers on the same thread as the window, so the window has
// to run an event loop while it waits. The tests look at the outcome right after a click or call,
// which means that each operation must have finished when it returns.
class TestUpgradeWin : public QObject {
    Q_OBJECT

    HttpsServer server;
    // Uses the default seed. The refusal rows build a Signer with seed 3 or 5 when they need a key
    // that does not match this one.
    const Signer maker;
    // What the check sends as "ver". Answers are built relative to it, so the rows hold for
    // whatever stamp the build carries.
    const quint32 stamp = buildStamp();
    // Holds the program's folder "app" and, in installRefused(), its neighbour "outside". A
    // snapshot of root therefore also shows files written next to the program's folder.
    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<UpgradeWin> win;
    QString folder; // the program's folder, inside root
    // Every box, with what the window showed when it came.
    struct Box {
        QString text;
        // Read inside the dialog hook, so it tells whether the window was already on screen at the
        // moment the box came, not afterwards.
        bool windowVisible;
        QString message;
        int progress;
    };
    QList<Box> boxes;
    // Folders handed to the startInstaller hook, in order of the calls. No installer runs in the
    // tests that record here.
    QStringList launches;
    // Codes handed to the exit hook, which records them and returns, so the test carries on after
    // the point where the program would have ended.
    QList<int> exits;

    QLabel *message() const { return win->form()->lblMsg; }

    // Replaces the whole reply for the check, including its status and silent flag. A test that
    // wants silence has to set the flag after this call, as unanswered() does.
    void serveAnswer(const QJsonObject &o) { server.replies[CheckPath] = {200, answerJson(o), {}, false}; }
    // A complete answer with both package addresses. A version above the stamp is an offer, and
    // min picks the package: with a stamp of 1000, answer(1010, 1005) leads to all.zip because
    // this build is below min, while answer(1010, 1000) leads to part.zip.
    QJsonObject answer(qint64 version, qint64 min) const
    {
        return {{"version", version},
                {"min", min},
                {"update_winX64", server.url("/part.zip")},
                {"all_winX64", server.url("/all.zip")}};
    }
    // The package and its signature as a finished download leaves them.
    void placeDownload(const QByteArray &package)
    {
        // A failing QVERIFY here records the failure but returns from this helper alone; the
        // calling test continues.
        QVERIFY(writeFile(folder + "/update.zip", package));
        QVERIFY(writeFile(folder + "/update.zip.sig", maker.sign(package)));
        // State 3 is the one that enables pbUpgrade. Without it a click on the button would do
        // nothing.
        win->setState(3);
    }
    // One entry for each case the unpacking has to handle: a folder, binary content, a link, which
    // install() expects not to be created, a file whose folder has no entry of its own, and a file
    // at the top.
    QByteArray goodPackage() const
    {
        return updatetest::makeZip({{Entry::Folder, "a/", {}},
                                    {Entry::File, "a/b.txt", allBytes()},
                                    {Entry::Link, "lnk", "/etc"},
                                    {Entry::File, "c/d.txt", "no folder entry before me"},
                                    {Entry::File, "top.txt", "top"}});
    }

private slots:
    void initTestCase()
    {
        // The service is local: a proxy from the environment must not stand in between.
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        // A failure in initTestCase() makes Qt Test skip the tests, so a missing TLS backend is
        // reported once here and not as a failed check in each test.
        QVERIFY(QSslSocket::supportsSsl());
        QVERIFY(server.start());
        // An empty key would mean that OpenSSL could not make the Ed25519 key. The refusal tests
        // would then pass for the wrong reason.
        QVERIFY(!maker.publicKeyBase64().isEmpty());
    }

    // Runs before each test and before each data row. The order matters: the configuration comes
    // first and the window last, because the window reads its check box from the options when it
    // is constructed.
    void init()
    {
        root = std::make_unique<QTemporaryDir>();
        QVERIFY(root->isValid());
        folder = root->filePath("app");
        QVERIFY(QDir().mkpath(folder));
        // Points the configuration at the temporary folder, so that saveToFile() in query() writes
        // there.
        ConfigUtil::setFilePath(folder + "/config.json");
        ConfigUtil *util = ConfigUtil::instance();
        // Removed before createConfig(), so that a listener left by an earlier test does not hear
        // the set-up.
        util->setListener(nullptr);
        util->createConfig();
        util->discardTransaction();
        util->clearHistory();
        // Set after createConfig(), which starts a blank configuration and would drop a key stored
        // before it.
        props()->setUpdateKey(maker.publicKeyBase64());

        // The service outlives the single test. Tests count requests from zero and expect a path
        // they did not set up to give 404, so both lists have to be emptied.
        server.replies.clear();
        server.requests.clear();
        // Starts from default hooks, so a value that one test changed, such as timeoutMs, does not
        // reach the next.
        UpgradeWin::hooks() = UpgradeHooks();
        UpgradeWin::hooks().serviceBase = server.base();
        // The service's certificate is self-signed, so it has to be named as trusted. Without this
        // entry the handshake fails, which is the "untrusted" case of unanswered().
        UpgradeWin::hooks().trustedCertificates = {server.certificate};
        UpgradeWin::hooks().folder = folder;
        UpgradeWin::hooks().startInstaller = [this](const QString &f) {
            launches << f;
            return true;
        };
        UpgradeWin::hooks().exit = [this](int code) { exits << code; };
        launches.clear();
        exits.clear();
        boxes.clear();
        win = std::make_unique<UpgradeWin>(nullptr);
        // Installed once the window exists, because the hook reads the window each time a box
        // comes. The empty QVariant it returns lets the caller go on without waiting for a user.
        setDialogAnswerHook([this](const DialogRequest &r) {
            boxes << Box{r.text, win->isVisible(), message()->text(), win->form()->progressBar->value()};
            return QVariant();
        });
    }

    // Also runs after a failed test, so hooks that hold references to a test's local variables are
    // dropped here even when the test returned early.
    void cleanup()
    {
        // Goes before win.reset(), since the hook uses win and must not be called once the window
        // is gone.
        setDialogAnswerHook(nullptr);
        setOpenUrlHook(nullptr);
        win.reset();
        UpgradeWin::hooks() = UpgradeHooks();
        ConfigUtil::setFilePath(QString());
    }

    // --- the window ------------------------------------------------------------------------

    void form_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        // The null QString means that no text is compared for this row. The labels use "" instead,
        // which is empty but not null, so their text is checked to be empty.
        QTest::newRow("progressBar") << "progressBar" << "QProgressBar" << QRect(50, 60, 531, 23) << QString();
        QTest::newRow("pbUpgrade") << "pbUpgrade" << "QPushButton" << QRect(410, 120, 93, 28) << "更  新";
        QTest::newRow("pbStop") << "pbStop" << "QPushButton" << QRect(410, 160, 93, 28) << "停  止";
        QTest::newRow("pbDownload") << "pbDownload" << "QPushButton" << QRect(240, 120, 93, 28) << "下  载";
        QTest::newRow("pbCheck") << "pbCheck" << "QPushButton" << QRect(50, 120, 93, 28) << "检测版本";
        QTest::newRow("lblMsg") << "lblMsg" << "QLabel" << QRect(60, 15, 471, 31) << "";
        QTest::newRow("pbManual") << "pbManual" << "QPushButton" << QRect(240, 160, 93, 28) << "手动下载";
        QTest::newRow("lblMsg_2") << "lblMsg_2" << "QLabel" << QRect(60, 55, 471, 31) << "";
        QTest::newRow("checkBox") << "checkBox" << "QCheckBox" << QRect(70, 200, 331, 41) << "启动时，检测版本";
    }
    void form()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QCOMPARE(win->objectName(), QString("UpgradeWin"));
        QCOMPARE(win->windowTitle(), QString("软件更新"));
        QCOMPARE(win->size(), QSize(612, 256));
        QVERIFY(win->windowFlags().testFlag(Qt::Tool));
        QVERIFY(win->closeOnEscape);
        // The window belongs to a unique_ptr here. If it deleted itself on closing, it would be
        // destroyed a second time.
        QVERIFY(!win->deleteOnClose);
        auto *w = win->findChild<QWidget *>(name);
        QVERIFY(w);
        QVERIFY(w->inherits(qPrintable(kind)));
        QCOMPARE(w->geometry(), geometry);
        if (!text.isNull())
            QCOMPARE(w->property("text").toString(), text);
        QVERIFY(!win->form()->pbCheck->isFlat());
        QCOMPARE(win->form()->checkBox->font().family(), QString("Arial"));
        QCOMPARE(win->form()->checkBox->font().pointSize(), 16);
    }

    void checkBoxFollowsSetting_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("checks at start") << true;
        QTest::newRow("does not") << false;
    }
    void checkBoxFollowsSetting()
    {
        QFETCH(bool, stored);
        ConfigUtil::currentConfig()->options()->setCheckUpdate(stored);
        // A second window is needed: the one from init() was constructed before the option was
        // stored and shows the earlier value.
        UpgradeWin w(nullptr);
        QCOMPARE(w.form()->checkBox->isChecked(), stored);
        // recorded, so the configuration's listener saves it
        int heard = 0;
        ConfigUtil::instance()->setListener([&heard](auto *, auto) { ++heard; });
        w.form()->checkBox->click();
        // Taken away before the comparisons, because a failing comparison returns at once and
        // would leave a listener with a reference to the dead variable heard.
        ConfigUtil::instance()->setListener(nullptr);
        QCOMPARE(ConfigUtil::currentConfig()->options()->checkUpdate(), !stored);
        // One click has to be recorded as one change; storing the option twice would make this 2.
        QCOMPARE(heard, 1);
    }

    void states_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QString>("focus");
        QTest::newRow("0 idle") << 0 << QStringList{"pbCheck"} << "pbCheck";
        QTest::newRow("1 offered") << 1 << QStringList{"pbCheck", "pbDownload"} << "pbDownload";
        QTest::newRow("2 downloading") << 2 << QStringList{} << "";
        QTest::newRow("3 saved") << 3 << QStringList{"pbCheck", "pbUpgrade"} << "pbUpgrade";
        // A number outside 0 to 3 is still stored in state, but it enables none of the three
        // buttons and leaves the focus where it was.
        QTest::newRow("unknown") << 7 << QStringList{} << "";
    }
    void states()
    {
        QFETCH(int, state);
        QFETCH(QStringList, enabled);
        QFETCH(QString, focus);
        CustomWidget::showAt(win.get());
        win->activateWindow();
        // Bar, Stop button and focus are first put into a condition that setState() has to undo or
        // keep. Otherwise the checks below could pass on the window's initial look.
        win->form()->progressBar->setValue(60);
        win->form()->pbStop->show();
        win->form()->pbManual->setFocus();
        win->setState(state);
        QCOMPARE(win->state, state);
        QStringList on;
        // The names are collected in this fixed order, so the lists in states_data() have to
        // follow it: pbCheck, pbDownload, pbUpgrade.
        for (QPushButton *b : {win->form()->pbCheck, win->form()->pbDownload, win->form()->pbUpgrade})
            if (b->isEnabled())
                on << b->objectName();
        QCOMPARE(on, enabled);
        QVERIFY(win->form()->pbManual->isEnabled());
        QVERIFY(win->form()->pbStop->isHidden());
        // The value QProgressBar takes on reset(): one below the minimum, so -1 for a minimum of
        // 0. It differs from a bar that stands at its minimum.
        QCOMPARE(win->form()->progressBar->value(), win->form()->progressBar->minimum() - 1);
        // An empty focus column means that setState() moves no focus, so it stays on pbManual,
        // where it was put above.
        QCOMPARE(win->focusWidget()->objectName(), focus.isEmpty() ? QString("pbManual") : focus);
    }

    void stopAndProgressAreInert()
    {
        win->setState(3);
        win->form()->pbStop->click();
        QCOMPARE(win->state, 3);
        QVERIFY(server.requests.isEmpty());
        // The first argument is the amount read and the second the total, which becomes the bar's
        // maximum.
        win->updateDataReadProgress(30, 200);
        QCOMPARE(win->form()->progressBar->maximum(), 200);
        QCOMPARE(win->form()->progressBar->value(), 30);
    }

    void manualDownloadOpensThePage()
    {
        QStringList opened;
        setOpenUrlHook([&opened](const QString &url) { opened << url; });
        win->form()->pbManual->click();
        QCOMPARE(opened, QStringList{UpgradeWin::downloadPage()});
        QVERIFY(opened.first().startsWith("https://"));
    }

    // --- the check -------------------------------------------------------------------------

    void query()
    {
        // The answer names this very build, so the check ends without an offer or a box and the
        // test can look at the request alone.
        serveAnswer(answer(stamp, stamp));
        // No identifier exists before the first check. The check makes one and stores it, and the
        // test reads it back below.
        QVERIFY(props()->installationId().isEmpty());
        win->checkVersion();
        QCOMPARE(server.requests.size(), 1);
        const HttpsServer::Request sent = server.requests.first();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.headers.value("clientversion"), QByteArray("V1"));
        const QUrl url(QString::fromUtf8(sent.target));
        QCOMPARE(url.path(), CheckPath);
        const QString id = props()->installationId();
        QVERIFY2(QRegularExpression("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$")
                     .match(id)
                     .hasMatch(),
                 qPrintable(id));
        // Decoded before comparing, because the braces around the identifier may travel
        // percent-encoded. The comparison also fixes the order of the parameters, req before ver.
        QCOMPARE(QUrl::fromPercentEncoding(url.query(QUrl::FullyEncoded).toUtf8()),
                 QString("req=%1&ver=%2").arg(id).arg(stamp));

        // Held in "config.json": a configuration read back from it sends the same identifier.
        QVERIFY(ConfigUtil::saveToFile());
        // A blank configuration comes between saving and loading, so the identifier compared
        // afterwards can only have come from the file.
        ConfigUtil::instance()->createConfig();
        QVERIFY(props()->installationId().isEmpty());
        QVERIFY(ConfigUtil::instance()->load(ConfigUtil::filePath()));
        QCOMPARE(props()->installationId(), id);
        win->checkVersion();
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(QUrlQuery(QUrl(QString::fromUtf8(server.requests.at(1).target))).queryItemValue("req"), id);
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("offered");
        const QString latest = "已是最新版本";
        const QString failed = "未能获取新版本信息";
        const QString offer = "可以下载";
        // A signed 64-bit copy of the 32-bit stamp, so that s - 1 and s + 10 cannot wrap around.
        const qint64 s = stamp;
        // Takes the object by value, so each row leaves out its key from a copy of its own.
        auto without = [](QJsonObject o, const char *key) {
            o.remove(key);
            return answerJson(o);
        };
        auto with = [](QJsonObject o, const char *key, const QJsonValue &v) {
            o.insert(key, v);
            return answerJson(o);
        };
        const QString all = server.url("/all.zip");
        const QString part = server.url("/part.zip");
        QTest::newRow("this build") << 200 << answerJson(answer(s, s)) << QByteArray() << latest << "";
        QTest::newRow("an older build") << 200 << answerJson(answer(s - 1, 0)) << QByteArray() << latest << "";
        // This build lies below min, so the incremental package does not fit it and the full one
        // is offered. At s + 10 and min s the build meets min exactly, and the incremental one is
        // enough.
        QTest::newRow("newer, min above: full") << 200 << answerJson(answer(s + 10, s + 5)) << QByteArray() << offer
                                                << all;
        QTest::newRow("newer, min equal: incremental") << 200 << answerJson(answer(s + 10, s)) << QByteArray()
                                                       << offer << part;
        QTest::newRow("newer, min below: incremental") << 200 << answerJson(answer(s + 10, s - 100)) << QByteArray()
                                                       << offer << part;
        // A version that is present but no whole number counts as "not newer", while a missing one
        // counts as a failed check. The next row does the same with a fraction.
        QTest::newRow("version as text") << 200 << with(answer(s + 10, s), "version", QString::number(s + 10))
                                         << QByteArray() << latest << "";
        QTest::newRow("version a fraction") << 200 << with(answer(s + 10, s), "version", double(s) + 10.5)
                                            << QByteArray() << latest << "";
        QTest::newRow("no min") << 200 << without(answer(s + 10, s), "min") << QByteArray() << failed << "";
        QTest::newRow("no version") << 200 << without(answer(s + 10, s), "version") << QByteArray() << failed << "";
        QTest::newRow("no incremental address") << 200 << without(answer(s + 10, s), "update_winX64") << QByteArray()
                                                << failed << "";
        // The version is this build's own, so no package would be needed, yet the check still
        // fails: the answer has to be complete before its version is compared.
        QTest::newRow("no full address") << 200 << without(answer(s, s), "all_winX64") << QByteArray() << failed
                                         << "";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QByteArray() << failed << "";
        QTest::newRow("an array") << 200 << QByteArray("[1,2]") << QByteArray() << failed << "";
        QTest::newRow("empty") << 200 << QByteArray() << QByteArray() << failed << "";
        QTest::newRow("good body, status 404") << 404 << answerJson(answer(s + 10, s)) << QByteArray() << failed
                                               << "";
        QTest::newRow("good body, status 500") << 500 << answerJson(answer(s, s)) << QByteArray() << failed << "";
        // Points back to the check's own path. answers() expects exactly one request, so a check
        // that followed the redirect would be noticed by the count.
        QTest::newRow("redirect") << 302 << answerJson(answer(s + 10, s))
                                  << QByteArray("Location: " + server.url(CheckPath).toUtf8() + "\r\n") << failed
                                  << "";
        // Here min equals the stamp, which selects the incremental address, and that address is
        // not https.
        QTest::newRow("http package") << 200 << with(answer(s + 10, s), "update_winX64", "http://127.0.0.1/p.zip")
                                      << QByteArray() << failed << "";
        QTest::newRow("no package address") << 200 << with(answer(s + 10, s + 20), "all_winX64", "") << QByteArray()
                                            << failed << "";
        // The counterpart: min is above the stamp, so the full address is used, and the http
        // address that was not chosen does not spoil the offer.
        QTest::newRow("http address not chosen") << 200
                                                 << with(answer(s + 10, s + 20), "update_winX64", "http://x/p.zip")
                                                 << QByteArray() << offer << all;
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, headers);
        QFETCH(QString, expected);
        QFETCH(QString, offered);
        server.replies[CheckPath] = {status, body, headers, false};
        win->checkVersion();
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(message()->text(), expected);
        // A row with an address to offer must end in state 1, any other in state 0 with
        // downloadUrl empty.
        QCOMPARE(win->state, offered.isEmpty() ? 0 : 1);
        QCOMPARE(win->downloadUrl, offered);
        if (offered.isEmpty()) {
            QVERIFY(boxes.isEmpty());
            QVERIFY(!win->isVisible());
            return;
        }
        // The box first, then the window and its message.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QString("你有新版本可以下载"));
        // The window was hidden and its message empty when the box came, which proves the order:
        // box, then window, then text.
        QVERIFY(!boxes.first().windowVisible);
        QCOMPARE(boxes.first().message, QString());
        QVERIFY(win->isVisible());
    }

    void unanswered_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("http base") << "http";
        QTest::newRow("certificate not trusted") << "untrusted";
        QTest::newRow("service silent") << "silent";
        QTest::newRow("nobody listening") << "closed";
    }
    void unanswered()
    {
        QFETCH(QString, setup);
        serveAnswer(answer(stamp + 10, stamp));
        UpgradeHooks &hooks = UpgradeWin::hooks();
        QTcpServer closed;
        if (setup == "http") {
            // Same port as the running service, so the scheme is the one thing that differs from a
            // check that works.
            hooks.serviceBase = "http://127.0.0.1:" + QString::number(server.serverPort());
        } else if (setup == "untrusted") {
            hooks.trustedCertificates.clear();
        } else if (setup == "silent") {
            server.replies[CheckPath].silent = true;
            // long enough for the request to arrive on a busy machine (a sanitized TLS handshake
            // beside busy loops took more than 300 ms, and the check gave up before it asked)
            hooks.timeoutMs = 3000;
        } else {
            // Port 0 lets the system pick a free port. Closing the server again leaves a port on
            // which nobody listens; the number has to be read before close().
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            hooks.serviceBase = "https://127.0.0.1:" + QString::number(closed.serverPort());
            closed.close();
        }
        // Begins as if an offer stood from an earlier check, so that the fall back to state 0 can
        // be seen.
        win->setState(1);
        win->checkVersion();
        QCOMPARE(message()->text(), QString("未能获取新版本信息"));
        QCOMPARE(win->state, 0);
        QVERIFY(boxes.isEmpty());
        // The silent service records the request before it withholds the answer. In the other
        // cases the connection never gets far enough for a request to be recorded.
        QCOMPARE(server.requests.size(), setup == "silent" ? 1 : 0);
    }

    // --- the download ----------------------------------------------------------------------

    void download_data()
    {
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<QByteArray>("signature"); // empty: none served
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("kept");
        const QByteArray package = goodPackage();
        QByteArray flipped = package;
        // Changes a single bit and keeps the length, so a comparison of sizes would not notice it.
        flipped[40] = char(flipped[40] ^ 0x10);
        QTest::newRow("signed") << package << maker.sign(package) << maker.publicKeyBase64() << true;
        QTest::newRow("a byte flipped") << flipped << maker.sign(package) << maker.publicKeyBase64() << false;
        QTest::newRow("another key") << package << maker.sign(package) << Signer(3).publicKeyBase64() << false;
        QTest::newRow("no signature") << package << QByteArray() << maker.publicKeyBase64() << false;
        QTest::newRow("no key") << package << maker.sign(package) << QString() << false;
    }
    void download()
    {
        QFETCH(QByteArray, served);
        QFETCH(QByteArray, signature);
        QFETCH(QString, key);
        QFETCH(bool, kept);
        // Replaces the key that init() stored. Setting it before the download matters, as the
        // signature is checked when the files arrive.
        props()->setUpdateKey(key);
        server.replies["/pkg.zip"] = {200, served, {}, false};
        if (!signature.isEmpty())
            server.replies["/pkg.zip.sig"] = {200, signature, {}, false};
        // Set by hand to stand for a finished check. State 1 below is needed as well, since it
        // enables pbDownload.
        win->downloadUrl = server.url("/pkg.zip");
        win->setState(1);
        win->form()->pbDownload->click();

        // Package first, then its signature at the same address with ".sig" added. The count holds
        // for refused rows too: a wrong package is only recognised after both requests.
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(server.requests.at(0).target, QByteArray("/pkg.zip"));
        QCOMPARE(server.requests.at(1).target, QByteArray("/pkg.zip.sig"));
        QCOMPARE(server.requests.at(1).headers.value("clientversion"), QByteArray("V1"));
        if (!kept) {
            QCOMPARE(message()->text(), QString("更新包校验失败"));
            // Back to the offer, so the download can be tried again, and neither of the two files
            // stays behind.
            QCOMPARE(win->state, 1);
            QVERIFY(boxes.isEmpty());
            QVERIFY(!QFile::exists(folder + "/update.zip"));
            QVERIFY(!QFile::exists(folder + "/update.zip.sig"));
            return;
        }
        QCOMPARE(readFile(folder + "/update.zip"), served);
        QCOMPARE(readFile(folder + "/update.zip.sig"), signature);
        QCOMPARE(win->state, 3);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QString("现在可以更新版本——点击更新按钮"));
        // nothing reports progress: the bar stays as the state change left it
        QCOMPARE(boxes.first().progress, win->form()->progressBar->minimum() - 1);
        QVERIFY(win->isVisible());
        QCOMPARE(message()->text(), QString("可以更新"));
    }

    // A package that does not arrive or cannot be saved leaves the offer standing, unannounced.
    void downloadFails_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("package missing") << "missing";
        QTest::newRow("http package") << "http";
        QTest::newRow("folder not writable") << "unwritable";
    }
    void downloadFails()
    {
        QFETCH(QString, setup);
        const QByteArray package = goodPackage();
        server.replies["/pkg.zip"] = {200, package, {}, false};
        server.replies["/pkg.zip.sig"] = {200, maker.sign(package), {}, false};
        win->downloadUrl = server.url("/pkg.zip");
        // Each case spoils one thing in a set-up that would otherwise succeed. For "unwritable"
        // the folder does not exist, which prevents saving even when the tests run as a user whom
        // file permissions do not stop.
        if (setup == "missing")
            server.replies.remove("/pkg.zip");
        else if (setup == "http")
            win->downloadUrl = "http://127.0.0.1:" + QString::number(server.serverPort()) + "/pkg.zip";
        else
            UpgradeWin::hooks().folder = root->filePath("no/such/folder");
        win->setState(1);
        // Written by hand so the check below can show that this kind of failure leaves the message
        // alone, unlike a signature that does not verify, which replaces it.
        message()->setText("可以下载");
        win->downloadUpdate();
        QCOMPARE(win->state, 1);
        QCOMPARE(message()->text(), QString("可以下载"));
        QVERIFY(boxes.isEmpty());
        QVERIFY(!QFile::exists(folder + "/update.zip"));
        QVERIFY(!QFile::exists(folder + "/update.zip.sig"));
    }

    // --- the install -----------------------------------------------------------------------

    void install()
    {
        placeDownload(goodPackage());
        // left from an earlier update: replaced whole
        QVERIFY(writeFile(folder + "/update/a/b.txt", QByteArray(2000, 'o')));
        win->form()->pbUpgrade->click();

        QCOMPARE(readFile(folder + "/update/a/b.txt"), allBytes());
        QCOMPARE(readFile(folder + "/update/c/d.txt"), QByteArray("no folder entry before me"));
        QCOMPARE(readFile(folder + "/update/top.txt"), QByteArray("top"));
        const QFileInfo link(folder + "/update/lnk");
        // Both questions are needed: exists() follows a link and is false for one with a missing
        // target, while isSymLink() still sees it.
        QVERIFY(!link.exists() && !link.isSymLink());
        QCOMPARE(launches, QStringList{folder});
        QCOMPARE(exits, QList<int>{0});
        QVERIFY(QFile::exists(folder + "/update.zip"));
    }

    void installRefused_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<QString>("tamper");
        const QByteArray good = goodPackage();
        auto zip = [](const QList<Entry> &entries) { return updatetest::makeZip(entries); };
        QTest::newRow("a byte flipped since") << good << "flip";
        QTest::newRow("signature gone") << good << "unsigned";
        QTest::newRow("key changed since") << good << "rekey";
        QTest::newRow("no key") << good << "nokey";
        QTest::newRow("not an archive") << QByteArray("signed, but no archive") << "";
        // A harmless entry comes first in this and the following archives. Since nothing may
        // change on disk, the names have to be judged before the first file is written.
        QTest::newRow("parent step") << zip({{Entry::File, "ok.txt", "x"}, {Entry::File, "../upgrade.bat", "rm"}})
                                     << "";
        // Counted from "update/", "a" goes one level down and the two parent steps go up two, so
        // the file would land beside "update/" in the program's folder.
        QTest::newRow("parent step inside") << zip({{Entry::File, "ok.txt", "x"}, {Entry::File, "a/../../x", "y"}})
                                            << "";
        QTest::newRow("absolute") << zip({{Entry::File, "ok.txt", "x"}, {Entry::File, "/abs/x", "y"}}) << "";
        QTest::newRow("name the reader would change") << zip({{Entry::File, "ok.txt", "x"}, {Entry::File, ".hidden", "y"}})
                                                      << "";
        // In the three link rows package, signature and key are in order, so the refusal has to
        // come from what already lies in the destination.
        QTest::newRow("folder is a link outside") << good << "linkedFolder";
        QTest::newRow("update is a link outside") << good << "linkedUpdate";
        QTest::newRow("file is a link outside") << good << "linkedFile";
    }
    void installRefused()
    {
        QFETCH(QByteArray, package);
        QFETCH(QString, tamper);
        // Puts a valid download in place first. The changes below then stand for something that
        // happened between download and install, which is why the install has to verify again.
        placeDownload(package);
        const QString outside = root->filePath("outside");
        QVERIFY(QDir().mkpath(outside));
        if (tamper == "flip") {
            QByteArray changed = package;
            changed[50] = char(changed[50] ^ 1);
            QVERIFY(writeFile(folder + "/update.zip", changed));
        } else if (tamper == "unsigned") {
            QVERIFY(QFile::remove(folder + "/update.zip.sig"));
        } else if (tamper == "rekey") {
            props()->setUpdateKey(Signer(5).publicKeyBase64());
        } else if (tamper == "nokey") {
            props()->setUpdateKey(QString());
        } else if (tamper == "linkedFolder") {
            QVERIFY(QDir().mkpath(folder + "/update"));
            // Following this link would write "a/b.txt" of the package into the outside folder.
            QVERIFY(QFile::link(outside, folder + "/update/a"));
        } else if (tamper == "linkedUpdate") {
            QVERIFY(QFile::link(outside, folder + "/update"));
        } else if (tamper == "linkedFile") {
            QVERIFY(QDir().mkpath(folder + "/update"));
            // The target does not exist, so writing through the link would create it, and it would
            // appear in the second snapshot.
            QVERIFY(QFile::link(outside + "/victim.txt", folder + "/update/top.txt"));
        }
        // Taken after the tampering and just before the click, over root rather than folder, so
        // that writes to "outside" are seen as well.
        const QMap<QString, QByteArray> before = tree(root->path());
        win->form()->pbUpgrade->click();
        QCOMPARE(message()->text(), QString("更新包校验失败"));
        QCOMPARE(win->state, 1);
        QCOMPARE(tree(root->path()), before);
        QVERIFY(launches.isEmpty());
        QVERIFY(exits.isEmpty());
    }

    void installerDoesNotStart()
    {
        placeDownload(goodPackage());
        UpgradeWin::hooks().startInstaller = [this](const QString &f) {
            launches << f;
            return false;
        };
        // The archive is accepted and the hook is reached, but it reports failure. The program
        // must then stay open and return to the offer.
        win->installUpdate();
        QCOMPARE(launches, QStringList{folder});
        QCOMPARE(message()->text(), QString("无法启动更新"));
        QCOMPARE(win->state, 1);
        QVERIFY(exits.isEmpty());
    }

    // The installer layer itself: "/bin/sh upgrade.bat", detached, in the program's folder.
    void installerLayer()
    {
        // No "upgrade.bat" exists yet, and the call has to report that instead of starting a shell
        // that would fail later.
        QVERIFY(!com::vorlen::pinwell::update::startInstaller(folder));
        // The script uses a relative name, so its output appears in the folder only if that folder
        // is the working directory.
        QVERIFY(writeFile(folder + "/upgrade.bat", "pwd > started.txt\n"));
        QVERIFY(com::vorlen::pinwell::update::startInstaller(folder));
        // The process is detached, so the result has to be polled for. Waiting for the line end
        // matters because the shell creates the file empty before pwd writes to it.
        QTRY_VERIFY(readFile(folder + "/started.txt").endsWith('\n'));
        // Compared in canonical form, since the temporary folder may be reached through a link and
        // pwd may then print a different spelling of the same place.
        QCOMPARE(QFileInfo(QString::fromLocal8Bit(readFile(folder + "/started.txt").trimmed())).canonicalFilePath(),
                 QFileInfo(folder).canonicalFilePath());
    }

    // The whole road through the buttons: check, download, install.
    void checkDownloadInstall()
    {
        const QByteArray package = goodPackage();
        // With min equal to the stamp the incremental package is chosen. Only part.zip and its
        // signature are served, so choosing the full one would run into a 404.
        serveAnswer(answer(stamp + 10, stamp));
        server.replies["/part.zip"] = {200, package, {}, false};
        server.replies["/part.zip.sig"] = {200, maker.sign(package), {}, false};
        win->form()->pbCheck->click();
        QCOMPARE(win->state, 1);
        win->form()->pbDownload->click();
        QCOMPARE(win->state, 3);
        win->form()->pbUpgrade->click();
        QCOMPARE(readFile(folder + "/update/a/b.txt"), allBytes());
        QCOMPARE(exits, QList<int>{0});
        // One box announces the new version and the other the finished download; the install adds
        // none.
        QCOMPARE(boxes.size(), 2);
    }
};

QTEST_MAIN(TestUpgradeWin)
#include "tst_upgradewin.moc"
