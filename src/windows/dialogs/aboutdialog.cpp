/*
 * Builds the About box in code and fills in the running build. setupUi lays out the form with a
 * stand-by version text and the web link, then the constructor overwrites that text with the value
 * of buildStamp(). webAddress() feeds both the link on the form and the help address, so the two
 * follow the same setting.
 */
#include "windows/dialogs/aboutdialog.h"

#include "shell/ui/helpers.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QUrl>

#ifndef PINWELL_WEB_ADDRESS
// Used only when the build defines no address of its own.
#define PINWELL_WEB_ADDRESS "https://pinwell.invalid/"
#endif

void Ui_AboutDialog::setupUi(QDialog *w)
{
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("AboutDialog"));
    w->resize(1032, 605);
    QFont font;
    font.setFamily(QStringLiteral("宋体"));
    font.setPointSize(12);
    w->setFont(font);

    buttonBox = new QDialogButtonBox(w);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setGeometry(QRect(750, 550, 191, 32));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok);

    lblInternalVersion = new QLabel(w);
    lblInternalVersion->setObjectName(QStringLiteral("lblInternalVersion"));
    lblInternalVersion->setGeometry(QRect(90, 550, 711, 31));
    lblInternalVersion->setTextFormat(Qt::PlainText);
    lblInternalVersion->setTextInteractionFlags(Qt::TextBrowserInteraction);
    lblInternalVersion->setText(QStringLiteral("内部版本：000000000"));

    groupBox = new QGroupBox(w);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setGeometry(QRect(283, 80, 451, 451));
    groupBox->setTitle(QStringLiteral("扫码留言, 反馈情况"));

    lblApp = new QLabel(groupBox);
    lblApp->setObjectName(QStringLiteral("lblApp"));
    lblApp->setGeometry(QRect(10, 42, 431, 381));
    lblApp->setPixmap(QPixmap(QStringLiteral(":/cursor/icon/public-info.jpg")));
    lblApp->setScaledContents(false);

    label = new QLabel(w);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(QRect(60, 40, 241, 31));
    label->setOpenExternalLinks(true);
    // Escaped because the address lands inside an HTML attribute as well as in the text: a "&" in
    // it becomes "&amp;". The single arg() fills both places marked %1.
    const QString address = AboutDialog::webAddress().toHtmlEscaped();
    label->setText(QStringLiteral("<a style=\"color: green;\" href=\"%1\">%1</a>").arg(address));

    w->setWindowTitle(QStringLiteral("关于"));
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, w, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, w, &QDialog::reject);
}

AboutDialog::AboutDialog(QWidget *parent) : CustomDialog(parent), m_ui(new Ui_AboutDialog)
{
    // Slots are not connected by name: the one named slot has no widget, and looking for it
    // would only print a warning.
    m_ui->setupUi(this);
    // Has to follow setupUi, which creates the label and gives it its initial text.
    m_ui->lblInternalVersion->setText(QStringLiteral("版本号: v1.1.0-dev ( 内部版本: ")
                                      + QString::number(buildStamp()) + QStringLiteral(" )"));
}

// The widgets belong to the dialog; only the struct pointing at them is freed here.
AboutDialog::~AboutDialog() { delete m_ui; }

QString AboutDialog::webAddress() { return QStringLiteral(PINWELL_WEB_ADDRESS); }

void AboutDialog::on_pushButton_clicked()
{
    // Resolved as a relative link: a base path of "/a/" gives "/a/help", while "/a" without the
    // closing slash gives "/help".
    openUrl(QUrl(webAddress()).resolved(QUrl(QStringLiteral("help"))).toString());
}
