// The find-and-replace window ("查找"): a find text, a replacement, the scope and the find option,
// and one button per command. The window does no searching of its own: each button fires its
// event for the main window it belongs to, and closing it ends the open search.
#pragma once

#include "shell/ui/customwidget.h"

#include <QString>

class MainWindow;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The widgets of the form, by the names the slots connect to.
struct SearchDialogForm {
    QLabel *label;
    QLineEdit *leFind;
    QLabel *label_2;
    QLineEdit *leReplace;
    QGroupBox *groupBox;
    QRadioButton *rbGlobal;
    QRadioButton *radioButton;
    QGroupBox *groupBox_2;
    QCheckBox *cbIgnoreCase;
    QComboBox *cbbFindOption;
    QPushButton *pbNext;
    QPushButton *pbPrev;
    QPushButton *pbReplace;
    QPushButton *pbReplaceFind;
    QPushButton *pbReplaceAll;
    QPushButton *pbSelectAll;
};

class SearchDialogBase : public CustomDialog {
    Q_OBJECT
public:
    explicit SearchDialogBase(QWidget *parent = nullptr);
    ~SearchDialogBase() override;

    QString findText() const;
    QString replaceText() const;
    // 0 contains, 1 starts with, 2 ends with, 3 whole text.
    int findOption() const;
    bool ignoreCase() const;
    bool selectionOnly() const;
    void focusFindField();

    SearchDialogForm *ui;

public slots:
    void on_pbNext_clicked();
    void on_pbPrev_clicked();
    void on_pbReplace_clicked();
    void on_pbReplaceFind_clicked();
    void on_pbReplaceAll_clicked();
    void on_pbSelectAll_clicked();
    void on_SearchDialogBase_finished(int result);
    void on_SearchDialogBase_rejected();
    void on_SearchDialogBase_accepted();
    void on_SearchDialogBase_customContextMenuRequested(const QPoint &pos);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    MainWindow *owner() const;
};

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class SearchWindow : public SearchDialogBase {
    Q_OBJECT
public:
    using SearchDialogBase::SearchDialogBase;
};

}}}}} // namespace com::vorlen::pinwell::ui::basic
