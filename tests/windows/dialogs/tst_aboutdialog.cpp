// The About box: version with the build stamp, the feedback picture, the link to the program's
// web address, and OK or Return closing it.
#include "shell/ui/helpers.h"
#include "windows/dialogs/aboutdialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QtTest>

// Checks an About box built without a parent. One slot compares the finished form with fixed texts
// and sizes, one looks for the link inside the label's markup, and a data-driven pair runs the box
// modally and closes it from within. Each slot builds its own dialog, so no state passes between
// them.
class TestAboutDialog : public QObject {
    Q_OBJECT

private slots:
    void form()
    {
        AboutDialog d(nullptr);
        const Ui_AboutDialog *ui = d.form();
        QCOMPARE(d.objectName(), QStringLiteral("AboutDialog"));
        QCOMPARE(d.windowTitle(), QStringLiteral("关于"));
        QCOMPARE(d.size(), QSize(1032, 605));
        QCOMPARE(d.font().family(), QStringLiteral("宋体"));
        QCOMPARE(d.font().pointSize(), 12);
        QCOMPARE(ui->lblInternalVersion->text(),
                 QStringLiteral("版本号: v1.1.0-dev ( 内部版本: %1 )").arg(buildStamp()));
        QCOMPARE(ui->lblInternalVersion->textFormat(), Qt::PlainText);
        QCOMPARE(ui->groupBox->title(), QStringLiteral("扫码留言, 反馈情况"));
        QVERIFY(!ui->lblApp->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(ui->buttonBox->standardButtons(), QDialogButtonBox::Ok);
    }

    void linkToTheWebAddress()
    {
        AboutDialog d(nullptr);
        const QUrl address(AboutDialog::webAddress());
        QVERIFY(address.isValid());
        QVERIFY(address.scheme() == QLatin1String("https") || address.scheme() == QLatin1String("http"));
        QLabel *label = d.form()->label;
        QVERIFY(label->openExternalLinks());
        // The label must hold the address as QUrl::toString() spells it, in double quotes, so this
        // also pins the exact form of the attribute.
        QVERIFY(label->text().contains(QStringLiteral("href=\"%1\"").arg(address.toString())));
        QVERIFY(label->text().contains(QStringLiteral("color: green;")));
    }

    void closes_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("OK") << false;
        QTest::newRow("Return") << true;
    }

    void closes()
    {
        QFETCH(bool, byKey);
        AboutDialog d(nullptr);
        // exec() blocks, so the input has to be queued beforehand: the zero timer fires once the
        // dialog's own event loop is running.
        QTimer::singleShot(0, &d, [&] {
            if (byKey)
                QTest::keyClick(&d, Qt::Key_Return);
            else
                QTest::mouseClick(d.form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        // Leaving by reject() would give Rejected, 0, and fail the row.
        QCOMPARE(d.exec(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
