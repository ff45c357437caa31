// The formula operations' reading of the canvas: formula shapes parsed afresh into trees that
// remember their shape, the selection with and without the calculator's text, and the link
// walks that find the shapes playing a role for another one.
#include "formuladrawing.h"

#include "compute/editors/editortest.h"
#include "compute/editors/sympyeditor.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QtTest>
#include <functional>

using namespace formuladrawing;
using com::vorlen::pinwell::ui::crud::SympyEditorUtil;

namespace {

// Builds a drawing and returns the shape the walk starts from.
using Build = std::function<ShapeRef *(FormulaDrawing &)>;

// The sink walk is the fallback: a name the tests above don't match, a misspelled one included,
// ends there.
FormulaNodes walk(const QString &name, FormulaNode *root)
{
    if (name == "linked")
        return ConfigCompute::linkedFormulaShapes(root);
    if (name == "init")
        return ConfigCompute::initShapes(root);
    if (name == "input")
        return ConfigCompute::inputShapes(root);
    if (name == "source")
        return ConfigCompute::sourceShapes(root);
    if (name == "model")
        return ConfigCompute::modelShapes(root);
    if (name == "output")
        return ConfigCompute::outputShapes(root);
    return ConfigCompute::sinkShapes(root);
}

// Every shape linked into the start shape.
Build into(const QStringList &formulas)
{
    // The list is captured by value because the row runs long after the list it was built from is
    // gone. Links are made in list order, which is the order the "linked" row expects back.
    return [formulas](FormulaDrawing &d) {
        ShapeRef *start = d.formula("@compute");
        for (const QString &f : formulas)
            d.join(d.formula(f), start);
        return start;
    };
}

// The start shape linked to every shape.
Build outOf(const QStringList &formulas)
{
    // The start shape is the first argument of join() here and the second in into(); that order
    // alone decides the link's direction.
    return [formulas](FormulaDrawing &d) {
        ShapeRef *start = d.formula("@compute");
        for (const QString &f : formulas)
            d.join(start, d.formula(f));
        return start;
    };
}

SympyEditor *calculator() { return SympyEditorUtil::instance()->editor(); }

} // namespace

// Lets a Build travel through a test data column as a QVariant; it has to stand at global scope
// and ahead of the first addColumn<Build>().
Q_DECLARE_METATYPE(Build)

class TestConfigCompute : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { LogWindow::instance(); }
    void init() { editortest::hideAndClearLog(); }
    void cleanup()
    {
        // Parsed roots pile up in one shared list. everyParseIsNew() compares that whole list, so
        // roots left by an earlier row would make it fail.
        ConfigCompute::clearParsedFormulas();
        calculator()->form()->cbIncPanel->setChecked(false);
    }

    void walks_data()
    {
        // A row holds a recipe, not a drawing: walks() builds the shapes inside its own
        // FormulaDrawing, which then lives as long as the checks need it.
        QTest::addColumn<Build>("build");
        QTest::addColumn<QString>("walk");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<bool>("syntaxError");
        QTest::newRow("everything linked in, in link order")
            << into({"x == 1", "@input {t}", "@model"}) << "linked" << QStringList{"x == 1", "@input {t}", "@model"}
            << false;
        // The walk yields one entry per link, not per shape: the input's first and third links
        // both count, and the equation between them is left out.
        QTest::newRow("an input linked twice is listed twice") << Build([](FormulaDrawing &d) {
            ShapeRef *start = d.formula("@compute");
            ShapeRef *input = d.formula("@input {t}");
            d.join(input, start);
            d.join(d.formula("x == 1"), start);
            d.join(input, start);
            return start;
        }) << "input" << QStringList{"@input {t}", "@input {t}"} << false;
        // The note's text reads like an input formula, so the row shows that the kind of shape
        // matters and not its text alone.
        QTest::newRow("a note linked in is skipped") << Build([](FormulaDrawing &d) {
            ShapeRef *start = d.formula("@compute");
            d.join(d.noteAt(200, 0, 40, 20, "@input {t}"), start);
            d.join(d.formula("@input {s}"), start);
            return start;
        }) << "input" << QStringList{"@input {s}"} << false;
        QTest::newRow("a shape that does not parse is skipped")
            << into({"x ==", "@input {t}"}) << "input" << QStringList{"@input {t}"} << true;
        // A second statement disqualifies the shape whether a semicolon or a comma sets it apart.
        // A closing semicolon adds no statement, so "@input {u};" still counts.
        QTest::newRow("a statement beside the role takes it away")
            << into({"@input {t}; x == 1", "@input {t}, x == 1", "@input {u};"}) << "input" << QStringList{"@input {u};"}
            << false;
        QTest::newRow("links leaving are not followed in")
            << outOf({"@input {t}"}) << "input" << QStringList() << false;
        QTest::newRow("init") << into({"@init { t == 0; x == 1 }", "x == 1"}) << "init"
                              << QStringList{"@init { t == 0; x == 1 }"} << false;
        // "@data" is found by this walk and by the sink walk below, while "@to-file" is left out
        // here and "@from-file" there.
        QTest::newRow("sources") << into({"@linspace [0, 100, 10]", "@data (1){ 1 2 }", "@from-file", "@to-file"})
                                 << "source" << QStringList{"@linspace [0, 100, 10]", "@data (1){ 1 2 }", "@from-file"}
                                 << false;
        QTest::newRow("outputs") << outOf({"@output {x}", "@input {x}"}) << "output" << QStringList{"@output {x}"}
                                 << false;
        QTest::newRow("sinks") << outOf({"@to-file", "@data (1){ 1 }", "@to-shape { points: x y }", "@from-file"})
                               << "sink" << QStringList{"@to-file", "@data (1){ 1 }", "@to-shape { points: x y }"}
                               << false;
        QTest::newRow("links coming in are not followed out")
            << into({"@output {x}"}) << "output" << QStringList() << false;
        // This walk goes one level deeper: from the start shape to the model, then to what is
        // linked into the model. Neither the model itself nor the input beside it is in the
        // result.
        QTest::newRow("a model yields what is linked into it") << Build([](FormulaDrawing &d) {
            ShapeRef *start = d.formula("@compute");
            ShapeRef *model = d.formula("@model");
            for (const char *f : {"a == 1", "b == 2", "c == a + b"})
                d.join(d.formula(f), model);
            d.join(model, start);
            d.join(d.formula("@input {t}"), start);
            return start;
        }) << "model" << QStringList{"a == 1", "b == 2", "c == a + b"} << false;
    }
    void walks()
    {
        QFETCH(Build, build);
        QFETCH(QString, walk);
        QFETCH(QStringList, found);
        QFETCH(bool, syntaxError);
        FormulaDrawing d;
        ShapeRef *start = build(d);
        FormulaNode *root = ConfigCompute::parseShape(start);
        QVERIFY(root);
        QCOMPARE(root->sourceElement, start);
        // The leading :: is needed: the fetched string walk hides the function of the same name.
        const FormulaNodes roots = ::walk(walk, root);
        QCOMPARE(sources(roots), found);
        // every root the walk handed out is kept until the operation clears them
        for (FormulaNode *n : roots)
            QVERIFY(ConfigCompute::parsedFormulas().contains(n));
        // init() emptied the log, so an error found here comes from this row; rows expecting none
        // fail if one appears.
        QCOMPARE(editortest::logText().contains("语法错误"), syntaxError);
    }

    void everyParseIsNew()
    {
        FormulaDrawing d;
        ShapeRef *shape = d.formula("x == 1");
        FormulaNode *first = ConfigCompute::parseShape(shape);
        FormulaNode *second = ConfigCompute::parseShape(shape);
        QVERIFY(first && second && first != second);
        QCOMPARE(ConfigCompute::parsedFormulas(), (FormulaNodes{first, second}));
        // A failing parse returns null and logs its message once: the whole log is compared next,
        // not just searched.
        QVERIFY(!ConfigCompute::parseShape(d.formula("x +")));
        QCOMPARE(editortest::logText(), QString("语法错误"));
        ConfigCompute::clearParsedFormulas();
        QVERIFY(ConfigCompute::parsedFormulas().isEmpty());
    }

    void selection_data()
    {
        QTest::addColumn<bool>("panel");
        QTest::addColumn<QString>("panelText");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<bool>("syntaxError");
        QTest::newRow("shapes only") << false << "z == 3" << QStringList{"y == 2", "x == 1"} << false;
        QTest::newRow("with the calculator's text") << true << "z == 3" << QStringList{"y == 2", "x == 1", "panel"}
                                                    << false;
        QTest::newRow("the calculator's text does not parse")
            << true << "z ==" << QStringList{"y == 2", "x == 1"} << true;
    }
    void selection()
    {
        QFETCH(bool, panel);
        QFETCH(QString, panelText);
        QFETCH(QStringList, found);
        QFETCH(bool, syntaxError);
        FormulaDrawing d;
        ShapeRef *x = d.formula("x == 1");
        // Selected first and worded like an equation, yet no row expects the note. y is selected
        // before x although x is made first, so the expected order is that of selection.
        d.select(d.noteAt(200, 0, 40, 20, "w == 0"));
        d.select(d.formula("y == 2"));
        d.select(x);
        calculator()->form()->tabWidget->setCurrentIndex(2);
        calculator()->form()->pte[2]->setPlainText(panelText);
        calculator()->form()->cbIncPanel->setChecked(panel);
        const FormulaNodes roots = ConfigCompute::parseSelection();
        QCOMPARE(sources(roots), found);
        // Only then is the last root the calculator's; when its text does not parse, the last one
        // is the shape "x == 1".
        if (panel && !syntaxError)
            QCOMPARE(roots.last()->text(), QString("z == 3"));
        QCOMPARE(editortest::logText().contains("语法错误"), syntaxError);
    }
};

QTEST_MAIN(TestConfigCompute)
#include "tst_configcompute.moc"
