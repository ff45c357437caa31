// The drawing-script interpreter: grammar text, operators, statements, scopes,
// host functions, repeated runs and hostile scripts.
#include "lang/parser/funclang.h"
#include "lang/parser/mynode.h"
#include "lang/parser/rulelang.h"

#include <QtTest>
#include <memory>

using namespace com::vorlen::lang::parser;

namespace {
// Runs `body` as the entry point's block (or a whole script) and returns what
// the host function "out" received: "type:text" per argument.
class Harness {
public:
    // The callback stored in the interpreter captures this, so a Harness must stay at the address
    // where it was built. The test class therefore holds it by pointer.
    Harness()
    {
        RuleLang compiler;
        // The compiler is a local that dies when the constructor returns, so the interpreter made
        // here has to work without it.
        lang.reset(compiler.createFuncLang(myLangGrammar()));
        // Each argument adds one entry, so out(a, b) records two and out() none. The type is
        // recorded next to the text because many cases differ only in type, such as 1:0 for a
        // fresh variable and 2:0 for the integer 0.
        lang->natives->insert(QStringLiteral("out"), [this](QString, DataUnit *, int argc, QVector<DataUnit *> *args) {
            for (int i = 0; i < argc; ++i)
                seen << QStringLiteral("%1:%2").arg(args->at(i)->type).arg(args->at(i)->text);
        });
    }

    // Parses and then executes, in that order, since loadProgram runs what parse has collected. A
    // script that does not parse simply records nothing, so an empty result alone does not tell a
    // refused script from a silent one. The entries also stay in seen for later checks.
    QStringList run(const QString &script)
    {
        seen.clear();
        lang->parse(QString(), script);
        lang->loadProgram();
        return seen;
    }

    QStringList runMain(const QString &body) { return run(QStringLiteral("fun main() {\r\n%1\r\n}").arg(body)); }

    std::unique_ptr<FuncLang> lang;
    QStringList seen;
};

// Writes an expected value in the form that out records, so that rows can use the DataUnitType
// names instead of bare numbers.
QString cell(int type, const QString &text) { return QStringLiteral("%1:%2").arg(type).arg(text); }
} // namespace

// Most slots share the one interpreter behind h, so anything a script leaves behind could surface
// in a later slot; several cases check that it does not. Slots that register other host functions
// build their own interpreter, which keeps those names out of the shared one.
class TestFuncLang : public QObject {
    Q_OBJECT
    Harness *h = nullptr;

private slots:
    void initTestCase() { h = new Harness(); }
    void cleanupTestCase() { delete h; }

    void grammarText()
    {
        const QString g = myLangGrammar();
        // The length and both ends are pinned on their own, so a lost tab or semicolon already
        // fails here, before the whole text is rebuilt from the rules below.
        QCOMPARE(g.size(), 669);
        QVERIFY(g.startsWith(QStringLiteral("\t\tMyLang:\t\t\t(Global | Function)+\t\t\t;\t\tGlobal:\t\t\t\"var\" name=ID;")));
        QVERIFY(g.endsWith(QStringLiteral("\t\tParameter:\t\t\tout=\"&\"? name=ID;\t")));
        QVERIFY(!g.contains(QLatin1Char('\n')));

        // Rule by rule: two TABs, the name, a colon, three TABs, the body and
        // a semicolon (MyLang has three TABs before its semicolon); one TAB ends it.
        const QVector<QPair<QString, QString>> rules{
            {"MyLang", "(Global | Function)+"},
            {"Global", "\"var\" name=ID"},
            {"Function", "\"fun\" name=OPID \"(\" (parameters+=Parameter (\",\" parameters+=Parameter)*)? \")\" body=Body"},
            {"Body", "\"{\" exprList+=Expr* \"}\""},
            {"Expr", "IfExpr | WhileExpr | Body | Break | NULL | FuncRef | STRING | FLOAT | INT | BOOL | CHAR | var | Call"},
            {"IfExpr", "\"if\" \"(\" condition=Expr \")\" then=Expr (\"else\" else=Expr)?"},
            {"WhileExpr", "\"while\" \"(\" condition=Expr \")\" loop=Expr"},
            {"FuncRef", "\"@\" name=ID pc=INT?"},
            {"Break", "\"break\""},
            {"var", "\"var\" name=ID"},
            {"Call", "operator=OPID callArg=(\"(\" (arguments+=Argument (\",\" arguments+=Argument)*)? \")\")?"},
            {"Argument", "out=\"&\"? expr=Expr"},
            {"Parameter", "out=\"&\"? name=ID"},
        };
        QString expected;
        for (const auto &r : rules)
            expected += "\t\t" + r.first + ":\t\t\t" + r.second + (r.first == "MyLang" ? "\t\t\t;" : ";");
        expected += '\t';
        QCOMPARE(g, expected);
    }

    void definitionsCollected()
    {
        FuncLang *lang = h->lang.get();
        // Only top-level definitions count: a and b are the two globals and f and main the two
        // functions, while c inside main and the parameter p must not be collected.
        lang->parse(QString(), QStringLiteral("var a fun f(p) { } var b fun main() { var c }"));
        QVERIFY(lang->tree);
        QCOMPARE(lang->collections.value(QStringLiteral("globalVar"))->size(), 2);
        QCOMPARE(lang->collections.value(QStringLiteral("function"))->size(), 2);
        // This text starts with neither var nor fun, so the one-or-more at the top of the grammar
        // finds no occurrence. The failed parse must also drop the earlier results: the tree
        // becomes null, and both lists stay present but empty.
        lang->parse(QString(), QStringLiteral("nothing here"));
        QVERIFY(!lang->tree);
        QVERIFY(lang->collections.value(QStringLiteral("globalVar"))->isEmpty());
        QVERIFY(lang->collections.value(QStringLiteral("function"))->isEmpty());
    }

    void operators_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        using T = DataUnitType;
        QTest::newRow("int sum") << "+(1, 2)" << cell(T::Int, "3");
        // One Float operand is enough to make the result Float, on either side; the product
        // further down has it second.
        QTest::newRow("float sum") << "+(1.5, 2)" << cell(T::Float, "3.5");
        QTest::newRow("int quotient") << "/(7, 2)" << cell(T::Int, "3");
        // The exact quotient is -3.5, and rounding goes toward zero, giving -3 rather than -4.
        QTest::newRow("negative quotient truncates") << "/(-7, 2)" << cell(T::Int, "-3");
        QTest::newRow("float quotient") << "/(7.0, 2)" << cell(T::Float, "3.5");
        // The product 1000000 needs seven digits, but Float text carries six significant ones, so
        // it switches to exponent form.
        QTest::newRow("six digits") << "*(1000, 1000.0)" << cell(T::Float, "1e+06");
        QTest::newRow("int difference") << "-(0, 1)" << cell(T::Int, "-1");
        // Undeclared values do not matter here: x and y are fresh UInt cells holding 0, and the
        // result keeps their type instead of turning into Int.
        QTest::newRow("unsigned difference") << "-(x, y)" << cell(T::UInt, "0");
        QTest::newRow("unsigned wraps") << "-(x, +(x, x))" << cell(T::UInt, "0");
        // The first operand is the largest signed 64-bit value, so adding 1 must come out as the
        // smallest one.
        QTest::newRow("int wraps") << "+(9223372036854775807, 1)" << cell(T::Int, "-9223372036854775808");
        // A String as first operand joins the texts. In the next row the first operand is an Int,
        // so the sum is numeric and the text "ab" counts as 0, which gives 1.
        QTest::newRow("string join") << "+(\"ab\", 1)" << cell(T::String, "ab1");
        QTest::newRow("text reads as zero") << "+(1, \"ab\")" << cell(T::Int, "1");
        // Equality looks at the texts, not at the numeric values, so 1 and 1.0 differ.
        QTest::newRow("== texts differ") << "==(1, 1.0)" << cell(T::Bool, "false");
        // With references, it is the cell referred to that counts: x and y both hold 0, yet the
        // next row expects them to be unequal.
        QTest::newRow("== same target") << "==(&x, &x)" << cell(T::Bool, "true");
        QTest::newRow("== other target") << "==(&x, &y)" << cell(T::Bool, "false");
        QTest::newRow("== nulls") << "==(null, null)" << cell(T::Bool, "true");
        QTest::newRow("!=") << "!=(1, 2)" << cell(T::Bool, "true");
        QTest::newRow("< strings") << "<(\"abc\", \"abd\")" << cell(T::Bool, "true");
        // The Int in first place makes this a comparison of numbers, 2 against 10. Compared as
        // texts, "2" would sort after "10" and the answer would be false.
        QTest::newRow("< numeric") << "<(2, \"10\")" << cell(T::Bool, "true");
        QTest::newRow("> float") << ">(2.5, 2)" << cell(T::Bool, "true");
        QTest::newRow("<= equal") << "<=(2, 2)" << cell(T::Bool, "true");
        QTest::newRow(">= less") << ">=(1, 2)" << cell(T::Bool, "false");
        // No comparison applies to two Bool operands, so the text stays what it was, the false of
        // the last argument, and is not a verdict on the operands.
        QTest::newRow("< no rule keeps text") << "<(true, false)" << cell(T::Bool, "false");
        // Float division follows the floating-point rules and gives infinity, unlike the integer
        // rows below.
        QTest::newRow("float division by zero") << "/(1.0, 0)" << cell(T::Float, "inf");
        // An integer division that cannot be done leaves the value of the last argument.
        QTest::newRow("int division by zero") << "/(7, 0)" << cell(T::Int, "0");
        QTest::newRow("unsigned division by zero") << "/(x, y)" << cell(T::UInt, "0");
        // The true quotient is 2 to the power 63, one more than a signed 64-bit integer can hold,
        // so the division is not carried out and the last argument, -1, remains.
        QTest::newRow("smallest by -1") << "/(-9223372036854775808, -1)" << cell(T::Int, "-1");
        // An assignment is itself an expression and yields the assigned value, so it can stand as
        // an argument.
        QTest::newRow("assign") << "=(&x, 5)" << cell(T::Int, "5");
        QTest::newRow("print") << "print(7)" << cell(T::Int, "7");
    }

    void operators()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        // Every row starts with newly declared x and y, whatever the row before did to them, and
        // exactly one entry is expected because the expression is the single argument of out.
        QCOMPARE(h->runMain(QStringLiteral("var x var y out(%1)").arg(expr)), QStringList{expected});
    }

    // "!", "&&" and "||" have no names in the grammar; hosts reach them through callOperator.
    void logicOperators_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("args"); // "type:text"
        QTest::addColumn<QString>("expected");
        using T = DataUnitType;
        // Truth is decided by the text alone: it must read "true" in any letter case, whatever the
        // type of the cell. That is why the Int 1 counts as false and its negation is true.
        QTest::newRow("! true") << "!" << QStringList{cell(T::Bool, "true")} << cell(T::Bool, "false");
        QTest::newRow("! any case") << "!" << QStringList{cell(T::String, "TRUE")} << cell(T::Bool, "false");
        QTest::newRow("! non-bool text") << "!" << QStringList{cell(T::Int, "1")} << cell(T::Bool, "true");
        QTest::newRow("&& both") << "&&" << QStringList{cell(T::Bool, "true"), cell(T::Bool, "True")} << cell(T::Bool, "true");
        QTest::newRow("&& first false") << "&&" << QStringList{cell(T::Bool, "false"), cell(T::Bool, "true")}
                                        << cell(T::Bool, "false");
        QTest::newRow("|| second") << "||" << QStringList{cell(T::Bool, "false"), cell(T::String, "true")}
                                   << cell(T::Bool, "true");
        QTest::newRow("|| neither") << "||" << QStringList{cell(T::Bool, "false"), cell(T::Int, "0")}
                                    << cell(T::Bool, "false");
    }

    void logicOperators()
    {
        QFETCH(QString, op);
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        FuncLang *lang = h->lang.get();
        QVector<DataUnit *> cells;
        for (const QString &a : args) {
            DataUnit *c = lang->newDataUnit(a.section(QLatin1Char(':'), 0, 0).toInt());
            // Takes everything after the first colon, so a text that contains colons itself would
            // arrive whole.
            c->text = a.section(QLatin1Char(':'), 1);
            cells << c;
        }
        // Starts as an Int, so a row passes only if the operator sets the type to Bool as well as
        // the text.
        DataUnit *result = lang->newDataUnit(DataUnitType::Int); // text "0"
        lang->callOperator(op, result, cells.size(), &cells);
        QCOMPARE(cell(result->type, result->text), expected);
    }

    // Expected entries use the raw type numbers. As the rows show, 1 is a fresh variable, 2 an
    // integer literal, 4 a Bool, 5 a character literal and 6 a string.
    void statements_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
        auto main = [](const char *body) { return QStringLiteral("fun main() {\r\n%1\r\n}").arg(QLatin1String(body)); };

        QTest::newRow("empty main") << "fun main() {\r\n\r\n}" << QStringList{};
        QTest::newRow("only globals") << "var a var b" << QStringList{};
        // Definitions of the same name do not clash: the last one in the text is used, for main as
        // for any other function.
        QTest::newRow("later main runs") << "fun main() { out(1) } fun main() { out(2) }" << QStringList{"2:2"};
        QTest::newRow("later function wins") << "fun f() { out(1) } fun f() { out(2) } fun main() { f() }"
                                             << QStringList{"2:2"};
        // "&&" and "||" cannot be written: OPID has no such names.
        QTest::newRow("arguments before operation") << "fun f() { out(1) } fun g() { out(2) } fun main() { ==(g(), f()) }"
                                                    << QStringList{"2:2", "2:1"};
        QTest::newRow("new variables") << "var g fun main() { out(g) var x out(x) }" << QStringList{"1:0", "1:0"};
        // A second declaration in the same block makes a fresh cell, so the 5 is gone and x is
        // UInt 0 again.
        QTest::newRow("declaring again") << main("var x =(&x, 5) var x out(x)") << QStringList{"1:0"};
        // The inner block first sees the outer x (1), then its own after declaring it (2). When
        // the block ends, the outer x is visible again and still 1.
        QTest::newRow("block scopes") << main("var x =(&x, 1) { out(x) var x =(&x, 2) out(x) } out(x)")
                                      << QStringList{"2:1", "2:2", "2:1"};
        // A name that cannot be resolved leaves the current value alone. After the block y is
        // unknown, so out receives the 9 evaluated just before it, not the 3.
        QTest::newRow("block variable gone") << main("{ var y =(&y, 3) } 9 out(y)") << QStringList{"2:9"};
        // The variable m lives in main and is invisible in f. The second entry is therefore not 5
        // but the 4 left over from reading g.
        QTest::newRow("function sees globals only")
            << "var g fun f() { out(g) out(m) } fun main() { =(&g, 4) var m =(&m, 5) f() }"
            << QStringList{"2:4", "2:4"};
        // Two calls with &x raise x from 0 to 2. The third passes x by value, so even though the
        // parameter is declared with &, only a copy is raised and x stays 2.
        QTest::newRow("by reference") << "fun inc(&p) { =(&p, +(p, 1)) } fun main() { var x inc(&x) inc(&x) out(x) inc(x) out(x) }"
                                      << QStringList{"2:2", "2:2"};
        QTest::newRow("wrong count does nothing") << "fun f(a) { out(9) } fun main() { f() f(1, 2) out(7) }"
                                                  << QStringList{"2:7"};
        // Script functions named like an operator or like print are never reached: the sum is
        // still 3, and no 0 from their bodies is recorded.
        QTest::newRow("operator names stay built in")
            << "fun +(a, b) { out(0) } fun print(a) { out(0) } fun main() { out(+(1, 2)) print(1) }"
            << QStringList{"2:3"};
        QTest::newRow("host function beats script") << "fun out(a) { } fun main() { out(4) }" << QStringList{"2:4"};
        QTest::newRow("block statement") << "fun f(a) { out(a) } fun g(a) { out(a) } fun main() { { f(1) g(2) } }"
                                         << QStringList{"2:1", "2:2"};
        // No function h exists, so the call falls back to g, the function referred to last, and
        // passes on all arguments of h. The parameter a therefore receives 5.
        QTest::newRow("unresolved call uses last function reference")
            << "fun g(a, b) { out(a) } fun main() { h(5, @g) }" << QStringList{"2:5"};
        // Calling a variable that holds a reference calls the function behind it: g(1) prints 1 +
        // 10.
        QTest::newRow("function reference in a variable")
            << "fun g(a) { out(+(a, 10)) } fun main() { var f =(&f, @g) f(1) }" << QStringList{"2:11"};
        // The number after a reference states how many arguments a call must have. f(3) matches
        // the 1 and prints 3, whereas k(4) passes one argument where 2 are demanded and does
        // nothing.
        QTest::newRow("reference with count") << "fun g(a) { out(a) } fun main() { var f =(&f, @g 1) f(3) var k =(&k, @g 2) 8 k(4) }"
                                              << QStringList{"2:3"};
        // There is no return statement; the value evaluated last in the body is the value of the
        // call.
        QTest::newRow("value of a function") << "fun f() { 6 } fun main() { out(f()) }" << QStringList{"2:6"};
        QTest::newRow("if else") << main("if (<(1, 2)) out(1) else out(2) if (false) out(3) else out(4) if (FALSE) out(5)")
                                 << QStringList{"2:1", "2:4"};
        // Two arguments append and three insert at an index. The list goes from 5 to 7, 5, and
        // removing index 0 leaves 5 at the front again.
        QTest::newRow("list") << main("var l []+(&l, 5) out([]#(&l)) []+(&l, 0, 7) out([](&l, 0)) out([](&l, 1)) []_(&l, 0) out([](&l, 0))")
                              << QStringList{"1:1", "2:7", "2:5", "2:5"};
        // Unlike []_, which takes an index, []- takes a value: it removes the 5 and leaves 6 as
        // the only element.
        QTest::newRow("list remove") << main("var l []+(&l, 5) []+(&l, 6) []-(&l, 5) out([]#(&l)) out([](&l, 0))")
                                     << QStringList{"1:1", "2:6"};
        // The & in front of the element access hands over the stored cell itself, so the
        // assignment changes the list and not a temporary.
        QTest::newRow("list element by reference") << main("var l []+(&l, 5) =(&[](&l, 0), 8) out([](&l, 0))")
                                                   << QStringList{"2:8"};
        // Keys come out in sorted order, not in order of insertion: b went in first, yet a is at
        // index 0.
        QTest::newRow("map") << main("var m [+](&m, \"b\", 2) [+](&m, \"a\", 1) var k =(&k, [K](&m)) out([](&k, 0)) out([](&k, 1)) out([#](&m)) out([k](&m, \"b\"))")
                             << QStringList{"6:a", "6:b", "1:2", "2:2"};
        QTest::newRow("map keys list") << main("var m [+](&m, \"a\", 1) out([K](&m))") << QStringList{"11:0"};
        QTest::newRow("map remove and test") << main("var m [+](&m, \"a\", 1) out([*](&m, \"a\")) [-](&m, \"a\") out([*](&m, \"a\")) out([#](&m))")
                                             << QStringList{"4:true", "4:false", "1:0"};
        // Reading a member that does not exist yet yields a fresh UInt 0 instead of failing, and a
        // reference to it can then be assigned.
        QTest::newRow("member") << main("var o out(.(&o, colour)) =(&.(&o, colour), 5) out(.(&o, colour))")
                                << QStringList{"1:0", "2:5"};
        // If a variable with the member's name exists, its text names the member. Here colour
        // holds "c", so the 6 lands in member c; in the row above no such variable exists and the
        // name itself is used.
        QTest::newRow("member named by variable")
            << main("var o var colour =(&colour, \"c\") =(&.(&o, colour), 6) out(.(&o, c))") << QStringList{"2:6"};
        QTest::newRow("string escape") << main("out(\"a\\tb\") out('\\n') out(\"q\\\"\")")
                                       << QStringList{"6:a\tb", "5:\n", "6:q\""};
        // The grammar is stricter than unescapeString, which would drop the unknown escape: here
        // the literal does not match, so main is not recognised and nothing runs.
        QTest::newRow("bad escape does not parse") << main("out(\"a\\qb\")") << QStringList{};
        // The passes with i at 1 and 2 print. At 3 the break skips the out inside the loop, and
        // only the one after the loop prints 3.
        QTest::newRow("break") << main("var i while (true) { =(&i, +(i, 1)) if (>=(i, 3)) break out(i) } out(i)")
                               << QStringList{"2:1", "2:2", "2:3"};
        // Storing null must not make the variable unusable: it compares equal to null and
        // afterwards still accepts the 3.
        QTest::newRow("null variable assignable") << main("var x =(&x, null) out(==(x, null)) =(&x, 3) out(x)")
                                                  << QStringList{"4:true", "2:3"};
        // The parser takes as many definitions as it can and ignores what follows, so main runs
        // although the rest is no valid script.
        QTest::newRow("prefix accepted") << "fun main() { out(1) } garbage (" << QStringList{"2:1"};
    }

    void statements()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        QCOMPARE(h->run(script), expected);
    }

    // One interpreter, natives registered once, the same program run twice:
    // every run starts from fresh registers and cells.
    void hostFunctionsOverRepeatedRuns()
    {
        RuleLang compiler;
        std::unique_ptr<FuncLang> lang(compiler.createFuncLang(myLangGrammar()));
        QStringList calls;
        auto record = [&](QString name, DataUnit *, int argc, QVector<DataUnit *> *args) {
            QStringList texts;
            for (int i = 0; i < argc; ++i)
                texts << args->at(i)->text;
            // The interpreter passes the called name along, which lets one callback serve both
            // host functions and still tell them apart, as in "goto:10,20".
            calls << name + QLatin1Char(':') + texts.join(QLatin1Char(','));
        };
        lang->natives->insert(QStringLiteral("goto"), record);
        lang->natives->insert(QStringLiteral("lineTo"), record);
        const QString program = QStringLiteral("fun main() {\r\ngoto(10, 20)\r\nlineTo(30, -40)\r\nlineTo(50, 60)\r\n}");
        const QStringList expected{"goto:10,20", "lineTo:30,-40", "lineTo:50,60"};
        // The host functions are registered once, before the loop, so the second pass also shows
        // that neither parsing nor running removes them.
        for (int run = 0; run < 2; ++run) {
            calls.clear();
            lang->parse(QString(), program);
            lang->loadProgram();
            QCOMPARE(calls, expected);
            QVERIFY(lang->dataUnits->size() <= 2); // only the fresh registers remain
        }
    }

    void breakDoesNotLeakIntoNextRun()
    {
        // A break outside any loop ends main quietly. If its mark survived into the next run, that
        // run would stop early and the two entries expected below would be missing.
        QCOMPARE(h->runMain(QStringLiteral("break")), QStringList{});
        QCOMPARE(h->runMain(QStringLiteral("out(1) out(2)")), QStringList({"2:1", "2:2"}));
    }

    void hostFunctionCannotRerun()
    {
        RuleLang compiler;
        std::unique_ptr<FuncLang> lang(compiler.createFuncLang(myLangGrammar()));
        int calls = 0;
        FuncLang *l = lang.get();
        lang->natives->insert(QStringLiteral("again"), [&](QString, DataUnit *, int, QVector<DataUnit *> *) {
            ++calls;
            // Called while the outer program is still executing. Both calls must have no effect: a
            // nested parse would replace the program being run, and a nested run would raise the
            // counter further. The outer script calls again() twice, hence exactly 2.
            l->parse(QString(), QStringLiteral("fun main() { again() }"));
            l->loadProgram();
        });
        lang->parse(QString(), QStringLiteral("fun main() { again() again() }"));
        lang->loadProgram();
        QCOMPARE(calls, 2);
    }

    // Scripts the drawing tools never write must end cleanly.
    void hostilePrograms_data()
    {
        // The rows carry no expected output, because passing means that the run returns and the
        // interpreter still works.
        QTest::addColumn<QString>("script");
        auto main = [](const char *body) { return QStringLiteral("fun main() {\r\n%1\r\n}").arg(QLatin1String(body)); };
        QTest::newRow("division by zero") << main("var x out(/(1, 0)) out(/(x, x)) out(/(1.0, 0.0))");
        QTest::newRow("overflowing division") << main("out(/(-9223372036854775808, -1))");
        // This and the next two rows never stop by themselves. They reach endless recursion
        // directly, through a second function and a nested block, and through a reference passed
        // as a parameter, so a depth limit has to cover every one of these paths.
        QTest::newRow("recursion") << "fun f(a) { f(+(a, 1)) } fun main() { f(1) }";
        QTest::newRow("mutual recursion") << "fun f(a) { g(a) } fun g(a) { { f(a) } } fun main() { f(1) }";
        QTest::newRow("recursion through reference") << "fun f(p) { p(p) } fun main() { f(@f) }";
        QTest::newRow("unknown names") << main("nosuch(1, 2) zzz out(zzz) @nothing");
        QTest::newRow("wrong argument counts")
            << "fun f(a, b) { out(a, b) } fun main() { f(1) f(1, 2, 3) var r =(&r, @f) r() r(1, 2, 3, 4) }";
        QTest::newRow("operators without arguments")
            << main("=() =(1) ==() +() +(1) -(1) *() /(2) <(1) !() .() .(1) [](x) []+() []+(&x) []_() []-() []#() "
                    "[k]() [K]() [+]() [+](&x, 1) [*]() [-]() [#]()");
        QTest::newRow("references without target")
            << main("var x =(&x, null) out(x) =(null, 5) .(null, a) [](null, 0) []+(null, 1) [K](x) [#](5) =(5, 5)");
        // The list holds one element, so 5, -1, 9, 3 and -2 all lie outside it; the last lookup
        // asks a fresh variable for a key it does not have.
        QTest::newRow("bad indexes") << main("var l []+(&l, 1) out([](&l, 5)) out([](&l, -1)) []+(&l, 9, 2) []_(&l, 3) "
                                             "[]_(&l, -2) var m out([k](&m, \"absent\"))");
        // After the first assignment x refers to itself, so code that follows references to their
        // end would never get there.
        QTest::newRow("self reference") << main("var x =(&x, &x) out(x) =(&x, 1) out(x)");
        QTest::newRow("unterminated string") << main("out(\"abc)");
        QTest::newRow("unterminated char") << main("out('a)");
        QTest::newRow("unterminated block") << "fun main() { out(1)";
        QTest::newRow("unterminated comment") << "fun main() { /* out(1) }";
        // Builds 400 additions, each inside the second argument of the one before, which strains
        // the depth of both parsing and evaluation.
        QTest::newRow("deep nesting") << main(QString(QStringLiteral("+(1, ")).repeated(400).toLatin1()
                                              + QByteArray("1") + QByteArray(400, ')'));
        QTest::newRow("empty") << QString();
        // The length is explicit because conversion would otherwise stop at the NUL inside the
        // literal. The 24 also takes in the terminating NUL, so one sits between the quotes and
        // another follows the closing brace.
        QTest::newRow("nul characters") << QString::fromLatin1("fun main() { out(\"\0\") }", 24);
        QTest::newRow("break outside loop") << main("break out(1)");
    }

    void hostilePrograms()
    {
        QFETCH(QString, script);
        h->run(script);
        // The interpreter is still usable afterwards.
        QCOMPARE(h->runMain(QStringLiteral("out(+(1, 1))")), QStringList{"2:2"});
    }

    void recursionIsBounded()
    {
        // Each level prints its argument before it recurses, so the number of recorded entries
        // shows how deep the run got before it was cut off.
        h->run(QStringLiteral("fun f(a) { out(a) f(+(a, 1)) } fun main() { f(1) }"));
        QVERIFY(h->lang->aborted());
        QVERIFY(h->seen.size() > 50); // it did recurse a fair way first
        // The aborted mark belongs to a single run, so an ordinary script afterwards must clear
        // it.
        h->runMain(QStringLiteral("out(1)"));
        QVERIFY(!h->lang->aborted());
    }
};

QTEST_GUILESS_MAIN(TestFuncLang)
#include "tst_funclang.moc"
