/*
 * Turns canvas shapes, the selection and the calculator's text into formula trees and answers
 * which parsed shapes are linked to a given one. Parsing puts each new root into one shared list,
 * and a root made from a placement remembers that placement. The link queries start from it, walk
 * the document's links one step in one direction, parse the far ends and keep those with the
 * wanted role. An event carrying an operation's name enters through the dispatcher. Node pointers
 * stay valid only until the shared list is cleared, so clearing has to come after the last use of
 * a tree.
 */
#include "compute/operations/configcompute.h"

#include "compute/editors/sympyeditor.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/singledocutil.h"
#include "lang/formula/oxsympyml.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/flow/flow.h"
#include "shell/modules/singletons.h"
#include "windows/output/logwindow.h"

#include <functional>
#include <memory>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::utils;
using ::com::vorlen::lang::parser::OxSymPyML;
using ::com::vorlen::lang::parser::OxSymPyText;

ConfigCompute *configComputeModule = nullptr;

namespace {

FormulaNodes *parsedFormulasSingleton = nullptr;
// Initializing this constant creates the list while the program loads; the pointer above is
// constant-initialized to null, so it is already set to null by then.
const bool parsedFormulasMade = (loadTimeInstance(parsedFormulasSingleton), true);

// The root of the parsed text, appended to the list; null when the text gave no tree, after
// "语法错误" when it is not formula notation.
FormulaNode *parseIntoList(const QString &text)
{
    bool parsed = false;
    std::unique_ptr<OxSymPyText> result(OxSymPyML::instance()->parseResult(text, &parsed));
    // Two failures differ here: text that is not notation is reported to the user, while a missing
    // result or tree further down returns null silently.
    if (!parsed) {
        LogWindow::showLog(QStringLiteral("语法错误"));
        return nullptr;
    }
    if (!result)
        return nullptr;
    // The root must leave the result before the unique_ptr destroys it on return; from here the
    // list is what frees it.
    FormulaNode *root = result->takeNode();
    if (root)
        ConfigCompute::parsedFormulas().append(root);
    return root;
}

enum class Direction { Incoming, Outgoing };

// The walk every link query shares: each link end in the direction that is a shape placement is
// parsed afresh and handed to take, which appends what the query keeps. The ends whose text is no
// formula notation are counted in unreadable, when given.
FormulaNodes walkLinks(FormulaNode *root, Direction direction,
                       const std::function<void(FormulaNode *, FormulaNodes *)> &take, int *unreadable = nullptr)
{
    FormulaNodes out;
    ShapeRef *start = root ? root->sourceElement : nullptr;
    if (!start)
        return out;
    const QVector<LinkRef *> links =
        direction == Direction::Incoming ? start->inGeList()->list() : start->outGeList()->list();
    for (LinkRef *link : links) {
        if (!link)
            continue;
        // The far end of an incoming link is where it comes from, that of an outgoing link where
        // it goes to.
        GeNode *end = direction == Direction::Incoming ? link->fromNoteRef() : link->toNoteRef();
        if (!end || end->typeCode() != TypeShapeRef)
            continue;
        // Parsing comes before the role test, so trees that take rejects also stay in the shared
        // list until it is cleared. A placement without a shape gives null too, but is not counted
        // as unreadable.
        if (FormulaNode *parsed = ConfigCompute::parseShape(static_cast<ShapeRef *>(end)))
            take(parsed, &out);
        else if (unreadable && static_cast<ShapeRef *>(end)->shape())
            ++*unreadable;
    }
    return out;
}

FormulaNodes walkByRole(FormulaNode *root, Direction direction, const QStringList &rules, int *unreadable = nullptr)
{
    // Capturing rules by reference holds because walkLinks calls the lambda only before it
    // returns.
    return walkLinks(
        root, direction,
        [&rules](FormulaNode *parsed, FormulaNodes *out) {
            if (ConfigCompute::hasRole(parsed, rules))
                out->append(parsed);
        },
        unreadable);
}

} // namespace

void ConfigCompute::create()
{
    constructModule<ConfigCompute>(configComputeModule, [](ConfigCompute *) -> GU * {
        return makeSequence({AppStart::create([] {}),
                             makeWhile(always, OnSympyExec::create([](QString name) { dispatchFormulaOp(name); }))});
    });
}

FormulaNodes &ConfigCompute::parsedFormulas() { return *loadTimeInstance(parsedFormulasSingleton); }

void ConfigCompute::clearParsedFormulas()
{
    FormulaNodes &list = parsedFormulas();
    // The roots are copied and the list emptied first, so it never holds a deleted pointer: with
    // three roots, the copy has three and the list none when deletion starts.
    const FormulaNodes roots = list;
    list.clear();
    qDeleteAll(roots);
}

FormulaNode *ConfigCompute::parseShape(ShapeRef *ref)
{
    Shape *shape = ref ? ref->shape() : nullptr;
    if (!shape)
        return nullptr;
    FormulaNode *root = parseIntoList(shape->formula());
    // Without this mark walkLinks has no starting point and returns an empty list, as it does for
    // roots from parseText.
    if (root)
        root->sourceElement = ref;
    return root;
}

FormulaNode *ConfigCompute::parseText(const QString &text) { return parseIntoList(text); }

FormulaNodes ConfigCompute::parseSelection()
{
    FormulaNodes roots;
    const QVector<GraphicElement *> selected = SingleDocUtil::currentDocument()->selectedRefList()->list();
    for (GraphicElement *e : selected) {
        if (!e || e->typeCode() != TypeShapeRef)
            continue;
        if (FormulaNode *root = parseShape(static_cast<ShapeRef *>(e)))
            roots.append(root);
    }
    SympyEditor *calculator = crud::SympyEditorUtil::instance()->editor();
    if (calculator && calculator->isPanelIncluded()) {
        if (FormulaNode *root = parseText(calculator->currentText()))
            roots.append(root);
    }
    return roots;
}

bool ConfigCompute::hasRole(FormulaNode *root, const QStringList &rules)
{
    // A null root has no role, so callers need not test for it first.
    return root && root->containsInChain([&rules](FormulaNode *n) { return rules.contains(n->rule); });
}

FormulaNodes ConfigCompute::linkedFormulaShapes(FormulaNode *root)
{
    return walkLinks(root, Direction::Incoming, [](FormulaNode *parsed, FormulaNodes *out) { out->append(parsed); });
}

FormulaNodes ConfigCompute::initShapes(FormulaNode *root)
{
    return walkByRole(root, Direction::Incoming, {QStringLiteral("rInitial")});
}

FormulaNodes ConfigCompute::inputShapes(FormulaNode *root)
{
    return walkByRole(root, Direction::Incoming, {QStringLiteral("rInput")});
}

FormulaNodes ConfigCompute::sourceShapes(FormulaNode *root, int *unreadable)
{
    return walkByRole(root, Direction::Incoming,
                      {QStringLiteral("rData"), QStringLiteral("rLinspace"), QStringLiteral("rFromFile")}, unreadable);
}

FormulaNodes ConfigCompute::modelShapes(FormulaNode *root)
{
    // Each model's own incoming links are walked in turn: two models with three and two readable
    // shapes give five entries. A shape linked into both appears twice, as separate trees. Only
    // one level is opened, so a model linked into a model is listed itself.
    return walkLinks(root, Direction::Incoming, [](FormulaNode *parsed, FormulaNodes *out) {
        if (hasRole(parsed, {QStringLiteral("rModel")}))
            *out += linkedFormulaShapes(parsed);
    });
}

FormulaNodes ConfigCompute::outputShapes(FormulaNode *root)
{
    return walkByRole(root, Direction::Outgoing, {QStringLiteral("rOutput")});
}

FormulaNodes ConfigCompute::sinkShapes(FormulaNode *root)
{
    // "rData" also counts as a source in sourceShapes; the direction of the link alone decides
    // which it is.
    return walkByRole(root, Direction::Outgoing,
                      {QStringLiteral("rData"), QStringLiteral("rToShape"), QStringLiteral("rToFile")});
}

void dispatchFormulaOp(const QString &name)
{
    // The comparison is case-sensitive: "Solve" matches no branch and nothing runs.
    if (name == QLatin1String("compute"))
        ConfigCompute::compute();
    else if (name == QLatin1String("solve"))
        ConfigCompute::solve();
    else if (name == QLatin1String("nsolve"))
        ConfigCompute::nsolve();
    else if (name == QLatin1String("replace"))
        ConfigCompute::replace();
}

void registerConfigCompute()
{
    AppStart::add([] { ConfigCompute::create(); });
}

}}}}} // namespace com::vorlen::pinwell::ui::formula
