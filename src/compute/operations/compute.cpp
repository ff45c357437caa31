// The compute operation's first stage: the one selected "@compute" shape, the shapes linked
// around it by role, the checks of the model they describe, and the Python program that reads
// the data source and evaluates or integrates the model.
#include "compute/operations/computeplan.h"

#include "compute/python/pythonliteral.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/singledocutil.h"
#include "lang/formula/oxsympyml.h"
#include "shell/ui/helpers.h"
#include "windows/output/logwindow.h"

#include <QFileInfo>
#include <memory>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::lang::parser::anyNodeContains;
using ::com::vorlen::lang::parser::findAllInNodes;
using ::com::vorlen::lang::parser::joinMappedNodeTexts;
using ::com::vorlen::lang::parser::OxSymPyML;
using ::com::vorlen::lang::parser::walkNodes;

namespace {

const QString indent4 = QStringLiteral("    ");

std::function<bool(FormulaNode *)> ruleIs(const char *rule)
{
    return [rule](FormulaNode *n) { return n->rule == QLatin1String(rule); };
}

std::function<bool(FormulaNode *)> keyIs(const char *key)
{
    return [key](FormulaNode *n) { return n->key == QLatin1String(key); };
}

// Every node that passes, nested ones included, in pre-order.
FormulaNodes everyNode(const FormulaNodes &roots, const std::function<bool(FormulaNode *)> &test)
{
    FormulaNodes out;
    walkNodes(roots, [&](FormulaNode *n) {
        if (test(n))
            out.append(n);
        return false;
    });
    return out;
}

// Some node below an entry of the list has the node's text.
bool mentions(const FormulaNodes &list, FormulaNode *x)
{
    const QString text = x->text();
    return anyNodeContains(list, [&text](FormulaNode *n) { return n->text() == text; });
}

// A model quantity: a variable, or a derivative of a plain variable.
bool isQuantity(FormulaNode *n)
{
    if (n->rule == QLatin1String("rVariant"))
        return true;
    return n->rule == QLatin1String("rDerivative") && n->childCount() > 1 && n->child(1)->nodeText.isEmpty() &&
           n->child(0)->containsInChain(ruleIs("rVariant"));
}

// The derivative one order up, as notation: of a variable by the one independent variable, of a
// derivative by its own variable. Empty when there is none to write.
QString derivativeText(FormulaNode *x, const FormulaNodes &independent)
{
    if (x->rule == QLatin1String("rVariant")) {
        if (independent.isEmpty())
            return QString();
        return "diff(" + x->text() + ", " + independent.first()->text() + ", 1)";
    }
    if (x->childCount() < 4)
        return QString();
    return "diff(" + x->child(0)->text() + ", " + x->child(2)->text() + ", " +
           QString::number(x->child(3)->text().toLongLong() + 1) + ")";
}

// Some node below an entry of the list reads as the derivative of x.
bool holdsDerivative(const FormulaNodes &list, FormulaNode *x, const FormulaNodes &independent)
{
    const QString derivative = derivativeText(x, independent);
    if (derivative.isEmpty())
        return false;
    const std::unique_ptr<FormulaNode> parsed(OxSymPyML::instance()->parseTree(derivative));
    if (!parsed)
        return false;
    const QString text = parsed->text();
    return anyNodeContains(list, [&text](FormulaNode *n) { return n->text() == text; });
}

FormulaNode *leftSide(FormulaNode *equation) { return equation->childCount() > 0 ? equation->child(0) : nullptr; }
FormulaNode *rightSide(FormulaNode *equation) { return equation->childCount() > 1 ? equation->child(1) : nullptr; }
QString numPy(FormulaNode *n) { return n ? n->toNumPyPlain() : QString(); }
QString odeName(FormulaNode *n) { return n ? n->toNumPy(true) : QString(); }

// A "@var {…}" or "@fun {…}" entry stands for its variable.
FormulaNode *symbolVariable(FormulaNode *x)
{
    return x->rule == QLatin1String("rSymbol") && x->childCount() > 0 ? x->child(0) : x;
}

// Already classified: an entry, or a declaration's variable, is the quantity. (Only the entries
// themselves: the variable of a derivative classified before it is a quantity of its own.)
bool classified(const FormulaNodes &list, FormulaNode *x)
{
    const QString text = x->text();
    for (FormulaNode *entry : list) {
        if (symbolVariable(entry)->text() == text)
            return true;
    }
    return false;
}

// The constant an equation gives a value to: the word as written when its left side is one of
// the notation's constants alone, else empty.
QString constantAssigned(FormulaNode *equation)
{
    FormulaNode *left = leftSide(equation);
    QString word;
    if (left) {
        left->containsInChain([&word](FormulaNode *n) {
            if (n->rule != QLatin1String("rConst") || n->key == QLatin1String("rConst"))
                return false;
            for (FormulaNode *leaf : n->childrenByKey(QStringLiteral("rConst")))
                word = leaf->nodeText;
            return true;
        });
    }
    return word;
}

QString constantMeaning(const QString &word)
{
    if (word == QLatin1String("E"))
        return QStringLiteral("自然常数 e");
    if (word == QLatin1String("pi"))
        return QStringLiteral("圆周率 π");
    if (word == QLatin1String("oo"))
        return QStringLiteral("无穷大");
    return QStringLiteral("虚数单位");
}

} // namespace

QString scriptPiece(const QString &piece) { return dedent(piece) + QStringLiteral("\r\n"); }

bool ConfigCompute::isComputable(FormulaNode *x, const FormulaNodes &equations, const FormulaNodes &candidates,
                                 const FormulaNodes &independent)
{
    const QString text = x->text();
    for (FormulaNode *e : equations) {
        FormulaNode *left = leftSide(e);
        if (left && left->text() == text)
            return true;
    }
    return independent.size() == 1 && holdsDerivative(candidates, x, independent);
}

QString dataFileName(FormulaNode *root, const char *statementRule, bool incoming)
{
    QString name = QStringLiteral("unknown.csv");
    ShapeRef *shape = root ? root->sourceElement : nullptr;
    if (!shape)
        return name;
    root->walk([&](FormulaNode *n) {
        if (n->rule != QLatin1String(statementRule))
            return false;
        const QVector<LinkRef *> links = incoming ? shape->inGeList()->list() : shape->outGeList()->list();
        for (LinkRef *link : links) {
            GeNode *end = link ? (incoming ? link->fromNoteRef() : link->toNoteRef()) : nullptr;
            if (!end || end->typeCode() != TypeShapeRef)
                continue;
            FormulaNode *linked = ConfigCompute::parseShape(static_cast<ShapeRef *>(end));
            if (!linked)
                continue;
            linked->walk([&name](FormulaNode *m) {
                if (m->rule == QLatin1String("rDataFile"))
                    name = QString(m->nodeText).remove(QLatin1Char('"'));
                return false;
            });
        }
        return true;
    });
    if (!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')))
        name = QFileInfo(config::ConfigUtil::currentConfig()->props()->lastFile()).absolutePath() + "/" + name;
    return name;
}

ComputePlan planCompute(FormulaNode *computeRoot)
{
    ComputePlan plan;
    const auto fail = [&plan](const QString &message) {
        LogWindow::showLog(message);
        plan.ok = false;
    };

    // The shapes around the compute shape, by role.
    const FormulaNodes models = ConfigCompute::modelShapes(computeRoot);
    const FormulaNodes inits = ConfigCompute::initShapes(computeRoot);
    const FormulaNodes inputs = ConfigCompute::inputShapes(computeRoot);
    FormulaNodes sources;
    // Shapes linked into an input shape whose notation does not read: a source all the same.
    int unreadableSources = 0;
    for (FormulaNode *input : inputs)
        sources += ConfigCompute::sourceShapes(input, &unreadableSources);
    const QString unreadableSource = QStringLiteral("连接的数据来源无法读取（语法错误），请修改它的公式");
    plan.outputs = ConfigCompute::outputShapes(computeRoot);
    for (FormulaNode *output : plan.outputs)
        plan.sinks += ConfigCompute::sinkShapes(output);
    if (models.isEmpty())
        fail(QStringLiteral("请选中一个 @model 图形"));
    if (inputs.isEmpty())
        fail(QStringLiteral("请选中一个 @input 图形"));
    if (sources.isEmpty())
        fail(unreadableSources > 0 ? unreadableSource
                                   : QStringLiteral("请选中一个数据源（@data、@linspace、@from-file）图形"));
    if (plan.outputs.isEmpty())
        fail(QStringLiteral("请选中一个 @output 图形"));
    if (plan.sinks.isEmpty())
        fail(QStringLiteral("请选中一个数据输出（@data、@to-shape、@to-file）图形"));

    // The model: its equations, its quantities, and which of them are independent variables
    // (V), functions (F) and parameters (P).
    if (anyNodeContains(models, ruleIs("rRealDimMatrix")))
        fail(QStringLiteral("暂不支持矩阵"));
    // The notation reads these words as its constants, so an equation cannot give them another
    // value: Python would compute with the constant and say nothing.
    QStringList assignedConstants;
    for (FormulaNode *e : everyNode(models + inits, ruleIs("rEquation"))) {
        const QString word = constantAssigned(e);
        if (!word.isEmpty() && !assignedConstants.contains(word)) {
            assignedConstants << word;
            fail(QStringLiteral("常量不能赋值：") + word + QStringLiteral("（") + constantMeaning(word) +
                 QStringLiteral("），请换一个名字"));
        }
    }
    const FormulaNodes initLefts = findAllInNodes(inits, [](FormulaNode *n) {
        return n->key == QLatin1String("rLeft") && n->containsInChain(isQuantity);
    });
    FormulaNodes equations, variables, independent, functions, parameters;
    bool differential = false;
    for (FormulaNode *model : models) {
        equations += model->findAll(ruleIs("rEquation"));
        const FormulaNodes quantities = model->findAll(isQuantity);
        for (FormulaNode *q : quantities)
            differential = differential || q->rule == QLatin1String("rDerivative");
        variables += quantities;
        for (FormulaNode *declaration : model->findAll(ruleIs("rSymbols"))) {
            const FormulaNodes symbols = declaration->findAll(ruleIs("rSymbol"));
            const auto declares = [declaration](const char *word) {
                return declaration->contains([word](FormulaNode *n) { return n->nodeText == QLatin1String(word); });
            };
            FormulaNodes *kind = declares("@var") ? &independent
                                 : declares("@fun") ? &functions
                                 : declares("@param") ? &parameters
                                                      : nullptr;
            if (!kind)
                continue;
            *kind += symbols;
            if (kind != &parameters) {
                for (FormulaNode *s : symbols)
                    if (s->childCount() > 0)
                        variables.append(s->child(0));
            }
        }
    }
    for (FormulaNode *x : variables) {
        if (classified(independent, x) || classified(parameters, x) || classified(functions, x))
            continue;
        const QString text = x->text();
        const bool input = anyNodeContains(inputs, [&text](FormulaNode *n) {
            return n->key == QLatin1String("rVariant") && n->text() == text;
        });
        (input ? independent : functions).append(x);
    }

    // The checks.
    for (FormulaNode *p : parameters) {
        if (!ConfigCompute::isComputable(p, equations, parameters, independent))
            fail(QStringLiteral("参数没有取值：") + p->text());
    }
    FormulaNodes leftQuantities;
    for (FormulaNode *e : equations) {
        if (FormulaNode *left = leftSide(e))
            leftQuantities += left->findAll(
                [](FormulaNode *n) { return n->rule == QLatin1String("rVariant") || n->rule == QLatin1String("rDerivative"); });
    }
    FormulaNodes unknowns;
    for (FormulaNode *f : functions)
        unknowns.append(symbolVariable(f));
    for (FormulaNode *x : unknowns) {
        if (!ConfigCompute::isComputable(x, equations, leftQuantities, independent))
            fail(x->text() + QStringLiteral(" 无法计算值！请检查模型及输入、输出情况"));
    }
    if (differential) {
        for (FormulaNode *x : independent) {
            if (!mentions(initLefts, x))
                fail(x->text() + QStringLiteral(" 缺少初值"));
        }
        for (FormulaNode *x : unknowns) {
            if (holdsDerivative(variables, x, independent) && !mentions(initLefts, x))
                fail(x->text() + QStringLiteral(" 缺少初值"));
        }
    }
    // Where the unknowns occur in the equations (O), and which of them are integrated (S).
    FormulaNodes occurrences, states;
    for (FormulaNode *x : unknowns) {
        const QString text = x->text();
        walkNodes(equations, [&](FormulaNode *y) {
            if ((y->rule == QLatin1String("rVariant") || y->rule == QLatin1String("rDerivative")) && y->text() == text) {
                if (!mentions(occurrences, y))
                    occurrences.append(y);
                if (holdsDerivative(variables, y, independent) && !mentions(states, y))
                    states.append(y);
            }
            return false;
        });
    }
    for (FormulaNode *x : independent) {
        if (!mentions(inputs, x))
            fail(QStringLiteral("缺少输入：") + x->text());
    }
    if (inputs.size() != 1)
        fail(QStringLiteral("请指定一个输入 (@input)"));
    if (unreadableSources > 0) {
        // Said above when it left no source at all.
        if (!sources.isEmpty())
            fail(unreadableSource);
    } else if (sources.size() != 1) {
        fail(QStringLiteral("请指定一个数据来源 (@data、@linspace、@from-file)"));
    }
    // Only told: the outputs that can be computed still are.
    for (FormulaNode *output : plan.outputs) {
        output->walk([&](FormulaNode *n) {
            if (n->key == QLatin1String("rVariant") && !mentions(independent, n) && !mentions(functions, n) &&
                !mentions(parameters, n) && !mentions(variables, n))
                LogWindow::showLog(QStringLiteral("无法输出变量：") + n->text());
            return false;
        });
    }
    if (!plan.ok)
        return plan;

    QString &script = plan.script;
    script = scriptPiece(QStringLiteral(R"(
        import sys
        import csv
        from sympy import *
        import numpy as np
        import scipy
        import matplotlib.pyplot as __plt
        import ox.fig2svg
    )")) + QStringLiteral("\r\n");

    // The data source, then its values dealt out to the input variables in turn.
    FormulaNode *source = sources.first();
    QString from, to;
    bool sourceKnown = true;
    if (source->contains(ruleIs("rData"))) {
        // The table's own entries: an entry's inner expressions (a bracketed negative number,
        // a function's argument) are part of it, not further values.
        QStringList values;
        for (FormulaNode *entry : source->findAll(keyIs("rExpr")))
            values << numPy(entry);
        script += scriptText({"__fromdata = [" + values.join(QStringLiteral(", ")) + "]"});
    } else if (source->contains(ruleIs("rLinspace"))) {
        // As NumPy numbers, like the model's own lines: a bound written with pi is np.pi, not
        // SymPy's symbolic pi, which NumPy cannot take as a bound.
        const auto bound = [&sources](const char *key) {
            return joinMappedNodeTexts(sources, QStringLiteral(", "), keyIs(key), &numPy);
        };
        from = bound("rFrom");
        to = bound("rTo");
        const QString count = bound("rCount");
        script += scriptText({"__fromdata = np.linspace(" + from + ", " + to + ", " + count + ")"});
    } else if (source->contains(ruleIs("rFromFile"))) {
        // The name is the document's: it reaches Python as a string literal, whatever it holds.
        const QString name = dataFileName(source, "rFromFile", true);
        script += scriptPiece(QStringLiteral(R"(
            __fromdata = []
            __file =  open(%1, encoding='UTF-8')
            __reader = csv.reader(__file)
            for __row in __reader:
                for __cell in __row:
                    __fromdata.append(float(__cell))
        )")).arg(pythonStringLiteral(name));
    } else {
        sourceKnown = false;
    }
    if (sourceKnown) {
        const FormulaNodes inputVariables = everyNode(inputs, keyIs("rVariant"));
        const QString n = QString::number(inputVariables.size());
        QStringList lines;
        for (FormulaNode *v : inputVariables)
            lines << "__" + numPy(v) + " = []";
        lines << "for __i in range(0, int(len(__fromdata) / " + n + ")):";
        for (int k = 0; k < inputVariables.size(); ++k) {
            const QString name = numPy(inputVariables.at(k));
            lines << indent4 + "__" + name + ".append(__fromdata[__i * " + n + " + " + QString::number(k) + "])";
            if (k == 0)
                plan.firstInput = name;
        }
        for (FormulaNode *v : inputVariables)
            lines << numPy(v) + " = np.array(__" + numPy(v) + ")";
        script += scriptText(lines);
    }

    // The model: plain assignments, or a first-order system integrated over the source's range.
    QStringList lines;
    if (!anyNodeContains(models, ruleIs("rDerivative"))) {
        for (FormulaNode *e : equations)
            lines << numPy(leftSide(e)) + " = " + numPy(rightSide(e));
    } else if (independent.isEmpty()) {
        LogWindow::showLog(QStringLiteral("需要指定自变量"));
    } else {
        walkNodes(equations, [&](FormulaNode *e) {
            if (e->rule != QLatin1String("rEquation") || !leftSide(e) || !mentions(parameters, leftSide(e)))
                return false;
            lines << numPy(leftSide(e)) + " = " + numPy(rightSide(e));
            return true;
        });
        lines << QStringLiteral("def __fun(__t, __y):");
        for (FormulaNode *v : everyNode(independent, ruleIs("rVariant")))
            lines << indent4 + odeName(v) + " = __t";
        for (int k = 0; k < states.size(); ++k)
            lines << indent4 + odeName(states.at(k)) + " = __y[" + QString::number(k) + "]";
        walkNodes(occurrences, [&](FormulaNode *y) {
            const QString name = numPy(y);
            for (FormulaNode *e : equations) {
                if (numPy(leftSide(e)) == name) {
                    lines << indent4 + odeName(leftSide(e)) + " = " + odeName(rightSide(e));
                    break;
                }
            }
            return false;
        });
        QStringList derivatives, initials;
        for (FormulaNode *s : states) {
            const QString d = OxSymPyML::instance()->numPyText(derivativeText(s, independent), true);
            if (!d.isEmpty())
                derivatives << d;
            const QString text = s->text();
            QString initial;
            for (FormulaNode *e : findAllInNodes(inits, keyIs("rEquation"))) {
                if (leftSide(e) && leftSide(e)->text() == text)
                    initial += numPy(rightSide(e));
            }
            if (!initial.isEmpty())
                initials << initial;
        }
        lines << indent4 + "return [" + derivatives.join(QStringLiteral(", ")) + "]";
        // A table or a file gives no range of its own: the integration spans its values.
        const QString t = odeName(independent.first());
        const QString span = from.isEmpty() ? "np.min(" + t + "), np.max(" + t + ")" : from + ", " + to;
        lines << "__r = scipy.integrate.solve_ivp(__fun, (" + span + "), [" + initials.join(QStringLiteral(", ")) +
                     "], method='Radau', t_eval=" + t + ")";
        for (int k = 0; k < states.size(); ++k)
            lines << odeName(states.at(k)) + " = __r.y[" + QString::number(k) + "]";
    }
    script += scriptText(lines);
    return plan;
}

void ConfigCompute::compute()
{
    const QVector<GraphicElement *> selected = SingleDocUtil::currentDocument()->selectedRefList()->list();
    const QString askForCompute = QStringLiteral("请选中一个 @compute 图形");
    if (selected.size() != 1) {
        LogWindow::showLog(QStringLiteral("只能选择一个图元！"));
        LogWindow::showLog(askForCompute);
        return;
    }
    GraphicElement *element = selected.first();
    if (!element || element->typeCode() != TypeShapeRef) {
        LogWindow::showLog(QStringLiteral("请选择图形对象！"));
        LogWindow::showLog(askForCompute);
        return;
    }
    FormulaNode *root = parseShape(static_cast<ShapeRef *>(element));
    if (!hasRole(root, {QStringLiteral("rCompute")})) {
        LogWindow::showLog(askForCompute);
        return;
    }
    ComputePlan plan = planCompute(root);
    if (plan.ok)
        writeBack(&plan);
    clearParsedFormulas();
}

}}}}} // namespace com::vorlen::pinwell::ui::formula
