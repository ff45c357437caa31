// The real program under a real X server: started from an empty folder holding a copy of it,
// it writes "config.json" beside itself, asks the first-start question once and never again,
// and titles its window after the document it opened. Xvfb serves the display; xdotool finds
// the windows by title and answers the question.
#include "shell/ui/helpers.h"
#include "storedconfig.h"
#include "support/xsession.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/singledocutil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using com::vorlen::pinwell::doc::SingleDocUtil;

namespace {

const int StartTimeout = 180000; // a sanitizer build starts slowly on a busy machine

} // namespace

class TestProgram : public QObject {
    Q_OBJECT
    XSession x;

    QStringList windows(const QString &title) { return x.windows(title); }
    bool xdo(const QStringList &args) { return x.run(args); }

    // A copy of the program in a folder of its own.
    QString installInto(const QTemporaryDir &dir)
    {
        const QString program = dir.filePath("pinwell");
        if (!QFile::copy(QStringLiteral(PINWELL_PROGRAM), program))
            return QString();
        return program;
    }

    void start(GuardedProcess &process, const QString &program, const QStringList &args)
    {
        x.startProgram(process, program, args);
    }

    void stop(QProcess &process) { XSession::stopProgram(process); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
    }

    void cleanupTestCase() { x.stop(); }

    void firstAndSecondStart()
    {
        QTemporaryDir dir;
        const QString program = installInto(dir);
        QVERIFY(!program.isEmpty());
        const QString config = dir.filePath("config.json");

        GuardedProcess first;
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
        GuardedProcess second;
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
        GuardedProcess first;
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
