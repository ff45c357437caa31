/*
 * Turns a grammar text into a graph of rule elements. The constructor builds by hand the grammar
 * of the notation itself; compileGrammar parses a text with it, a visitor collects the rule
 * definitions from the parse tree, and the compile methods walk these nodes from the first
 * definition on. Other rules are compiled when a reference reaches them, and the map of compiled
 * rules, passed along the compile methods, makes repeated and recursive references point at one
 * element. Built-in terminals are not copied into a compiled grammar but shared, so whoever frees
 * such a grammar must leave them alone.
 */
#include "lang/parser/rulelang.h"

#include "lang/parser/funclang.h"
#include "lang/parser/myparser.h"
#include "lang/parser/parsecommon.h"

namespace com { namespace vorlen { namespace lang { namespace parser {

namespace {

// The repeat modes under the marks that write them in a grammar (*, none, +, ?).
constexpr int Any = RepeatMode::ZeroOrMore;
constexpr int Once = RepeatMode::Once;
constexpr int Some = RepeatMode::OneOrMore;
constexpr int Maybe = RepeatMode::Optional;

// The new list passes to the element built from it, whose destructor deletes it.
QVector<RuleElement *> *list(std::initializer_list<RuleElement *> items)
{
    return new QVector<RuleElement *>(items);
}

Ch *ch(QChar c) { return new Ch(Once, c); }

// A character in either letter case.
ChOr *anyCase(char c)
{
    return new ChOr(Once, list({ch(QChar(QLatin1Char(c)).toLower()), ch(QChar(QLatin1Char(c)).toUpper())}));
}

// Each letter is matched in either case, so word("true") also takes TRUE and True.
ChSeq *word(const char *w)
{
    auto *items = new QVector<RuleElement *>();
    for (const char *p = w; *p; ++p)
        items->append(anyCase(*p));
    return new ChSeq(Once, items);
}

// An operator name as a sequence of its characters, or one character.
RuleElement *opName(const char *op)
{
    // The name must not be empty, since the character after the first is read to tell the two
    // forms apart.
    if (!op[1])
        return ch(QLatin1Char(op[0]));
    auto *items = new QVector<RuleElement *>();
    for (const char *p = op; *p; ++p)
        items->append(ch(QLatin1Char(*p)));
    return new ChSeq(Once, items);
}

MyNode *firstChild(MyNode *node)
{
    if (node && node->kind == MyNodeKind::Combined) {
        auto *c = static_cast<CombinedNode *>(node)->children;
        if (!c->isEmpty())
            return c->first();
    } else if (node && node->kind == MyNodeKind::List) {
        auto *c = static_cast<ListNode *>(node)->children;
        if (!c->isEmpty())
            return c->first();
    }
    return nullptr;
}

// Unlike firstChild this looks only into combined nodes. The index must not be negative; one past
// the last child gives null.
MyNode *childAt(MyNode *node, int i)
{
    if (!node || node->kind != MyNodeKind::Combined)
        return nullptr;
    auto *c = static_cast<CombinedNode *>(node)->children;
    return i < c->size() ? c->at(i) : nullptr;
}

// findByRule hands over a list that is freed here. The nodes in it stay part of the tree.
QVector<MyNode *> find(MyNode *node, const QString &name)
{
    QVector<MyNode *> out;
    if (node && node->kind == MyNodeKind::Combined) {
        QVector<MyNode *> *found = static_cast<CombinedNode *>(node)->findByRule(name);
        out = *found;
        delete found;
    }
    return out;
}

MyNode *findFirst(MyNode *node, const QString &name)
{
    const QVector<MyNode *> all = find(node, name);
    return all.isEmpty() ? nullptr : all.first();
}

// Only leaves carry text. A null node or one with children gives an empty string, which callers
// cannot tell from an empty leaf.
QString nodeText(MyNode *node)
{
    if (!node)
        return QString();
    if (node->kind == MyNodeKind::Symbol)
        return static_cast<SymbolNode *>(node)->text;
    if (node->kind == MyNodeKind::Text)
        return static_cast<TextNode *>(node)->text;
    return QString();
}

} // namespace

// The rules start without bodies, and init fills them in, so they must exist before it is called.
// Called from a constructor, init is the one of this class even when a derived class has its own.
RuleLang::RuleLang()
{
    stringRule = new NamedRule(QStringLiteral("STRING"), 2, nullptr);
    charRule = new NamedRule(QStringLiteral("CHAR"), 2, nullptr);
    nullRule = new NamedRule(QStringLiteral("NULL"), 2, nullptr);
    intRule = new NamedRule(QStringLiteral("INT"), 2, nullptr);
    floatRule = new NamedRule(QStringLiteral("FLOAT"), 2, nullptr);
    boolRule = new NamedRule(QStringLiteral("BOOL"), 2, nullptr);
    init();
}

RuleLang::~RuleLang() = default;

void RuleLang::init()
{
    buildMetaGrammar();
}

void RuleLang::buildMetaGrammar()
{
    // Built-in terminals.
    auto sign = [] { return new ChOr(Maybe, list({ch(QLatin1Char('+')), ch(QLatin1Char('-'))})); };
    // Each call makes new elements, so the integer and float rules share none. A number is a lone
    // 0 or starts with a nonzero digit: in "07" only the 0 is taken.
    auto integer = [this] {
        auto *nonZero = new ChSeq(Once, list({new Chr(Once, toChar('1'), toChar('9')),
                                              new Chr(Any, toChar('0'), toChar('9'))}));
        return new ChOr(Once, list({ch(QLatin1Char('0')), nonZero}));
    };
    intRule->body = new Text(Once, new ChOr(Once, list({new ChSeq(Once, list({sign(), integer()}))})));
    // The point is required but digits after it are not: "-12.50" and "3." match, while ".5" lacks
    // the integer part.
    floatRule->body = new Text(Once, new ChOr(Once, list({new ChSeq(Once, list({sign(), integer(), ch(QLatin1Char('.')),
                                                                                 new Chr(Any, toChar('0'), toChar('9'))}))})));
    boolRule->body = new Text(Once, new ChOr(Once, list({word("false"), word("true")})));
    nullRule->body = new Text(Once, new ChOr(Once, list({word("null")})));

    // The ten escapes, shared by character and string literals.
    QVector<RuleElement *> escapes;
    for (char e : {'a', 'b', 'f', 'n', 'r', 't', 'v', '\\', '\'', '"'})
        escapes.append(new ChSeq(Once, list({ch(QLatin1Char('\\')), ch(QLatin1Char(e))})));

    // The ranges leave out the single quote (0x27) and the backslash (0x5C), so a quote ends the
    // literal and a backslash can only begin an escape.
    auto *charItems = new QVector<RuleElement *>{new Chr(Once, toChar(0x01), toChar(0x26)),
                                                 new Chr(Once, toChar(0x28), toChar(0x5B)),
                                                 new Chr(Once, toChar(0x5D), toChar(0xFFFF))};
    *charItems += escapes;
    charLiteral = new ChSeq(Once, list({ch(QChar(0x27)), new ChOr(Once, charItems), ch(QChar(0x27))}));
    charRule->body = new Text(Once, charLiteral);
    charRange = new ChSeq(Once, list({charLiteral, new Key(Once, QStringLiteral(", ")), charLiteral}));

    // Here the double quote (0x22) is left out in place of the single one. Both literals hold the
    // same escape elements, not copies, so a walk that frees them must visit each once.
    auto *stringItems = new QVector<RuleElement *>{new Chr(Once, toChar(0x01), toChar(0x21)),
                                                   new Chr(Once, toChar(0x23), toChar(0x5B)),
                                                   new Chr(Once, toChar(0x5D), toChar(0xFFFF))};
    *stringItems += escapes;
    // The quotes are part of the matched text, and compileDefinition cuts them off again. Zero
    // characters between them are allowed.
    stringRule->body = new Text(Once, new ChSeq(Once, list({ch(QChar(0x22)), new ChOr(Any, stringItems), ch(QChar(0x22))})));

    auto *idStart = new ChOr(Once, list({new Chr(Once, toChar('a'), toChar('z')), new Chr(Once, toChar('A'), toChar('Z')),
                                         ch(QLatin1Char('_'))}));
    auto *idRest = new ChOr(Any, list({new Chr(Once, toChar('a'), toChar('z')), new Chr(Once, toChar('A'), toChar('Z')),
                                       ch(QLatin1Char('_')), new Chr(Once, toChar('0'), toChar('9'))}));
    auto *identifier = new ChSeq(Once, list({idStart, idRest}));
    idTerminal = new Text(Once, identifier);

    // Longer operators first: the first alternative that matches wins.
    auto *ops = new QVector<RuleElement *>();
    // With "[]" ahead of "[]+", the shorter one would win and leave the plus behind; the same goes
    // for "=" and "==".
    for (const char *op : {"[]+", "[]-", "[]_", "[]#", "[+]", "[-]", "[#]", "[*]", "[k]", "[K]", "[]", "==", "!=", "<=",
                           ">=", "=", "+", "-", "*", "/", ".", "<", ">"})
        ops->append(opName(op));
    ops->append(identifier);
    opidTerminal = new Text(Once, new ChOr(Once, ops));

    // Must come after the terminals are built, since the list copies the pointers as they are now.
    sharedElements = std::make_shared<SharedRuleElements>(QVector<RuleElement *>{
        idTerminal, opidTerminal, charRule, boolRule, nullRule, intRule, floatRule, stringRule, charRange});

    // The grammar notation. Elements first, cyclic references afterwards.
    auto key = [](const char *t) { return new Key(Once, QString::fromLatin1(t)); };
    // An absent mark leaves no node in the sequence, so a definition without one has a single
    // child.
    auto repeatMark = [&] { return new TextOr(Maybe, list({key("*"), key("+"), key("?")})); };

    // These start empty because they form a loop: alternatives hold sequences, sequences hold
    // definitions, a definition may be a group, and a group holds alternatives again.
    auto *ruleAlternatives = new TheSeq(Once);
    auto *sequence = new TheSeq(Once);
    auto *definition = new TheSeq(Once);
    auto *assignment = new TheSeq(Once);
    auto *group = new TheSeq(Once);
    auto *terminalItems = new TheSeq(Some);
    terminalGroup = new TheSeq(Once);

    auto *ruleDefinition = new TheSeq(Once, list({new NamedRule(QStringLiteral("ruleName"), 2, idTerminal), key(":"),
                                                  new NamedRule(QStringLiteral("ruleBody"), 2, ruleAlternatives), key(";")}));
    // The first alternative and those after a bar carry the same rule name, so compileOr finds
    // them with one search.
    ruleAlternatives->elements->append(new NamedRule(QStringLiteral("orRules"), 2, sequence));
    ruleAlternatives->elements->append(
        new TheSeq(Any, list({key("|"), new NamedRule(QStringLiteral("orRules"), 1, sequence)})));
    sequence->elements->append(new TheSeq(Some, list({new NamedRule(QStringLiteral("baseDefinitions"), 1, definition)})));
    // "baseDefinitionAsciiChar" has the bare character pattern as its body, which
    // only matches inside a Text: grammar texts cannot use character literals.
    definition->elements->append(new TextOr(Once, list({new NamedRule(QStringLiteral("idRule"), 2, assignment),
                                                        new NamedRule(QStringLiteral("baseDefinitionId"), 2, idTerminal),
                                                        new NamedRule(QStringLiteral("baseDefinitionAsciiChar"), 2, charLiteral),
                                                        new NamedRule(QStringLiteral("baseDefinitionAsciiString"), 2, stringRule),
                                                        new NamedRule(QStringLiteral("baseDefinitionBracket"), 2, group)})));
    definition->elements->append(repeatMark());
    // compileAssignment reads these parts by position: name, operator, definition. The assignment
    // is tried before the plain identifier, which would otherwise take the x of x=y and leave the
    // rest. In xs+=item* the mark belongs to the inner definition, so the repetition ends up
    // inside the feature named xs.
    assignment->elements->append(idTerminal);
    assignment->elements->append(new TextOr(Once, list({key("+="), key("=")})));
    assignment->elements->append(definition);
    // The brackets take positions 0 and 2, and compileDefinition relies on the alternatives being
    // child 1.
    group->elements->append(key("("));
    group->elements->append(ruleAlternatives);
    group->elements->append(key(")"));

    terminalItems->elements->append(new TextOr(Once, list({idTerminal, charLiteral, charRange, stringRule, terminalGroup})));
    terminalItems->elements->append(repeatMark());
    terminalGroup->elements->append(key("("));
    terminalGroup->elements->append(terminalItems);
    terminalGroup->elements->append(key(")"));
    auto *terminalBody = new TheSeq(Some, list({terminalItems, new TheSeq(Any, list({key("|"), terminalItems}))}));
    auto *terminalDefinition = new TheSeq(Once, list({key("terminal"), idTerminal, key(":"), terminalBody, key(";")}));

    startRule = new TheSeq(Some, list({new TextOr(Once, list({terminalDefinition, ruleDefinition}))}));

    // These names are looked up after the rules of the grammar text, so a text that defines its
    // own INT uses that one.
    builtins.insert(QStringLiteral("ID"), idTerminal);
    builtins.insert(QStringLiteral("OPID"), opidTerminal);
    builtins.insert(QStringLiteral("CHAR"), charRule);
    builtins.insert(QStringLiteral("BOOL"), boolRule);
    builtins.insert(QStringLiteral("NULL"), nullRule);
    builtins.insert(QStringLiteral("INT"), intRule);
    builtins.insert(QStringLiteral("FLOAT"), floatRule);
    builtins.insert(QStringLiteral("STRING"), stringRule);

    // Collects rule definitions: the definition itself and the repetition item
    // that holds it both lead to a "ruleName" node.
    visitors.append([this](QString, MyNode *node) {
        if (node->kind == MyNodeKind::Combined && !find(node, QStringLiteral("ruleName")).isEmpty())
            ruleDefinitions.append(node);
    });
    // The collected nodes belong to the tree the next parse deletes.
    beforeParse = [this](QString) {
        // Both hold raw node pointers and must be emptied together. An empty index is also what
        // makes definitionOf build a new one.
        ruleDefinitions.clear();
        definitionsByName_.clear();
    };
}

// The caller gets a new language even when compileGrammar returns null; its start rule is then
// null. The language takes the shared elements along because its rules point straight at the
// built-in terminals.
FuncLang *RuleLang::createFuncLang(QString grammarText)
{
    auto *lang = new FuncLang();
    lang->startRule = compileGrammar(grammarText);
    lang->sharedElements = sharedElements;
    return lang;
}

NamedRule *RuleLang::compileGrammar(QString grammarText)
{
    parse(QString(), grammarText);
    // The flag must be reset by hand: a nesting level takes back its count when it ends, but
    // tooDeep_ stays set once the bound is met.
    nesting_ = 0;
    tooDeep_ = false;
    if (ruleDefinitions.isEmpty())
        return nullptr;
    Compiled compiled;
    // The first definition in the text is the start rule. A rule it does not lead to is never
    // compiled.
    NamedRule *start = compileRule(ruleDefinitions.first(), compiled);
    if (tooDeep_) {
        // Nothing else holds the partly built rules, so they are freed before the refusal is
        // reported as null.
        discardCompiled(compiled);
        return nullptr;
    }
    return start;
}

MyNode *RuleLang::definitionOf(const QString &name)
{
    // Indexed once per parsed grammar: a grammar of many rules compiles each reference in
    // constant time.
    if (definitionsByName_.isEmpty()) {
        for (MyNode *def : qAsConst(ruleDefinitions)) {
            const QString defined = nodeText(findFirst(def, QStringLiteral("ruleName")));
            // The first definition of a name is kept. A definition is collected along with the
            // item around it, and both give the same name and body.
            if (!definitionsByName_.contains(defined))
                definitionsByName_.insert(defined, def);
        }
    }
    return definitionsByName_.value(name, nullptr);
}

void RuleLang::discardCompiled(const Compiled &compiled)
{
    // One set gathers the elements of all the rules before any is deleted: rules share elements,
    // and collecting still reads through them. The shared elements are passed in because compiled
    // rules lead to the built-in terminals too.
    QSet<RuleElement *> own;
    for (NamedRule *rule : compiled)
        collectRuleGraph(rule, own, sharedElements.get());
    qDeleteAll(own);
}

NamedRule *RuleLang::compileRule(MyNode *node, Compiled &compiled)
{
    const QString name = nodeText(findFirst(node, QStringLiteral("ruleName")));
    auto *rule = new NamedRule(name, 2, nullptr);
    // The rule is entered before its body is compiled. In "a: b a?;" the inner a then finds this
    // entry, its body still null, and points at it; compiled later, the entry would be missed and
    // the recursion would not end there.
    compiled.insert(name, rule);
    if (MyNode *body = findFirst(node, QStringLiteral("ruleBody")))
        rule->body = compileOr(body, compiled);
    else
        rule->body = new TextOr(Once);
    return rule;
}

TextOr *RuleLang::compileOr(MyNode *node, Compiled &compiled)
{
    auto *alternatives = new TextOr(Once);
    // The order of the nodes found becomes the order in which the choice tries them, and the first
    // match wins.
    for (MyNode *n : find(node, QStringLiteral("orRules")))
        alternatives->alternatives->append(compileDefinitions(n, compiled));
    return alternatives;
}

TheSeq *RuleLang::compileDefinitions(MyNode *node, Compiled &compiled)
{
    auto *seq = new TheSeq(Once);
    for (MyNode *n : find(node, QStringLiteral("baseDefinitions")))
        seq->elements->append(compileDefinition(n, compiled));
    return seq;
}

TheSeq *RuleLang::compileDefinition(MyNode *node, Compiled &compiled)
{
    // Every item gets a sequence of its own to carry the repeat mark. Set on the element itself,
    // the mark of item* would change every other use of that rule, and for a built-in terminal
    // every other grammar too.
    auto *result = new TheSeq(Once);
    // Past the bound the compile is refused: nothing more is compiled, and what was built
    // stays attached so that it can be freed from the rules.
    const common::NestingLevel level(nesting_, tooDeep_, maxNesting);
    // Each loop of the compile recursion, through a rule, a group or an assignment, passes here,
    // so counting levels in this method bounds them all. The flag is tested as well because
    // callers still loop over the remaining items after a refusal.
    if (tooDeep_ || !level.entered())
        return result;
    MyNode *first = firstChild(node);
    if (!first || node->kind != MyNodeKind::Combined)
        return result;

    // A node is named after the innermost rule whose body it matched. A string literal therefore
    // arrives as STRING and not under the name of the alternative that holds that rule.
    const QString kindName = first->ruleName;
    if (kindName == QLatin1String("idRule")) {
        result->elements->append(compileAssignment(first, compiled));
    } else if (kindName == QLatin1String("baseDefinitionId")) {
        const QString ref = nodeText(first);
        // The order matters: a rule already compiled is reused, then one from the text is
        // compiled, and only then do the built-ins count.
        RuleElement *found = compiled.value(ref, nullptr);
        if (!found) {
            if (MyNode *def = definitionOf(ref))
                found = compileRule(def, compiled);
        }
        if (!found)
            found = builtins.value(ref, nullptr);
        if (found)
            result->elements->append(found);
    } else if (kindName == QLatin1String("STRING")) {
        // Cuts off the two quotes: "if" with its quotes has 4 characters, and mid(1, 2) leaves the
        // keyword if.
        const QString literal = nodeText(first);
        result->elements->append(new Key(Once, literal.mid(1, literal.size() - 2)));
    } else if (kindName == QLatin1String("baseDefinitionBracket")) {
        if (MyNode *inner = childAt(first, 1))
            result->elements->append(compileGroup(inner, compiled));
    }

    // Without a mark the sequence keeps its default repeat mode, once.
    MyNode *mark = childAt(node, 1);
    if (mark && mark->kind == MyNodeKind::Symbol) {
        const QString m = static_cast<SymbolNode *>(mark)->text;
        if (m == QLatin1String("*"))
            result->repeat = Any;
        else if (m == QLatin1String("+"))
            result->repeat = Some;
        else if (m == QLatin1String("?"))
            result->repeat = Maybe;
    }
    return result;
}

TheSeq *RuleLang::compileGroup(MyNode *node, Compiled &compiled)
{
    // The choice is wrapped once here and again by compileDefinition, whose sequence takes the
    // mark: (a | b)+ becomes a one-or-more sequence around a single sequence around the choice.
    return new TheSeq(Once, list({compileOr(node, compiled)}));
}

NamedRule *RuleLang::compileAssignment(MyNode *node, Compiled &compiled)
{
    // A feature is a rule of its own around its definition, but it is not entered in the compiled
    // map, so references cannot reach it by name. Its value is 1 for += and 2 for =.
    auto *feature = new NamedRule(nodeText(childAt(node, 0)), 1, nullptr);
    if (nodeText(childAt(node, 1)) == QLatin1String("="))
        feature->value = 2;
    // Without a definition an empty sequence stands in, so that the body is not null.
    MyNode *def = childAt(node, 2);
    feature->body = def ? compileDefinition(def, compiled) : new TheSeq(Once);
    return feature;
}

}}}} // namespace com::vorlen::lang::parser
