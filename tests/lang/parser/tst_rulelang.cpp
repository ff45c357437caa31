// The grammar-definition language: built-in terminals and grammar compilation.
#include "lang/parser/funclang.h"
#include "lang/parser/myparser.h"
#include "lang/parser/rulelang.h"

#include <QtTest>
#include <memory>

using namespace com::vorlen::lang::parser;

namespace {
// Follows a path through a compiled graph: an index picks an element of a
// TheSeq or an alternative of a TextOr, -1 the body of a NamedRule.
RuleElement *at(RuleElement *e, std::initializer_list<int> path)
{
    // An index past the end, or a step that doesn't fit the element's kind, turns e into null, and
    // the next step then returns null. A wrong path therefore ends in a null result, not in a read
    // outside a list.
    for (int i : path) {
        if (!e)
            return nullptr;
        QVector<RuleElement *> *list = nullptr;
        // The continue is needed because list is still null here: falling through to the last line
        // of the loop would replace the rule body just found with null.
        if (i < 0) {
            e = e->kind == RuleElementKind::NamedRule ? static_cast<NamedRule *>(e)->body : nullptr;
            continue;
        }
        if (e->kind == RuleElementKind::TheSeq)
            list = static_cast<TheSeq *>(e)->elements;
        else if (e->kind == RuleElementKind::TextOr)
            list = static_cast<TextOr *>(e)->alternatives;
        // Only the upper bound is checked, since negative steps were handled above.
        e = list && i < list->size() ? list->at(i) : nullptr;
    }
    return e;
}

// Returns -1 for an element without a child list, which keeps it apart from a present but empty
// list, counted as 0.
int count(RuleElement *e)
{
    if (e && e->kind == RuleElementKind::TheSeq)
        return static_cast<TheSeq *>(e)->elements->size();
    if (e && e->kind == RuleElementKind::TextOr)
        return static_cast<TextOr *>(e)->alternatives->size();
    return -1;
}

QString ruleName(RuleElement *e)
{
    return e && e->kind == RuleElementKind::NamedRule ? static_cast<NamedRule *>(e)->name : QStringLiteral("<none>");
}

// The marker also keeps a missing key apart from a key whose text is empty, which
// undefinedAndLiterals depends on.
QString keyText(RuleElement *e)
{
    return e && e->kind == RuleElementKind::Key ? static_cast<Key *>(e)->text : QStringLiteral("<none>");
}

// Features are NamedRule objects too, so their names are listed beside those of the rules. A name
// held by two different objects appears twice.
QStringList reachableRuleNames(RuleElement *start)
{
    // The set holds pointers, so an element reached along several paths, or through a cycle, is
    // counted once.
    QSet<RuleElement *> all;
    collectRuleGraph(start, all);
    QStringList names;
    for (RuleElement *e : all)
        if (e->kind == RuleElementKind::NamedRule)
            names << static_cast<NamedRule *>(e)->name;
    // QSet has no defined iteration order, so the names must be sorted before they can be compared
    // with a fixed list.
    names.sort();
    return names;
}
} // namespace

class TestRuleLang : public QObject {
    Q_OBJECT
private slots:
    // The end column is the offset of the first character the terminal leaves unread. Text after
    // the match is allowed: "goto(1)" stops at the parenthesis, giving 4.
    void terminals_data()
    {
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("end"); // -1: no match

        QTest::newRow("opid ==") << "OPID" << "==" << 2;
        QTest::newRow("opid =") << "OPID" << "=" << 1;
        QTest::newRow("opid []+") << "OPID" << "[]+" << 3;
        QTest::newRow("opid []") << "OPID" << "[]" << 2;
        QTest::newRow("opid [K]") << "OPID" << "[K]" << 3;
        QTest::newRow("opid name") << "OPID" << "goto(1)" << 4;
        // INT takes just the "0" and leaves "x1F" unread. In the same way "007" ends after its
        // first zero.
        QTest::newRow("int hex") << "INT" << "0x1F" << 1;
        QTest::newRow("int signed") << "INT" << "-12" << 3;
        QTest::newRow("int leading zero") << "INT" << "007" << 1;
        // A point is required but digits after it are not: "1." matches, while "12" has no point
        // and ".5" has nothing before it, so both fail.
        QTest::newRow("float point") << "FLOAT" << "1." << 2;
        QTest::newRow("float signed") << "FLOAT" << "-3.25" << 5;
        QTest::newRow("float no int part") << "FLOAT" << ".5" << -1;
        QTest::newRow("float integer") << "FLOAT" << "12" << -1;
        QTest::newRow("bool upper") << "BOOL" << "TRUE" << 4;
        QTest::newRow("bool mixed") << "BOOL" << "False" << 5;
        QTest::newRow("null") << "NULL" << "Null" << 4;
        QTest::newRow("char") << "CHAR" << "'a'" << 3;
        // After C++ unescaping the text is four characters: quote, backslash, n, quote.
        QTest::newRow("char escape") << "CHAR" << "'\\n'" << 4;
        QTest::newRow("char two") << "CHAR" << "'ab'" << -1;
        QTest::newRow("char empty") << "CHAR" << "''" << -1;
        // After C++ unescaping the text is "a\"b", six characters, so the escaped quote in the
        // middle must not end the string.
        QTest::newRow("string escaped quote") << "STRING" << "\"a\\\"b\"" << 6;
        QTest::newRow("string empty") << "STRING" << "\"\"" << 2;
        QTest::newRow("string bad escape") << "STRING" << "\"a\\qb\"" << -1;
        QTest::newRow("string unterminated") << "STRING" << "\"abc" << -1;
        QTest::newRow("id") << "ID" << "_a1 x" << 3;
        QTest::newRow("id digit first") << "ID" << "1a" << -1;
    }

    void terminals()
    {
        QFETCH(QString, terminal);
        QFETCH(QString, text);
        QFETCH(int, end);
        RuleLang lang;
        // An unknown terminal name gives a null pointer, which the next check reports before the
        // parser is handed it.
        RuleElement *e = lang.builtins.value(terminal);
        QVERIFY(e);
        MyParser parser;
        CharSeq seq(text);
        std::unique_ptr<ParseResult> r(parser.parse(&seq, 0, e));
        // A failed match is mapped to -1, so whatever end a failed result carries plays no part in
        // the comparison.
        QCOMPARE(r->ok ? r->end : -1, end);
        // The unique_ptr deletes just the result object, so the node is released separately.
        if (r->node)
            deleteNode(r->node);
    }

    // Each rule definition is collected twice, the repetition item that holds
    // it first; terminal definitions are not collected.
    void ruleDefinitionsCollected()
    {
        RuleLang lang;
        lang.parse(QString(), QStringLiteral("A: \"a\"; terminal T: \"t\"; B: \"b\";"));
        QCOMPARE(lang.ruleDefinitions.size(), 4);
        QStringList names;
        for (MyNode *def : qAsConst(lang.ruleDefinitions)) {
            QCOMPARE(def->kind, int(MyNodeKind::Combined));
            // findByRule returns a new vector that the caller must delete. The nodes in it still
            // belong to the parse tree, so only the vector is held by the unique_ptr.
            std::unique_ptr<QVector<MyNode *>> found(static_cast<CombinedNode *>(def)->findByRule("ruleName"));
            names << static_cast<TextNode *>(found->first())->text;
        }
        QCOMPARE(names, QStringList({"A", "A", "B", "B"}));
        // Entry 1 is the definition of A and entry 0 the node that holds it, which is why both
        // yield the name "A". Entries 3 and 2 are the same pair for B.
        QCOMPARE(lang.ruleDefinitions.at(1)->parent, lang.ruleDefinitions.at(0));
        QCOMPARE(lang.ruleDefinitions.at(3)->parent, lang.ruleDefinitions.at(2));
    }

    // Compilation starts from the first rule and follows its references, so B is compiled because
    // A names it.
    void referencedRuleCompiledOnDemand()
    {
        RuleLang lang;
        std::unique_ptr<FuncLang> f(lang.createFuncLang(QStringLiteral("A: \"x\" B; B: \"y\"; C: \"z\";")));
        RuleElement *a = f->startRule;
        QCOMPARE(ruleName(a), QStringLiteral("A"));
        // A rule without "|" still gets a list of alternatives, here with one entry, so paths have
        // the same shape for all rules in this test.
        QCOMPARE(count(at(a, {-1})), 1);
        QCOMPARE(keyText(at(a, {-1, 0, 0, 0})), QStringLiteral("x"));
        // The path reads: body of A, alternative 0, definition 1, and the element inside that
        // definition. The key "x" above is found the same way through definition 0.
        RuleElement *b = at(a, {-1, 0, 1, 0});
        QCOMPARE(ruleName(b), QStringLiteral("B"));
        QCOMPARE(keyText(at(b, {-1, 0, 0, 0})), QStringLiteral("y"));
        // C is never referenced, so never compiled.
        QCOMPARE(reachableRuleNames(a), QStringList({"A", "B"}));
    }

    // The inner E must be the very same object as the start rule, not a copy, so the comparison is
    // between pointers.
    void recursiveRuleIsCyclic()
    {
        RuleLang lang;
        std::unique_ptr<FuncLang> f(lang.createFuncLang(QStringLiteral("E: (E) | INT;")));
        RuleElement *e = f->startRule;
        QCOMPARE(count(at(e, {-1})), 2);
        // alternative, definition, group, alternatives, alternative, definition
        QCOMPARE(at(e, {-1, 0, 0, 0, 0, 0, 0, 0}), e);
        // The second alternative leads to the compiler's own intRule object: a built-in terminal
        // is shared with the graph and not rebuilt for it.
        QCOMPARE(at(e, {-1, 1, 0, 0}), static_cast<RuleElement *>(lang.intRule));
    }

    // A feature compiles to a NamedRule that carries the feature's name and wraps the element
    // assigned to it.
    void features()
    {
        RuleLang lang;
        std::unique_ptr<FuncLang> f(
            lang.createFuncLang(QStringLiteral("R: out=\"&\"? parameters+=P; P: \"p\";")));
        RuleElement *out = at(f->startRule, {-1, 0, 0, 0});
        QCOMPARE(ruleName(out), QStringLiteral("out"));
        // The value records the assignment operator: 2 for "=" here, and 1 for "+=" on parameters
        // below.
        QCOMPARE(out->value, 2);
        // The "?" is kept on the body of the feature rule, one step below the rule itself.
        QCOMPARE(at(out, {-1})->repeat, int(RepeatMode::Optional));
        QCOMPARE(keyText(at(out, {-1, 0})), QStringLiteral("&"));
        RuleElement *params = at(f->startRule, {-1, 0, 1, 0});
        QCOMPARE(ruleName(params), QStringLiteral("parameters"));
        QCOMPARE(params->value, 1);
        QCOMPARE(ruleName(at(params, {-1, 0})), QStringLiteral("P"));
    }

    void documentedExample()
    {
        RuleLang lang;
        std::unique_ptr<FuncLang> f(lang.createFuncLang(QStringLiteral("Body: \"{\" exprList+=Expr* \"}\"; Expr: \"e\";")));
        // Alternative 0 of the body serves as the base, so the paths below start with the number
        // of the definition: 0 for "{", 1 for the feature, 2 for "}".
        RuleElement *alt = at(f->startRule, {-1, 0});
        QCOMPARE(count(alt), 3);
        QCOMPARE(keyText(at(alt, {0, 0})), QStringLiteral("{"));
        RuleElement *list = at(alt, {1, 0});
        QCOMPARE(ruleName(list), QStringLiteral("exprList"));
        QCOMPARE(list->value, 1);
        QCOMPARE(at(list, {-1})->repeat, int(RepeatMode::ZeroOrMore));
        QCOMPARE(ruleName(at(list, {-1, 0})), QStringLiteral("Expr"));
        QCOMPARE(keyText(at(alt, {2, 0})), QStringLiteral("}"));
    }

    // The expected names must be in sorted order, which is by character code: capitals come before
    // small letters, and "INT" before "IfExpr" because "N" sorts before "f".
    void lenientCompilation_data()
    {
        QTest::addColumn<QString>("grammar");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("rules");
        QTest::newRow("terminal definition first") << "terminal T: \"a\" | \"b\"; A: \"x\";" << "A" << QStringList{"A"};
        // No blank is needed after the word terminal: this definition is passed over and A becomes
        // the start. With a feature in its body, as in the next row, the same name is an ordinary
        // rule.
        QTest::newRow("terminal prefix rule") << "terminalX: \"a\"; A: \"b\";" << "A" << QStringList{"A"};
        QTest::newRow("terminal prefix with feature") << "terminalX: y=\"a\";" << "terminalX"
                                                      << QStringList{"terminalX", "y"};
        // C breaks at "$", so C and everything after it are lost. A still compiles, with its
        // reference to C undefined, which leaves A and B.
        QTest::newRow("syntax error drops the rest") << "A: B C; B: \"b\"; C: \"c\" $; D: \"d\";" << "A"
                                                     << QStringList{"A", "B"};
        QTest::newRow("own rule beats built-in") << "A: INT; INT: \"i\";" << "A" << QStringList{"A", "INT"};
        // If the second B were used, C would be reachable as well and would show up in the list.
        QTest::newRow("first of two same-named rules") << "A: B; B: \"1\"; B: \"2\" C; C: \"c\";" << "A"
                                                       << QStringList{"A", "B"};
        QTest::newRow("comments and layout") << "/* head */ A\n:\t// note\n \"a\" ;" << "A" << QStringList{"A"};
        QTest::newRow("drawing grammar") << myLangGrammar() << "MyLang"
                                         << QStringList{"Argument", "BOOL", "Body", "Break", "CHAR", "Call",
                                                        "Expr", "FLOAT", "FuncRef", "Function", "Global",
                                                        "INT", "IfExpr", "MyLang", "NULL", "Parameter", "STRING",
                                                        "WhileExpr", "arguments", "body", "callArg",
                                                        "condition", "else", "expr", "exprList", "loop",
                                                        "name", "operator", "out", "parameters", "pc",
                                                        "then", "var"};
    }

    void lenientCompilation()
    {
        QFETCH(QString, grammar);
        QFETCH(QString, start);
        QFETCH(QStringList, rules);
        RuleLang lang;
        std::unique_ptr<FuncLang> f(lang.createFuncLang(grammar));
        QCOMPARE(ruleName(f->startRule), start);
        QStringList names = reachableRuleNames(f->startRule);
        // Separate objects may share a name, for example one feature name used in several rules,
        // and the expected lists give each name once.
        names.removeDuplicates();
        QCOMPARE(names, rules);
    }

    void undefinedAndLiterals()
    {
        RuleLang lang;
        // Foo is defined nowhere. Compilation goes on regardless and leaves an empty definition in
        // its place, which still carries the "*".
        std::unique_ptr<FuncLang> f(lang.createFuncLang(QStringLiteral("R: \"a\\\"b\" \"\" Foo*;")));
        RuleElement *alt = at(f->startRule, {-1, 0});
        // The key text keeps the backslash from the grammar: escapes in a literal are not
        // resolved.
        QCOMPARE(keyText(at(alt, {0, 0})), QStringLiteral("a\\\"b"));
        QCOMPARE(keyText(at(alt, {1, 0})), QString());
        // The path stops at the definition itself, because there is no element inside it to step
        // to.
        RuleElement *foo = at(alt, {2});
        QCOMPARE(count(foo), 0);
        QCOMPARE(foo->repeat, int(RepeatMode::ZeroOrMore));
    }

    void noRuleGivesNoGrammar_data()
    {
        QTest::addColumn<QString>("grammar");
        QTest::newRow("empty") << QString();
        QTest::newRow("only a terminal") << "terminal T: \"a\";";
        // The colon is missing, so not even the first rule can be read.
        QTest::newRow("broken first rule") << "A \"a\";";
    }

    void noRuleGivesNoGrammar()
    {
        QFETCH(QString, grammar);
        RuleLang lang;
        QVERIFY(!lang.compileGrammar(grammar));
        // An object is returned even when nothing compiled. Its startRule is null, parse leaves
        // tree null, and loadProgram must cope with having no tree.
        std::unique_ptr<FuncLang> f(lang.createFuncLang(grammar));
        QVERIFY(!f->startRule);
        f->parse(QString(), QStringLiteral("fun main() { }"));
        QVERIFY(!f->tree);
        f->loadProgram();
    }

    // Nesting is bounded across groups and rules compiled on demand: a grammar past the bound
    // fails to compile, with nothing left behind, instead of exhausting the stack.
    void deepGrammars_data()
    {
        QTest::addColumn<QString>("grammar");
        QTest::addColumn<int>("rules"); // reachable from the start; 0: refused

        // Builds n rules, each naming the next. For n = 3 that is A0: A1; A1: A2; A2: "x"; so n is
        // also the number of reachable rules.
        auto chain = [](int n) {
            QString g;
            for (int i = 0; i + 1 < n; ++i)
                g += QStringLiteral("A%1: A%2;\n").arg(i).arg(i + 1);
            return g + QStringLiteral("A%1: \"x\";").arg(n - 1);
        };
        // Builds n rules with the reference wrapped in depth parentheses, plus a last plain rule.
        // nested(3, 100) thus has 4 rules, the count expected below.
        auto nested = [](int n, int depth) {
            QString g;
            for (int i = 0; i < n; ++i)
                g += QStringLiteral("A%1: %2A%3%4;\n").arg(i).arg(QString(depth, '(')).arg(i + 1).arg(QString(depth, ')'));
            return g + QStringLiteral("A%1: \"x\";").arg(n);
        };
        // The nesting adds up across rules: 60 times 100 is 6000 open groups, although 100 in one
        // rule is accepted, as the row with 3 rules shows.
        QTest::newRow("60 rules in 100 parentheses each") << nested(60, 100) << 0;
        QTest::newRow("chain of 10000 rules") << chain(10000) << 0;
        QTest::newRow("chain at the bound") << chain(RuleLang::maxNesting) << RuleLang::maxNesting;
        QTest::newRow("chain past the bound") << chain(RuleLang::maxNesting + 1) << 0;
        QTest::newRow("3 rules in 100 parentheses each") << nested(3, 100) << 4;
        // compiles, and a script under it recurses without consuming until the parser's bound
        QTest::newRow("left-recursive rule") << "E: (E) | INT;" << 2;
    }
    void deepGrammars()
    {
        QFETCH(QString, grammar);
        QFETCH(int, rules);
        RuleLang lang;
        std::unique_ptr<FuncLang> f(lang.createFuncLang(grammar));
        // The flag must be set in exactly the refused rows, so a grammar that fails for another
        // reason doesn't pass for one past the bound.
        QCOMPARE(lang.nestingExceeded(), rules == 0);
        QCOMPARE(f->startRule != nullptr, rules > 0);
        if (rules > 0)
            QCOMPARE(reachableRuleNames(f->startRule).size(), rules);
        // A script under a grammar that compiled runs or fails within the parser's own bound.
        f->parse(QString(), QStringLiteral("x"));
    }

    // The first graph is checked only after the second grammar has been compiled, so it must
    // neither be changed by that nor leak its rules into the second.
    void oneCompilerTwoGrammars()
    {
        RuleLang lang;
        std::unique_ptr<FuncLang> first(lang.createFuncLang(QStringLiteral("A: B; B: \"b\";")));
        std::unique_ptr<FuncLang> second(lang.createFuncLang(QStringLiteral("X: Y; Y: \"y\";")));
        QCOMPARE(reachableRuleNames(first->startRule), QStringList({"A", "B"}));
        QCOMPARE(reachableRuleNames(second->startRule), QStringList({"X", "Y"}));
    }

    // The grammar uses INT on purpose: the built-in comes from the compiler, yet it must stay
    // valid for the graph after the compiler is deleted.
    void compiledGraphOutlivesCompiler()
    {
        auto *lang = new RuleLang();
        std::unique_ptr<FuncLang> f(lang->createFuncLang(QStringLiteral("A: \"x\" INT;")));
        delete lang;
        f->parse(QString(), QStringLiteral("x 42"));
        QVERIFY(f->tree);
    }
};

// Runs without a GUI application object. The moc include below is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestRuleLang)
#include "tst_rulelang.moc"
