// The update window ("软件更新"): asks the update service whether a newer build exists,
// downloads the package it offers with the package's signature, and installs it by unpacking it
// into "update/" beside the program and handing over to "upgrade.bat" while the program quits.
// Only https is spoken, and nothing is written or run unless its signature verifies against the
// configuration's "updateKey".
#pragma once

#include "shell/ui/customwidget.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

// The form, built in code.
struct Ui_UpgradeWin {
    QProgressBar *progressBar = nullptr;
    QPushButton *pbUpgrade = nullptr;
    QPushButton *pbStop = nullptr;
    QPushButton *pbDownload = nullptr;
    QPushButton *pbCheck = nullptr;
    QLabel *lblMsg = nullptr;
    QPushButton *pbManual = nullptr;
    QLabel *lblMsg_2 = nullptr;
    QCheckBox *checkBox = nullptr;
    void setupUi(QWidget *w);
};

// The outside world of the window, which tests replace: the service's base address, extra
// certificate authorities, how long a request may wait for an answer, the program's folder, how
// the installer is started and how the program ends.
struct UpgradeHooks {
    QString serviceBase; // empty: the build setting
    QString folder;      // empty: the program's folder
    QList<QSslCertificate> trustedCertificates;
    int timeoutMs = 30000;
    // Starts the installer in the given folder; true when it started.
    std::function<bool(const QString &folder)> startInstaller;
    std::function<void(int code)> exit;
};

class UpgradeWin : public CustomWidget {
    Q_OBJECT
public:
    explicit UpgradeWin(QWidget *parent);
    ~UpgradeWin() override;

    // Asks the service for the newest build and offers its package when it is newer.
    void checkVersion();
    // Fetches the offered package and its signature; both are saved only when they verify.
    void downloadUpdate();
    // Verifies the saved package again, unpacks it into "update/", starts the installer and
    // ends the program; on any failure the program keeps running in state 1.
    void installUpdate();
    // 0 idle, 1 a newer build is offered, 2 downloading, 3 the package is saved.
    void setState(int n);

    // One https request, waited for; true when it was answered with a 2xx status. The body is
    // delivered whatever the outcome; `error` gets the reason of a failure.
    bool sendRequest(const QString &url, bool post, const QString &body, QString *error, QString *reply);
    bool sendRequestBytes(const QString &url, bool post, const QString &body, QString *error, QByteArray *reply);

    int state = 0;
    QString downloadUrl;

    static UpgradeHooks &hooks();
    // The service's base address in force (the build setting unless a hook replaced it).
    static QString serviceBase();
    // The page the manual download opens.
    static QString downloadPage();
    // Where "update.zip" is saved and "update/" made, and where the installer starts.
    static QString programFolder();

    Ui_UpgradeWin *form() const { return ui; }

public slots:
    void on_pbUpgrade_clicked();
    void on_pbStop_clicked();
    void on_pbDownload_clicked();
    void on_pbCheck_clicked();
    void updateDataReadProgress(qlonglong received, qlonglong total);
    void on_pbManual_clicked();
    void on_checkBox_clicked();

private:
    // The state after a refused package or installer, with the reason on the message line.
    void failInstall(const QString &message);

    Ui_UpgradeWin *ui = nullptr;
};

// The key the service uses for this system's packages.
QString platformTag();
