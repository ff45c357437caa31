/*
 * Drives an update through one state number that decides which buttons can be pressed.
 * checkVersion compares build numbers and leaves the package's address in downloadUrl,
 * downloadUpdate turns that address into two files beside the program, and installUpdate works
 * from those files alone. The network steps share sendRequestBytes, which waits in a local event
 * loop, so the window stays alive while a step is under way. Settings come from the current
 * configuration, and the hooks are consulted at the moment of use.
 */
#include "tools/update/upgradewin.h"

#include "docmodel/config/configutil.h"
#include "shell/ui/helpers.h"
#include "tools/update/installerlauncher.h"
#include "tools/update/packagecheck.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QUrl>
#include <QUuid>
#include <QtGui/private/qzipreader_p.h>

using com::vorlen::pinwell::config::ConfigProps;
using com::vorlen::pinwell::config::ConfigUtil;
namespace update = com::vorlen::pinwell::update;

namespace {

ConfigProps *configProps() { return ConfigUtil::currentConfig()->props(); }

QString packagePath() { return UpgradeWin::programFolder() + QStringLiteral("/update.zip"); }
QString signaturePath() { return packagePath() + QStringLiteral(".sig"); }

// Only https addresses with a host are fetched.
bool httpsUrl(const QString &text, QUrl *url)
{
    *url = QUrl(text, QUrl::TolerantMode);
    // QUrl stores the scheme in lower case, so "HTTPS" passes too; an address without a scheme
    // does not.
    return url->isValid() && url->scheme() == QLatin1String("https") && !url->host().isEmpty();
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and renames it in commit(). After a short write
    // commit() is not reached, and an earlier file at `path` stays as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QByteArray readWhole(const QString &path)
{
    // A file that cannot be opened reads as empty; an empty signature then fails the 64-byte size
    // test in signatureVerifies.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Nothing on the way from `root` to root/relative may be a link: writing through one would
// land outside the folder.
bool reachedWithoutLinks(const QString &root, const QString &relative)
{
    // Tests the root and then each longer path: for "a/b" these are root, root/a and root/a/b. A
    // step that does not exist yet is no link and passes, as on a first installation.
    QString path = root;
    if (QFileInfo(path).isSymLink())
        return false;
    for (const QString &step : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + step;
        if (QFileInfo(path).isSymLink())
            return false;
    }
    return true;
}

// Every entry the reader lists under the name the archive stores, each inside `target`, all
// checked before anything is written.
bool unpackable(const QZipReader &zip, const QByteArray &archive, const QString &target)
{
    QStringList names;
    if (!zip.isReadable() || zip.status() != QZipReader::NoError || !update::zipEntryNames(archive, &names))
        return false;
    const QVector<QZipReader::FileInfo> entries = zip.fileInfoList();
    if (entries.size() != names.size())
        return false;
    // The two lists are paired by index, which works because both follow the order of the central
    // directory. The equal sizes tested above keep names.at(i) in range.
    for (int i = 0; i < entries.size(); ++i) {
        QString stored = names.at(i);
        if (!update::isContainedEntryName(stored))
            return false;
        // The reader lists folders without their closing slash, so a stored "lib/" has to be
        // compared as "lib".
        if (stored.endsWith(QLatin1Char('/')))
            stored.chop(1);
        // The reader trims leading dots and slashes from what it lists; a name it changed would
        // be written somewhere else than the archive says, or its contents not found.
        if (entries.at(i).filePath != stored)
            return false;
        // Entries that are neither folder nor file, such as links, are skipped by installUpdate,
        // so their path needs no test here.
        if ((entries.at(i).isDir || entries.at(i).isFile) && !reachedWithoutLinks(target, stored))
            return false;
    }
    return true;
}

} // namespace

QString platformTag() { return QStringLiteral("winX64"); }

void Ui_UpgradeWin::setupUi(QWidget *w)
{
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("UpgradeWin"));
    w->resize(612, 256);
    // The widgets are children of `w`, which deletes them; the form only keeps pointers to them.
    auto button = [w](const char *name, const QString &text, const QRect &geometry) {
        auto *b = new QPushButton(w);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(geometry);
        b->setText(text);
        return b;
    };
    auto label = [w](const char *name, const QRect &geometry) {
        auto *l = new QLabel(w);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(geometry);
        return l;
    };
    progressBar = new QProgressBar(w);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setGeometry(50, 60, 531, 23);
    progressBar->setValue(24);
    pbUpgrade = button("pbUpgrade", QStringLiteral("更  新"), QRect(410, 120, 93, 28));
    pbStop = button("pbStop", QStringLiteral("停  止"), QRect(410, 160, 93, 28));
    pbDownload = button("pbDownload", QStringLiteral("下  载"), QRect(240, 120, 93, 28));
    pbCheck = button("pbCheck", QStringLiteral("检测版本"), QRect(50, 120, 93, 28));
    pbCheck->setFlat(false);
    lblMsg = label("lblMsg", QRect(60, 15, 471, 31));
    pbManual = button("pbManual", QStringLiteral("手动下载"), QRect(240, 160, 93, 28));
    lblMsg_2 = label("lblMsg_2", QRect(60, 55, 471, 31));
    checkBox = new QCheckBox(w);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    checkBox->setGeometry(70, 200, 331, 41);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(16);
    checkBox->setFont(font);
    checkBox->setText(QStringLiteral("启动时，检测版本"));
    w->setWindowTitle(QStringLiteral("软件更新"));
    // Must come last: it finds the children by object name and ties, for example, "pbCheck" to
    // on_pbCheck_clicked. Renaming a widget or a slot alone silently breaks the connection.
    QMetaObject::connectSlotsByName(w);
}

UpgradeWin::UpgradeWin(QWidget *parent) : CustomWidget(parent), ui(new Ui_UpgradeWin)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    closeOnEscape = true;
    // Setting the box from code emits no clicked(), so on_checkBox_clicked does not write the
    // option back.
    ui->checkBox->setChecked(ConfigUtil::currentConfig()->options()->checkUpdate());
    setState(0);
}

// Frees only the struct of pointers; the widgets go with the window as its children.
UpgradeWin::~UpgradeWin() { delete ui; }

// One set of hooks for the whole process, made on first use and handed out by reference, so a
// change reaches windows that already exist.
UpgradeHooks &UpgradeWin::hooks()
{
    static UpgradeHooks installed;
    return installed;
}

QString UpgradeWin::serviceBase()
{
    // Trailing slashes are dropped because the request path is appended with a leading one; a base
    // ending in "//" loses both.
    QString base = hooks().serviceBase.isEmpty() ? QStringLiteral(PINWELL_UPDATE_SERVICE) : hooks().serviceBase;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString UpgradeWin::downloadPage() { return QStringLiteral(PINWELL_DOWNLOAD_PAGE); }

QString UpgradeWin::programFolder()
{
    return hooks().folder.isEmpty() ? QCoreApplication::applicationDirPath() : hooks().folder;
}

void UpgradeWin::setState(int n)
{
    // Everything is switched off first and each case enables only what it allows, so state 2
    // leaves check, download and upgrade disabled. The message line is not touched, which lets
    // callers set it before or after this call.
    state = n;
    ui->progressBar->reset();
    ui->pbStop->hide();
    ui->pbCheck->setEnabled(false);
    ui->pbDownload->setEnabled(false);
    ui->pbUpgrade->setEnabled(false);
    QPushButton *focus = nullptr;
    switch (n) {
    case 0:
        focus = ui->pbCheck;
        break;
    case 1:
        ui->pbCheck->setEnabled(true);
        focus = ui->pbDownload;
        break;
    case 3:
        ui->pbCheck->setEnabled(true);
        focus = ui->pbUpgrade;
        break;
    default:
        break;
    }
    // Enabled before it is focused, since a disabled widget does not accept the focus.
    if (focus) {
        focus->setEnabled(true);
        focus->setFocus(Qt::OtherFocusReason);
    }
}

void UpgradeWin::checkVersion()
{
    ConfigProps *props = configProps();
    // The id is made once and kept in the configuration, so later checks send the same one.
    if (props->installationId().isEmpty())
        props->modifyInstallationId(QUuid::createUuid().toString());
    ui->lblMsg->clear();

    auto fail = [this] {
        ui->lblMsg->setText(QStringLiteral("未能获取新版本信息"));
        setState(0);
    };
    const quint32 stamp = buildStamp();
    const QString url = serviceBase()
                        + QStringLiteral("/v1.1/update-dev.json?req=%1&ver=%2")
                              .arg(props->installationId(), QString::number(stamp));
    QString error;
    QString reply;
    if (!sendRequest(url, false, QString(), &error, &reply))
        return fail();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8(), &parseError);
    if (document.isNull() || parseError.error != QJsonParseError::NoError || !document.isObject())
        return fail();
    const QJsonObject answer = document.object();
    const QString fullKey = QStringLiteral("all_") + platformTag();
    const QString partKey = QStringLiteral("update_") + platformTag();
    // All four keys are required even when no update turns out to be due; an answer lacking one
    // counts as a failed check.
    for (const QString &key : {QStringLiteral("version"), QStringLiteral("min"), partKey, fullKey}) {
        if (!answer.contains(key))
            return fail();
    }
    const quint32 version = quint32(answer.value(QStringLiteral("version")).toInt());
    const quint32 min = quint32(answer.value(QStringLiteral("min")).toInt());
    if (stamp < version) {
        // With version 120 and min 100, build 90 is offered the "all_" package and build 110 the
        // "update_" one; build 120 is not below the version and gets no offer.
        const QString address = answer.value(stamp < min ? fullKey : partKey).toString();
        // A package that would not be fetched is no offer.
        QUrl checked;
        if (!httpsUrl(address, &checked))
            return fail();
        downloadUrl = address;
        setState(1);
        showInformation(QStringLiteral("你有新版本可以下载"));
        CustomWidget::showAt(this);
        activateWindow();
        ui->lblMsg->setText(QStringLiteral("可以下载"));
        return;
    }
    setState(0);
    ui->lblMsg->setText(QStringLiteral("已是最新版本"));
}

void UpgradeWin::downloadUpdate()
{
    // Set before the first request because its event loop keeps delivering clicks: with the button
    // disabled, a second download cannot start inside this one.
    setState(2);
    QString error;
    QByteArray package;
    if (!sendRequestBytes(downloadUrl, false, QString(), &error, &package)) {
        setState(1);
        return;
    }
    QByteArray signature;
    // Both parts are still only in memory here. The signature is expected at the package's address
    // with ".sig" appended, and failing to fetch it is treated like a wrong one.
    if (!sendRequestBytes(downloadUrl + QStringLiteral(".sig"), false, QString(), &error, &signature)
        || !update::signatureVerifies(package, signature, configProps()->updateKey()))
        return failInstall(QStringLiteral("更新包校验失败"));
    if (!writeWhole(packagePath(), package)) {
        setState(1);
        return;
    }
    // If the signature cannot be saved, the new package is removed again, so that it is not left
    // beside a missing or older signature.
    if (!writeWhole(signaturePath(), signature)) {
        QFile::remove(packagePath());
        setState(1);
        return;
    }
    setState(3);
    showInformation(QStringLiteral("现在可以更新版本——点击更新按钮"));
    CustomWidget::showAt(this);
    activateWindow();
    ui->lblMsg->setText(QStringLiteral("可以更新"));
}

void UpgradeWin::installUpdate()
{
    // What is unpacked is the very bytes that were verified, not the file read a second time.
    QByteArray package = readWhole(packagePath());
    // The files may have changed on disk since the download, so the earlier verification does not
    // count here.
    if (!update::signatureVerifies(package, readWhole(signaturePath()), configProps()->updateKey()))
        return failInstall(QStringLiteral("更新包校验失败"));
    const QString folder = programFolder();
    const QString target = folder + QStringLiteral("/update");
    // The buffer reads straight from `package` and the reader from the buffer, so `package` must
    // stay unchanged and the three must keep this order of declaration.
    QBuffer buffer(&package);
    buffer.open(QIODevice::ReadOnly);
    QZipReader zip(&buffer);
    // Runs over the whole archive before the first folder is made; a single refused entry
    // therefore leaves the disk untouched.
    if (!unpackable(zip, package, target))
        return failInstall(QStringLiteral("更新包校验失败"));

    QDir().mkpath(target);
    for (const QZipReader::FileInfo &entry : zip.fileInfoList()) {
        const QString path = target + QLatin1Char('/') + entry.filePath;
        if (entry.isDir) {
            QDir().mkpath(path);
        } else if (entry.isFile) {
            // Archives need not list the folders of their files.
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(zip.fileData(entry.filePath));
        }
    }
    zip.close();

    // The program ends only once the installer has started. A refusal keeps it running, with the
    // unpacked files left in place.
    const bool started = hooks().startInstaller ? hooks().startInstaller(folder) : update::startInstaller(folder);
    if (!started)
        return failInstall(QStringLiteral("无法启动更新"));
    if (hooks().exit)
        hooks().exit(0);
    else
        QCoreApplication::exit(0);
}

void UpgradeWin::failInstall(const QString &message)
{
    // downloadUrl is kept, so state 1 lets the user fetch the same package again without a new
    // check.
    setState(1);
    ui->lblMsg->setText(message);
}

bool UpgradeWin::sendRequest(const QString &url, bool post, const QString &body, QString *error, QString *reply)
{
    QByteArray bytes;
    // The text is decoded on failure as well, so the caller can still read the body of an error
    // answer.
    const bool ok = sendRequestBytes(url, post, body, error, &bytes);
    *reply = QString::fromUtf8(bytes);
    return ok;
}

bool UpgradeWin::sendRequestBytes(const QString &url, bool post, const QString &body, QString *error,
                                  QByteArray *reply)
{
    reply->clear();
    QUrl target;
    // Tested here again because the package and signature addresses come from the service's answer
    // and every request passes this point.
    if (!httpsUrl(url, &target)) {
        *error = QStringLiteral("not an https address: ") + url;
        return false;
    }
    QNetworkRequest request(target);
    request.setRawHeader("CLIENTVERSION", "V1");
    // A redirect is an answer of its own (3xx), never followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Without a limit a silent server would hold the loop below open; on timeout Qt aborts the
    // request, which still emits finished().
    request.setTransferTimeout(hooks().timeoutMs);
    if (!hooks().trustedCertificates.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // The extra authorities are added to the default ones, which stay valid.
        ssl.setCaCertificates(ssl.caCertificates() + hooks().trustedCertificates);
        request.setSslConfiguration(ssl);
    }
    // The manager is the parent of the reply and frees it on return, so all that is needed from
    // `answer` must be read before then.
    QNetworkAccessManager manager;
    QNetworkReply *answer = post ? manager.post(request, body.toLocal8Bit()) : manager.get(request);
    QEventLoop loop;
    connect(answer, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply had already finished, its signal would have gone by before the loop ran, and
    // exec() would wait with nothing to end it.
    if (!answer->isFinished())
        loop.exec();
    // Read ahead of the error test so that the body is delivered for failures too.
    if (answer->isOpen())
        *reply = answer->readAll();
    if (answer->error() != QNetworkReply::NoError) {
        *error = answer->errorString();
        return false;
    }
    // A redirect is no network error under the manual policy, so a 302 gets this far and is
    // refused by the range test.
    const int status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        *error = QStringLiteral("HTTP status %1").arg(status);
        return false;
    }
    return true;
}

void UpgradeWin::on_pbUpgrade_clicked() { installUpdate(); }

void UpgradeWin::on_pbStop_clicked() {}

void UpgradeWin::on_pbDownload_clicked() { downloadUpdate(); }

void UpgradeWin::on_pbCheck_clicked() { checkVersion(); }

void UpgradeWin::updateDataReadProgress(qlonglong received, qlonglong total)
{
    ui->progressBar->setRange(0, int(total));
    ui->progressBar->setValue(int(received));
}

void UpgradeWin::on_pbManual_clicked() { openUrl(downloadPage()); }

void UpgradeWin::on_checkBox_clicked()
{
    // By the time clicked() arrives the box has already changed, so isChecked() is the new choice.
    ConfigUtil::currentConfig()->options()->modifyCheckUpdate(ui->checkBox->isChecked());
}
