// Entering the hyperlink of the selected notes and shapes: the window's hyperlink button opens the
// small dialog "输入链接" filled with the first link found among the selection; on "确定" the
// trimmed text goes to every selected note and shape as one undo step. "选择文件" puts a local
// file's "file:" address into the field instead.
#pragma once

#include "shell/ui/customwidget.h"

#include <QObject>
#include <QString>
#include <functional>

class MainWindow;
class QLabel;
class QLineEdit;
class QPushButton;

struct Ui_InputHyperlink {
    QLineEdit *leLink = nullptr;
    QLabel *label = nullptr;
    QPushButton *pbSelectFile = nullptr;
    QPushButton *pbOk = nullptr;
    QPushButton *pbCancel = nullptr;
    void setupUi(QDialog *w);
    void retranslateUi(QDialog *w);
};

class InputHyperlink : public CustomDialog {
    Q_OBJECT
public:
    explicit InputHyperlink(QWidget *parent);
    ~InputHyperlink() override;

    void setLink(const QString &text);
    // The confirmed text; empty until "确定".
    QString link() const { return m_link; }
    bool isAccepted() const { return m_accepted; }
    const Ui_InputHyperlink *form() const { return m_ui; }

    // Runs a dialog modally; tests replace how (an empty runner restores QDialog::exec).
    static void run(InputHyperlink *dialog);
    static void setRunner(std::function<void(InputHyperlink *)> runner);

public slots:
    void on_pbOk_clicked();
    void on_pbCancel_clicked();
    void on_pbSelectFile_clicked();

private:
    Ui_InputHyperlink *m_ui;
    QString m_link;
    bool m_accepted = false;
};

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class HyperlinkUtil : public QObject {
public:
    // Created at load.
    static HyperlinkUtil *instance();
    // Stores `link` on the content of every selected note and shape placement (also where it is
    // already the link) and commits once when there was one; repaints nothing.
    virtual void setHyperlink(const QString &link);
};

// The hyperlink button's work: the dialog over the window, then the link stored and the canvas
// repainted when confirmed.
void editSelectionHyperlink(MainWindow *window);

// The address a chosen file is stored as: a "file:" URL, percent-encoded.
QString fileLink(const QString &path);

}}}}} // namespace com::vorlen::pinwell::ui::basic
