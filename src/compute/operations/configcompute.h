// The formula operations of the calculator: "compute", "solve", "nsolve" and "replace", started
// by OnSympyExec. They read formula shapes of the canvas (placements whose shape holds formula
// notation), the selection and the links between them, build Python and show what it printed in
// the output window. Built at start, the module waits on OnSympyExec for the whole run.
//
// Every tree an operation parses is kept in one list until the operation clears it at its end;
// the node lists handed out below name those trees and never own them.
#pragma once

#include "lang/formula/oxsympynode.h"
#include "shell/modules/featuremodule.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace com { namespace vorlen { namespace pinwell { namespace doc {
class ShapeRef;
}}}} // namespace com::vorlen::pinwell::doc

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

using FormulaNode = ::com::vorlen::lang::parser::OxSymPyNode;
using FormulaNodes = QVector<FormulaNode *>;

class ConfigCompute : public FeatureModule {
public:
    // Builds the module unless it exists: it hears the AppStart that builds it, then every
    // OnSympyExec.
    static void create();

    // The trees parsed so far, each root owned by the list.
    static FormulaNodes &parsedFormulas();
    // Frees every parsed tree and empties the list.
    static void clearParsedFormulas();

    // Parses the placement's formula afresh (each call gives a new root, kept in the list) and
    // marks the root with the placement. Null when the placement has no shape, and after
    // "语法错误" in the output window when the text is not formula notation.
    static FormulaNode *parseShape(doc::ShapeRef *ref);
    // The parsed text as a root without placement, kept in the list; null as for parseShape.
    static FormulaNode *parseText(const QString &text);
    // The selected formula shapes in selection order, then, with the calculator's "包含面板",
    // the calculator's current text. Texts that do not parse are left out.
    static FormulaNodes parseSelection();

    // The link walks from the placement of a root (empty for a root without one). Links are
    // followed in the document's order and only to shape placements; a shape linked twice is
    // listed twice, and a shape whose text does not parse is left out.
    // Shapes linked into the root's shape, every one.
    static FormulaNodes linkedFormulaShapes(FormulaNode *root);
    // Shapes linked into it holding an "@init" statement, an "@input" statement, or a source
    // ("@data", "@linspace", "@from-file"); for the sources, the linked shapes whose text is no
    // formula notation are counted in unreadable, when given.
    static FormulaNodes initShapes(FormulaNode *root);
    static FormulaNodes inputShapes(FormulaNode *root);
    static FormulaNodes sourceShapes(FormulaNode *root, int *unreadable = nullptr);
    // What is linked into each "@model" shape linked into it; the model shapes themselves are not
    // listed.
    static FormulaNodes modelShapes(FormulaNode *root);
    // Shapes it links to holding an "@output" statement, or a sink ("@data", "@to-shape",
    // "@to-file").
    static FormulaNodes outputShapes(FormulaNode *root);
    static FormulaNodes sinkShapes(FormulaNode *root);

    // A formula's role is its statement standing alone: a statement of the rule found along the
    // chain of only children from the root.
    static bool hasRole(FormulaNode *root, const QStringList &rules);

    // The operations; each ends by clearing the parsed trees (compute not when the selection is
    // no "@compute" shape).
    static void compute();
    // Whether the model gives x a value: an equation has x on its left side, or, with one
    // independent variable, a candidate reads as x's derivative.
    static bool isComputable(FormulaNode *x, const FormulaNodes &equations, const FormulaNodes &candidates,
                             const FormulaNodes &independent);
    static void solve();
    static void nsolve();
    static void replace();
    // Substitutes the pairs (left side to right side, applied in ascending order of the left
    // sides) in the expression with SymPy; what the run printed, trimmed, also shown (with the
    // names of roots, the formulas the texts come from, as written).
    static QString runReplace(const QString &expression, const QMap<QString, QString> &pairs,
                              const FormulaNodes &roots = FormulaNodes());
};
extern ConfigCompute *configComputeModule;

// OnSympyExec's handler: the operation whose name equals the text exactly; others do nothing.
void dispatchFormulaOp(const QString &name);

void registerConfigCompute();

// The scripts of the operations, built from parsed roots (the trees are only read).
// solve and nsolve: symbols, unknowns and start points are gathered from the "@solve" (solve)
// or "@nsolve" (nsolve) statements among the roots, and every equation becomes "__eq<i>".
QString solveScript(const FormulaNodes &roots);
QString nsolveScript(const FormulaNodes &roots);
QString replaceScript(const QString &expression, const QMap<QString, QString> &pairs);
// The "@replace" pairs of the roots: left side to right side, a later pair of the same left
// side winning.
QMap<QString, QString> replacePairs(const FormulaNodes &roots);

// Lines of generated Python: each ends with CR LF.
QString scriptText(const QStringList &lines);

}}}}} // namespace com::vorlen::pinwell::ui::formula
