/*
 * Builds a calculator window with ten text tabs that works on the text of the current tab. An
 * algorithm turns expressions into short Python scripts and shows the result in the output window,
 * while a function only fires an event with its key. Both buttons remember the entry chosen last,
 * and a panel menu inserts samples or converts the text. Drags and drops are passed on as events,
 * and SympyEditorUtil holds the window, which instance() makes again when it is gone.
 */
#include "compute/editors/sympyeditor.h"

#include "compute/editors/editorwindow.h"
#include "compute/editors/sympycatalogue.h"
#include "compute/python/formulasvg.h"
#include "compute/python/latexrequest.h"
#include "compute/python/pythonliteral.h"
#include "compute/python/pythonrunner.h"
#include "lang/formula/formulaemitters.h"
#include "lang/formula/oxsympyml.h"
#include "shell/events/crudevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "windows/output/logwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using com::vorlen::lang::parser::OxSymPyML;
using com::vorlen::lang::parser::OxSymPyNode;
namespace formula = com::vorlen::pinwell::ui::formula;
namespace crud = com::vorlen::pinwell::ui::crud;

namespace {

// Bounds the tab loops, the titles in retranslateUi and the index check in currentEditor, so one
// more tab needs one more title as well.
const int TabCount = 10;
// The first five tabs keep long lines whole; the others wrap at the width.
const int UnwrappedTabs = 5;

QFont courier()
{
    QFont font;
    font.setFamily(QStringLiteral("Courier New"));
    font.setPointSize(12);
    return font;
}

// The popup mode decides what a click means. MenuButtonPopup splits the button into a body that
// emits clicked and an arrow that opens the menu, which fillDropDown depends on; InstantPopup
// opens the menu at once.
QToolButton *formButton(QWidget *parent, const char *name, QToolButton::ToolButtonPopupMode popup)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFont(courier());
    b->setCheckable(false);
    b->setPopupMode(popup);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

// An algorithm's script: the expression goes in as a Python string literal, so that whatever
// the text holds stays data for SymPy.
QString algorithmTemplate(const QString &key)
{
    // %1 marks the place for the expression, already quoted as a Python literal. With the key
    // factor and the text x**2-1, the last script line becomes print(factor('x**2-1')), and SymPy
    // parses the string itself.
    static const QString head = QStringLiteral("\nimport sys\nfrom sympy import *\nimport numpy as np\nimport scipy\n\n");
    if (key == QLatin1String("simplify"))
        return head + QStringLiteral("print(simplify(%1))\n");
    if (key == QLatin1String("expand"))
        return head + QStringLiteral("print(expand(%1))\n");
    // simplify comes first because it turns the string into a SymPy expression; a Python string
    // has no evalf.
    if (key == QLatin1String("evalf"))
        return head + QStringLiteral("print(simplify(%1).evalf())\n");
    if (key == QLatin1String("factor"))
        return head + QStringLiteral("print(factor(%1))\n");
    // An empty script means an unknown key, which runAlgorithm tests before it runs anything.
    return QString();
}

// Looks texts up under the fixed context SympyEditor; a text without a translation comes back as
// written.
QString tr(const char *text) { return QCoreApplication::translate("SympyEditor", text); }

crud::SympyEditorUtil *sympyEditorUtilSingleton = nullptr;

} // namespace

void Ui_SympyEditor::setupUi(QWidget *w)
{
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("SympyEditor"));
    w->resize(765, 415);
    // Made without a parent and handed to the window by setLayout at the end, which then owns it.
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    toolButton = formButton(w, "toolButton", QToolButton::MenuButtonPopup);
    horizontalLayout->addWidget(toolButton);
    tbExec = formButton(w, "tbExec", QToolButton::MenuButtonPopup);
    horizontalLayout->addWidget(tbExec);
    tbGeneral = formButton(w, "tbGeneral", QToolButton::InstantPopup);
    horizontalLayout->addWidget(tbGeneral);
    cbIncPanel = new QCheckBox(w);
    cbIncPanel->setObjectName(QStringLiteral("cbIncPanel"));
    cbIncPanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cbIncPanel->setChecked(false);
    horizontalLayout->addWidget(cbIncPanel);
    label = new QLabel(w);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout->addWidget(label);
    verticalLayout->addLayout(horizontalLayout);

    tabWidget = new QTabWidget(w);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    QFont tabFont;
    tabFont.setFamily(QStringLiteral("宋体"));
    tabFont.setPointSize(16);
    tabWidget->setFont(tabFont);
    tabWidget->setTabPosition(QTabWidget::South);
    tabWidget->setTabShape(QTabWidget::Triangular);
    tabWidget->setUsesScrollButtons(true);
    tabWidget->setDocumentMode(false);
    tabWidget->setTabsClosable(false);
    tabWidget->setMovable(false);
    tabWidget->setTabBarAutoHide(false);
    for (int i = 0; i < TabCount; ++i) {
        // Object names count from 1 and the arrays from 0, so pte[0] is named pte1 and pte[9] is
        // pte10.
        const QString n = QString::number(i + 1);
        // Has no parent until addTab below hands it to the tab widget.
        tb[i] = new QWidget();
        tb[i]->setObjectName(QStringLiteral("tb") + n);
        vl[i] = new QVBoxLayout(tb[i]);
        vl[i]->setObjectName(QStringLiteral("vl") + n);
        vl[i]->setContentsMargins(0, 0, 0, 0);
        pte[i] = new QPlainTextEdit(tb[i]);
        pte[i]->setObjectName(QStringLiteral("pte") + n);
        // Set on each editor, which would otherwise inherit the 16-point font of the tab widget.
        pte[i]->setFont(courier());
        // Indexes 0 to 4, the tabs 甲 to 戊, do not wrap; 己 to 癸 keep the wrapping that a
        // QPlainTextEdit starts with.
        if (i < UnwrappedTabs)
            pte[i]->setLineWrapMode(QPlainTextEdit::NoWrap);
        vl[i]->addWidget(pte[i]);
        // The titles are left empty here, as retranslateUi fills them in; it therefore has to run
        // after this loop.
        tabWidget->addTab(tb[i], QString());
    }
    verticalLayout->addWidget(tabWidget);
    w->setLayout(verticalLayout);

    retranslateUi(w);
    tabWidget->setCurrentIndex(0);
    QMetaObject::connectSlotsByName(w);
}

void Ui_SympyEditor::retranslateUi(QWidget *w)
{
    w->setWindowTitle(tr("扩展Sympy计算器"));
    toolButton->setText(tr("计  算"));
    tbExec->setText(tr("执  行"));
    tbGeneral->setText(tr("面板操作"));
    cbIncPanel->setText(tr("包含面板"));
    label->setText(QString());
    static const char *const titles[TabCount] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
    for (int i = 0; i < TabCount; ++i)
        tabWidget->setTabText(i, tr(titles[i]));
}

SympyEditor::SympyEditor(QWidget *parent) : CustomWidget(parent), ui(new Ui_SympyEditor)
{
    ui->setupUi(this);
    setAcceptDrops(true);
    placeOnFirstShow = true;

    // The index is passed by address and used at every later click, so it has to be a member that
    // lives as long as the button's connections.
    fillDropDown(ui->toolButton, algorithms(), &m_algorithmIndex, [this](const QString &key) { runAlgorithm(key); });
    fillDropDown(ui->tbExec, functions(), &m_functionIndex, [this](const QString &key) { runFunction(key); });

    QMenu *samples = addPanelMenu(tr("公式案例"));
    QMenu *greek = addPanelMenu(tr("希腊字母"));
    QMenu *statements = addPanelMenu(tr("组态元素"));
    QMenu *conversions = addPanelMenu(tr("转换"));
    // Makes an adder bound to one menu, so that the three insert builders can share the same code
    // without knowing about menus.
    const auto inserterInto = [this](QMenu *menu) {
        return [this, menu](const QString &caption, const std::function<QString()> &producer) {
            addInsertAction(menu, caption, producer);
        };
    };
    crud::fillFunctionSamples(inserterInto(samples));
    crud::fillGreekLetters(inserterInto(greek));
    crud::fillStatementTemplates(inserterInto(statements));
    crud::fillOutputFormats([this, conversions](const QString &caption, const std::function<QString(QString)> &converter) {
        addConvertAction(conversions, caption, converter);
    });

    // Set last: the change events of the construction set the active or inactive opacity.
    setWindowOpacity(0.8);
}

SympyEditor::~SympyEditor() { delete ui; }

// The first string is the key that algorithmTemplate compares, the second the caption. A key added
// here needs its script there, or choosing it only brings up the message.
QVector<SympyEditor::Entry> SympyEditor::algorithms()
{
    return {{QStringLiteral("simplify"), QStringLiteral("化   简")},
            {QStringLiteral("expand"), QStringLiteral("展   开")},
            {QStringLiteral("evalf"), QStringLiteral("计算数值")},
            {QStringLiteral("factor"), QStringLiteral("因式分解")}};
}

// These keys have no script; runFunction accepts exactly the ones listed here and passes them on
// with the event.
QVector<SympyEditor::Entry> SympyEditor::functions()
{
    return {{QStringLiteral("compute"), QStringLiteral("组态计算")},
            {QStringLiteral("solve"), QStringLiteral("求形式解")},
            {QStringLiteral("nsolve"), QStringLiteral("求数值解")},
            {QStringLiteral("replace"), QStringLiteral("替换表达式")}};
}

// entries must not be empty, since the first caption goes on the button at once. The index is
// written only when an entry is chosen, so it has to start at 0 to match that caption.
void SympyEditor::fillDropDown(QToolButton *button, const QVector<Entry> &entries, int *index,
                               const std::function<void(const QString &)> &run)
{
    // A chosen entry runs at once and stays on the button for the next click.
    button->setText(entries[0].second);
    for (int i = 0; i < entries.size(); ++i) {
        auto *action = new QAction(entries[i].second, this);
        button->addAction(action);
        // Choosing the third algorithm sets the index to 2, puts 计算数值 on the button and runs
        // evalf. The lambda holds copies of the entries and of i, as both are gone when it runs.
        connect(action, &QAction::triggered, this, [button, entries, index, run, i] {
            *index = i;
            button->setText(entries[i].second);
            run(entries[*index].first);
        });
    }
    // Reads the index at the time of the click, through the pointer, and so repeats the entry
    // chosen last.
    connect(button, &QToolButton::clicked, this, [entries, index, run] { run(entries[*index].first); });
}

QMenu *SympyEditor::addPanelMenu(const QString &title)
{
    auto *action = new QAction(title, this);
    auto *menu = new QMenu(title, this);
    action->setMenu(menu);
    ui->tbGeneral->addAction(action);
    return menu;
}

void SympyEditor::addInsertAction(QMenu *menu, const QString &caption, const std::function<QString()> &producer)
{
    QAction *entry = menu->addAction(caption);
    // The producer runs when the entry is chosen, and its text goes into whichever tab is current
    // then.
    connect(entry, &QAction::triggered, this, [this, producer] { insertText(producer()); });
}

void SympyEditor::addConvertAction(QMenu *menu, const QString &caption, const std::function<QString(QString)> &converter)
{
    QAction *entry = menu->addAction(caption);
    // Converts the whole text of the current tab, whatever is selected; the result goes to the
    // output window and the tab keeps its text.
    connect(entry, &QAction::triggered, this, [this, converter] { LogWindow::showLog(converter(currentText())); });
}

QPlainTextEdit *SympyEditor::currentEditor() const
{
    const int index = ui->tabWidget->currentIndex();
    // The tab index serves as the editor index, which holds because the tabs are added in array
    // order and cannot be moved. An index out of range, such as the -1 of a tab widget without a
    // current tab, falls back to the first editor.
    return ui->pte[index >= 0 && index < TabCount ? index : 0];
}

QString SympyEditor::currentText() const { return currentEditor()->toPlainText(); }

// Works at the text cursor: a selection is replaced, and the edit can be undone.
void SympyEditor::insertText(const QString &text) { currentEditor()->insertPlainText(text); }

bool SympyEditor::isPanelIncluded() const { return ui->cbIncPanel->isChecked(); }

QString SympyEditor::runAlgorithm(const QString &key)
{
    const QString script = algorithmTemplate(key);
    if (script.isEmpty()) {
        showInformation(QStringLiteral("请下拉选择算法"));
        return QString();
    }
    const QString text = currentText();
    // Every call of the callback is a Python run of its own, so a text with several expressions
    // starts Python several times, one after the other.
    QString result = OxSymPyML::instance()->transform(text, [&script](QString expression) {
        // one expression, one script line
        expression.replace(QLatin1Char('\n'), QLatin1Char(' '));
        expression.replace(QLatin1Char('\r'), QLatin1Char(' '));
        // print ends its output with a line break, which trimmed() removes so that it does not end
        // up inside the result.
        return runPython(script.arg(formula::pythonStringLiteral(expression))).trimmed();
    });
    // The tree is owned here and has to live until namesAsWritten has used it. Without a tree, the
    // result stays as transform gave it.
    const std::unique_ptr<OxSymPyNode> tree(OxSymPyML::instance()->parseTree(text));
    if (tree)
        result = com::vorlen::lang::parser::namesAsWritten(result, {tree.get()});
    LogWindow::showLog(result);
    return result;
}

void SympyEditor::runFunction(const QString &key)
{
    // The key is looked up first, so an unknown one brings up the message and fires no event. The
    // event carries only the key, not the text.
    for (const Entry &e : functions()) {
        if (e.first == key) {
            com::vorlen::pinwell::ui::formula::OnSympyExec::fire(key);
            return;
        }
    }
    showInformation(QStringLiteral("请下拉选择功能"));
}

// This and the three calls below only pass their arguments on to the shared formula functions and
// use no state of the window.
QString SympyEditor::runPython(const QString &script) { return formula::runPython(script); }

QString SympyEditor::formulaToSvg(const QString &notation) { return formula::formulaToSvg(notation); }

QString SympyEditor::formulaToSvgRequest(const QString &notation) { return formula::formulaToSvgRequest(notation); }

bool SympyEditor::httpRequest(const QString &url, bool post, const QString &body, QString *error, QString *result)
{
    return formula::httpRequest(url, post, body, error, result);
}

// The base class is not called, so whether the drag is accepted is left to the handlers of the
// event, which must not keep the pointer after this call.
void SympyEditor::dragEnterEvent(QDragEnterEvent *event) { crud::OnSympyEditorDragEnterEvent::fire(mainWindow(), event); }

void SympyEditor::dropEvent(QDropEvent *event) { crud::OnSympyEditorDropEvent::fire(mainWindow(), event); }

void SympyEditor::changeEvent(QEvent *event)
{
    // Change events can arrive while the constructor is still at work, so this must not touch the
    // form; it sets the opacity alone.
    crud::fadeWhileInactive(this);
    CustomWidget::changeEvent(event);
}

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

SympyEditorUtil::SympyEditorUtil() = default;

// Every call checks the window again, so m_editor is set on return even after the main window that
// held the previous one has gone.
SympyEditorUtil *SympyEditorUtil::instance()
{
    if (!sympyEditorUtilSingleton)
        sympyEditorUtilSingleton = new SympyEditorUtil();
    // The window goes with the main window that holds it; a later window gets a new one.
    ownedToolWindow(sympyEditorUtilSingleton->m_editor);
    return sympyEditorUtilSingleton;
}

// The window is taken as present, so callers come here through instance().
void SympyEditorUtil::showWindow(bool visible) { showToolWindow(m_editor, visible); }

}}}}} // namespace com::vorlen::pinwell::ui::crud
