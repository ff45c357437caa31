// The script runner with the real interpreter (Debian's, through py/default): what a run returns,
// where the Python folder and the work folder are found, the PATH children get, and what happens
// when something is missing.
#include "pythontest.h"

#include "compute/python/pythonrunner.h"
#include "shell/ui/helpers.h"

#include <QtTest>

using namespace pythontest;
using com::vorlen::pinwell::config::ConfigUtil;

class TestPythonRunner : public QObject {
    Q_OBJECT

private slots:
    void results_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("exact");      // the whole result, unless null
        QTest::addColumn<QStringList>("holds");  // parts the result has
        QTest::addColumn<QStringList>("lacks");  // parts it must not have

        QTest::newRow("output") << "print(1+1)" << "2\n" << QStringList() << QStringList();
        QTest::newRow("empty script") << "" << "" << QStringList() << QStringList();
        QTest::newRow("output is UTF-8") << "print('显示 ü')" << "显示 ü\n" << QStringList() << QStringList();
        QTest::newRow("a warning wins over the output")
            << "import warnings\nprint('printed')\nwarnings.warn('careful')" << QString()
            << QStringList{"UserWarning: careful"} << QStringList{"printed"};
        QTest::newRow("an exception gives its traceback")
            << "print('before')\n1/0" << QString() << QStringList{"Traceback", "ZeroDivisionError"}
            << QStringList{"before"};
        QTest::newRow("children are told UTF-8, no figure windows, no buffering")
            << "import os\nprint(os.environ['PYTHONIOENCODING'], os.environ['MPLBACKEND'], "
               "os.environ['PYTHONUNBUFFERED'])"
            << "utf-8 Agg 1\n" << QStringList() << QStringList();
    }

    void results()
    {
        QFETCH(QString, script);
        QFETCH(QString, exact);
        QFETCH(QStringList, holds);
        QFETCH(QStringList, lacks);
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        Boxes boxes;

        const QString result = runPython(script);
        if (!exact.isNull())
            QCOMPARE(result, exact);
        for (const QString &part : holds)
            QVERIFY2(result.contains(part), qPrintable(result));
        for (const QString &part : lacks)
            QVERIFY2(!result.contains(part), qPrintable(result));
        QCOMPARE(boxes.shown, QStringList());
        // The script that ran stays in the work folder, as UTF-8.
        QCOMPARE(readFile(area.workFolder() + "/__pinwell.py"), script.toUtf8());
    }

    // A script waiting on its input runs into the time limit; what it printed until then is the
    // result and the child does not outlive the call.
    void timeLimitKeepsWhatWasPrinted()
    {
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        setPythonTimeLimit(2000);
        const QString pidFile = area.folder() + "/pid";
        const QString script = QString("import os\nopen(r'%1', 'w').write(str(os.getpid()))\n"
                                       "print('before')\ninput()\nprint('after')\n").arg(pidFile);
        QCOMPARE(runPython(script), QString("before\n"));
        const QByteArray pid = readFile(pidFile);
        QVERIFY(!pid.isEmpty());
        QVERIFY2(!QFile::exists("/proc/" + pid), pid.constData());
    }

    // The default "/py/default" is no folder of its own: found below the program's folder, whose
    // folder and "bin" then lead the PATH, of the child and of the program, once however many runs.
    void pathPrefixAddedOnce()
    {
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        QCOMPARE(ConfigUtil::currentConfig()->props()->pythonPath(), QString("/py/default"));
        const QString folder = area.folder() + "/py/default";
        const QString prefix = folder + ":" + folder + "/bin:";
        QCOMPARE(pythonPathPrefix(folder), prefix);

        const QString first = runPython("import os\nprint(os.environ['PATH'])");
        QCOMPARE(first, prefix + QString::fromLocal8Bit(scope.originalPath()) + "\n");
        const QString second = runPython("import os\nprint(os.environ['PATH'])");
        QCOMPARE(second, first);
        const QString path = QString::fromLocal8Bit(qgetenv("PATH"));
        QVERIFY(path.startsWith(prefix));
        QCOMPARE(path.count(prefix), 1);
    }

    // With "localPython" the PATH is left alone and "python3" is whichever it finds (here only
    // the built py/default, so still Debian's).
    void localPythonLeavesPathAlone()
    {
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        ConfigUtil::currentConfig()->props()->setLocalPython(true);
        qputenv("PATH", buildPython().toLocal8Bit());
        QCOMPARE(runPython("import os, sys\nprint(os.environ['PATH'])"), buildPython() + "\n");
        QCOMPARE(QString::fromLocal8Bit(qgetenv("PATH")), buildPython());
    }

    // The program's folder comes first; then the PATH entries, trimmed, empty ones kept.
    void workFolderFromPathEntries()
    {
        Scope scope;
        QTemporaryDir program;
        QTemporaryDir root;
        QVERIFY(writeFile(root.path() + "/py/ext/latex2svg.py", ""));
        setProgramFolder(program.path());
        ConfigUtil::currentConfig()->props()->setPythonPath(buildPython());

        qputenv("PATH", QString("/no/such/folder::  " + root.path() + "/  :/usr/bin").toLocal8Bit());
        QCOMPARE(findWorkFolder(), root.path() + "/py/ext");
        Boxes boxes;
        QCOMPARE(runPython("print(3)"), QString("3\n"));
        QCOMPARE(readFile(root.path() + "/py/ext/__pinwell.py"), QByteArray("print(3)"));

        QVERIFY(writeFile(program.path() + "/py/ext/latex2svg.py", ""));
        QCOMPARE(findWorkFolder(), program.path() + "/py/ext");
        QCOMPARE(boxes.shown, QStringList());
    }

    void missing_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("no interpreter") << "interpreter"
                                        << QStringList{"info: 缺少python.exe, 请检查 设置——Python 路径！"};
        QTest::newRow("no work folder") << "work folder"
                                        << QStringList{"info: 缺少py/ext/latex2svg.py, 请重新安装！"};
        QTest::newRow("script cannot be written") << "script" << QStringList{"info: 无法写入%1/__pinwell.py"};
        QTest::newRow("interpreter cannot start") << "start" << QStringList();
    }

    // Each ends the run with the empty text, and no earlier script answers instead.
    void missing()
    {
        QFETCH(QString, situation);
        QFETCH(QStringList, shown);
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        QTemporaryDir other;
        auto *props = ConfigUtil::currentConfig()->props();
        QCOMPARE(runPython("print('previous')"), QString("previous\n"));
        if (situation == "interpreter") {
            props->setPythonPath("/no/such/python");
        } else if (situation == "work folder") {
            setProgramFolder(other.path());
            props->setPythonPath(area.pythonFolder());
            qputenv("PATH", "/no/such/folder");
        } else if (situation == "script") {
            QVERIFY(QFile::remove(area.workFolder() + "/__pinwell.py"));
            QVERIFY(QDir().mkdir(area.workFolder() + "/__pinwell.py"));
        } else {
            QVERIFY(writeFile(other.path() + "/python3", "#!/bin/sh\necho previous\n"));
            QFile::setPermissions(other.path() + "/python3", QFile::ReadOwner | QFile::WriteOwner);
            props->setPythonPath(other.path());
        }
        for (QString &line : shown)
            line.replace("%1", area.workFolder());
        Boxes boxes;
        QCOMPARE(runPython("print('now')"), QString());
        QCOMPARE(boxes.shown, shown);
    }
};

QTEST_MAIN(TestPythonRunner)
#include "tst_pythonrunner.moc"
