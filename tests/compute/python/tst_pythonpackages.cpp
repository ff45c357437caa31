// The package checks against a Python folder made here: its "python3" logs every call with its
// working folder and answers pip's questions from files a test row fills, so each step of the
// check shows in the log.
#include "pythontest.h"

#include "compute/python/packagechecks.h"
#include "windows/output/logwindow.h"

#include <QPlainTextEdit>
#include <QtTest>

using namespace pythontest;
using com::vorlen::pinwell::config::ConfigUtil;

namespace {

// "-m pip --version" prints version.txt, "-m pip list" installed.txt; "-m pip install" runs
// install.sh when there is one (a failing pip), then adds its packages to installed.txt, saying
// so on standard output, and complains on standard error.
const char *const stub = R"(#!/bin/sh
dir=$(dirname "$0")
echo "$(pwd): $*" >> "$dir/calls.log"
case "$*" in
"-m pip --version") cat "$dir/version.txt" ;;
"-m pip list") cat "$dir/installed.txt" ;;
"-m pip install "*)
    [ -f "$dir/install.sh" ] && . "$dir/install.sh"
    shift 3
    for p in "$@"; do echo "$p 1.0" >> "$dir/installed.txt"; echo "Installing $p"; done
    echo "a warning from pip" >&2 ;;
esac
)";

class StubPython {
public:
    StubPython()
    {
        writeFile(folder() + "/python3", stub);
        QFile::setPermissions(folder() + "/python3", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString folder() const { return m_dir.path(); }
    QStringList calls() const
    {
        QStringList lines = QString::fromUtf8(readFile(folder() + "/calls.log")).split('\n');
        lines.removeAll(QString());
        for (QString &line : lines)
            line.replace(folder(), "PY");
        return lines;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

class TestPythonPackages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setInstallSettleTime(0); }

    void checks_data()
    {
        QTest::addColumn<bool>("torch");
        QTest::addColumn<QString>("version");     // what "pip --version" says ("PY" the Python folder)
        QTest::addColumn<QString>("installed");   // what "pip list" says
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("calls");   // "PY" stands for the Python folder
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("logged");  // parts the output window shows

        const QString own = "pip 23.0.1 from PY/lib/python3.11/site-packages/pip (python 3.11)\n";
        const QString all = "Package    Version\n---------- -------\nmatplotlib 3.6.3\nsympy 1.11.1\nscipy 1.10.1\n";
        const QString cwd = QDir::currentPath();
        const QStringList mathInstall{"PY: -m pip install matplotlib sympy scipy"};

        QTest::newRow("its own pip, all there")
            << false << own << all << QList<bool>() << QStringList{cwd + ": -m pip --version", "PY: -m pip list"}
            << QStringList{"info: 已安装成功"} << QStringList();
        QTest::newRow("a --version without \"from\": get-pip.py first")
            << false << "pip 23.0.1\n" << all << QList<bool>()
            << QStringList{cwd + ": -m pip --version", "PY: get-pip.py", "PY: -m pip list"}
            << QStringList{"info: 已安装成功"} << QStringList();
        QTest::newRow("another Python's pip: get-pip.py first")
            << false << "pip 23.0.1 from /usr/lib/python3/dist-packages/pip (python 3.11)\n" << all
            << QList<bool>() << QStringList{cwd + ": -m pip --version", "PY: get-pip.py", "PY: -m pip list"}
            << QStringList{"info: 已安装成功"} << QStringList();
        QTest::newRow("sympy missing, installed on 是, then found")
            << false << own << "matplotlib 3.6.3\nscipy 1.10.1\n" << QList<bool>{true}
            << QStringList{cwd + ": -m pip --version", "PY: -m pip list"} + mathInstall +
                   QStringList{cwd + ": -m pip --version", "PY: -m pip list"}
            << QStringList{"ask: 安装计算库？", "info: 安装完成！将会再检测一遍是否安装成功", "info: 已安装成功"}
            << QStringList{"Installing sympy", "a warning from pip"};
        QTest::newRow("否 ends it")
            << false << own << "matplotlib 3.6.3\n" << QList<bool>{false}
            << QStringList{cwd + ": -m pip --version", "PY: -m pip list"} << QStringList{"ask: 安装计算库？"}
            << QStringList();
        QTest::newRow("\"sympy\" found inside another name")
            << false << own << "matplotlib 1\nsympy-extras 1\nscipy 1\n" << QList<bool>()
            << QStringList{cwd + ": -m pip --version", "PY: -m pip list"} << QStringList{"info: 已安装成功"}
            << QStringList();
        QTest::newRow("torchvision satisfies torch")
            << true << own << "torchvision 0.15\ntorchaudio 2.0\n" << QList<bool>()
            << QStringList{cwd + ": -m pip --version", "PY: -m pip list"} << QStringList{"info: 已安装成功"}
            << QStringList();
        QTest::newRow("torch missing, its own question and install")
            << true << own << "" << QList<bool>{true}
            << QStringList{cwd + ": -m pip --version", "PY: -m pip list",
                           "PY: -m pip install torch torchvision torchaudio", cwd + ": -m pip --version",
                           "PY: -m pip list"}
            << QStringList{"ask: 安装torch机器学习库？", "info: 安装完成！将会再检测一遍是否安装成功", "info: 已安装成功"}
            << QStringList{"Installing torch\nInstalling torchvision\nInstalling torchaudio"};
    }

    void checks()
    {
        QFETCH(bool, torch);
        QFETCH(QString, version);
        QFETCH(QString, installed);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, logged);
        Scope scope;
        StubPython python;
        QVERIFY(writeFile(python.folder() + "/version.txt", QString(version).replace("PY", python.folder()).toUtf8()));
        QVERIFY(writeFile(python.folder() + "/installed.txt", installed.toUtf8()));
        ConfigUtil::currentConfig()->props()->setPythonPath(python.folder());
        LogWindow::instance()->log()->clear();
        Boxes boxes;
        boxes.answers = answers;

        if (torch)
            checkTorchLibraries();
        else
            checkMathLibraries();

        QCOMPARE(python.calls(), calls);
        QCOMPARE(boxes.shown, shown);
        const QString log = LogWindow::instance()->log()->toPlainText();
        for (const QString &part : logged)
            QVERIFY2(log.contains(part), qPrintable(log));
        if (logged.isEmpty())
            QCOMPARE(log, QString());
        // The children found the Python folder first on their PATH, and so does the program.
        QVERIFY(qgetenv("PATH").startsWith(pythonPathPrefix(python.folder()).toLocal8Bit()));
    }

    // pip's output is a new output of its own: it begins on a line of its own after what the
    // output window held, or replaces it ("lastLog").
    void installOutputBeginsItsOwnLines_data()
    {
        QTest::addColumn<bool>("lastLog");
        QTest::addColumn<QString>("expected");
        const QString pip = "Installing matplotlib\nInstalling sympy\nInstalling scipy\n";
        QTest::newRow("lastLog") << true << pip;
        QTest::newRow("all output kept") << false << "语法错误\n" + pip;
    }
    void installOutputBeginsItsOwnLines()
    {
        QFETCH(bool, lastLog);
        QFETCH(QString, expected);
        Scope scope;
        StubPython python;
        const QString own = "pip 23.0.1 from " + python.folder() + "/lib/python3.11/site-packages/pip (python 3.11)\n";
        QVERIFY(writeFile(python.folder() + "/version.txt", own.toUtf8()));
        QVERIFY(writeFile(python.folder() + "/installed.txt", "matplotlib 3.6.3\nscipy 1.10.1\n"));
        ConfigUtil::currentConfig()->props()->setPythonPath(python.folder());
        ConfigUtil::currentConfig()->props()->setLastLog(lastLog);
        LogWindow::instance()->log()->clear();
        // an earlier failure, and the user's click on the menu that starts the check
        LogWindow::showLog(QStringLiteral("语法错误"));
        QTest::mouseClick(LogWindow::instance()->log()->viewport(), Qt::LeftButton);
        Boxes boxes;
        boxes.answers = {true};
        checkMathLibraries();
        QCOMPARE(boxes.shown.last(), QStringLiteral("info: 已安装成功"));
        // its standard error comes with it ("a warning from pip")
        QCOMPARE(LogWindow::instance()->log()->toPlainText().remove(QStringLiteral("a warning from pip\n")), expected);
    }

    // An install that fails says so, not that it completed; pip's words are in the output window,
    // and the check runs again.
    void failedInstall_data()
    {
        QTest::addColumn<QByteArray>("pip");
        QTest::addColumn<QString>("logged");
        QTest::newRow("refused by a system Python")
            << QByteArray("echo 'error: externally-managed-environment' >&2; exit 1") << "externally-managed-environment";
        QTest::newRow("no such package")
            << QByteArray("echo 'ERROR: No matching distribution found for scipy' >&2; exit 1")
            << "No matching distribution";
        QTest::newRow("killed") << QByteArray("echo 'Collecting scipy'; kill -9 $$") << "Collecting scipy";
    }
    void failedInstall()
    {
        QFETCH(QByteArray, pip);
        QFETCH(QString, logged);
        Scope scope;
        StubPython python;
        const QString own = "pip 23.0.1 from " + python.folder() + "/lib/python3.11/site-packages/pip (python 3.11)\n";
        QVERIFY(writeFile(python.folder() + "/version.txt", own.toUtf8()));
        QVERIFY(writeFile(python.folder() + "/installed.txt", "matplotlib 3.6.3\nscipy 1.10.1\n"));
        QVERIFY(writeFile(python.folder() + "/install.sh", pip));
        ConfigUtil::currentConfig()->props()->setPythonPath(python.folder());
        LogWindow::instance()->log()->clear();
        Boxes boxes;
        boxes.answers = {true, false};
        checkMathLibraries();
        QCOMPARE(boxes.shown, (QStringList{"ask: 安装计算库？", "info: 安装失败！原因见“输出”窗口，将会再检测一遍是否安装成功",
                                           "ask: 安装计算库？"}));
        QCOMPARE(python.calls().size(), 5); // the install, then the check again
        QVERIFY(LogWindow::instance()->log()->toPlainText().contains(logged));
    }

    // Debian's interpreter through the built py/default: its pip is not the folder's own, its
    // packages (python3-matplotlib, -sympy, -scipy) are listed all the same.
    void debianPython()
    {
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        Boxes boxes;
        checkMathLibraries();
        QCOMPARE(boxes.shown, QStringList{"info: 已安装成功"});
    }

    void withoutInterpreter()
    {
        Scope scope;
        ConfigUtil::currentConfig()->props()->setPythonPath("/no/such/python");
        Boxes boxes;
        checkMathLibraries();
        QCOMPARE(boxes.shown, QStringList{"info: 缺少python.exe, 请检查 设置——Python 路径！"});
        QCOMPARE(qgetenv("PATH"), scope.originalPath());
    }

    void ownPip_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("own");
        QTest::newRow("below the folder") << "pip 23 from /opt/py/lib/python3.11/site-packages/pip (python 3.11)" << true;
        QTest::newRow("any minor version") << "pip 9 from /opt/py/lib/python3.7/site-packages/pip (python 3.7)" << true;
        QTest::newRow("blanks around the place") << "pip 23 from   /opt/py/lib/python3.11/site-packages/pip   (x)" << true;
        QTest::newRow("another folder") << "pip 23 from /opt/py2/lib/python3.11/site-packages/pip (python 3.11)" << false;
        QTest::newRow("Debian's place") << "pip 23 from /usr/lib/python3/dist-packages/pip (python 3.11)" << false;
        QTest::newRow("no from") << "pip 23 /opt/py/lib/python3.11/site-packages/pip (python 3.11)" << false;
        QTest::newRow("no parenthesis") << "pip 23 from /opt/py/lib/python3.11/site-packages/pip" << false;
        QTest::newRow("parenthesis before from") << "(pip) from /opt/py/lib/python3.11/site-packages/pip" << false;
        QTest::newRow("nothing") << "" << false;
    }

    void ownPip()
    {
        QFETCH(QString, output);
        QFETCH(bool, own);
        QCOMPARE(isOwnPip(output, "/opt/py"), own);
    }
};

QTEST_MAIN(TestPythonPackages)
#include "tst_pythonpackages.moc"
