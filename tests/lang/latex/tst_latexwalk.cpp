// Walks over laid-out LaTeX trees, command arguments, the caret under a
// point, the nodes under a rectangle and the absolute node positions.
#include "latexfixture.h"

#include "shell/flow/flow.h"

#include <QtTest>

using namespace fixture;
using com::vorlen::utils::GU;
using com::vorlen::utils::makeLoop;

namespace {

// where formulas are laid: left edge and centre line
const float ox = 20;
const float oy = 100;

// A short name of a node for visiting logs.
QString nameOf(MyNode *n)
{
    switch (n->kind) {
    case MyNodeKind::List:
        return "list";
    case MyNodeKind::Text:
        return static_cast<TextNode *>(n)->text;
    default:
        return n->rule ? n->rule->name : QString("item");
    }
}

struct Box {
    float left, right, top, bottom;
};

// The box of a node as painted from (ox, oy).
Box boxOf(MyNode *n)
{
    // The node must have a record. Above and below are measured from the centre line: with y 100,
    // above 12 and below 8 the box runs from 88 to 108.
    MyLaTeXTag *r = rec(n);
    const float x = ox + latexNodeX(n);
    const float y = oy + latexNodeY(n);
    return {x, x + r->width, y - r->above, y + r->below};
}

} // namespace

class TestLaTeXWalk : public QObject {
    Q_OBJECT
    std::unique_ptr<MyLaTeX> latex = newLaTeX();

    std::unique_ptr<Formula> laid(const QString &text) { return laidOut(latex.get(), text); }

    // Walks with listeners on all four points; stopAt ends the walk there.
    QStringList visits(MyNode *root, MyNode *stopAt = nullptr, QList<int> *roman = nullptr,
                       const std::function<void(WalkContext *)> &run = nullptr)
    {
        QStringList log;
        WalkContext context;
        auto add = [&context](GU *unit) { context.addUnit(makeLoop(unit)); };
        add(context.enterProcs->create([&](GU *, MyNode *n, float, float) {
            log << "<" + nameOf(n);
            if (roman)
                *roman << latex->romanDepth;
            // The node is logged before the state is set, so stopAt is itself the last of the
            // before-visits.
            if (n == stopAt)
                context.walkState = WalkStop;
        }));
        // Hands the flag back unchanged, so that listening does not alter the course of the walk.
        add(context.enterFuncs->create([&](GU *, MyNode *, float, float, WalkProcFlag r) {
            log << "f";
            return r;
        }));
        add(context.leaveProcs->create([&](GU *, MyNode *n, float, float) { log << ">" + nameOf(n); }));
        add(context.leaveFuncs->create([&](GU *, MyNode *, float, float, WalkProcFlag r) { return r; }));
        // Units are added first, then run, and the walk comes last. If run is given, it replaces
        // the walk over root and starts its own on the same context.
        context.runUnits();
        if (run)
            run(&context);
        else
            latex->walk(&context, root, ox, oy);
        // Removes the marks of the function listener. Whole entries are compared, so a visited
        // letter f stays, being logged as "<f" or ">f".
        log.removeAll("f");
        return log;
    }

private slots:
    void walkOrder()
    {
        // Each node is entered before its children and left after them, so the expected log nests
        // like brackets, one item after the other.
        auto f = laid("x^2");
        QCOMPARE(visits(f->root()).join(' '),
                 QString("<list <item <rSingleUnit <x >x >rSingleUnit >item "
                         "<item <rSingleUnit <2 >2 >rSingleUnit >item >list"));
        // delimiters, environment types and brackets' braces are not visited
        auto g = laid("\\left(\\begin{cases}{a}\\end{cases}\\right)");
        QStringList before = visits(g->root()).filter("<");
        QCOMPARE(before.join(' '), QString("<list <item <rLRUnit <list <item <rBEUnit <list <item <rSingleUnit "
                                           "<rBracketUnit <list <item <rSingleUnit <a"));
    }

    void bothBeforePointsAreFired()
    {
        auto f = laid("ab");
        int funcs = 0;
        WalkContext context;
        context.addUnit(makeLoop(context.enterFuncs->create([&](GU *, MyNode *, float, float, WalkProcFlag r) {
            ++funcs;
            return r;
        })));
        context.runUnits();
        latex->walk(&context, f->root(), ox, oy);
        // The list counts once, and each of the two letters adds its item, its rSingleUnit and its
        // text: 1 + 2 * 3 = 7.
        QCOMPARE(funcs, 7);
    }

    void stateThreeEndsTheWalk()
    {
        auto f = laid("a+b");
        const QStringList log = visits(f->root(), findText(f->root(), "+"));
        QCOMPARE(log.filter("<").join(' '), QString("<list <item <rSingleUnit <a <item <rSingleUnit <+"));
        QVERIFY(!log.contains("<b"));
    }

    void visitMarksAreCleared()
    {
        auto f = laid("a");
        MyLaTeXTag *r = rec(f->item(0));
        // Raised by hand, so the check below shows that the walk itself lowers them; marks that
        // were down from the start would prove nothing.
        r->enterMark = r->leaveMark = true;
        visits(f->root());
        QVERIFY(!r->enterMark && !r->leaveMark);
    }

    void nodesWithoutRecordsAreNotVisited()
    {
        {
            // This formula is not laid out, so its root has no record and not even the root is
            // visited.
            Formula f(latex.get(), "ab");
            QVERIFY(visits(f.root()).isEmpty());
        }
        auto f = laid("a{bc}d");
        MyNode *bracket = f->item(1);
        // Without its record the bracket hides the whole branch below it, while the walk goes on
        // with d.
        delete bracket->tag;
        bracket->tag = nullptr;
        const QStringList log = visits(f->root()).filter("<");
        QVERIFY(log.contains("<a") && log.contains("<d"));
        QVERIFY(!log.contains("<b") && !log.contains("<c"));
    }

    void commandArguments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("walked");
        QTest::addColumn<QString>("visited"); // the before-visits of the argument walk
        QTest::newRow("fraction") << "\\frac{a}{b}" << false << "";
        QTest::newRow("operator") << "\\times a" << false << "";
        QTest::newRow("root") << "\\sqrt{a}" << false << "";
        QTest::newRow("roman") << "\\mathrm d" << true << "<item <rSingleUnit <d";
        QTest::newRow("roman without argument") << "\\mathrm" << false << "";
        QTest::newRow("blackboard") << "\\mathbb{R}" << true << "<item <rSingleUnit <rBracketUnit <list <item "
                                                                "<rSingleUnit <R";
        QTest::newRow("negated symbol") << "\\not=" << true << "<item <rSingleUnit <=";
        // Counts as walked although no before-visit is logged, unlike the plain symbol in the row
        // for \not=.
        QTest::newRow("negated command") << "\\not\\in" << true << "";
        QTest::newRow("negation alone") << "\\not" << false << "";
        QTest::newRow("glyph") << "\\alpha a" << false << "";
    }

    void commandArguments()
    {
        QFETCH(QString, text);
        QFETCH(bool, walked);
        QFETCH(QString, visited);
        auto f = laid(text);
        bool result = false;
        QList<int> roman;
        const QStringList log = visits(f->root(), nullptr, &roman, [&](WalkContext *context) {
            // Item 0, at index 0 of the items, is the command under test. This call takes the
            // place of the walk over the tree, so the log holds just what the argument walk
            // visits.
            result = latex->walkCommandArgument(context, f->item(0), &f->items(), 0, ox, oy);
        });
        QCOMPARE(result, walked);
        QCOMPARE(log.filter("<").join(' '), visited);
        // raised while the argument of \mathrm is walked, and lowered again
        if (text.startsWith("\\mathrm") && walked)
            QVERIFY(!roman.isEmpty() && !roman.contains(0));
        // The tests of this class share one latex object, so a depth left above zero would leak
        // into later tests.
        QCOMPARE(latex->romanDepth, 0);
        QCOMPARE(latex->blackboardDepth, 0);
    }

    void caretInText()
    {
        auto f = laid("ab");
        const Box a = boxOf(findText(f->root(), "a"));
        const Box b = boxOf(findText(f->root(), "b"));
        // The caller owns the returned caret, so the unique_ptr frees it after each probe.
        auto caretAt = [&](float px, float py) {
            return std::unique_ptr<CaretSize>(latex->caretAt(f->root(), ox, oy, px, py));
        };
        // the nearer edge of the letter under the point
        for (float px : {a.left, a.left + 1, (a.left + a.right) * 0.5f})
            QCOMPARE(caretAt(px, oy)->x, a.left);
        // Past the middle the right edge wins; the exact middle still went to the left edge in the
        // loop above.
        QCOMPARE(caretAt(a.right - 1, oy)->x, a.right);
        QCOMPARE(caretAt(b.left + 1, oy - 3)->x, b.left);
        // The right and bottom edges belong to the box, so its very corner still hits.
        QCOMPARE(caretAt(b.right, b.bottom)->x, b.right);
        auto c = caretAt(a.right - 1, oy);
        QCOMPARE(c->top, a.top);
        QCOMPARE(c->height, a.bottom - a.top);
        // outside every letter: no caret
        for (QPointF p : {QPointF(b.right + 1, oy), QPointF(a.left - 1, oy), QPointF(a.left + 1, a.top - 1)}) {
            // A miss still returns an object, so it is told by its zero fields and not by a null
            // pointer.
            auto none = caretAt(p.x(), p.y());
            QCOMPARE(none->x, 0.0f);
            QCOMPARE(none->top, 0.0f);
            QCOMPARE(none->height, 0.0f);
        }
    }

    void caretAtCommands()
    {
        auto f = laid("\\quad x");
        const Box q = boxOf(f->item(0));
        auto caretAt = [&](float px) { return std::unique_ptr<CaretSize>(latex->caretAt(f->root(), ox, oy, px, oy)); };
        // Three pixels from an edge is still near enough for the command to answer.
        QCOMPARE(caretAt(q.left + 3)->x, q.left);
        QCOMPARE(caretAt(q.right - 3)->x, q.right);
        QCOMPARE(caretAt(q.right - 3)->height, q.bottom - q.top);
        // inside, farther than 3 from both edges: not the command itself
        QCOMPARE(caretAt((q.left + q.right) * 0.5f)->height, 0.0f);

        // a fraction is entered at its edges, and its parts are found inside it
        auto g = laid("\\frac{a}{b}");
        const Box bar = boxOf(g->item(0));
        const Box a = boxOf(findText(g->root(), "a"));
        auto inFraction = [&](float px, float py) {
            return std::unique_ptr<CaretSize>(latex->caretAt(g->root(), ox, oy, px, py));
        };
        // The top tells which node answered: bar.top belongs to the whole fraction, a.top to the
        // numerator.
        QCOMPARE(inFraction(bar.left + 1, oy - 5)->x, bar.left);
        QCOMPARE(inFraction(bar.left + 1, oy - 5)->top, bar.top);
        QCOMPARE(inFraction(a.left + 1, a.top + 2)->x, a.left);
        QCOMPARE(inFraction(a.left + 1, a.top + 2)->top, a.top);
    }

    void caretInScriptsAndRows()
    {
        // the script's own offset is where it is painted and hit
        auto f = laid("x^2");
        const Box two = boxOf(findText(f->root(), "2"));
        // The point comes from the script's own box, so a hit test that left out the raised offset
        // would miss it or report another top.
        std::unique_ptr<CaretSize> c(latex->caretAt(f->root(), ox, oy, two.right - 1, two.top + 1));
        QCOMPARE(c->x, two.right);
        QCOMPARE(c->top, two.top);
        QCOMPARE(c->height, two.bottom - two.top);

        // a command in the second row of a table
        auto g = laid("\\begin{pmatrix}a\\\\\\quad\\end{pmatrix}");
        // Child 2 of the environment is the list of its contents, and position 2 in that list is
        // \quad, after a and the row break.
        MyNode *quad = nodeChildren(child(child(g->item(0), 0), 2))->at(2);
        const Box q = boxOf(quad);
        // Confirms that \quad sits in the lower row, below the table's middle; otherwise the caret
        // check would say nothing about rows.
        QVERIFY(q.top > oy - 5);
        std::unique_ptr<CaretSize> d(latex->caretAt(g->root(), ox, oy, q.left + 1, q.bottom - 1));
        QCOMPARE(d->x, q.left);
        QCOMPARE(d->top, q.top);
    }

    void caretOnARomanArgument()
    {
        // the argument of \mathrm is hit where it is painted, after what precedes it
        auto f = laid("y\\mathrm{d}");
        const Box d = boxOf(findText(f->root(), "d"));
        const Box y = boxOf(findText(f->root(), "y"));
        // \mathrm itself takes no width here, so its argument begins where y ends.
        QCOMPARE(d.left, y.right);
        std::unique_ptr<CaretSize> c(latex->caretAt(f->root(), ox, oy, d.right - 1, oy));
        QCOMPARE(c->x, d.right);
    }

    void nodesInRect_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("from"); // the texts whose boxes the rectangle spans
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("found");
        // With both parts touched, the fraction stands as a whole. With one part touched, as in
        // the next row, the result comes from inside that part.
        QTest::newRow("both parts") << "\\frac{a}{b}+c" << "a" << "b" << "\\frac {a} {b}";
        QTest::newRow("one part") << "\\frac{a}{b}+c" << "a" << "a" << "a";
        // b and c lie in different lists, so the result comes from the list around both: the
        // fraction is taken whole, along with + and c.
        QTest::newRow("a part and more") << "\\frac{a}{b}+c" << "b" << "c" << "\\frac {a} {b} + c";
        QTest::newRow("plain letters") << "abc" << "a" << "b" << "a b";
        QTest::newRow("root with index") << "y\\sqrt[3]{x}" << "3" << "x" << "\\sqrt [ 3 ] {x}";
        QTest::newRow("different lists") << "\\left(a\\right)b" << "a" << "b" << "\\left([a]\\right) b";
        QTest::newRow("inside a bracket") << "{ab}c" << "a" << "b" << "a b";
    }

    void nodesInRect()
    {
        QFETCH(QString, text);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, found);
        auto f = laid(text);
        const Box a = boxOf(findText(f->root(), from));
        const Box b = boxOf(findText(f->root(), to));
        // Pulled in by one on each side, because neighbours can share an edge: for boxes 20 to 30
        // and 30 to 40 the rectangle runs from 21 to 39 and stays clear of what follows.
        const float x1 = qMin(a.left, b.left) + 1;
        const float x2 = qMax(a.right, b.right) - 1;
        const float y1 = qMin(a.top, b.top) + 1;
        const float y2 = qMax(a.bottom, b.bottom) - 1;
        // The caller owns the vector, while the nodes in it still belong to the formula.
        std::unique_ptr<QVector<MyNode *>> nodes(latex->nodesInRect(f->root(), ox, oy, x1, y1, x2, y2));
        QStringList seen;
        for (MyNode *n : *nodes)
            seen << dump(n);
        QCOMPARE(seen.join(' '), found);
    }

    void nothingInRect()
    {
        auto f = laid("ab");
        // The rectangle ends left of the formula, which begins at x 20. No hit gives an empty
        // vector, not a null one.
        std::unique_ptr<QVector<MyNode *>> nodes(latex->nodesInRect(f->root(), ox, oy, 0, 0, 10, 10));
        QVERIFY(nodes->isEmpty());
    }

    void nodePositions()
    {
        // a script's text sits at the script's offset
        auto f = laid("x^2");
        MyNode *two = findText(f->root(), "2");
        // The text adds no offset of its own, so its position equals that of the script item above
        // it.
        QCOMPARE(latexNodeY(two), rec(f->item(1))->dy);
        QCOMPARE(latexNodeX(two), rec(f->item(1))->dx);
        // nodes without records add nothing
        QCOMPARE(latexNodeX(child(child(f->item(1), 0), 0)), rec(f->item(1))->dx);
        auto g = laid("\\sqrt[3]{x}");
        QCOMPARE(latexNodeX(findText(g->root(), "3")), rec(g->item(2))->dx);
        // Up is negative: the index sits above the centre line by half of height(1).
        QCOMPARE(latexNodeY(findText(g->root(), "3")), -latex->height(1) * 0.5f);
        // Neither a null node nor a tree without records is an error; the offsets then add up to
        // zero.
        QCOMPARE(latexNodeX(nullptr), 0.0f);
        Formula bare(latex.get(), "x");
        QCOMPARE(latexNodeY(findText(bare.root(), "x")), 0.0f);
    }
};

QTEST_MAIN(TestLaTeXWalk)
#include "tst_latexwalk.moc"
