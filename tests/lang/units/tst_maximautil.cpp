// The Maxima text of formula units of every kind, and the walk over a unit tree
// with its enter and leave points.
#include "shell/flow/flow.h"
#include "lang/units/maximautil.h"
#include "testunit.h"

#include <QtTest>
#include <memory>

using namespace com::vorlen::pinwell::ui::formula::math;
using namespace com::vorlen::utils;

namespace {

using testunit::Unit;

using UnitPtr = std::shared_ptr<MathUnit>;

// A kind-9 unit: its text alone.
Unit *sym(const QString &text)
{
    auto *u = new Unit(9);
    u->a.text = text;
    return u;
}

// A unit with child units in its first fields.
Unit *of(int kind, MathUnit *a = nullptr, MathUnit *b = nullptr, MathUnit *c = nullptr)
{
    // Children left out stay null; rows such as "kind 28 without variable" depend on that.
    auto *u = new Unit(kind);
    u->a.unit = a;
    u->b.unit = b;
    u->c.unit = c;
    return u;
}

// The text takes the place of the first child: a.unit stays null and the operands go into b and c,
// so withText(7, "-", x, y) is the unit expected to read "x-y".
Unit *withText(int kind, const QString &text, MathUnit *b = nullptr, MathUnit *c = nullptr)
{
    Unit *u = of(kind, nullptr, b, c);
    u->a.text = text;
    return u;
}

QList<MathUnit *> syms(const QStringList &texts)
{
    QList<MathUnit *> out;
    for (const QString &t : texts)
        out << sym(t);
    return out;
}

// Integral: integrand f, differentials in the variables, optional bounds.
Unit *integral(int kind, const QStringList &variables, MathUnit *from = nullptr, MathUnit *to = nullptr)
{
    // The integrand sits in b, and each variable is wrapped in a kind-24 unit in c.units. The
    // first variable ends up innermost: {"x", "y"} is expected as "integrate(integrate(f, x), y)".
    Unit *u = of(kind, nullptr, sym("f"));
    for (const QString &v : variables)
        u->c.units << of(24, sym(v));
    // The bounds belong to the whole integral, not to one differential; either may be null.
    u->d.unit = from;
    u->e.unit = to;
    return u;
}

// Derivative of f in the variables, each with its order.
Unit *derivative(const QList<QPair<QString, int>> &variables)
{
    // The order is stored on the variable's own symbol, in b.numbers[0], so {"y", 2} becomes a
    // symbol y carrying a 2.
    Unit *u = of(30, sym("f"));
    for (const auto &v : variables) {
        Unit *x = sym(v.first);
        x->b.numbers[0] = v.second;
        u->b.units << x;
    }
    return u;
}

// Cells are a flat list, cut into rows by one of the two numbers. The rows below put 2 in the
// number that counts and 9 in the other, so reading the wrong one cannot give the expected
// two-cell rows.
Unit *cells(int kind, int first, int second, const QStringList &texts)
{
    auto *u = new Unit(kind);
    u->a.numbers[0] = first;
    u->a.numbers[1] = second;
    u->b.units = syms(texts);
    return u;
}

Unit *limit(const QString &arrow, int direction)
{
    // The approach is a kind-0 unit of its own: arrow in a.text, variable in b, target in c. The
    // direction is kept on the limit itself, in c.numbers[0], where -1 gives "minus", 1 gives
    // "plus" and 0 gives neither.
    Unit *approach = withText(0, arrow, sym("x"), sym("0"));
    Unit *u = of(66, approach, sym("f"));
    u->c.numbers[0] = direction;
    return u;
}

// The end points are the fixed symbols a and b; flags[0] closes the left end and flags[1] the
// right, so (true, false) reads "[a, b)".
Unit *interval(bool leftClosed, bool rightClosed)
{
    Unit *u = of(40, nullptr, sym("a"), sym("b"));
    u->a.flags[0] = leftClosed;
    u->a.flags[1] = rightClosed;
    return u;
}

} // namespace

// Lets QTest store the pointer in a data column and QFETCH read it back. The macro specialises a
// Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(UnitPtr)

class TestMaximaUtil : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this slot with the next by its _data suffix: it runs first, and the test then
    // runs once for each row it adds.
    void textOfEveryKind_data();
    void textOfEveryKind();
    void walkFiresEnterAndLeaveInTreeOrder();
    void contextDeletesItsPointsAndUnits();
};

void TestMaximaUtil::textOfEveryKind_data()
{
    QTest::addColumn<UnitPtr>("unit");
    QTest::addColumn<QString>("maxima");
    // The shared pointer takes over the raw unit, so a unit may go into one row only; a second row
    // with the same pointer would delete it twice.
    auto row = [](const QString &name, MathUnit *u, const QString &text) {
        QTest::newRow(qPrintable(name)) << UnitPtr(u) << text;
    };
    // kinds that share one text
    const QVector<QPair<QVector<int>, QString>> oneChild{
        {{1, 64}, "acos(x)"},          {{2, 35, 43, 46, 56}, "log(x)/log(10)"}, {{14, 15}, "abs(x)"},
        {{24}, "diff(x)"},             {{33}, "x%i"},                           {{36, 42, 49, 54}, "(x)"},
        {{38, 39, 58}, "exp(x)"},      {{45, 59}, "sin(x)"},                    {{55}, "log(x)"},
        {{60}, "cos(x)"},              {{61}, "tan(x)"},                        {{62}, "cot(x)"},
        {{63}, "asin(x)"},             {{65}, "acot(x)"},                       {{67}, "atan(x)"}};
    for (const auto &group : oneChild)
        for (int kind : group.first)
            row(QString("kind %1").arg(kind), of(kind, sym("x")), group.second);
    const QVector<QPair<QVector<int>, QString>> twoChildren{
        {{5, 6}, "x=y"}, {{17, 18}, "x+y"}, {{20}, "x/y"}, {{31, 32}, "x.y"}};
    for (const auto &group : twoChildren)
        for (int kind : group.first)
            row(QString("kind %1").arg(kind), of(kind, sym("x"), sym("y")), group.second);
    for (int kind : {3, 4, 16})
        row(QString("kind %1").arg(kind), withText(kind, "f", sym("x")), "f(x)");
    for (int kind : {7, 8})
        row(QString("kind %1").arg(kind), withText(kind, "-", sym("x"), sym("y")), "x-y");
    for (int kind : {9, 11, 12})
        row(QString("kind %1").arg(kind), withText(kind, "x"), "x");
    // Kind 10 takes both halves from text fields, a.text and b.text, not from child units.
    Unit *fraction = withText(10, "a");
    fraction->b.text = "b";
    row("kind 10", fraction, "a/b");
    // Only "\\pi" is translated here; another command such as "\\alpha" passes through unchanged.
    for (int kind : {13, 41, 47}) {
        row(QString("kind %1 pi").arg(kind), withText(kind, "\\pi"), "%pi");
        row(QString("kind %1 other").arg(kind), withText(kind, "\\alpha"), "\\alpha");
    }
    // The first child, z, must leave no trace in the text.
    row("kind 19", of(19, sym("z"), sym("x"), sym("y")), "x.y");
    row("kind 21", of(21, sym("x"), sym("2")), "(x)/(2)");
    row("kind 22", of(22, sym("x"), sym("2")), "x^(2)");
    row("kind 23", of(23, sym("x"), sym("3")), "(x)^(1/(3))");
    row("nested", of(21, of(22, sym("x"), sym("2")), of(17, sym("y"), sym("1"))), "(x^(2))/(y+1)");
    for (int kind : {25, 26, 27}) {
        row(QString("kind %1 bounded").arg(kind), integral(kind, {"x"}, sym("0"), sym("1")), "integrate(f, x, 0, 1)");
        row(QString("kind %1 twice").arg(kind), integral(kind, {"x", "y"}), "integrate(integrate(f, x), y)");
    }
    // A lower bound without an upper one is dropped, and the integral reads as an indefinite one.
    row("integral with one bound", integral(25, {"x"}, sym("0")), "integrate(f, x)");
    row("bounds on the first differential only", integral(25, {"x", "y"}, sym("0"), sym("1")),
        "integrate(integrate(f, x, 0, 1), y)");
    row("integral of no differential", integral(25, {}), "");
    Unit *first = of(28, sym("f"), sym("x"));
    first->c.numbers[0] = 2;
    row("kind 28", first, "diff(f,x, 2)");
    row("kind 28 without variable", of(28, sym("f")), "");
    row("kind 30", derivative({{"x", 1}, {"y", 2}}), "diff(diff(f,x, 1),y, 2)");
    row("kind 30 of no variable", derivative({}), "");
    for (int kind : {37, 44, 52})
        row(QString("kind %1").arg(kind), cells(kind, 2, 9, {"a", "b", "c", "d"}), "determinant(matrix([a, b], [c, d]))");
    row("kind 50", cells(50, 9, 2, {"a", "b", "c", "d"}), "matrix([a, b], [c, d])");
    // Five cells at two to a row make two full rows; the fifth cell, e, is left out.
    row("kind 50 drops an incomplete row", cells(50, 9, 2, {"a", "b", "c", "d", "e"}), "matrix([a, b], [c, d])");
    // With a row width of 0 no row can be formed, so the matrix comes out empty although cells are
    // present.
    row("kind 50 of no columns", cells(50, 9, 0, {"a", "b"}), "matrix()");
    row("kind 40 closed left", interval(true, false), "[a, b)");
    row("kind 40 closed right", interval(false, true), "(a, b]");
    row("kind 57", of(57, sym("2"), sym("x")), "log(x)/log(2)");
    row("kind 66 both sides", limit("\\to", 0), "limit(f, x, 0)");
    row("kind 66 from below", limit("\\to", -1), "limit(f, x, 0, minus)");
    row("kind 66 from above", limit("\\to", 1), "limit(f, x, 0, plus)");
    row("kind 66 without arrow", limit("\\gets", 0), "");
    // Kind 0 is in this list although a limit uses it for its approach: it has text only as part
    // of that limit.
    for (int kind : {29, 34, 48, 51, 53, 0, 68, -1})
        row(QString("kind %1 has no text").arg(kind), of(kind, sym("x"), sym("y")), "");
    // The inner kind 28 lacks its variable and yields an empty string, yet the fraction around it
    // is still written.
    row("empty piece inside", of(21, of(28, sym("f")), sym("y")), "()/(y)");
}

void TestMaximaUtil::textOfEveryKind()
{
    QFETCH(UnitPtr, unit);
    QFETCH(QString, maxima);
    std::unique_ptr<MaximaUtil> util(MaximaUtil::create());
    QCOMPARE(util->unitToMaxima(unit.get()), maxima);
    // A null unit is valid input and gives an empty string.
    QCOMPARE(util->unitToMaxima(nullptr), QString());
}

void TestMaximaUtil::walkFiresEnterAndLeaveInTreeOrder()
{
    std::unique_ptr<MaximaUtil> util(MaximaUtil::create());
    std::unique_ptr<MathUnit> root(of(21, of(22, sym("x"), sym("2")), of(28, sym("f")))); // kind 28 lacks its variable
    std::unique_ptr<MathUnit> lim(limit("\\to", 1));
    std::unique_ptr<MathUnit> texts(withText(8, "-", sym("a"), sym("b")));
    // Declared before the context so that it outlives the handlers, which append to it by
    // reference.
    QStringList log;
    MaximaWalkContext context;
    // Symbols are logged by text and other units by kind number, so "2" in the log is the symbol
    // 2, not a unit of kind 2.
    auto name = [](MathUnit *u) { return u->kind() == 9 ? u->a.text : QString::number(u->kind()); };
    // Both handlers are added and started with runUnits before the first walk; the same two then
    // serve all the walks below.
    context.addUnit(makeLoop(context.enter->create([&](GU *self, MathUnit *u) {
        QVERIFY(self);
        log << "<" + name(u);
    })));
    context.addUnit(makeLoop(context.leave->create([&](GU *, MathUnit *u) { log << ">" + name(u); })));
    context.runUnits();

    util->walk(&context, root.get());
    QCOMPARE(log.join(' '), QString("<21 <22 <x >x <2 >2 >22 <28 <f >f >28 >21"));
    log.clear();
    util->walk(&context, lim.get()); // the expression, then the approach's variable and target
    // The "0" here is the symbol for the target. The kind-0 approach unit gets no entry of its
    // own; only its variable and target are visited.
    QCOMPARE(log.join(' '), QString("<66 <f >f <x >x <0 >0 >66"));
    log.clear();
    util->walk(&context, texts.get()); // a text field is no child
    QCOMPARE(log.join(' '), QString("<8 <a >a <b >b >8"));
    log.clear();
    util->walk(&context, nullptr);
    QVERIFY(log.isEmpty());
}

void TestMaximaUtil::contextDeletesItsPointsAndUnits()
{
    // Three objects are watched through their destroyed signals: the enter point, the leave point
    // and the wait created on the enter point. Deleting the context must end all three, which
    // makes the expected count 3.
    int freed = 0;
    auto *context = new MaximaWalkContext;
    auto *wait = context->enter->create([](GU *, MathUnit *) {});
    QObject::connect(context->enter, &QObject::destroyed, [&freed] { ++freed; });
    QObject::connect(context->leave, &QObject::destroyed, [&freed] { ++freed; });
    QObject::connect(wait, &QObject::destroyed, [&freed] { ++freed; });
    // The wait is handed over inside a loop, so its deletion has to pass from the context through
    // the loop.
    context->addUnit(makeLoop(wait));
    context->runUnits();
    delete context;
    QCOMPARE(freed, 3);
}

// The tests need no widgets, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestMaximaUtil)
#include "tst_maximautil.moc"
