// The markup's query over formula-unit trees: the root when it is a unit of kind 12, else null;
// the walk's guarded listener hears the root's firing only.
#include "lang/text/oxtextml.h"
#include "lang/units/maximautil.h"
#include "lang/units/testunit.h"

#include <QtTest>
#include <memory>

using com::vorlen::lang::parser::OxTextML;
using namespace com::vorlen::pinwell::ui::formula::math;

namespace {

using testunit::Unit;

// A text unit (kinds 9, 11, 12 hold a text only).
Unit *leaf(int kind, const QString &text)
{
    auto *u = new Unit(kind);
    u->a.text = text;
    return u;
}

Unit *pair(int kind, MathUnit *a, MathUnit *b)
{
    auto *u = new Unit(kind);
    u->a.unit = a;
    u->b.unit = b;
    return u;
}

// Trees by number; the unit the query should answer with is named "hit".
Unit *tree(int shape)
{
    switch (shape) {
    case 0: return leaf(12, "hit");
    case 1: return pair(21, leaf(12, "x"), leaf(9, "y"));
    case 2: return pair(21, leaf(9, "y"), pair(22, leaf(12, "x"), leaf(12, "z")));
    case 3: {
        Unit *u = leaf(12, "hit");
        u->b.unit = leaf(12, "x");
        return u;
    }
    default: return nullptr;
    }
}

} // namespace

class TestMathWalk : public QObject {
    Q_OBJECT

private slots:
    void answersWithTheRootOfKindTwelve_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("found");
        QTest::newRow("a kind-12 root") << 0 << true;
        QTest::newRow("a kind-12 child under another kind") << 1 << false;
        QTest::newRow("kind-12 units deeper down") << 2 << false;
        QTest::newRow("a kind-12 root holding a kind-12 unit") << 3 << true;
        QTest::newRow("no tree") << -1 << false;
    }
    void answersWithTheRootOfKindTwelve()
    {
        QFETCH(int, shape);
        QFETCH(bool, found);
        std::unique_ptr<MathUnit> root(tree(shape));
        MathUnit *answer = OxTextML::instance()->mathWalk(root.get());
        QCOMPARE(answer, found ? root.get() : nullptr);
        // the same query again: nothing of the first walk is left listening
        QCOMPARE(OxTextML::instance()->mathWalk(root.get()), answer);
    }
};

QTEST_MAIN(TestMathWalk)
#include "tst_mathwalk.moc"
