/*
 * Builds a small form with three one-line fields and a code box, and lends it to one script at a
 * time. openEditor stores the callback and loads the script's texts, edits set a modified flag
 * that shows in the window title, and the confirm button hands the four texts to the callback. The
 * form writes nothing back to the script itself, so the callback is the way out for an edit.
 * closeEditor detaches the script again. One lazily made panel serves each caller of instance().
 */
#include "tools/script/codeeditorpanel.h"

#include "docmodel/config/fopconfig.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The fixed horizontal policy keeps the label at its text's width, so spare width in a row goes to
// the line edit beside it.
QLabel *fixedLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setText(text);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    label->setSizePolicy(policy);
    return label;
}

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// The layout is made without a parent; the addLayout call that nests it in setupUi gives it its
// owner.
QHBoxLayout *row(const char *name)
{
    auto *layout = new QHBoxLayout;
    layout->setObjectName(QLatin1String(name));
    return layout;
}

} // namespace

void Ui_CodeEditorPanel::setupUi(QWidget *w)
{
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("CodeEditorPanel"));
    w->resize(749, 402);
    w->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
    verticalLayout = new QVBoxLayout(w);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(5, 5, 5, 5);

    wTop = new QWidget(w);
    wTop->setObjectName(QStringLiteral("wTop"));
    // The fixed height keeps this block at its size hint, so a taller panel gives the extra height
    // to the code box although both are added with stretch 1.
    wTop->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
    vlTop = new QVBoxLayout(wTop);
    vlTop->setObjectName(QStringLiteral("vlTop"));
    vlTop->setContentsMargins(0, 0, 0, 0);

    hlName = row("hlName");
    lblName = fixedLabel(wTop, "lblName", QStringLiteral("名称"));
    hlName->addWidget(lblName);
    hlName_2 = row("hlName_2");
    leName = lineEdit(wTop, "leName");
    hlName_2->addWidget(leName);
    pbOk = new QPushButton(wTop);
    pbOk->setObjectName(QStringLiteral("pbOk"));
    pbOk->setText(QStringLiteral("确定"));
    hlName_2->addWidget(pbOk);
    hlName->addLayout(hlName_2);
    vlTop->addLayout(hlName);

    hlProt = row("hlProt");
    hlName_3 = row("hlName_3");
    lblProt = fixedLabel(wTop, "lblProt", QStringLiteral("原型"));
    hlName_3->addWidget(lblProt);
    leProt = lineEdit(wTop, "leProt");
    hlName_3->addWidget(leProt);
    hlProt->addLayout(hlName_3);
    vlTop->addLayout(hlProt);

    hlDesc = row("hlDesc");
    hlName_4 = row("hlName_4");
    lblDesc = fixedLabel(wTop, "lblDesc", QStringLiteral("描述"));
    hlName_4->addWidget(lblDesc);
    leDesc = lineEdit(wTop, "leDesc");
    hlName_4->addWidget(leDesc);
    hlDesc->addLayout(hlName_4);
    vlTop->addLayout(hlDesc);

    pteCode = new QPlainTextEdit(w);
    pteCode->setObjectName(QStringLiteral("pteCode"));
    verticalLayout->addWidget(wTop, 1);
    verticalLayout->addWidget(pteCode, 1);
    // Binds slots named on_<object name>_<signal> to the children, so it must run after they all
    // exist and are named. Renaming "leName", for example, without renaming on_leName_textChanged
    // would cut that connection.
    QMetaObject::connectSlotsByName(w);
}

CodeEditorPanel::CodeEditorPanel(QWidget *parent) : QWidget(parent), m_ui(new Ui_CodeEditorPanel)
{
    m_ui->setupUi(this);
    updateTitle();
}

CodeEditorPanel::~CodeEditorPanel() { delete m_ui; }

void CodeEditorPanel::setFields(const QString &name, const QString &prot, const QString &desc, const QString &code)
{
    m_ui->leName->setText(name);
    m_ui->leProt->setText(prot);
    m_ui->leDesc->setText(desc);
    m_ui->pteCode->setPlainText(code);
    // The edits' change signals above set the flag; loading is no change.
    m_modified = false;
    updateTitle();
}

// A missing callback takes precedence over the modified flag: edits made while no script is
// attached leave the "(无效)" title in place. Call this after a change to either value.
void CodeEditorPanel::updateTitle()
{
    if (!m_callback)
        setWindowTitle(QStringLiteral("脚本编辑(无效)"));
    else if (m_modified)
        setWindowTitle(QStringLiteral("脚本编辑*"));
    else
        setWindowTitle(QStringLiteral("脚本编辑"));
}

void CodeEditorPanel::markModified()
{
    m_modified = true;
    updateTitle();
}

void CodeEditorPanel::on_pteCode_textChanged() { markModified(); }
void CodeEditorPanel::on_leName_textChanged(QString) { markModified(); }
void CodeEditorPanel::on_leProt_textChanged(QString) { markModified(); }
void CodeEditorPanel::on_leDesc_textChanged(QString) { markModified(); }

void CodeEditorPanel::on_pbOk_clicked()
{
    if (m_callback) {
        // A copy: the callback may open another script, which replaces it.
        const Callback done = m_callback;
        done(m_ui->leName->text(), m_ui->leProt->text(), m_ui->leDesc->text(), m_ui->pteCode->toPlainText());
    }
    // Should the callback have loaded another script, setFields has already cleared the flag, so
    // clearing it again loses nothing.
    m_modified = false;
    updateTitle();
}

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

namespace {
CodeEditorPanelUtil *utilSingleton = nullptr;
} // namespace

CodeEditorPanelUtil::CodeEditorPanelUtil() : m_panel(new CodeEditorPanel) {}

CodeEditorPanelUtil::~CodeEditorPanelUtil() { delete m_panel; }

CodeEditorPanelUtil *CodeEditorPanelUtil::instance()
{
    if (!utilSingleton) {
        utilSingleton = new CodeEditorPanelUtil;
        CodeEditorPanel *panel = utilSingleton->m_panel;
        panel->setParent(mainWindow());
        // Must follow setParent, which resets the window-type flags; Qt::Tool then makes the panel
        // a separate window above its parent instead of a child drawn inside it.
        panel->setWindowFlags(panel->windowFlags() | Qt::Tool);
    }
    return utilSingleton;
}

// The op must not be null, as its texts are read here. A script already in the panel is replaced,
// along with its callback.
void CodeEditorPanelUtil::openEditor(FormulaOp *op, CodeEditorPanel::Callback done)
{
    m_panel->setVisible(true);
    m_panel->show();
    // Set before setFields, whose title update tests the callback; the other order would leave the
    // "(无效)" title on an attached script.
    m_panel->setCallback(std::move(done));
    m_kept = op;
    m_panel->setFields(op->name(), op->prot(), op->desc(), op->code());
    m_panel->activateWindow();
}

void CodeEditorPanelUtil::closeEditor(FormulaOp *op)
{
    // A script that is no longer the loaded one must not clear the panel: after opening A and then
    // B, closing A changes nothing.
    if (op != m_kept)
        return;
    m_panel->setCallback(nullptr);
    m_kept = nullptr;
    // With the callback already gone, this empties the fields and ends on the "(无效)" title; the
    // panel is not hidden here.
    m_panel->setFields(QString(), QString(), QString(), QString());
}

}}}}} // namespace com::vorlen::pinwell::ui::formula
