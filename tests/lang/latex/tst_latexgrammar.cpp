// The LaTeX grammar: which texts parse into which trees, the keyword set, the
// item predicates, and nesting past the parser's bound.
#include "latexfixture.h"

#include <QtTest>

using namespace fixture;

// One language object serves all tests and data rows, so a parse must leave nothing behind that
// changes the next one. Each Formula owns its own tree and frees it at the end of its scope.
class TestLaTeXGrammar : public QObject {
    Q_OBJECT
    std::unique_ptr<MyLaTeX> latex = newLaTeX();

private slots:
    void parses_data()
    {
        // The end column is the offset just after the last unit taken. Parsing may succeed on a
        // mere beginning of the text, so ok alone does not mean that everything was read.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<int>("end");
        // scripts are prefixes of the next unit; numbers and words go one character a time
        QTest::newRow("script") << "x^2" << true << "x ^2" << 3;
        // Scripts are not attached to x: they follow it as separate items, each with its own mark.
        QTest::newRow("two scripts") << "x_1^2" << true << "x _1 ^2" << 5;
        QTest::newRow("command") << "\\alpha+1" << true << "\\alpha + 1" << 8;
        QTest::newRow("digits") << "12" << true << "1 2" << 2;
        // The end of 36 is 15 for the opening, 8 for the cells and 13 for the closing. Cell and
        // row breaks are ordinary items in the content list.
        QTest::newRow("matrix") << "\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}" << true
                                << "\\begin{pmatrix}[a & b \\\\ c & d]\\end{pmatrix}" << 36;
        QTest::newRow("group") << "\\left(x\\right)" << true << "\\left([x]\\right)" << 14;
        QTest::newRow("brace and dot") << "\\left\\{x\\right." << true << "\\left\\{[x]\\right." << 15;
        QTest::newRow("bars") << "\\left|x\\right\\|" << true << "\\left|[x]\\right\\|" << 15;
        // The longer command has to win over the keyword "\left", or the rest would be read as a
        // delimiter.
        QTest::newRow("arrows are commands") << "\\leftarrow" << true << "\\leftarrow" << 10;
        QTest::newRow("arrows in a group") << "\\left(\\leftarrow\\rightarrow\\right)" << true
                                           << "\\left([\\leftarrow \\rightarrow]\\right)" << 34;
        QTest::newRow("begin alone") << "\\begin" << false << "" << 0;
        QTest::newRow("empty bracket") << "{}" << true << "{}" << 2;
        // The grammar gives \frac no arguments; the two brackets are simply the items after it.
        QTest::newRow("bracket") << "\\frac{a}{b}" << true << "\\frac {a} {b}" << 11;
        // The slash starts no unit, so the parse ends before it and keeps a. In the row "no unit
        // first" nothing precedes the slash, and the parse fails.
        QTest::newRow("slash ends") << "a/b" << true << "a" << 1;
        QTest::newRow("comment ends") << "a // b" << true << "a" << 1;
        // The blank ends the command name at once, leaving a lone backslash, and the letters
        // follow as separate items.
        QTest::newRow("empty command") << "\\ alpha" << true << "\\ a l p h a" << 7;
        QTest::newRow("escaped brace") << "\\{x\\|" << true << "\\{ x \\|" << 5;
        // A mark needs a unit after it. The second ^ is none, so the parse falls back to the end
        // of x.
        QTest::newRow("double mark") << "x^^2" << true << "x" << 1;
        QTest::newRow("types need not agree") << "\\begin{cases}x\\end{pmatrix}" << true
                                              << "\\begin{cases}[x]\\end{pmatrix}" << 27;
        QTest::newRow("array") << "\\begin{array}{c*l}x\\end{array}" << true
                               << "\\begin{array}{c*l}[x]\\end{array}" << 30;
        QTest::newRow("array without columns") << "\\begin{array}{}x\\end{array}" << true
                                               << "\\begin{array}{}[x]\\end{array}" << 27;
        // The column text admits no blank, and "\begin" has no other reading, so with no earlier
        // unit to keep the whole parse fails.
        QTest::newRow("blank in columns") << "\\begin{array}{c c}x\\end{array}" << false << "" << 0;
        // The square brackets are items of their own, so the index is not grouped under \sqrt.
        QTest::newRow("root with index") << "\\sqrt[3]{x}" << true << "\\sqrt [ 3 ] {x}" << 11;
        // Blanks before and between units are skipped, but the trailing one is not counted: the
        // end is 7 in a text of 8 characters.
        QTest::newRow("blanks between units") << " a  \n b " << true << "a b" << 7;
        QTest::newRow("empty") << "" << false << "" << 0;
        QTest::newRow("blanks") << "  \t\n" << false << "" << 0;
        QTest::newRow("comment only") << "// x" << false << "" << 0;
        QTest::newRow("no unit first") << "/a" << false << "" << 0;
        QTest::newRow("unclosed bracket") << "{x" << false << "" << 0;
        // The unclosed bracket is dropped as a whole, and the end goes back to the place before
        // it.
        QTest::newRow("unclosed after a unit") << "a{x" << true << "a" << 1;
    }

    void parses()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, tree);
        QFETCH(int, end);
        Formula f(latex.get(), text);
        QCOMPARE(f.ok(), ok);
        if (!ok) {
            // A failed parse must not hand out a partial tree.
            QVERIFY(!f.root());
            return;
        }
        QCOMPARE(f.root()->kind, int(MyNodeKind::List));
        QCOMPARE(dump(f.root()), tree);
        QCOMPARE(f.result->end, end);
    }

    // The text form hides item and unit nodes, so these checks walk the levels directly: list,
    // item, unit, then the unit's parts.
    void treeShapes()
    {
        {
            // an item holds one unit; a script unit holds its mark and its base
            Formula f(latex.get(), "x^2");
            QCOMPARE(f.items().size(), 2);
            MyNode *item = f.item(1);
            QCOMPARE(item->kind, int(MyNodeKind::Combined));
            // An item records the grammar element that produced it: start at the top level,
            // environmentContent in an environment, delimitedContent between \left and \right.
            QCOMPARE(item->element, static_cast<RuleElement *>(latex->start));
            QCOMPARE(nodeChildren(item)->size(), 1);
            MyNode *unit = child(item, 0);
            QCOMPARE(unit->rule, latex->rSingleUnit);
            QCOMPARE(nodeChildren(unit)->size(), 2);
            QCOMPARE(child(unit, 0)->kind, int(MyNodeKind::Symbol));
            QCOMPARE(child(unit, 1)->rule, latex->rNUM);
            // Without a mark the unit has one child, not an empty slot, so the base is at index 0
            // here and at index 1 in a script.
            QCOMPARE(nodeChildren(child(f.item(0), 0))->size(), 1);
            QCOMPARE(child(child(f.item(0), 0), 0)->rule, latex->rEnChar);
        }
        {
            // an environment: "\begin", its type, the items, "\end", the end type
            Formula f(latex.get(), "\\begin{array}{cc}a&b\\end{array}");
            MyNode *env = child(f.item(0), 0);
            QCOMPARE(env->rule, latex->rBEUnit);
            QCOMPARE(nodeChildren(env)->size(), 5);
            // The two ends differ in shape: the opening type of an array is a rule node with its
            // columns at index 2, while the closing type is a single symbol.
            QCOMPARE(child(env, 1)->rule, latex->rArrayType);
            QCOMPARE(static_cast<TextNode *>(child(child(env, 1), 2))->text, QString("cc"));
            QCOMPARE(child(env, 2)->kind, int(MyNodeKind::List));
            QCOMPARE(child(child(env, 2), 0)->element, static_cast<RuleElement *>(latex->environmentContent));
            QCOMPARE(static_cast<SymbolNode *>(child(env, 4))->text, QString("{array}"));
        }
        {
            // The delimiters need not pair up: [ is closed by ) here.
            Formula f(latex.get(), "\\left[{}\\right)");
            MyNode *group = child(f.item(0), 0);
            QCOMPARE(group->rule, latex->rLRUnit);
            QCOMPARE(nodeChildren(group)->size(), 5);
            QCOMPARE(static_cast<TextNode *>(child(group, 1))->text, QString("["));
            QCOMPARE(static_cast<TextNode *>(child(group, 4))->text, QString(")"));
            MyNode *content = child(group, 2);
            QCOMPARE(child(content, 0)->element, static_cast<RuleElement *>(latex->delimitedContent));
            MyNode *bracket = child(child(child(content, 0), 0), 0);
            QCOMPARE(bracket->rule, latex->rBracketUnit);
            // An empty bracket still has its content list at index 1, with no items in it.
            QVERIFY(nodeChildren(child(bracket, 1))->isEmpty());
        }
    }

    void keywordSet()
    {
        // Environment names are keywords together with their braces. The sets are compared whole,
        // so adding or removing a grammar keyword means updating this list.
        const QSet<QString> expected{"{", "}", "^", "_", "&", "\\\\", "\\begin", "\\end", "\\left", "\\right",
                                     "{equation*}", "{cases}", "{pmatrix}", "{array}"};
        QCOMPARE(*latex->keywords, expected);
    }

    void predicates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kinds"); // per item: command name, &, \\, [, ] or -
        QTest::newRow("commands") << "\\frac\\alpha\\" << "\\frac \\alpha \\";
        QTest::newRow("breaks") << "a&b\\\\c" << "- & - \\\\ -";
        QTest::newRow("brackets") << "\\sqrt[3]{x}" << "\\sqrt [ - ] -";
        // a command with a script mark, a bracket and a group are not command items
        QTest::newRow("not commands") << "^\\alpha{\\beta}\\left(\\right)" << "- - -";
        QTest::newRow("escaped braces") << "\\{\\|" << "\\{ \\|";
    }

    void predicates()
    {
        QFETCH(QString, text);
        QFETCH(QString, kinds);
        Formula f(latex.get(), text);
        QVERIFY(f.ok());
        QStringList seen;
        for (MyNode *item : f.items()) {
            // The sum proves that the predicates exclude one another; the chain of branches below
            // would hide an overlap by taking the first that holds.
            const int marks = int(latex->isCommandItem(item)) + int(latex->isCellBreakItem(item))
                + int(latex->isRowBreakItem(item)) + int(latex->isOpenBracketItem(item))
                + int(latex->isCloseBracketItem(item));
            QVERIFY(marks <= 1);
            if (latex->isCommandItem(item))
                seen << latex->commandName(item);
            else if (latex->isCellBreakItem(item))
                seen << "&";
            else if (latex->isRowBreakItem(item))
                seen << "\\\\";
            else if (latex->isOpenBracketItem(item))
                seen << "[";
            else if (latex->isCloseBracketItem(item))
                seen << "]";
            else
                seen << "-";
            if (!latex->isCommandItem(item))
                QCOMPARE(latex->commandName(item), QString());
        }
        QCOMPARE(seen.join(' '), kinds);
        // nodes that are not items are none of these
        MyNode *unit = child(f.item(0), 0);
        // The predicates expect the item itself. Its unit, one level down, is refused even though
        // it holds the command.
        QVERIFY(!latex->isCommandItem(unit) && !latex->isCellBreakItem(unit) && !latex->isOpenBracketItem(unit));
        QVERIFY(!latex->isCommandItem(nullptr) && latex->commandName(nullptr).isEmpty());
    }

    void instanceIsOneObject()
    {
        MyLaTeX *one = MyLaTeX::instance();
        QCOMPARE(MyLaTeX::instance(), one);
        // The shared instance parses without any setup by the caller, and the test does not delete
        // it.
        Formula f(one, "x");
        QVERIFY(f.ok());
    }

    void deepNestingFailsWhole()
    {
        // far deeper than the parser's bound: refused, with no tree
        const int n = 100000;
        // The braces balance, so depth is the only reason for this text to fail.
        Formula f(latex.get(), QString(n, '{') + "x" + QString(n, '}'));
        QVERIFY(!f.ok());
        QVERIFY(!f.root());
        // This flag tells a text nested too deeply from one with a plain syntax error. It has to
        // be cleared by the next parse, since the same parser is used again below.
        QVERIFY(latex->parser->nestingExceeded());
        // and the parser is fine afterwards
        Formula g(latex.get(), "{x}");
        QVERIFY(g.ok());
        QVERIFY(!latex->parser->nestingExceeded());
    }
};

// Unlike the guiless variant, this main creates a GUI application, which the fixture needs because
// it sets a font on the language.
QTEST_MAIN(TestLaTeXGrammar)
#include "tst_latexgrammar.moc"
