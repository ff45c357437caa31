/*
 * Keeps a pile of parsed LaTeX formulas for hit testing and passes new scripts on to the script
 * configuration. Formulas come in through the parser and are owned here together with their
 * references, which point at a formula without owning it. A hit test walks the formulas in order
 * of addition and tries the items of the current one only. Those items are bare pointers into that
 * formula's tree, so removing it must also reset the current state.
 */
#include "tools/script/formulaoperatemanage.h"

#include "docmodel/config/fopconfig.h"
#include "lang/latex/mylatex.h"

#include <memory>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

using ::com::vorlen::lang::parser::deleteNode;
using ::com::vorlen::lang::parser::latexNodeX;
using ::com::vorlen::lang::parser::latexNodeY;
using ::com::vorlen::lang::parser::MyLaTeX;
using ::com::vorlen::lang::parser::MyLaTeXTag;
using ::com::vorlen::lang::parser::ParseResult;
using ::com::vorlen::pinwell::config::FopConfigUtil;
using ::com::vorlen::pinwell::config::FormulaOp;

namespace {

FormulaOperateManage *managerSingleton = nullptr;

// Extents of a node never laid out count as 0.
float aboveOf(MyNode *node)
{
    const MyLaTeXTag *r = MyLaTeX::recordOf(node);
    return r ? r->above : 0.0f;
}

float belowOf(MyNode *node)
{
    const MyLaTeXTag *r = MyLaTeX::recordOf(node);
    return r ? r->below : 0.0f;
}

} // namespace

MyFormula::MyFormula(const QString &text, MyNode *root) : text(text), root(root) {}

MyFormula::~MyFormula() { deleteNode(root); }

FormulaOperateManage::~FormulaOperateManage()
{
    qDeleteAll(m_references);
    qDeleteAll(m_formulas);
}

FormulaOperateManage *FormulaOperateManage::instance()
{
    // The pointer is set before the load, so a call back into this method during the load gets the
    // same manager and does not load twice.
    if (!managerSingleton) {
        managerSingleton = new FormulaOperateManage;
        FopConfigUtil::instance()->load(FopConfigUtil::filePath());
    }
    return managerSingleton;
}

void FormulaOperateManage::addOperation(const QString &name, const QString &prot, const QString &desc,
                                        const QString &code)
{
    FormulaOp *op = FopConfigUtil::instance()->createFormulaOp();
    op->modifyName(name);
    op->modifyProt(prot);
    op->modifyDesc(desc);
    op->modifyCode(code);
    FopConfigUtil::instance()->save(FopConfigUtil::filePath());
}

void FormulaOperateManage::addFormula(const QString &text)
{
    std::unique_ptr<ParseResult> parsed(MyLaTeX::instance()->parseText(text));
    if (!parsed)
        return;
    if (!parsed->ok) {
        // The tree has to be deleted by hand after a failed parse; after a good one the MyFormula
        // takes it over.
        deleteNode(parsed->node);
        return;
    }
    m_formulas.append(new MyFormula(text, parsed->node));
}

void FormulaOperateManage::addFormulaRef(void *target, const QList<void *> &items)
{
    auto *ref = new MyFormulaRef;
    ref->target = target;
    ref->items = items;
    m_references.append(ref);
}

bool FormulaOperateManage::hitTest(int x, int y)
{
    const QList<MyFormula *> formulas = m_formulas;
    float s = 0.0f;
    const float px = float(x);
    const float py = float(y);
    for (MyFormula *f : formulas) {
        if (f == m_currentFormula && m_currentActive) {
            for (MyNode *n : m_currentItems) {
                const MyLaTeXTag *r = MyLaTeX::recordOf(n);
                if (!r)
                    continue;
                const float left = latexNodeX(n);
                // s is the top of this formula's band and s plus the root's above is its baseline.
                // With s = 14, a root above of 10 and an item at y 0 with above 6 and below 2, the
                // item spans 18 to 26: y = 19 hits, y = 18 does not.
                const float top = latexNodeY(n) + s + aboveOf(f->root) - r->above;
                if (left < px && px < left + r->width && top < py && py < top + r->above + r->below) {
                    m_currentFormula = f;
                    return true;
                }
            }
        }
        s += aboveOf(f->root) + belowOf(f->root);
    }
    return false;
}

void FormulaOperateManage::removeFormulaRef(MyFormulaRef *ref)
{
    if (m_references.removeOne(ref))
        delete ref;
}

void FormulaOperateManage::removeFormula(MyFormula *formula)
{
    if (!m_formulas.removeOne(formula))
        return;
    if (formula == m_currentFormula) {
        m_currentFormula = nullptr;
        m_currentItems.clear();
        m_currentActive = false;
    }
    // A copy is walked because removeFormulaRef takes entries out of m_references.
    const QList<MyFormulaRef *> refs = m_references;
    for (MyFormulaRef *ref : refs) {
        if (ref->target == formula)
            removeFormulaRef(ref);
    }
    delete formula;
}

void FormulaOperateManage::setCurrentFormula(MyFormula *formula, const QList<MyNode *> &items, bool active)
{
    // Nothing is checked here: the items must be nodes of this formula's tree, and the hit test
    // does not reach a formula that is not in the list.
    m_currentFormula = formula;
    m_currentItems = items;
    m_currentActive = active;
}

}}}}} // namespace com::vorlen::pinwell::ui::formula
