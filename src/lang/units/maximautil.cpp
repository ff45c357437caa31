/*
 * Writes a tree of math units as Maxima input and offers a walk over the same tree. The number
 * from kind() decides how a unit's fields a to e are read: as a child unit, a list of units, a
 * text, numbers or flags. unitToMaxima builds the text by recursion, each unit joining the texts
 * of its children. walk is independent of it and fires the context's enter point before a unit's
 * children and its leave point after them.
 */
#include "lang/units/maximautil.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula { namespace math {

// Frees the children of all five fields whatever the kind, and through them the whole subtree. A
// unit must therefore hang in one place of one tree only.
MathUnit::~MathUnit()
{
    for (MathField *f : {&a, &b, &c, &d, &e}) {
        delete f->unit;
        qDeleteAll(f->units);
    }
}

MaximaWalkContext::MaximaWalkContext()
    : enter(new utils::GLP1<MathUnit *>), leave(new utils::GLP1<MathUnit *>)
{
}

MaximaWalkContext::~MaximaWalkContext()
{
    // the points first; the units they list belong to the flows this context owns
    delete enter;
    delete leave;
}

// Makes a new object on each call, which the caller has to delete.
MaximaUtil *MaximaUtil::create() { return new MaximaUtil; }

namespace {

// The children a kind's text reads, in the order the walk visits them. The
// walk visits exactly what the text uses, so fields that some kinds hold as
// texts or counts are never taken for units.
QList<MathUnit *> childrenOf(MathUnit *u)
{
    // The lists may contain null entries for absent children; walk skips those. Kinds without a
    // case, such as 9 with its plain text, count as leaves.
    switch (u->kind()) {
    case 1: case 64: case 2: case 35: case 43: case 46: case 56: case 14: case 15: case 24: case 33:
    case 36: case 42: case 49: case 54: case 38: case 39: case 58: case 45: case 59: case 55: case 60:
    case 61: case 62: case 63: case 65: case 67:
        return {u->a.unit};
    case 3: case 4: case 16:
        return {u->b.unit};
    case 5: case 6: case 17: case 18: case 20: case 21: case 22: case 23: case 28: case 31: case 32:
        return {u->a.unit, u->b.unit};
    case 7: case 8: case 19: case 40:
        return {u->b.unit, u->c.unit};
    case 25: case 26: case 27:
        return QList<MathUnit *>{u->b.unit} + u->c.units;
    case 30:
        return QList<MathUnit *>{u->a.unit} + u->b.units;
    case 37: case 44: case 52: case 50:
        return u->b.units;
    // The argument in b comes before the base in a, matching the order in which the text prints
    // them.
    case 57:
        return {u->b.unit, u->a.unit};
    // The approach unit is passed over and its variable and target are visited directly, so no
    // enter or leave fires for it.
    case 66: {
        MathUnit *approach = u->a.unit;
        return {u->b.unit, approach ? approach->b.unit : nullptr, approach ? approach->c.unit : nullptr};
    }
    default:
        return {};
    }
}

} // namespace

// The child list is fetched after enter has fired, so a change made to the unit there still
// counts. Once fetched it is a copy, and a handler must not delete units that are still to be
// visited.
void MaximaUtil::walk(MaximaWalkContext *context, MathUnit *unit)
{
    if (!unit)
        return;
    context->enter->fire(unit);
    for (MathUnit *child : childrenOf(unit))
        walk(context, child);
    context->leave->fire(unit);
}

QString MaximaUtil::unitToMaxima(MathUnit *unit)
{
    if (!unit)
        return QString();
    auto M = [this](MathUnit *u) { return unitToMaxima(u); };
    MathUnit &u = *unit;
    switch (u.kind()) {
    case 1: case 64:
        return "acos(" + M(u.a.unit) + ")";
    // Maxima's log is the natural logarithm, so base 10 needs a quotient: log(100)/log(10) is 2.
    case 2: case 35: case 43: case 46: case 56:
        return "log(" + M(u.a.unit) + ")/log(10)";
    case 3: case 4: case 16:
        return u.a.text + "(" + M(u.b.unit) + ")";
    case 5: case 6:
        return M(u.a.unit) + "=" + M(u.b.unit);
    case 7: case 8:
        return M(u.b.unit) + u.a.text + M(u.c.unit);
    case 9: case 11: case 12:
        return u.a.text;
    case 10:
        return u.a.text + "/" + u.b.text;
    case 13: case 41: case 47:
        // Maxima names the constant %pi; other symbols are passed on as written.
        return u.a.text == "\\pi" ? QStringLiteral("%pi") : u.a.text;
    case 14: case 15:
        return "abs(" + M(u.a.unit) + ")";
    case 17: case 18:
        return M(u.a.unit) + "+" + M(u.b.unit);
    case 19:
        return M(u.b.unit) + "." + M(u.c.unit);
    case 20:
        return M(u.a.unit) + "/" + M(u.b.unit);
    case 21:
        return "(" + M(u.a.unit) + ")/(" + M(u.b.unit) + ")";
    case 22:
        return M(u.a.unit) + "^(" + M(u.b.unit) + ")";
    case 23:
        // A root is written as a power with the inverse exponent: x with root index 3 gives
        // (x)^(1/(3)).
        return "(" + M(u.a.unit) + ")^" + "(1/(" + M(u.b.unit) + "))";
    case 24:
        return "diff(" + M(u.a.unit) + ")";
    case 25: case 26: case 27: {
        // The text built so far becomes the integrand of the next variable, so the first variable
        // ends up innermost: x and y without limits give integrate(integrate(f, x), y). An empty
        // list gives an empty text.
        QString out;
        for (MathUnit *dx : u.c.units) {
            const QString variable = dx ? M(dx->a.unit) : QString();
            if (!out.isEmpty())
                out = "integrate(" + out + ", " + variable + ")";
            else if (u.d.unit && u.e.unit)
                out = "integrate(" + M(u.b.unit) + ", " + variable + ", " + M(u.d.unit) + ", " + M(u.e.unit) + ")";
            else
                out = "integrate(" + M(u.b.unit) + ", " + variable + ")";
        }
        return out;
    }
    case 28:
        if (!u.b.unit)
            return QString();
        return "diff(" + M(u.a.unit) + "," + M(u.b.unit) + ", " + QString::number(u.c.numbers[0]) + ")";
    case 30: {
        QString out;
        // Nests one diff per variable, the first innermost. The order is read from the variable's
        // own b: x of order 1 and y of order 2 give diff(diff(f,x, 1),y, 2).
        for (MathUnit *v : u.b.units) {
            const QString tail = "," + M(v) + ", " + QString::number(v ? v->b.numbers[0] : 0) + ")";
            out = "diff(" + (out.isEmpty() ? M(u.a.unit) : out) + tail;
        }
        return out;
    }
    case 31: case 32:
        return M(u.a.unit) + "." + M(u.b.unit);
    case 33:
        return M(u.a.unit) + "%i";
    case 36: case 42: case 49: case 54:
        return "(" + M(u.a.unit) + ")";
    case 37: case 44: case 52: case 50: {
        // k is the number of cells in a row, which kind 50 keeps in the second number and the
        // other kinds in the first.
        const int k = u.kind() == 50 ? u.a.numbers[1] : u.a.numbers[0];
        QString rows, row;
        int i = 0;
        // A count below 1 makes no row.
        for (MathUnit *cell : k >= 1 ? u.b.units : QList<MathUnit *>()) {
            if (i % k == 0)
                row.clear();
            ++i;
            row = row.isEmpty() ? M(cell) : row + ", " + M(cell);
            // A row is closed at every k-th cell: with k = 2 the cells a, b, c, d give [a, b], [c,
            // d].
            if (i % k == 0)
                rows = rows.isEmpty() ? "[" + row + "]" : rows + ", [" + row + "]";
        }
        return u.kind() == 50 ? "matrix(" + rows + ")" : "determinant(matrix(" + rows + "))";
    }
    case 38: case 39: case 58:
        return "exp(" + M(u.a.unit) + ")";
    case 40:
        // The flags say whether the left and the right end are included: true and false give "[1,
        // 2)".
        return QString(u.a.flags[0] ? "[" : "(") + M(u.b.unit) + ", " + M(u.c.unit) + (u.a.flags[1] ? "]" : ")");
    case 45: case 59:
        return "sin(" + M(u.a.unit) + ")";
    case 55:
        return "log(" + M(u.a.unit) + ")";
    case 57:
        // Change of base: argument 8 in b and base 2 in a give log(8)/log(2), which is 3.
        return "log(" + M(u.b.unit) + ")/log(" + M(u.a.unit) + ")";
    case 60:
        return "cos(" + M(u.a.unit) + ")";
    case 61:
        return "tan(" + M(u.a.unit) + ")";
    case 62:
        return "cot(" + M(u.a.unit) + ")";
    case 63:
        return "asin(" + M(u.a.unit) + ")";
    case 65:
        return "acot(" + M(u.a.unit) + ")";
    case 66: {
        MathUnit *approach = u.a.unit;
        if (!approach || approach->a.text != "\\to")
            return QString();
        // 0 stands for a limit from both sides, -1 for one from below; any other value is written
        // as plus, from above.
        const int direction = u.c.numbers[0];
        return "limit(" + M(u.b.unit) + ", " + M(approach->b.unit) + ", " + M(approach->c.unit) +
               (direction == 0 ? ")" : direction == -1 ? ", minus)" : ", plus)");
    }
    case 67:
        return "atan(" + M(u.a.unit) + ")";
    default:
        // The empty text for an unhandled kind is the same as for a null unit, so a caller cannot
        // tell the two apart.
        return QString();
    }
}

}}}}}} // namespace com::vorlen::pinwell::ui::formula::math
