// The About box ("关于"): the version with the internal build number, the feedback picture and
// the program's web address.
#pragma once

#include "shell/ui/customwidget.h"

class QDialogButtonBox;
class QGroupBox;
class QLabel;

struct Ui_AboutDialog {
    QDialogButtonBox *buttonBox = nullptr;
    QLabel *lblInternalVersion = nullptr;
    QGroupBox *groupBox = nullptr;
    QLabel *lblApp = nullptr;
    QLabel *label = nullptr;
    void setupUi(QDialog *w);
};

class AboutDialog : public CustomDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent);
    ~AboutDialog() override;

    const Ui_AboutDialog *form() const { return m_ui; }

    // The web address the box links to (a build setting).
    static QString webAddress();

public slots:
    // Opens the help page. The form has no button for it, so nothing calls it yet.
    void on_pushButton_clicked();

private:
    Ui_AboutDialog *m_ui;
};
