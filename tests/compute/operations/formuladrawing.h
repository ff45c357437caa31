// Shared by the formula operation tests: a drawing of formula shapes (and notes) linked and
// selected as a test needs, and the roots an operation parsed, named by their formulas.
#pragma once

#include "canvas/canvastest.h"
#include "compute/operations/configcompute.h"

#include <QStringList>

namespace formuladrawing {

using namespace canvastest;
using com::vorlen::pinwell::ui::formula::ConfigCompute;
using com::vorlen::pinwell::ui::formula::FormulaNode;
using com::vorlen::pinwell::ui::formula::FormulaNodes;

struct FormulaDrawing : Canvas {
    // A formula shape in the notation mode, below the ones made before.
    ShapeRef *formula(const QString &text)
    {
        ShapeRef *r = shapeAt(0, 60 * m_count++, 40, 20);
        r->shape()->setFormula(text);
        r->setShapeMLMode(int(ShapeRefMLMode::SYMPY_EX));
        return r;
    }
    void select(GraphicElement *e)
    {
        root->appendToSelectedRefList(e);
        e->setSelected(true);
    }
    // Formula shapes made and selected in order.
    void selectFormulas(const QStringList &texts)
    {
        for (const QString &t : texts)
            select(formula(t));
    }

private:
    int m_count = 0;
};

// A root by the formula of its shape, or "panel" for one parsed from the calculator's text.
inline QStringList sources(const FormulaNodes &roots)
{
    QStringList out;
    for (FormulaNode *n : roots)
        out << (n->sourceElement ? n->sourceElement->shape()->formula() : QStringLiteral("panel"));
    return out;
}

} // namespace formuladrawing
