// The window's parts reach the Python package checks: each item runs its own check. A made-up
// "python3" lists only the torch packages, so the math check asks to install and the torch check
// is satisfied.
#include "app/main/mainwindowassembly.h"
#include "docmodel/config/configtestutil.h"
#include "shell/ui/helpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPythonChecks : public QObject {
    Q_OBJECT
private slots:
    void eachItemRunsItsCheck_data()
    {
        QTest::addColumn<bool>("torch");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("计算库") << false << QStringList{"安装计算库？"};
        QTest::newRow("机器学习库") << true << QStringList{"已安装成功"};
    }

    void eachItemRunsItsCheck()
    {
        QFETCH(bool, torch);
        QFETCH(QStringList, shown);
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir python;
        QFile stub(python.filePath("python3"));
        QVERIFY(stub.open(QIODevice::WriteOnly));
        stub.write("#!/bin/sh\ncase \"$*\" in \"-m pip list\") echo torch torchvision torchaudio ;; esac\n");
        stub.close();
        stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        configtest::freshConfig()->props()->setPythonPath(python.path());
        QStringList boxes;
        setDialogAnswerHook([&boxes](const DialogRequest &r) -> QVariant {
            boxes << r.text;
            return false;
        });

        MainWindowParts *parts = MainWindowAssembly::instance();
        if (torch)
            parts->checkTorchLibraries(nullptr);
        else
            parts->checkMathLibraries(nullptr);

        setDialogAnswerHook(nullptr);
        qputenv("PATH", path);
        QCOMPARE(boxes, shown);
    }
};

QTEST_MAIN(TestPythonChecks)
#include "tst_pythonchecks.moc"
