// The one script editor window: a script's name, prototype, description and code. "确定" hands
// the four texts to whoever opened the script; the title says whether a script is open
// ("脚本编辑(无效)" when none) and, with "*", whether it was changed since.
#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace com { namespace vorlen { namespace pinwell { namespace config {
class FormulaOp;
}}}} // namespace com::vorlen::pinwell::config

struct Ui_CodeEditorPanel {
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *wTop = nullptr;
    QVBoxLayout *vlTop = nullptr;
    QHBoxLayout *hlName = nullptr;
    QLabel *lblName = nullptr;
    QHBoxLayout *hlName_2 = nullptr;
    QLineEdit *leName = nullptr;
    QPushButton *pbOk = nullptr;
    QHBoxLayout *hlProt = nullptr;
    QHBoxLayout *hlName_3 = nullptr;
    QLabel *lblProt = nullptr;
    QLineEdit *leProt = nullptr;
    QHBoxLayout *hlDesc = nullptr;
    QHBoxLayout *hlName_4 = nullptr;
    QLabel *lblDesc = nullptr;
    QLineEdit *leDesc = nullptr;
    QPlainTextEdit *pteCode = nullptr;
    void setupUi(QWidget *w);
};

class CodeEditorPanel : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(QString name, QString prot, QString desc, QString code)>;

    explicit CodeEditorPanel(QWidget *parent = nullptr);
    ~CodeEditorPanel() override;

    // Loads the four texts; the panel counts as unchanged afterwards.
    void setFields(const QString &name, const QString &prot, const QString &desc, const QString &code);
    // What "确定" calls; an empty one means that no script is open.
    void setCallback(Callback callback) { m_callback = std::move(callback); }
    bool hasCallback() const { return bool(m_callback); }
    bool isModified() const { return m_modified; }
    void updateTitle();

    const Ui_CodeEditorPanel *form() const { return m_ui; }

private slots:
    void on_pteCode_textChanged();
    void on_pbOk_clicked();
    void on_leName_textChanged(QString text);
    void on_leProt_textChanged(QString text);
    void on_leDesc_textChanged(QString text);

private:
    void markModified();

    Callback m_callback;
    bool m_modified = false;
    Ui_CodeEditorPanel *m_ui;
};

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

using ::com::vorlen::pinwell::config::FormulaOp;

// Owns the editor window and remembers which script it shows.
class CodeEditorPanelUtil : public QObject {
public:
    // Made on the first call, with its panel: a tool window of the main window.
    static CodeEditorPanelUtil *instance();

    // Shows and activates the panel with the script's texts; "确定" calls `done`.
    virtual void openEditor(FormulaOp *op, CodeEditorPanel::Callback done);
    // Empties the panel when it shows this script; the panel stays open.
    virtual void closeEditor(FormulaOp *op);

    CodeEditorPanel *panel() const { return m_panel; }
    FormulaOp *keptScript() const { return m_kept; }

protected:
    CodeEditorPanelUtil();
    ~CodeEditorPanelUtil() override;

private:
    CodeEditorPanel *m_panel;
    FormulaOp *m_kept = nullptr;
};

}}}}} // namespace com::vorlen::pinwell::ui::formula
