// The compute operation's second stage: each output shape linked to a sink shape gets one run of
// the program with the sink's own tail, and what it printed goes into the shapes the sink links
// to, as a table in formula notation or as a figure, or into a CSV file. Every handled pair is one
// undo step.
#include "compute/operations/computeplan.h"

#include "compute/python/formulasvg.h"
#include "compute/python/pythonliteral.h"
#include "compute/python/pythonrunner.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/singledocutil.h"
#include "lang/formula/formulaemitters.h"
#include "lang/formula/oxsympyml.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "windows/output/logwindow.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::lang::parser::namesAsWritten;
using ::com::vorlen::lang::parser::OxSymPyML;

namespace {

const QString indent4 = QStringLiteral("    ");

// The shapes a sink shape links to.
QVector<ShapeRef *> targetsOf(FormulaNode *sink)
{
    QVector<ShapeRef *> targets;
    ShapeRef *shape = sink->sourceElement;
    if (!shape)
        return targets;
    for (LinkRef *link : shape->outGeList()->list()) {
        GeNode *end = link ? link->toNoteRef() : nullptr;
        if (end && end->typeCode() == TypeShapeRef && static_cast<ShapeRef *>(end)->shape())
            targets.append(static_cast<ShapeRef *>(end));
    }
    return targets;
}

void commitAndRedraw()
{
    SingleDocUtil::instance()->commit();
    updateCanvas(mainWindow());
}

// The names of the output's variables, in order.
QStringList columnNames(FormulaNode *output)
{
    QStringList names;
    output->walk([&names](FormulaNode *n) {
        if (n->key == QLatin1String("rVariant"))
            names << n->toNumPyPlain();
        return false;
    });
    return names;
}

// The output's columns side by side, row by row, in one list.
QString columnLines(const QStringList &names, const QString &firstInput)
{
    QStringList lines{QStringLiteral("__todata = []"), "for __i in range(0, int(len(" + firstInput + "))):"};
    for (const QString &name : names)
        lines << indent4 + "__todata.append(" + name + "[__i])";
    return scriptText(lines);
}

// The table as formula text into every target: the formula, its mode and its picture. A picture
// that could not be rendered leaves the one the target had (and how it is painted).
void writeFormula(FormulaNode *sink, const QString &text)
{
    for (ShapeRef *target : targetsOf(sink)) {
        Shape *shape = target->shape();
        shape->modifyFormula(text);
        target->modifyShapeMLMode(int(ShapeRefMLMode::SYMPY_EX));
        const QString svg = notationSvg(text);
        if (!svg.trimmed().isEmpty()) {
            shape->modifySvg(svg);
            target->modifyOxsvg(true);
        }
        target->modifyPainted(false);
    }
}

// Runs the program with a table sink's tail: what it printed, when that is notation, goes into
// the sink's targets as one undo step; anything else (an error) is shown.
void runTable(const ComputePlan &plan, FormulaNode *sink, const QString &tail)
{
    const QString out = namesAsWritten(runPython(plan.script + tail), ConfigCompute::parsedFormulas());
    if (!OxSymPyML::instance()->isValid(out)) {
        LogWindow::showLog(out);
        return;
    }
    writeFormula(sink, out);
    commitAndRedraw();
}

// A "@data" sink: the program prints a "@data" statement of the output's columns. Each value is
// written so that the notation reads it back as that one number: without exponent, a negative
// one in brackets (a bare "-" would join it to the value before as a subtraction); anything that
// is no real number in brackets as Python writes it.
void dataSink(ComputePlan *plan, FormulaNode *output, FormulaNode *sink)
{
    const QStringList names = columnNames(output);
    const QString tail = columnLines(names, plan->firstInput) + scriptPiece(QStringLiteral(R"(
        def __cell(__v):
            if not np.iscomplexobj(__v):
                try:
                    __f = float(__v)
                except (TypeError, ValueError, OverflowError):
                    __f = None
                if __f is not None and np.isfinite(__f):
                    __s = np.format_float_positional(__f, trim='-')
                    return '(' + __s + ')' if __s.startswith('-') else __s
            return '(' + str(__v) + ')'
        __txt = '@data(%1: 5, 5) {\n'
        __colCount = %1
        __index = 0
        for __d in __todata:
            __txt += ' ' + __cell(__d)
            __index = __index + 1
            if __index == __colCount:
                __index = 0
                __txt += '\n'
        if __index > 0:
            __txt += '\n'
        __txt += '};'
        print(__txt)
    )")).arg(names.size());
    runTable(*plan, sink, tail);
}

// A "@to-shape" sink: the figure's lines join the program (later sinks run them too), and the
// SVG it prints becomes every target's picture.
void figureSink(ComputePlan *plan, FormulaNode *output, FormulaNode *sink)
{
    const QStringList outputNames = columnNames(output);
    QStringList plots;
    bool threeD = false;
    bool dropped = false;
    sink->walk([&](FormulaNode *n) {
        if (n->rule != QLatin1String("rShape") || n->childCount() == 0)
            return false;
        const QString word = n->child(0)->nodeText;
        if (word != QLatin1String("points") && word != QLatin1String("line"))
            return false;
        // A plot draws exactly the names it is written with: one the output lacks, or a count
        // other than two or three, would leave a call Matplotlib cannot make (or a 2-D plot
        // turned 3-D), so such a plot is told and left out.
        QString names;
        QStringList written;
        int count = 0;
        bool complete = true;
        n->walk([&](FormulaNode *m) {
            if (m->key != QLatin1String("rVariant"))
                return false;
            written << m->nodeText;
            if (!outputNames.contains(m->toNumPyPlain())) {
                LogWindow::showLog(QStringLiteral("输出缺少绘图变量：") + m->nodeText);
                complete = false;
            }
            names += m->toNumPyPlain() + QStringLiteral(", ");
            ++count;
            return false;
        });
        if (complete && count != 2 && count != 3) {
            LogWindow::showLog(QStringLiteral("绘图需要两个或三个变量：") + word + QStringLiteral(": ") +
                               written.join(QLatin1Char(' ')));
            complete = false;
        }
        if (!complete) {
            dropped = true;
            return true;
        }
        const bool flat = count == 2;
        threeD = threeD || !flat;
        if (word == QLatin1String("points"))
            plots << (flat ? "__plt.scatter(" + names + " 20, 'r')" : "__ax.scatter3D(" + names + "s=20, c='r')");
        else
            plots << (flat ? "__plt.plot(" + names + "'r')" : "__ax.plot3D(" + names + "'r')");
        return true;
    });
    // Nothing left to draw: the target keeps its picture rather than get an empty figure.
    if (dropped && plots.isEmpty())
        return;
    QStringList lines{QStringLiteral("__fig = __plt.figure()")};
    if (threeD)
        lines << QStringLiteral("__ax = __plt.axes(projection='3d')");
    lines << plots;
    if (threeD)
        lines << QStringLiteral("__plt.ioff()") << QStringLiteral("__plt.show()");
    // Later sinks run the figure's lines again, but not its printing: their own output would
    // otherwise start with this picture.
    plan->script += scriptText(lines);
    const QString out = runPython(plan->script + scriptText({QStringLiteral("ox.fig2svg.save(__fig)")}));
    const QString picture = fromPythonOutput(QByteArray::fromBase64(out.toUtf8()));
    if (!picture.startsWith(QLatin1String("<?xml"))) {
        LogWindow::showLog(namesAsWritten(out, ConfigCompute::parsedFormulas()));
        return;
    }
    // The formula painter draws none of a figure: the picture goes with the SVG painter.
    for (ShapeRef *target : targetsOf(sink)) {
        target->modifyShapeMLMode(int(ShapeRefMLMode::SYMPY_EX));
        target->shape()->modifySvg(picture);
        target->modifyOxsvg(false);
        target->modifyPainted(false);
    }
    commitAndRedraw();
}

// A "@to-file" sink: the output's columns as CSV rows in the file its "@file" shape names.
void fileSink(ComputePlan *plan, FormulaNode *output, FormulaNode *sink)
{
    const QStringList names = columnNames(output);
    // The name is the document's: it reaches Python as a string literal, whatever it holds.
    const QString name = dataFileName(sink, "rToFile", false);
    const QString tail = columnLines(names, plan->firstInput) + scriptPiece(QStringLiteral(R"(
        __file = open(%2, 'w')
        __txt = ''
        __colCount = %1
        __index = 0
        for __d in __todata:
            __txt += ' ' + str(__d)
            __index = __index + 1
            if __index == __colCount:
                __index = 0
                __txt += '\n'
            else:
                __txt += ','
        if __index > 0:
            __txt += '\n'
        __file.write(__txt)
    )")).arg(QString::number(names.size()), pythonStringLiteral(name));
    runTable(*plan, sink, tail);
}

} // namespace

void writeBack(ComputePlan *plan)
{
    for (FormulaNode *output : plan->outputs) {
        for (FormulaNode *sink : plan->sinks) {
            ShapeRef *sinkShape = sink->sourceElement;
            if (!sinkShape || !output->sourceElement)
                continue;
            bool linked = false;
            for (LinkRef *link : sinkShape->inGeList()->list()) {
                if (link && link->fromNoteRef() == output->sourceElement) {
                    linked = true;
                    break;
                }
            }
            if (!linked)
                continue;
            if (ConfigCompute::hasRole(sink, {QStringLiteral("rData")}))
                dataSink(plan, output, sink);
            else if (ConfigCompute::hasRole(sink, {QStringLiteral("rToShape")}))
                figureSink(plan, output, sink);
            else if (ConfigCompute::hasRole(sink, {QStringLiteral("rToFile")}))
                fileSink(plan, output, sink);
        }
    }
}

}}}}} // namespace com::vorlen::pinwell::ui::formula
