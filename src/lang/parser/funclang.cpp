/*
 * Runs scripts by walking the parse tree: evaluating a node leaves its value in the register
 * `current`, and the cell that value came from as the target of `reference`. Parsing collects the
 * nodes of globals and functions; loadProgram turns them into the global scope and a function
 * table, evaluates main and then frees every cell of the run. A call copies its arguments into new
 * cells and goes to callOperator, which tries built-in operators, host functions, script functions
 * and at last a variable that holds a function. Scopes form a stack that calls and blocks push and
 * pop.
 */
#include "lang/parser/funclang.h"

#include "lang/parser/myparser.h"
#include "lang/parser/stackuse.h"

#include <QHash>

#include <limits>

namespace com { namespace vorlen { namespace lang { namespace parser {

namespace {

// Has to equal the feature name in the Body rule of the grammar, because features() recognises the
// border of a nested block by it.
const QString kExprList = QStringLiteral("exprList");

// Null and leaf nodes give an empty vector, so callers need not check the kind of a node first.
QVector<MyNode *> childrenOf(MyNode *node)
{
    if (node && node->kind == MyNodeKind::List)
        return *static_cast<ListNode *>(node)->children;
    if (node && node->kind == MyNodeKind::Combined)
        return *static_cast<CombinedNode *>(node)->children;
    return {};
}

// Null for a null node or an index out of range, which lets lookups be chained, as in
// childAt(childAt(body, 1), 0).
MyNode *childAt(MyNode *node, int i)
{
    const QVector<MyNode *> c = childrenOf(node);
    return i >= 0 && i < c.size() ? c.at(i) : nullptr;
}

QString nodeText(MyNode *node)
{
    if (node && node->kind == MyNodeKind::Symbol)
        return static_cast<SymbolNode *>(node)->text;
    if (node && node->kind == MyNodeKind::Text)
        return static_cast<TextNode *>(node)->text;
    return QString();
}

// The nearest descendants named `name` that belong to this construct: a
// block nested in the node (below an "exprList" list) is another construct.
QVector<MyNode *> features(MyNode *node, const QString &name)
{
    QVector<MyNode *> out;
    if (!node || node->kind != MyNodeKind::Combined)
        return out;
    // The vector is this function's to delete; the nodes in it stay part of the tree.
    QVector<MyNode *> *found = static_cast<CombinedNode *>(node)->findByRule(name);
    for (MyNode *f : qAsConst(*found)) {
        bool nested = false;
        // Climbs from the hit to the node. In `while (c) { if (d) x }` the condition d lies below
        // the block's statement list, so it is not taken for a condition of the while.
        for (MyNode *p = f->parent; p && p != node; p = p->parent) {
            if (p->kind == MyNodeKind::List && p->ruleName == kExprList) {
                nested = true;
                break;
            }
        }
        if (!nested)
            out.append(f);
    }
    delete found;
    return out;
}

MyNode *feature(MyNode *node, const QString &name)
{
    const QVector<MyNode *> f = features(node, name);
    return f.isEmpty() ? nullptr : f.first();
}

// The text of a feature: the text of its first child.
QString featureText(MyNode *node, const QString &name)
{
    return nodeText(childAt(feature(node, name), 0));
}

// The node must not be null; evalExpr checks that before it calls. A node from anything but a
// named rule gives an empty string, which matches none of the rule names compared.
QString ruleOf(MyNode *node)
{
    if (node->element && node->element->kind == RuleElementKind::NamedRule)
        return static_cast<NamedRule *>(node->element)->name;
    return QString();
}

// A construct that starts with the keyword `word` in a part of its own.
bool startsWithKeyword(MyNode *node, int childCount, const char *word)
{
    const QVector<MyNode *> c = childrenOf(node);
    // The size test comes first because first() may not be called on an empty vector; the callers
    // ask for 2 or 3 children.
    if (c.size() != childCount || c.first()->kind != MyNodeKind::Combined)
        return false;
    MyNode *k = childAt(c.first(), 0);
    return k && k->kind == MyNodeKind::Symbol && static_cast<SymbolNode *>(k)->text == QLatin1String(word);
}

// The size itself is no valid index here, whereas listAdd takes it as the position behind the last
// element.
bool validIndex(int i, int size) { return i >= 0 && i < size; }

// --- built-in operators ------------------------------------------------------------------
//
// Inputs the operators cannot use (too few arguments, a reference without target, an index
// outside the list, an integer division by zero or one that overflows) leave the result as it
// was.

// One call of a built-in operator.
struct OperatorCall {
    FuncLang &lang;
    const QString &name;
    // evalCall passes the register `current`, so writing here sets the value of the call. The
    // operands are separate copies and do not change with it.
    DataUnit *result;
    // callOperator has bounded this to 0..args->size(), so arg(i) is in range for every i from 0
    // up to argc - 1.
    int argc;
    QVector<DataUnit *> *args;

    DataUnit *arg(int i) const { return args->at(i); }
    // The container an operator works on: the target of a Ref first argument.
    DataUnit *targetOf(int needed) const
    {
        // Null stands for too few arguments, a first argument that is no Ref, or a Ref without
        // target; the callers then skip their work. `[]#(&l)` gives the size of the list l, while
        // `[]#(l)` passes a plain copy and does nothing when l holds a number.
        if (argc < needed)
            return nullptr;
        DataUnit *a = arg(0);
        return a->type == DataUnitType::Ref ? a->target : nullptr;
    }
    void setResult(int type, const QString &text) const
    {
        result->type = type;
        result->text = text;
    }
    // The result becomes a copy of cell, and the reference register points at cell.
    void takeCell(DataUnit *cell) const
    {
        // Setting the reference as well makes the outcome assignable: in `=(&[](&l, 0), 5)` the
        // inner call leaves the reference at element 0, the outer "&" picks it up, and the 5 lands
        // in the list.
        result->assign(cell);
        lang.reference->target = cell;
    }
};

// Performs the operator; false when the call is not one of it (the name then goes on to the
// host and script functions).
using BuiltIn = bool (*)(const OperatorCall &);

// The arithmetic of two operands.
enum Promotion { NoRule, AsFloat, AsInt, AsUInt };

// Float wins over Int and Int over UInt, and one such operand is enough, whatever the other is.
// Int 2 with the text "abc" counts as AsInt, and "abc" converts to 0. Two operands without a
// numeric type have no rule.
Promotion promote(DataUnit *a, DataUnit *b)
{
    using T = DataUnitType;
    if (a->type == T::Float || b->type == T::Float)
        return AsFloat;
    if (a->type == T::Int || b->type == T::Int)
        return AsInt;
    if (a->type == T::UInt && b->type == T::UInt)
        return AsUInt;
    return NoRule;
}

bool assignment(const OperatorCall &c)
{
    // The value goes through the reference: `=(&a, 5)` turns the cell of a into an Int with the
    // text "5". The type of a variable thus follows its last assignment.
    if (DataUnit *target = c.targetOf(2)) {
        target->assign(c.arg(1));
        c.result->assign(target);
    }
    return true;
}

// "==" and "!=": references compare their targets, other values their texts.
bool equality(const OperatorCall &c)
{
    // True although nothing was done: the name stays claimed, so a call with one argument does not
    // go on to a host or script function.
    if (c.argc < 2)
        return true;
    DataUnit *a = c.arg(0), *b = c.arg(1);
    // The first operand alone chooses the way of comparing. Numbers are not converted, so `==(1,
    // 1.0)` is false: the texts "1" and "1.0" differ.
    const bool equal = a->type == DataUnitType::Ref ? a->target == b->target : a->text == b->text;
    c.setResult(DataUnitType::Bool, c.lang.fromBool(c.name == QLatin1String("==") ? equal : !equal));
    return true;
}

// "+", "-", "*" and "/"; "+" of a text first operand joins texts.
bool arithmetic(const OperatorCall &c)
{
    if (c.argc < 2)
        return true;
    FuncLang &l = c.lang;
    DataUnit *a = c.arg(0), *b = c.arg(1);
    const QChar op = c.name.at(0);
    // `+("a", 1)` gives "a1", but `+(1, "a")` has an Int in front and is computed as 1 + 0.
    if (op == QLatin1Char('+') && a->type == DataUnitType::String) {
        c.setResult(DataUnitType::String, a->text + b->text);
        return true;
    }
    switch (promote(a, b)) {
    case AsFloat: {
        const double x = l.toDouble(a->text), y = l.toDouble(b->text);
        const double r = op == QLatin1Char('+') ? x + y : op == QLatin1Char('-') ? x - y : op == QLatin1Char('*') ? x * y : x / y;
        c.setResult(DataUnitType::Float, l.fromDouble(r));
        break;
    }
    case AsInt: {
        const qlonglong x = l.toLongLong(a->text), y = l.toLongLong(b->text);
        // Wrap on overflow: compute in unsigned arithmetic.
        const qulonglong ux = qulonglong(x), uy = qulonglong(y);
        qlonglong r;
        if (op == QLatin1Char('+')) {
            r = qlonglong(ux + uy);
        } else if (op == QLatin1Char('-')) {
            r = qlonglong(ux - uy);
        } else if (op == QLatin1Char('*')) {
            r = qlonglong(ux * uy);
        } else {
            // The quotient of -9223372036854775808 and -1 would be one above the largest
            // qlonglong, which C++ leaves undefined, so it has to be caught before the division
            // just like a zero divisor.
            if (y == 0 || (x == std::numeric_limits<qlonglong>::min() && y == -1))
                return true;
            r = x / y;
        }
        c.setResult(DataUnitType::Int, l.fromLongLong(r));
        break;
    }
    case AsUInt: {
        const qulonglong x = l.toULongLong(a->text), y = l.toULongLong(b->text);
        qulonglong r;
        if (op == QLatin1Char('+')) {
            r = x + y;
        } else if (op == QLatin1Char('-')) {
            // Wraps below zero: 1 - 2 gives 18446744073709551615. With one Int operand the signed
            // case would run instead and give -1.
            r = x - y;
        } else if (op == QLatin1Char('*')) {
            r = x * y;
        } else {
            if (y == 0)
                return true;
            r = x / y;
        }
        c.setResult(DataUnitType::UInt, l.fromULongLong(r));
        break;
    }
    case NoRule:
        break;
    }
    return true;
}

// "<", ">", "<=" and ">=": texts in code-unit order, numbers by value.
bool ordering(const OperatorCall &c)
{
    if (c.argc < 2)
        return true;
    FuncLang &l = c.lang;
    DataUnit *a = c.arg(0), *b = c.arg(1);
    c.result->type = DataUnitType::Bool;
    int order; // <0, 0, >0
    if (a->type == DataUnitType::String) {
        // Only the sign of the outcome counts. As text "10" sorts before "9", so `<("10", 9)` is
        // true, while `<(10, 9)` compares numbers and is false.
        order = QString::compare(a->text, b->text, Qt::CaseSensitive);
    } else {
        switch (promote(a, b)) {
        case AsFloat: {
            const double x = l.toDouble(a->text), y = l.toDouble(b->text);
            if (x < y)
                order = -1;
            else if (x > y)
                order = 1;
            else if (x == y)
                order = 0;
            else { // NaN: every comparison is false
                c.result->text = l.fromBool(false);
                return true;
            }
            break;
        }
        case AsInt: {
            const qlonglong x = l.toLongLong(a->text), y = l.toLongLong(b->text);
            order = x < y ? -1 : x > y ? 1 : 0;
            break;
        }
        case AsUInt: {
            const qulonglong x = l.toULongLong(a->text), y = l.toULongLong(b->text);
            order = x < y ? -1 : x > y ? 1 : 0;
            break;
        }
        default:
            return true;
        }
    }
    bool r;
    if (c.name == QLatin1String("<"))
        r = order < 0;
    else if (c.name == QLatin1String(">"))
        r = order > 0;
    else if (c.name == QLatin1String("<="))
        r = order <= 0;
    else
        r = order >= 0;
    c.result->text = l.fromBool(r);
    return true;
}

bool negation(const OperatorCall &c)
{
    if (c.argc < 1)
        return true;
    c.setResult(DataUnitType::Bool, c.lang.fromBool(!c.lang.toBool(c.arg(0)->text)));
    return true;
}

// "&&" and "||".
bool logic(const OperatorCall &c)
{
    if (c.argc < 2)
        return true;
    FuncLang &l = c.lang;
    const bool x = l.toBool(c.arg(0)->text);
    // The short circuit here saves only a conversion. evalCall has evaluated both arguments by
    // now, so the effects of the right-hand one happen in any case.
    const bool r = c.name == QLatin1String("&&") ? (x && l.toBool(c.arg(1)->text)) : (x || l.toBool(c.arg(1)->text));
    c.setResult(DataUnitType::Bool, l.fromBool(r));
    return true;
}

// ".": the member of an object, made on first use.
bool memberOf(const OperatorCall &c)
{
    if (DataUnit *object = c.targetOf(2)) {
        const QString name = c.arg(1)->text;
        DataUnit *cell = object->members->value(name, nullptr);
        if (!cell) {
            // Reading an unknown member creates it too, as a UInt with the text "0". The new cell
            // must be in the map before it is handed out, or a value assigned through the
            // reference would be lost to the object.
            cell = c.lang.newDataUnit(DataUnitType::UInt);
            object->members->insert(name, cell);
        }
        c.takeCell(cell);
    }
    return true;
}

// List operators: "[]" item, "[]+" append or insert, "[]_" remove at, "[]-" remove, "[]#" size.

// The list of an item operator when its second argument is an index in it, which *index takes.
DataUnit *indexedList(const OperatorCall &c, int *index)
{
    DataUnit *l = c.targetOf(2);
    if (!l)
        return nullptr;
    *index = c.lang.toInt(c.arg(1)->text);
    return validIndex(*index, l->list->size()) ? l : nullptr;
}

bool listItem(const OperatorCall &c)
{
    int i = 0;
    if (DataUnit *l = indexedList(c, &i))
        c.takeCell(l->list->at(i));
    return true;
}

bool listAdd(const OperatorCall &c)
{
    // Only with two or three arguments is this the list operator.
    if (c.argc != 2 && c.argc != 3)
        return false;
    if (DataUnit *l = c.targetOf(2)) {
        // The argument cell itself goes into the list. evalCall made it for this call, so a later
        // assignment to the variable it was copied from leaves the element alone; an argument
        // passed with "&" is stored as a Ref.
        DataUnit *value = c.arg(c.argc - 1);
        if (c.argc == 2) {
            l->list->append(value);
        } else {
            const int i = c.lang.toInt(c.arg(1)->text);
            // An index equal to the size is allowed and appends: a list of three takes 0 to 3 and
            // refuses 4.
            if (i < 0 || i > l->list->size())
                return true;
            l->list->insert(i, value);
        }
        c.takeCell(value);
    }
    return true;
}

bool listRemoveAt(const OperatorCall &c)
{
    int i = 0;
    // Only the pointer leaves the list. The cell lives on in dataUnits, so references to it stay
    // valid until the run ends.
    if (DataUnit *l = indexedList(c, &i))
        l->list->remove(i);
    return true;
}

// Removes the element a reference points at, or else the first element with the same text.
bool listRemove(const OperatorCall &c)
{
    if (DataUnit *l = c.targetOf(2)) {
        DataUnit *value = c.arg(1);
        int at = -1;
        // indexOf compares pointers here and gives -1 when the target is not in this list, in
        // which case the search by text still runs.
        if (value->type == DataUnitType::Ref && value->target)
            at = l->list->indexOf(value->target);
        for (int i = 0; at < 0 && i < l->list->size(); ++i)
            if (l->list->at(i)->text == value->text)
                at = i;
        if (at >= 0)
            l->list->remove(at);
    }
    return true;
}

bool listSize(const OperatorCall &c)
{
    if (DataUnit *l = c.targetOf(1))
        c.setResult(DataUnitType::UInt, c.lang.fromInt(l->list->size()));
    return true;
}

// Map operators: "[k]" value, "[K]" keys, "[+]" put, "[*]" has key, "[-]" remove, "[#]" size.
bool mapValue(const OperatorCall &c)
{
    if (DataUnit *m = c.targetOf(2)) {
        if (DataUnit *cell = m->map->value(c.arg(1)->text, nullptr))
            c.takeCell(cell);
    }
    return true;
}

bool mapKeys(const OperatorCall &c)
{
    if (DataUnit *m = c.targetOf(1)) {
        // A new list with new String cells, in the sorted order of QMap; changing it does not
        // touch the map.
        DataUnit *keys = c.lang.newDataUnit(DataUnitType::List);
        for (auto it = m->map->constBegin(); it != m->map->constEnd(); ++it) {
            DataUnit *k = c.lang.newDataUnit(DataUnitType::String);
            k->text = it.key();
            keys->list->append(k);
        }
        c.takeCell(keys);
    }
    return true;
}

bool mapPut(const OperatorCall &c)
{
    // An existing key gets the new cell in place of the old one, which remains owned by the
    // interpreter.
    if (DataUnit *m = c.targetOf(3))
        m->map->insert(c.arg(1)->text, c.arg(2));
    return true;
}

bool mapHas(const OperatorCall &c)
{
    if (DataUnit *m = c.targetOf(2))
        c.setResult(DataUnitType::Bool, c.lang.fromBool(m->map->contains(c.arg(1)->text)));
    return true;
}

bool mapRemove(const OperatorCall &c)
{
    if (DataUnit *m = c.targetOf(2))
        m->map->remove(c.arg(1)->text);
    return true;
}

bool mapSize(const OperatorCall &c)
{
    if (DataUnit *m = c.targetOf(1))
        c.setResult(DataUnitType::UInt, c.lang.fromInt(m->map->size()));
    return true;
}

// Built on first use and shared by all interpreters. A script function with one of these names is
// reached only when its operator returns false, which just listAdd does.
const QHash<QString, BuiltIn> &builtInOperators()
{
    static const QHash<QString, BuiltIn> table{
        {QStringLiteral("="), assignment},   {QStringLiteral("=="), equality},   {QStringLiteral("!="), equality},
        {QStringLiteral("+"), arithmetic},   {QStringLiteral("-"), arithmetic},  {QStringLiteral("*"), arithmetic},
        {QStringLiteral("/"), arithmetic},   {QStringLiteral("<"), ordering},    {QStringLiteral(">"), ordering},
        {QStringLiteral("<="), ordering},    {QStringLiteral(">="), ordering},   {QStringLiteral("!"), negation},
        {QStringLiteral("&&"), logic},       {QStringLiteral("||"), logic},      {QStringLiteral("."), memberOf},
        {QStringLiteral("[]"), listItem},    {QStringLiteral("[]+"), listAdd},   {QStringLiteral("[]_"), listRemoveAt},
        {QStringLiteral("[]-"), listRemove}, {QStringLiteral("[]#"), listSize},  {QStringLiteral("[k]"), mapValue},
        {QStringLiteral("[K]"), mapKeys},    {QStringLiteral("[+]"), mapPut},    {QStringLiteral("[*]"), mapHas},
        {QStringLiteral("[-]"), mapRemove},  {QStringLiteral("[#]"), mapSize},
    };
    return table;
}

} // namespace

// The evaluator looks up rule names and feature names from this text as strings, and it tells
// `var` and `@` by their number of parts. Renaming a feature or adding a part to a rule therefore
// needs the matching change in the evaluation code.
QString myLangGrammar()
{
    // Stored on one line, each rule laid out with TABs.
    return QStringLiteral(
        "\t\tMyLang:\t\t\t(Global | Function)+\t\t\t;"
        "\t\tGlobal:\t\t\t\"var\" name=ID;"
        "\t\tFunction:\t\t\t\"fun\" name=OPID \"(\" (parameters+=Parameter (\",\" parameters+=Parameter)*)? \")\" body=Body;"
        "\t\tBody:\t\t\t\"{\" exprList+=Expr* \"}\";"
        "\t\tExpr:\t\t\tIfExpr | WhileExpr | Body | Break | NULL | FuncRef | STRING | FLOAT | INT | BOOL | CHAR | var | Call;"
        "\t\tIfExpr:\t\t\t\"if\" \"(\" condition=Expr \")\" then=Expr (\"else\" else=Expr)?;"
        "\t\tWhileExpr:\t\t\t\"while\" \"(\" condition=Expr \")\" loop=Expr;"
        "\t\tFuncRef:\t\t\t\"@\" name=ID pc=INT?;"
        "\t\tBreak:\t\t\t\"break\";"
        "\t\tvar:\t\t\t\"var\" name=ID;"
        "\t\tCall:\t\t\toperator=OPID callArg=(\"(\" (arguments+=Argument (\",\" arguments+=Argument)*)? \")\")?;"
        "\t\tArgument:\t\t\tout=\"&\"? expr=Expr;"
        "\t\tParameter:\t\t\tout=\"&\"? name=ID;"
        "\t");
}

FuncLang::FuncLang()
    : dataUnits(new QSet<DataUnit *>())
    , natives(new QMap<QString, NativeFunction>())
    , scopes(new QVector<BlockVars *>())
    , functionTables(new QVector<QMap<QString, MyNode *> *>())
{
    // newDataUnit records the cell in dataUnits, so the containers have to exist before the
    // registers are made.
    current = newDataUnit(DataUnitType::UInt);
    reference = newDataUnit(DataUnitType::Ref);
    // During construction this virtual call runs FuncLang's own init, not the override of a
    // derived class.
    init();
}

FuncLang::~FuncLang()
{
    // Has to come before the set is deleted, since the set is the only full record of the cells.
    releaseDataUnits();
    qDeleteAll(*scopes);
    qDeleteAll(*functionTables);
    delete dataUnits;
    delete natives;
    delete scopes;
    delete functionTables;
    qDeleteAll(collections);
    // The map belongs to the base class and outlives this body, so it must not keep pointers to
    // the deleted vectors.
    collections.clear();
}

void FuncLang::init()
{
    registerCallbacks();
}

void FuncLang::registerCallbacks()
{
    collections.insert(QStringLiteral("globalVar"), new QVector<MyNode *>());
    collections.insert(QStringLiteral("function"), new QVector<MyNode *>());
    // Empties the collectors in place, so that definitions of an earlier text do not mix with
    // those of the next one.
    beforeParse = [this](QString) {
        collections.value(QStringLiteral("globalVar"))->clear();
        collections.value(QStringLiteral("function"))->clear();
    };
    // Stores pointers to nodes of the tree, without owning them, in the order the nodes are
    // visited.
    visitors.append([this](QString, MyNode *node) {
        const QString rule = ruleOf(node);
        if (rule == QLatin1String("Global"))
            collections.value(QStringLiteral("globalVar"))->append(node);
        else if (rule == QLatin1String("Function"))
            collections.value(QStringLiteral("function"))->append(node);
    });
}

void FuncLang::parse(QString name, QString text)
{
    // A host function must not replace the tree the running script walks.
    if (running_)
        return;
    DynamicLang::parse(name, text);
}

void FuncLang::loadProgram()
{
    // A host function that calls back in here must not start a second run, which would replace the
    // registers and free cells the first one still uses.
    if (running_)
        return;
    running_ = true;
    // The registers of the previous run were released with its cells.
    current = newDataUnit(DataUnitType::UInt);
    reference = newDataUnit(DataUnitType::Ref);
    breakFlag = false;
    memberNameMode = false;
    aborted_ = false;
    // The depth of evaluation is measured from this frame.
    stackBase_ = PW_STACK_FRAME();

    auto *globals = new QMap<QString, DataUnit *>();
    // Each global starts as the UInt "0"; a name declared twice ends up with one cell.
    for (MyNode *g : qAsConst(*collections.value(QStringLiteral("globalVar"))))
        globals->insert(featureText(g, QStringLiteral("name")), newDataUnit(DataUnitType::UInt));
    scopes->append(new BlockVars(QStringLiteral("global"), globals));

    auto *table = new QMap<QString, MyNode *>();
    MyNode *entry = nullptr;
    for (MyNode *f : qAsConst(*collections.value(QStringLiteral("function")))) {
        if (!feature(f, QStringLiteral("name")))
            continue;
        const QString name = featureText(f, QStringLiteral("name"));
        // Functions are stored by name alone: a later definition replaces an earlier one even when
        // their parameter counts differ. The same goes for main.
        table->insert(name, f);
        if (name == QLatin1String("main"))
            entry = f;
    }
    functionTables->append(table);

    // main runs without a "func" scope, so parameters it declares are not bound. A program without
    // main evaluates nothing.
    if (entry)
        runFunctionBody(entry);

    qDeleteAll(*scopes);
    scopes->clear();
    qDeleteAll(*functionTables);
    functionTables->clear();
    // From here on cell pointers that a host function kept are dangling. The scopes held only
    // containers, so all cells are freed here.
    releaseDataUnits();
    // Keep the registers valid between runs.
    current = newDataUnit(DataUnitType::UInt);
    reference = newDataUnit(DataUnitType::Ref);
    stackBase_ = 0;
    running_ = false;
}

// The whole text has to be a number in range: "3.7", "abc" and "3000000000" all give 0. The other
// integer conversions follow the same rule with their own ranges.
int FuncLang::toInt(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

uint FuncLang::toUInt(const QString &text)
{
    // Negative text gives 0 and does not wrap: "-1" is not read as 4294967295.
    if (text.trimmed().startsWith(QLatin1Char('-')))
        return 0;
    bool ok = false;
    const uint v = text.toUInt(&ok, 10);
    return ok ? v : 0;
}

qlonglong FuncLang::toLongLong(const QString &text)
{
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    return ok ? v : 0;
}

qulonglong FuncLang::toULongLong(const QString &text)
{
    if (text.trimmed().startsWith(QLatin1Char('-')))
        return 0;
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok, 10);
    return ok ? v : 0;
}

double FuncLang::toDouble(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0.0;
}

bool FuncLang::toBool(const QString &text)
{
    // Only the word true, in any letter case, counts as true. A number is false whatever its
    // value, so `if (1)` takes the else branch.
    return text.toLower() == QLatin1String("true");
}

// Keeps six significant digits. As values are stored as text, each operation rounds its result
// this way: 1234567.0 + 0.0 becomes "1.23457e+06".
QString FuncLang::fromDouble(double v) { return QString::number(v, 'g', 6); }
QString FuncLang::fromULongLong(qulonglong v) { return QString::number(v); }
QString FuncLang::fromLongLong(qlonglong v) { return QString::number(v); }
QString FuncLang::fromUInt(uint v) { return QString::number(v); }
QString FuncLang::fromInt(int v) { return QString::number(v); }
QString FuncLang::fromBool(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

// The returned cell belongs to dataUnits and must not be deleted by the caller; releaseDataUnits
// frees it at the end of the run.
DataUnit *FuncLang::newDataUnit(int type)
{
    auto *cell = new DataUnit();
    cell->type = type;
    dataUnits->insert(cell);
    return cell;
}

void FuncLang::releaseDataUnits()
{
    qDeleteAll(*dataUnits);
    dataUnits->clear();
    // The registers were cells of the set too. New ones have to be made before anything is
    // evaluated again, as loadProgram does.
    current = nullptr;
    reference = nullptr;
}

void FuncLang::callOperator(QString name, DataUnit *result, int argc, QVector<DataUnit *> *args)
{
    if (!result)
        return;
    QVector<DataUnit *> none;
    if (!args)
        args = &none;
    // Keeps a wrong count from a caller from reaching beyond the vector, since the operators index
    // it by argc.
    argc = qBound(0, argc, args->size());

    if (applyOperator(name, result, argc, args))
        return;
    if (name == QLatin1String("print"))
        return;
    auto native = natives->constFind(name);
    if (native != natives->constEnd()) {
        // A copy: the host function may replace its own entry while it runs.
        const NativeFunction call = *native;
        // An empty entry is not called, yet it still claims the name ahead of script functions.
        if (call)
            call(name, result, argc, args);
        return;
    }
    // Matches only when the number of arguments equals the number of parameters; otherwise the
    // name is tried as a variable.
    if (MyNode *function = findFunction(name, argc, args)) {
        callFunction(function, current, argc, args);
        return;
    }
    // Loads the variable into `current`. After `=(&f, @g)` a call `f(1)` finds the function
    // reference there and runs g. The parameter count is not compared on this way; callFunction
    // copes with a difference.
    lookupVariable(name);
    if (current && current->type == DataUnitType::FunctionRef && current->funcNode)
        callFunction(current->funcNode, current, argc, args);
}

// The built-in operators. Returns false when `name` is none of them.
bool FuncLang::applyOperator(const QString &name, DataUnit *result, int argc, QVector<DataUnit *> *args)
{
    const BuiltIn op = builtInOperators().value(name, nullptr);
    return op && op({*this, name, result, argc, args});
}

void FuncLang::lookupVariable(QString name)
{
    bool pastFunction = false;
    for (int i = scopes->size() - 1; i >= 0; --i) {
        BlockVars *scope = scopes->at(i);
        // Beyond the scope of the running call lie the blocks and parameters of its callers, which
        // must stay hidden. With the stack global, block, func, block, a name is sought in the
        // inner block, the parameters and the globals, not in the caller's block.
        if (pastFunction && scope->name != QLatin1String("global"))
            continue;
        auto it = scope->vars->constFind(name);
        if (it != scope->vars->constEnd()) {
            DataUnit *cell = *it;
            // Because of this, assigning to such a variable with "&" writes to the cell it refers
            // to and does not rebind it.
            if (cell->type == DataUnitType::Ref && cell->target) {
                // A by-reference parameter reads, and passes on, the caller's variable.
                current->assign(cell->target);
                reference->assign(cell);
            } else {
                // A Ref without target (a variable set to null) reads as itself,
                // so that it can be assigned again.
                current->assign(cell);
                reference->target = cell;
            }
            return;
        }
        // Set only after the scope itself was searched, so the parameters of the running call are
        // still found.
        if (scope->name == QLatin1String("func"))
            pastFunction = true;
    }
    // Comes last, so a visible variable wins: in `.(&p, x)` the text of a variable x names the
    // member, and only without one is it the word x itself. Outside this mode an unknown name
    // leaves both registers unchanged.
    if (memberNameMode) {
        current = newDataUnit(DataUnitType::Name);
        current->text = name;
        reference->target = current;
    }
}

MyNode *FuncLang::findFunction(QString name, int count, QVector<DataUnit *> *args)
{
    // A call matches on its argument count; a written reference count
    // (`@name 2`) matches on the parameter count; -1 takes any function.
    Q_UNUSED(args);
    for (QMap<QString, MyNode *> *table : qAsConst(*functionTables)) {
        MyNode *function = table->value(name, nullptr);
        if (!function)
            continue;
        if (count == -1 || features(function, QStringLiteral("parameters")).size() == count)
            return function;
    }
    return nullptr;
}

void FuncLang::runFunctionBody(MyNode *function)
{
    if (MyNode *body = feature(function, QStringLiteral("body")))
        evalExpr(body);
}

// The language has no return statement: the value of a call is what the last expression evaluated
// in the body left in `current`, hence the unused result.
void FuncLang::callFunction(MyNode *function, DataUnit *result, int argc, QVector<DataUnit *> *args)
{
    Q_UNUSED(result);
    if (!function || aborted_)
        return;
    const QVector<MyNode *> parameters = features(function, QStringLiteral("parameters"));
    // Surplus arguments are dropped, and surplus parameters get no variable at all, so their names
    // may resolve to globals. With three parameters and two arguments only the first two are
    // bound.
    const int bound = qMin(parameters.size(), args ? qMin(argc, args->size()) : 0);
    auto *vars = new QMap<QString, DataUnit *>();
    // The argument cells become the variables. Assigning to a parameter changes this copy, unless
    // the argument came with "&" and leads to the caller's variable.
    for (int i = 0; i < bound; ++i)
        vars->insert(featureText(parameters.at(i), QStringLiteral("name")), args->at(i));
    scopes->append(new BlockVars(QStringLiteral("func"), vars));
    if (MyNode *body = feature(function, QStringLiteral("body")))
        evalExpr(body);
    delete scopes->takeLast();
}

void FuncLang::evalBlock(MyNode *body)
{
    scopes->append(new BlockVars());
    // Part 0 is the opening brace and part 1 holds the statement list.
    MyNode *statements = childAt(childAt(body, 1), 0);
    if (statements && statements->kind == MyNodeKind::List) {
        const QVector<MyNode *> list = childrenOf(statements);
        for (MyNode *s : list) {
            evalExpr(s);
            // The flag stays set, so enclosing blocks stop as well, until a while clears it.
            // Leaving by break and not by return makes sure the scope is popped.
            if (breakFlag || aborted_)
                break;
        }
    }
    delete scopes->takeLast();
}

// Counts one level of evaluation; false (and the run abandoned) once the
// script nests deeper than the stack budget allows.
bool FuncLang::enterNesting()
{
    if (aborted_)
        return false;
    // Measures bytes of machine stack and not a number of levels, so every form of recursion
    // through evalExpr counts. A base of 0 means that no run is active.
    if (stackBase_) {
        if (stackUsed(stackBase_, PW_STACK_FRAME()) > stackBudget) {
            // Stays set until the next loadProgram. Each further evalExpr returns at once, and the
            // whole recursion unwinds.
            aborted_ = true;
            return false;
        }
    }
    return true;
}

void FuncLang::evalExpr(MyNode *node)
{
    if (!node || !enterNesting())
        return;
    using T = DataUnitType;

    // These constructs are told by their rule before the search for an "operator" further down,
    // which looks through descendants and would find the call inside a condition.
    const QString rule = ruleOf(node);
    if (rule == QLatin1String("IfExpr")) {
        evalExpr(feature(node, QStringLiteral("condition")));
        if (aborted_)
            return;
        // Without an else branch a false condition leaves its own value as the value of the if.
        if (toBool(current->text))
            evalExpr(feature(node, QStringLiteral("then")));
        else if (MyNode *otherwise = feature(node, QStringLiteral("else")))
            evalExpr(otherwise);
        return;
    }
    if (rule == QLatin1String("WhileExpr")) {
        MyNode *condition = feature(node, QStringLiteral("condition"));
        MyNode *loop = feature(node, QStringLiteral("loop"));
        for (;;) {
            evalExpr(condition);
            if (aborted_ || !toBool(current->text))
                break;
            evalExpr(loop);
            if (breakFlag || aborted_)
                break;
        }
        // Cleared here so that a break ends only the innermost loop.
        breakFlag = false;
        return;
    }
    if (rule == QLatin1String("Body")) {
        evalBlock(node);
        return;
    }
    if (rule == QLatin1String("Break")) {
        breakFlag = true;
        return;
    }

    const QString &kind = node->ruleName;
    if (node->kind == MyNodeKind::Text) {
        const QString text = static_cast<TextNode *>(node)->text;
        if (kind == QLatin1String("STRING") || kind == QLatin1String("CHAR")) {
            // The token still has its quotes. Escapes are resolved first, then one character is
            // cut at each end: for "ab" with quotes, size 4, mid(1, 2) gives ab.
            const QString resolved = unescapeString(text);
            current = newDataUnit(kind == QLatin1String("STRING") ? T::String : T::Char);
            current->text = resolved.mid(1, resolved.size() - 2);
            return;
        }
        // No type code is 0, so 0 means that the token is not a literal. NULL becomes a Ref
        // without target, the null value for assignment and comparison.
        int type = 0;
        if (kind == QLatin1String("BOOL"))
            type = T::Bool;
        else if (kind == QLatin1String("INT"))
            type = T::Int;
        else if (kind == QLatin1String("NULL"))
            type = T::Ref;
        else if (kind == QLatin1String("FLOAT"))
            type = T::Float;
        if (type) {
            current = newDataUnit(type);
            current->text = text;
            return;
        }
    }

    if (node->kind == MyNodeKind::Combined) {
        if (MyNode *op = feature(node, QStringLiteral("operator"))) {
            evalCall(node, op);
            return;
        }
        // Evaluated through the named feature because the first part of an argument is the
        // optional "&".
        if (kind == QLatin1String("arguments")) {
            evalExpr(feature(node, QStringLiteral("expr")));
            return;
        }
    }
    if (node->kind == MyNodeKind::List) {
        evalExpr(childAt(node, 0));
        return;
    }
    if (node->kind != MyNodeKind::Combined)
        return;

    if (startsWithKeyword(node, 2, "var")) {
        // Goes into the innermost scope and disappears with it. Each pass through a loop block has
        // a new scope, so a variable declared there starts at "0" again.
        if (!scopes->isEmpty())
            scopes->last()->vars->insert(featureText(node, QStringLiteral("name")), newDataUnit(T::UInt));
        return;
    }
    if (startsWithKeyword(node, 3, "@")) {
        const QString name = featureText(node, QStringLiteral("name"));
        const int count = feature(node, QStringLiteral("pc")) ? toInt(featureText(node, QStringLiteral("pc"))) : -1;
        QVector<DataUnit *> none;
        if (MyNode *function = findFunction(name, count, &none)) {
            current = newDataUnit(T::FunctionRef);
            current->text = name;
            current->funcNode = function;
        }
        return;
    }
    evalExpr(childAt(node, 0));
}

void FuncLang::evalCall(MyNode *node, MyNode *operatorNode)
{
    const QString op = nodeText(childAt(operatorNode, 0));
    MyNode *callArg = feature(node, QStringLiteral("callArg"));
    // Parentheses make the difference: `f` reads a variable, `f()` is a call.
    if (!callArg) {
        lookupVariable(op);
        return;
    }
    const bool member = op == QLatin1String(".");
    // The vector lasts only for this call, while its cells last until the end of the run.
    QVector<DataUnit *> args;
    const QVector<MyNode *> argNodes = features(callArg, QStringLiteral("arguments"));
    for (int i = 0; i < argNodes.size(); ++i) {
        MyNode *a = argNodes.at(i);
        if (member && i == 1)
            memberNameMode = true;
        evalExpr(a);
        if (member && i == 1)
            memberNameMode = false;
        if (aborted_)
            return;
        // With "&" the argument becomes a Ref to the cell just looked up, without it a copy of the
        // value.
        DataUnit *source = feature(a, QStringLiteral("out")) ? reference : current;
        // The copy must be made before the next argument is evaluated, as that overwrites both
        // registers. In `+(a, b)` both operands would otherwise be b.
        DataUnit *cell = newDataUnit(source->type);
        cell->assign(source);
        args.append(cell);
    }
    // `current` still holds the last argument, so an operator that leaves its result alone yields
    // that value: `/(7, 0)` gives 0.
    callOperator(op, current, args.size(), &args);
}

}}}} // namespace com::vorlen::lang::parser
