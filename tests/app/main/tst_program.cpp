// The real program under a real X server: started from an empty folder holding a copy of it,
// it writes "config.json" beside itself, asks the first-start question once and never again,
// and titles its window after the document it opened. Xvfb serves the display; xdotool finds
// the windows by title and answers the question.
#include "app/ui/helpers.h"
#include "storedconfig.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/singledocutil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using com::vorlen::pinwell::doc::SingleDocUtil;

namespace {

const int StartTimeout = 180000; // a sanitizer build starts slowly on a busy machine

} // namespace

class TestProgram : public QObject {
    Q_OBJECT
    QProcess xvfb;
    QString display;
    QString xdotool;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        // Ended by a signal: there is no exit at which to look for leaks.
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        return env;
    }

    // The visible windows whose title is exactly `title`.
    QStringList windows(const QString &title)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(xdotool, {"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    bool xdo(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(xdotool, args);
        return p.waitForFinished() && p.exitCode() == 0;
    }

    // A copy of the program in a folder of its own.
    QString installInto(const QTemporaryDir &dir)
    {
        const QString program = dir.filePath("pinwell");
        if (!QFile::copy(QStringLiteral(PINWELL_PROGRAM), program))
            return QString();
        return program;
    }

    void start(QProcess &process, const QString &program, const QStringList &args)
    {
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, args);
    }

    void stop(QProcess &process)
    {
        process.terminate();
        if (!process.waitForFinished(30000))
            process.kill();
        process.waitForFinished();
    }

private slots:
    void initTestCase()
    {
        const QString server = QStandardPaths::findExecutable("Xvfb");
        xdotool = QStandardPaths::findExecutable("xdotool");
        QVERIFY2(!server.isEmpty(), "Xvfb is missing (scripts/packages.txt)");
        QVERIFY2(!xdotool.isEmpty(), "xdotool is missing (scripts/packages.txt)");
        // The server picks a free display and writes its number to us.
        xvfb.start(server, {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"});
        QVERIFY(xvfb.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(xvfb.canReadLine() || xvfb.state() != QProcess::Running, 60000);
        const QString number = QString::fromLatin1(xvfb.readLine()).trimmed();
        QVERIFY2(!number.isEmpty(), "Xvfb did not start");
        display = ":" + number;
    }

    void cleanupTestCase()
    {
        xvfb.terminate();
        xvfb.waitForFinished();
    }

    void firstAndSecondStart()
    {
        QTemporaryDir dir;
        const QString program = installInto(dir);
        QVERIFY(!program.isEmpty());
        const QString config = dir.filePath("config.json");

        QProcess first;
        start(first, program, {});
        QStringList question;
        QTRY_VERIFY_WITH_TIMEOUT(!(question = windows("提示")).isEmpty() || first.state() == QProcess::NotRunning,
                                 StartTimeout);
        QCOMPARE(question.size(), 1);
        // Stored before the question.
        QCOMPARE(storedValue(config, "props", "version").toDouble(), double(buildStamp()));
        QVERIFY(xdo({"windowfocus", "--sync", question.first()}));
        // "否" (Escape): looking is the default, so only a stored answer reads false.
        QVERIFY(xdo({"key", "--clearmodifiers", "Escape"}));
        QTRY_VERIFY_WITH_TIMEOUT(!windows("未命名*").isEmpty(), StartTimeout);
        // The first document's initialisation stored the answer beside the version.
        QTRY_COMPARE_WITH_TIMEOUT(storedValue(config, "options", "checkUpdate").toBool(), false, StartTimeout);
        QCOMPARE(storedValue(config, "props", "version").toDouble(), double(buildStamp()));
        stop(first);

        // The question comes before the window exists and blocks it: a window means no question.
        QProcess second;
        start(second, program, {});
        QTRY_VERIFY_WITH_TIMEOUT(!windows("未命名*").isEmpty() || second.state() == QProcess::NotRunning,
                                 StartTimeout);
        QVERIFY(!windows("未命名*").isEmpty());
        QVERIFY(windows("提示").isEmpty());
        stop(second);
    }

    // The first argument is opened; the rest are ignored.
    void documentArgument()
    {
        QTemporaryDir dir;
        const QString program = installInto(dir);
        QVERIFY(!program.isEmpty());
        const QString document = dir.filePath("plan.draft");
        SingleDocUtil::currentDocument();
        QVERIFY(SingleDocUtil::instance()->save(document));
        // A configuration of this build, so that nothing is asked.
        QProcess first;
        start(first, program, {document, dir.filePath("ignored.draft")});
        QTRY_VERIFY_WITH_TIMEOUT(!windows("提示").isEmpty() || !windows("plan.draft").isEmpty(), StartTimeout);
        if (!windows("提示").isEmpty()) {
            QVERIFY(xdo({"windowfocus", "--sync", windows("提示").first()}));
            QVERIFY(xdo({"key", "--clearmodifiers", "Escape"})); // "否"
        }
        QTRY_VERIFY_WITH_TIMEOUT(!windows("plan.draft").isEmpty(), StartTimeout);
        QVERIFY(windows("ignored.draft").isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("ignored.draft")));
        stop(first);
    }
};

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
