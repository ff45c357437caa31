// The user-script list, the script editor and the formula-operation manager: scripts added,
// edited, deleted and run from the list, each change in "fop.json" at once; the editor's title
// and its hold on the script it shows; rows and editors of scripts that are gone; formulas kept
// for the hit test.
#include "scripttest.h"

#include "docmodel/config/configtestutil.h"
#include "docmodel/config/fopconfig.h"
#include "lang/latex/mylatex.h"
#include "lang/parser/mynode.h"
#include "shell/ui/helpers.h"
#include "tools/script/codeeditorpanel.h"
#include "tools/script/formulaoperatemanage.h"
#include "tools/script/formulapanel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace scripttest;
using namespace com::vorlen::pinwell::config;
using namespace com::vorlen::pinwell::ui::formula;
using com::vorlen::lang::parser::MyLaTeX;
using com::vorlen::lang::parser::MyNode;
using com::vorlen::lang::parser::nodeChildren;

namespace {

// Drives the script list, the script editor and the formula manager the way a user would: menus
// and boxes are answered through a hook, signals are emitted by hand, keys and clicks are sent,
// and then the rows, the editor fields and the saved JSON are compared. The config, the manager
// and the editor panel are process-wide objects, so what one test leaves behind reaches the next.
// init() therefore resets the config, the open editor and the log before each test, while the
// formula tests take out what they put in. Script records are passed around as raw pointers and
// hold only until the config is loaded again.
FopConfig *fop() { return FopConfigUtil::currentFopConfig(); }

// The one shared editor window, which outlives the tests; theEditorForm builds its own panel to
// see the untouched state.
CodeEditorPanel *editorPanel() { return CodeEditorPanelUtil::instance()->panel(); }

// The scripts "fop.json" holds: name, prot, desc, code each.
QList<QStringList> savedScripts()
{
    QFile f(FopConfigUtil::filePath());
    // A file that cannot be opened counts as holding no scripts.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> scripts;
    // A missing key or unreadable JSON turns into an empty object, array or string at each step,
    // so a malformed file shows up as missing or empty texts in a comparison.
    for (const QJsonValue &op : QJsonDocument::fromJson(f.readAll()).object().value("opList").toArray()) {
        QStringList texts;
        // Each field is an object with its text under "value": {"name": {"value": "a"}} gives "a".
        // The order of the keys fixes the indexes the tests use, so value(0).value(0) is the first
        // script's name.
        for (const char *key : {"name", "prot", "desc", "code"})
            texts << op.toObject().value(key).toObject().value("value").toString();
        scripts << texts;
    }
    return scripts;
}

// Reads the list widget and not the config, so a test can tell what is shown from what is stored;
// the two differ after a reload until refreshList() runs.
QStringList rows(const FormulaPanel &panel)
{
    QStringList texts;
    for (int i = 0; i < panel.form()->lwOperateList->count(); ++i)
        texts << panel.form()->lwOperateList->item(i)->text();
    return texts;
}

// The menus and boxes shown, answered: a menu with the next of `choices`.
struct Answers {
    QStringList menus;
    QStringList boxes;
    // Used up from the front, one per menu, so choices must be queued in the order the menus will
    // open.
    QStringList choices;
    Answers()
    {
        // The hook captures this, so the object must stay where it is while the hook is set. The
        // tests declare it before the panel, which makes it outlive the panel.
        setDialogAnswerHook([this](const DialogRequest &r) -> QVariant {
            if (r.kind == DialogRequest::Menu) {
                menus << r.text;
                // With nothing queued the answer is a null string, the same as a menu closed
                // without a choice.
                return choices.isEmpty() ? QString() : choices.takeFirst();
            }
            boxes << r.text;
            // Boxes get an invalid variant, since the tests check only their texts.
            return QVariant();
        });
    }
    // Takes the hook out before the lists it writes to are gone.
    ~Answers() { setDialogAnswerHook(nullptr); }
};

// Queues the choice before emitting, because the menu is asked for while the signal is being
// handled; when this returns, the chosen action is done and can be checked.
void contextMenu(FormulaPanel &panel, Answers &answers, const QString &choice)
{
    answers.choices << choice;
    QWidget *list = panel.form()->lwOperateList;
    // The position is in the list's own coordinates and does not pick a row; the script acted on
    // is the one set beforehand with select().
    emit panel.form()->lwOperateList->customContextMenuRequested(list->rect().center());
}

// Sets the current row and the selected flag, which Qt keeps apart; deleting needs the flag as
// well, as deletingWithoutSelection shows. The row must exist, since item() gives null for one out
// of range.
void select(FormulaPanel &panel, int row)
{
    QListWidget *list = panel.form()->lwOperateList;
    list->setCurrentRow(row);
    list->item(row)->setSelected(true);
}

// Adds through the manager, as the list's own menu does not let a test choose the texts. The new
// record is the last in the list, hence count() - 1. For "a" the prototype is "a(x)" and the
// description "about a". The pointer must not be used after the config is loaded again.
FormulaOp *addScript(const QString &name, const QString &code = "log('x')")
{
    FormulaOperateManage::instance()->addOperation(name, name + "(x)", "about " + name, code);
    return fop()->opList()->at(fop()->opList()->count() - 1);
}

} // namespace

// QtTest calls the private slots: initTestCase() once, init() before each test or data row, and a
// slot ending in _data to supply the rows for its namesake.
class TestFormulaPanel : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set before anything is saved, so the tests write into the temporary directory, which is
        // removed along with this object.
        FopConfigUtil::setFilePath(m_dir.filePath("fop.json"));
        configtest::freshConfig();
    }

    void init()
    {
        // Every test starts from an empty "fop.json" read by the manager.
        FopConfigUtil::instance()->createFopConfig();
        FopConfigUtil::instance()->discardTransaction();
        FopConfigUtil::instance()->clearHistory();
        // Writes the empty config out, so savedScripts() starts empty as well as the list in
        // memory.
        QVERIFY(FopConfigUtil::instance()->save(FopConfigUtil::filePath()));
        // The first call makes the manager, so it has to come after the empty file is in place;
        // later calls return the same object.
        FormulaOperateManage::instance();
        // Lets go of the script the previous test left open. Tests that expect no callback or an
        // unmarked title depend on it.
        CodeEditorPanelUtil::instance()->closeEditor(CodeEditorPanelUtil::instance()->keptScript());
        hideAndClearLog();
    }

    void theManagerReadsFopJsonOnce()
    {
        // Made by init already: a file written now is not read again.
        QCOMPARE(FormulaOperateManage::instance(), FormulaOperateManage::instance());
        // init() does not empty these lists itself, so each formula test has to remove the
        // formulas and references it adds.
        QVERIFY(FormulaOperateManage::instance()->formulas().isEmpty());
        QVERIFY(FormulaOperateManage::instance()->references().isEmpty());
        QVERIFY(!FormulaOperateManage::instance()->currentFormula());
    }

    void addScriptOnAnEmptyList()
    {
        Answers answers;
        FormulaPanel panel;
        panel.show();
        QVERIFY(rows(panel).isEmpty());
        contextMenu(panel, answers, "添加脚本");
        // The hook sees one entry per line, with an empty line between editing and deleting; a
        // change to the entries or their order shows up here.
        QCOMPARE(answers.menus, QStringList{"添加脚本\n编辑脚本\n\n删除脚本"});
        QCOMPARE(rows(panel), QStringList{"[新脚本]"});
        // The default code is stored with its "\r\n" ending intact, and it is a script that runs
        // as it stands: runTheNewScript gets "done" from it.
        QCOMPARE(savedScripts(), (QList<QStringList>{{"[新脚本]", "[函数原型]", "[描述]", "log('done')\r\n"}}));
        QVERIFY(answers.boxes.isEmpty());
    }

    void aMenuClosedWithoutChoiceDoesNothing()
    {
        Answers answers;
        FormulaPanel panel;
        panel.show();
        contextMenu(panel, answers, QString());
        // A text that matches no entry must count as no choice, not fall through to some default
        // action.
        contextMenu(panel, answers, "not an item");
        QVERIFY(rows(panel).isEmpty());
        QVERIFY(savedScripts().isEmpty());
    }

    void showingTheListReadsItAndMarksTheSelected()
    {
        addScript("a");
        FormulaOp *b = addScript("b");
        // Set before the panel is shown, because showing is what reads the list and the selected
        // script.
        fop()->setSelectedFormulaOperate(b);
        FormulaPanel panel;
        panel.show();
        QCOMPARE(rows(panel), (QStringList{"a", "b"}));
        QCOMPARE(panel.form()->lwOperateList->currentRow(), 1);
        QCOMPARE(panel.currentScript(), b);
        // Role 256 is Qt::UserRole. The row carries the record's address as a number, so it can
        // outlast the record and has to be checked against the current list before use.
        QCOMPARE(panel.form()->lwOperateList->item(1)->data(256).toULongLong(), quint64(quintptr(b)));
        QCOMPARE(panel.form()->lblDescription->text(), QString("about b"));
        // A click shows the clicked row's description.
        panel.form()->lwOperateList->setCurrentRow(0);
        // Emitted by hand, since setCurrentRow() changes the row without sending itemClicked.
        emit panel.form()->lwOperateList->itemClicked(panel.form()->lwOperateList->item(0));
        QCOMPARE(panel.form()->lblDescription->text(), QString("about a"));
        // Leaves no selected script set for the tests that follow.
        fop()->setSelectedFormulaOperate(nullptr);
    }

    void editRenameAndOk()
    {
        Answers answers;
        addScript("a");
        addScript("b");
        FormulaPanel panel;
        panel.show();
        select(panel, 1);
        contextMenu(panel, answers, "编辑脚本");
        CodeEditorPanel *editor = editorPanel();
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->windowTitle(), QString("脚本编辑"));
        QCOMPARE(editor->form()->leName->text(), QString("b"));
        QCOMPARE(editor->form()->leProt->text(), QString("b(x)"));
        QCOMPARE(editor->form()->leDesc->text(), QString("about b"));
        QCOMPARE(editor->form()->pteCode->toPlainText(), QString("log('x')"));

        // The cursor stands at the end after the field is filled, so typing "2" turns "b" into
        // "b2".
        QTest::keyClicks(editor->form()->leName, "2");
        QCOMPARE(editor->windowTitle(), QString("脚本编辑*"));
        editor->form()->pteCode->setPlainText("log('new')");
        // OK writes the change through the callback and clears the star, yet the same script stays
        // open in the editor.
        QTest::mouseClick(editor->form()->pbOk, Qt::LeftButton);
        QCOMPARE(editor->windowTitle(), QString("脚本编辑"));
        QCOMPARE(rows(panel), (QStringList{"a", "b2"}));
        // Name and code change while the prototype and description come back as they were, so OK
        // hands over all four fields and not just the edited ones.
        QCOMPARE(savedScripts().value(1), (QStringList{"b2", "b(x)", "about b", "log('new')"}));
        QCOMPARE(savedScripts().value(0).value(0), QString("a"));
    }

    void aDoubleClickEdits()
    {
        addScript("a");
        FormulaPanel panel;
        panel.show();
        select(panel, 0);
        emit panel.form()->lwOperateList->itemDoubleClicked(panel.form()->lwOperateList->item(0));
        QCOMPARE(editorPanel()->form()->leName->text(), QString("a"));
        // The callback is the editor's way back to the list; without it OK would have nowhere to
        // store the texts.
        QVERIFY(editorPanel()->hasCallback());
    }

    void typingInAnyFieldMarksTheTitle_data()
    {
        QTest::addColumn<int>("field");
        QTest::newRow("name") << 0;
        QTest::newRow("prototype") << 1;
        QTest::newRow("description") << 2;
        QTest::newRow("code") << 3;
    }
    void typingInAnyFieldMarksTheTitle()
    {
        QFETCH(int, field);
        FormulaOp *a = addScript("a");
        // A callback that does nothing keeps the test to the title and the modified mark, with no
        // saving involved.
        CodeEditorPanelUtil::instance()->openEditor(a, [](QString, QString, QString, QString) {});
        CodeEditorPanel *editor = editorPanel();
        QCOMPARE(editor->windowTitle(), QString("脚本编辑"));
        // The order must match the numbers in the data rows: 0 name, 1 prototype, 2 description, 3
        // code.
        QWidget *widgets[] = {editor->form()->leName, editor->form()->leProt, editor->form()->leDesc,
                              editor->form()->pteCode};
        QTest::keyClicks(widgets[field], "z");
        QCOMPARE(editor->windowTitle(), QString("脚本编辑*"));
        QVERIFY(editor->isModified());
    }

    void theEditorForm()
    {
        CodeEditorPanel panel;
        QCOMPARE(panel.objectName(), QString("CodeEditorPanel"));
        QCOMPARE(panel.size(), QSize(749, 402));
        QCOMPARE(panel.windowTitle(), QString("脚本编辑(无效)"));
        QCOMPARE(panel.form()->lblName->text(), QString("名称"));
        QCOMPARE(panel.form()->lblProt->text(), QString("原型"));
        QCOMPARE(panel.form()->lblDesc->text(), QString("描述"));
        QCOMPARE(panel.form()->pbOk->text(), QString("确定"));
        QCOMPARE(panel.form()->lblName->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(panel.form()->wTop->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        // OK with no script open only resets the title.
        QTest::keyClicks(panel.form()->leName, "x");
        // Typing adds no star while no script is open: the invalid title wins over the modified
        // mark.
        QCOMPARE(panel.windowTitle(), QString("脚本编辑(无效)"));
        QTest::mouseClick(panel.form()->pbOk, Qt::LeftButton);
        QCOMPARE(panel.windowTitle(), QString("脚本编辑(无效)"));
        QVERIFY(!panel.isModified());
    }

    void theEditorIsAToolWindow()
    {
        QVERIFY(editorPanel()->windowFlags() & Qt::Tool);
        QCOMPARE(CodeEditorPanelUtil::instance(), CodeEditorPanelUtil::instance());
    }

    void deletingTheOpenScriptEmptiesTheEditor()
    {
        Answers answers;
        FormulaOp *a = addScript("a");
        addScript("b");
        FormulaPanel panel;
        panel.show();
        // Opened directly and not from the list, so the deletion has to find the open script
        // through the shared editor.
        CodeEditorPanelUtil::instance()->openEditor(a, [](QString, QString, QString, QString) {});
        select(panel, 0);
        contextMenu(panel, answers, "删除脚本");
        QCOMPARE(rows(panel), QStringList{"b"});
        QCOMPARE(savedScripts().size(), 1);
        QCOMPARE(savedScripts().value(0).value(0), QString("b"));
        CodeEditorPanel *editor = editorPanel();
        QCOMPARE(editor->windowTitle(), QString("脚本编辑(无效)"));
        // The window is emptied but not closed; the user sees that its script is gone.
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->form()->leName->text(), QString());
        QCOMPARE(editor->form()->pteCode->toPlainText(), QString());
        // The editor must drop its pointer together with the record, or a later OK would work on a
        // script that no longer exists.
        QVERIFY(!CodeEditorPanelUtil::instance()->keptScript());
        // Deleting asks for no confirmation; a question would have left its text here.
        QVERIFY(answers.boxes.isEmpty());
    }

    void deletingAnotherScriptLeavesTheEditorAlone()
    {
        Answers answers;
        FormulaOp *a = addScript("a");
        addScript("b");
        FormulaPanel panel;
        panel.show();
        CodeEditorPanelUtil::instance()->openEditor(a, [](QString, QString, QString, QString) {});
        // Row 1 is "b" while the editor holds "a", so only a match of the script itself may empty
        // the editor.
        select(panel, 1);
        contextMenu(panel, answers, "删除脚本");
        QCOMPARE(rows(panel), QStringList{"a"});
        QCOMPARE(editorPanel()->windowTitle(), QString("脚本编辑"));
        QCOMPARE(editorPanel()->form()->leName->text(), QString("a"));
    }

    void deletingWithoutSelection()
    {
        Answers answers;
        addScript("a");
        FormulaPanel panel;
        panel.show();
        contextMenu(panel, answers, "删除脚本");
        // A current row that is not selected is no choice either.
        panel.form()->lwOperateList->setCurrentRow(0);
        panel.form()->lwOperateList->item(0)->setSelected(false);
        contextMenu(panel, answers, "删除脚本");
        // One message for each attempt: the first with no current row, the second with a current
        // row that is not selected.
        QCOMPARE(answers.boxes, (QStringList{"没有选中", "没有选中"}));
        QCOMPARE(rows(panel), QStringList{"a"});
        QCOMPARE(savedScripts().size(), 1);
    }

    void editAndRunWithoutCurrentScriptDoNothing()
    {
        Answers answers;
        addScript("a");
        FormulaPanel panel;
        panel.show();
        contextMenu(panel, answers, "编辑脚本");
        QVERIFY(!editorPanel()->hasCallback());
        QTest::mouseClick(panel.form()->pbDone, Qt::LeftButton);
        // init() hid the log window, so seeing it now would mean that a script had run.
        QVERIFY(!LogWindow::instance()->isVisible());
    }

    void runTheNewScript()
    {
        Answers answers;
        FormulaPanel panel;
        panel.show();
        contextMenu(panel, answers, "添加脚本");
        select(panel, 0);
        QTest::mouseClick(panel.form()->pbDone, Qt::LeftButton);
        QVERIFY(LogWindow::instance()->isVisible());
        QCOMPARE(logText(), QString("done"));
    }

    void anEditorOfAScriptThatWentWritesNothing()
    {
        FormulaOp *a = addScript("a");
        FormulaPanel panel;
        panel.show();
        select(panel, 0);
        panel.editScript();
        QCOMPARE(CodeEditorPanelUtil::instance()->keptScript(), a);
        // The file is read again behind the editor's back: its records are new ones.
        QVERIFY(FopConfigUtil::instance()->load(FopConfigUtil::filePath()));
        // From here on the old pointer is only compared and never followed, since its record has
        // been replaced.
        QVERIFY(!fop()->opList()->list().contains(a));
        const QList<QStringList> before = savedScripts();
        editorPanel()->form()->leName->setText("renamed");
        QTest::mouseClick(editorPanel()->form()->pbOk, Qt::LeftButton);
        QCOMPARE(savedScripts(), before);
        QCOMPARE(fop()->opList()->at(0)->name(), QString("a"));
        // The rows, too, stand for nothing now: running and deleting leave everything be.
        QCOMPARE(rows(panel), QStringList{"a"});
        // The row still carries the old address, which matches no record in the new list, so the
        // answer is null although the text "a" is still shown.
        QVERIFY(!panel.currentScript());
        QTest::mouseClick(panel.form()->pbDone, Qt::LeftButton);
        QVERIFY(!LogWindow::instance()->isVisible());
        // Rebuilds the rows with the addresses of the new records, after which the same row leads
        // to a script again.
        panel.refreshList();
        select(panel, 0);
        QCOMPARE(panel.currentScript(), fop()->opList()->at(0));
    }

    // --- formulas ------------------------------------------------------------------------

    void hitTestWithoutCurrentFormula()
    {
        FormulaOperateManage *m = FormulaOperateManage::instance();
        QVERIFY(!m->hitTest(0, 0));
        m->addFormula("x+1");
        // Adding a formula does not make it current, so there is still nothing to hit.
        QVERIFY(!m->hitTest(1, 1));
        m->removeFormula(m->formulas().value(0));
        QVERIFY(m->formulas().isEmpty());
    }

    void formulasThatParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        QTest::newRow("fraction") << "\\frac{a}{b}" << true;
        // The start "x^2" is enough to keep the formula although a stray brace follows; a lone "}"
        // gives no start at all.
        QTest::newRow("a parsing start is enough") << "x^2 }" << true;
        QTest::newRow("nothing parses") << "}" << false;
    }
    void formulasThatParse()
    {
        QFETCH(QString, text);
        QFETCH(bool, kept);
        FormulaOperateManage *m = FormulaOperateManage::instance();
        m->addFormula(text);
        QCOMPARE(m->formulas().size(), kept ? 1 : 0);
        if (kept) {
            // The whole text is kept, including the part that did not parse.
            QCOMPARE(m->formulas().at(0)->text, text);
            QVERIFY(m->formulas().at(0)->root);
            // Empties the list again, as the next data row counts from zero.
            m->removeFormula(m->formulas().at(0));
        }
    }

    void hitTestOverTheCurrentItems()
    {
        FormulaOperateManage *m = FormulaOperateManage::instance();
        MyLaTeX *latex = MyLaTeX::instance();
        // Set before layout(), because the sizes read below depend on the font.
        latex->setFont("Noto Sans CJK SC", 32, Qt::black);
        m->addFormula("a");
        m->addFormula("b+c");
        MyFormula *first = m->formulas().at(0);
        MyFormula *second = m->formulas().at(1);
        // Both formulas need a layout: the second is hit at an offset that includes the height of
        // the first.
        latex->layout(first->root, 1.0f);
        latex->layout(second->root, 1.0f);
        const auto *firstRoot = MyLaTeX::recordOf(first->root);
        MyNode *item = nodeChildren(second->root)->at(0);
        const auto *r = MyLaTeX::recordOf(item);
        // Sizes above 2 keep the middle of the item clear of its edges after rounding to whole
        // pixels.
        QVERIFY(firstRoot && r && r->width > 2 && r->above + r->below > 2);
        // The height of the first formula, above plus below its baseline; the second one starts
        // beneath it.
        const float s = firstRoot->above + firstRoot->below;
        const float rootAbove = MyLaTeX::recordOf(second->root)->above;
        const float left = com::vorlen::lang::parser::latexNodeX(item);
        // Goes down past the first formula to the second one's baseline, then up by the item's own
        // height above it. Say s is 30, rootAbove 25, the item's y 0 and its above 20: the top is
        // 0 + 30 + 25 - 20 = 35.
        const float top = com::vorlen::lang::parser::latexNodeY(item) + s + rootAbove - r->above;
        const int x = int(left + r->width / 2);
        const int y = int(top + (r->above + r->below) / 2);

        // Not while inactive, not for another formula.
        m->setCurrentFormula(second, {item}, false);
        QVERIFY(!m->hitTest(x, y));
        m->setCurrentFormula(first, {item}, true);
        QVERIFY(!m->hitTest(x, y));
        m->setCurrentFormula(second, {item}, true);
        QVERIFY(m->hitTest(x, y));
        QCOMPARE(m->currentFormula(), second);
        // One whole pixel past the right edge; the next check does the same above the top edge.
        QVERIFY(!m->hitTest(int(left + r->width) + 1, y));
        QVERIFY(!m->hitTest(x, int(top) - 1));

        // References go with their formula; so does the current one.
        int other = 0;
        m->addFormulaRef(second, {item});
        // The address of a plain int shows that a target is just a pointer to compare and need not
        // be a formula.
        m->addFormulaRef(&other, {});
        m->addFormulaRef(second, {});
        QCOMPARE(m->references().size(), 3);
        QCOMPARE(m->references().at(0)->items, QList<void *>{item});
        QCOMPARE(m->references().at(0)->name, QString());
        // Takes both references to this formula with it, 3 - 2 = 1, and clears the current
        // formula, its items and the active flag.
        m->removeFormula(second);
        QCOMPARE(m->references().size(), 1);
        QCOMPARE(m->references().at(0)->target, static_cast<void *>(&other));
        QVERIFY(!m->currentFormula());
        QVERIFY(m->currentItems().isEmpty());
        QVERIFY(!m->isCurrentActive());
        m->removeFormulaRef(m->references().at(0));
        QVERIFY(m->references().isEmpty());
        // A formula or reference the manager does not hold is left alone.
        m->removeFormula(second);
        // Unlike second, this formula is still held, so the call removes it and leaves the manager
        // empty.
        m->removeFormula(first);
        QVERIFY(m->formulas().isEmpty());
    }
};

// Supplies main() with the QApplication that widgets need; the moc file is included below because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestFormulaPanel)
#include "tst_formulapanel.moc"
