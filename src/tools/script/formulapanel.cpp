/*
 * Shows the scripts as list rows and carries the user's actions over to the shared configuration.
 * A row holds its script's address as a number, which is looked up in the current list before the
 * script is used, so a stale row leads nowhere. Changes go into the script's record and the saved
 * file, and the rows are rebuilt or the affected one is renamed. Editing finishes later, through a
 * callback given to the editor window, so it must cope with the panel or the script having gone.
 */
#include "tools/script/formulapanel.h"

#include "docmodel/config/fopconfig.h"
#include "shell/ui/helpers.h"
#include "tools/script/codeeditorpanel.h"
#include "tools/script/formulaoperatemanage.h"
#include "tools/script/scriptruntime.h"

#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using ::com::vorlen::pinwell::config::FopConfig;
using ::com::vorlen::pinwell::config::FopConfigUtil;
using ::com::vorlen::pinwell::config::FormulaOp;
using ::com::vorlen::pinwell::ui::formula::CodeEditorPanelUtil;
using ::com::vorlen::pinwell::ui::formula::FormulaOperateManage;

namespace {

// The row data role holding the script's record address.
constexpr int recordRole = Qt::UserRole;

// These texts build the context menu and are also what the choice is compared with, so they must
// differ from one another.
const QString addText = QStringLiteral("添加脚本");
const QString editText = QStringLiteral("编辑脚本");
const QString deleteText = QStringLiteral("删除脚本");

FopConfig *fopConfig() { return FopConfigUtil::currentFopConfig(); }

void saveFop() { FopConfigUtil::instance()->save(FopConfigUtil::filePath()); }

// The script a row stands for, while it is in the list; a row of a script that went (or of a
// list read again) stands for nothing.
FormulaOp *scriptOf(const QListWidgetItem *item)
{
    if (!item)
        return nullptr;
    // The stored address is only compared, never followed, since its script may be gone.
    const quint64 address = item->data(recordRole).toULongLong();
    for (FormulaOp *op : fopConfig()->opList()->list()) {
        if (quint64(quintptr(op)) == address)
            return op;
    }
    return nullptr;
}

bool inList(const FormulaOp *op) { return op && fopConfig()->opList()->list().contains(const_cast<FormulaOp *>(op)); }

} // namespace

void Ui_FormulaPanel::setupUi(QWidget *w)
{
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("FormulaPanel"));
    w->resize(280, 420);
    verticalLayout = new QVBoxLayout(w);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(5, 5, 5, 5);
    lwOperateList = new QListWidget(w);
    lwOperateList->setObjectName(QStringLiteral("lwOperateList"));
    // Without this policy the list would not emit customContextMenuRequested, and the menu would
    // not open.
    lwOperateList->setContextMenuPolicy(Qt::CustomContextMenu);
    verticalLayout->addWidget(lwOperateList, 1);
    lblDescription = new QLabel(w);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    verticalLayout->addWidget(lblDescription);
    pbDone = new QPushButton(w);
    pbDone->setObjectName(QStringLiteral("pbDone"));
    pbDone->setText(QStringLiteral("运行"));
    verticalLayout->addWidget(pbDone);
    w->setWindowTitle(QStringLiteral("用户脚本"));
    // Slots such as on_pbDone_clicked are connected by object name, so this has to come after the
    // children exist and are named; a renamed child loses its slot.
    QMetaObject::connectSlotsByName(w);
}

FormulaPanel::FormulaPanel(QWidget *parent) : CustomWidget(parent), m_ui(new Ui_FormulaPanel)
{
    m_ui->setupUi(this);
    closeOnEscape = true;
    setWindowFlags(windowFlags() | Qt::Tool);
}

FormulaPanel::~FormulaPanel() { delete m_ui; }

void FormulaPanel::showEvent(QShowEvent *event)
{
    // The manager reads "fop.json" the first time.
    FormulaOperateManage::instance();
    refreshList();
    CustomWidget::showEvent(event);
}

FormulaOp *FormulaPanel::currentScript() const { return scriptOf(m_ui->lwOperateList->currentItem()); }

void FormulaPanel::refreshList()
{
    QListWidget *list = m_ui->lwOperateList;
    list->clear();
    int selectedRow = -1;
    const FormulaOp *selected = fopConfig()->selectedFormulaOperate();
    const QVector<FormulaOp *> ops = fopConfig()->opList()->list();
    for (int i = 0; i < ops.size(); ++i) {
        // Giving the list as parent appends the item, and the list was just cleared, so row i
        // stands for ops[i].
        auto *item = new QListWidgetItem(ops[i]->name(), list);
        item->setData(recordRole, quint64(quintptr(ops[i])));
        if (ops[i] == selected)
            selectedRow = i;
    }
    m_ui->lblDescription->clear();
    if (selectedRow >= 0) {
        list->setCurrentRow(selectedRow);
        // Needed here because the click handler does not run when the row is set from code.
        showDescription();
    }
}

void FormulaPanel::showDescription()
{
    const FormulaOp *op = currentScript();
    m_ui->lblDescription->setText(op ? op->desc() : QString());
}

void FormulaPanel::addScript()
{
    FormulaOperateManage::instance()->addOperation(QStringLiteral("[新脚本]"), QStringLiteral("[函数原型]"),
                                                   QStringLiteral("[描述]"), QStringLiteral("log('done')\r\n"));
    saveFop();
    refreshList();
}

void FormulaPanel::editScript()
{
    FormulaOp *op = currentScript();
    if (!op)
        return;
    // The callback may outlive the panel; the QPointer is null then and the call does nothing. op
    // is a bare pointer, which applyEdit checks against the list before using it.
    const QPointer<FormulaPanel> self(this);
    CodeEditorPanelUtil::instance()->openEditor(op, [self, op](QString name, QString prot, QString desc, QString code) {
        if (self)
            self->applyEdit(op, name, prot, desc, code);
    });
}

void FormulaPanel::applyEdit(FormulaOp *op, const QString &name, const QString &prot, const QString &desc,
                             const QString &code)
{
    // The script may have gone since the editor opened it (or the list may have been read again).
    if (!inList(op))
        return;
    op->modifyName(name);
    op->modifyProt(prot);
    op->modifyDesc(desc);
    op->modifyCode(code);
    // Only the row's text is changed, as a rebuild would move the current row back to the
    // configuration's selected script. The row is searched for because another one may be current
    // by now.
    QListWidget *list = m_ui->lwOperateList;
    for (int i = 0; i < list->count(); ++i) {
        if (scriptOf(list->item(i)) == op) {
            list->item(i)->setText(name);
            break;
        }
    }
    if (currentScript() == op)
        showDescription();
    saveFop();
}

void FormulaPanel::deleteScript()
{
    QListWidgetItem *item = m_ui->lwOperateList->currentItem();
    // In Qt the current row need not be selected, for instance after a Ctrl+click cleared the
    // selection; such a row is not deleted.
    FormulaOp *op = item && item->isSelected() ? scriptOf(item) : nullptr;
    if (!op) {
        showInformation(QStringLiteral("没有选中"));
        return;
    }
    // The editor lets go of the script before it leaves the list, so it does not go on showing a
    // removed one.
    CodeEditorPanelUtil::instance()->closeEditor(op);
    op->modifyRemoveOnce();
    saveFop();
    refreshList();
}

void FormulaPanel::on_lwOperateList_itemClicked(QListWidgetItem *) { showDescription(); }

void FormulaPanel::on_lwOperateList_itemDoubleClicked(QListWidgetItem *) { editScript(); }

void FormulaPanel::on_pbDone_clicked()
{
    // Runs the recorded code: text typed in the editor counts only after its "确定" went through
    // applyEdit.
    if (const FormulaOp *op = currentScript())
        ::com::vorlen::pinwell::ui::run::script::evaluateScript(op->code());
}

void FormulaPanel::on_lwOperateList_customContextMenuRequested(QPoint)
{
    const QString chosen = chooseMenuItem({addText, editText, QString(), deleteText}, QCursor::pos());
    if (chosen == addText)
        addScript();
    else if (chosen == editText)
        editScript();
    else if (chosen == deleteText)
        deleteScript();
}
