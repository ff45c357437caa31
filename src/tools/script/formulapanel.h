// The list of the user's scripts kept in "fop.json": a row per script, the current one's
// description below, "运行" to run it, and a context menu to add, edit and delete scripts. Every
// change is saved at once. A row stands for its script only while that script is still in the
// list; a row or an editor left behind by a deleted script does nothing.
#pragma once

#include "shell/ui/customwidget.h"

#include <QPoint>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QVBoxLayout;

namespace com { namespace vorlen { namespace pinwell { namespace config {
class FormulaOp;
}}}} // namespace com::vorlen::pinwell::config

struct Ui_FormulaPanel {
    QVBoxLayout *verticalLayout = nullptr;
    QListWidget *lwOperateList = nullptr;
    QLabel *lblDescription = nullptr;
    QPushButton *pbDone = nullptr;
    void setupUi(QWidget *w);
};

class FormulaPanel : public CustomWidget {
    Q_OBJECT
public:
    using FormulaOp = ::com::vorlen::pinwell::config::FormulaOp;

    explicit FormulaPanel(QWidget *parent = nullptr);
    ~FormulaPanel() override;

    // The rows again from the configuration's list; the selected script's row becomes current.
    void refreshList();
    void showDescription();
    // The context menu's actions.
    void addScript();
    void editScript();
    void deleteScript();
    // The editor's "确定" for the script: its four texts, the row's name, "fop.json".
    void applyEdit(FormulaOp *op, const QString &name, const QString &prot, const QString &desc,
                   const QString &code);

    // The script of the current row, while it is still in the list.
    FormulaOp *currentScript() const;
    const Ui_FormulaPanel *form() const { return m_ui; }

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_lwOperateList_itemClicked(QListWidgetItem *item);
    void on_lwOperateList_itemDoubleClicked(QListWidgetItem *item);
    void on_pbDone_clicked();
    void on_lwOperateList_customContextMenuRequested(QPoint pos);

private:
    Ui_FormulaPanel *m_ui;
};
