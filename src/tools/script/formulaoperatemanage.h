// The user scripts' manager: it loads "fop.json" on first use and adds scripts to it, and it
// keeps parsed LaTeX formulas with references to them, laid out one below the other for a hit
// test over the items of the current formula.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace com { namespace vorlen { namespace lang { namespace parser {
class MyNode;
}}}} // namespace com::vorlen::lang::parser

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

using ::com::vorlen::lang::parser::MyNode;

// A parsed LaTeX formula; it owns its parse tree (and the tree's layout records).
class MyFormula : public QObject {
public:
    MyFormula(const QString &text, MyNode *root);
    ~MyFormula() override;
    MyFormula(const MyFormula &) = delete;
    MyFormula &operator=(const MyFormula &) = delete;

    QString text;
    MyNode *root;
    int reserved = 0;
};

// A reference to a formula (or to anything else) with some of its items; the items are not
// owned.
class MyFormulaRef : public QObject {
public:
    QString name;
    void *target = nullptr;
    QList<void *> items;
};

class FormulaOperateManage : public QObject {
public:
    // Made on the first call, which loads "fop.json".
    static FormulaOperateManage *instance();

    // A new script at the end of the list, its four texts recorded; saves "fop.json".
    virtual void addOperation(const QString &name, const QString &prot, const QString &desc, const QString &code);
    // Parses the text as LaTeX (a leading part that parses is enough) and keeps it; a text
    // that does not parse is left out without a word.
    virtual void addFormula(const QString &text);
    virtual void addFormulaRef(void *target, const QList<void *> &items);
    // Whether (x, y) lies strictly inside one of the current formula's items, the formulas
    // stacked in order of addition; only while the current formula is active.
    virtual bool hitTest(int x, int y);
    virtual void removeFormulaRef(MyFormulaRef *ref);
    // Removes the formula with the references to it; it stops being the current one.
    virtual void removeFormula(MyFormula *formula);

    // The formula whose items the hit test tries, those items (laid-out nodes of its tree),
    // and whether they take part.
    void setCurrentFormula(MyFormula *formula, const QList<MyNode *> &items, bool active);
    MyFormula *currentFormula() const { return m_currentFormula; }
    const QList<MyNode *> &currentItems() const { return m_currentItems; }
    bool isCurrentActive() const { return m_currentActive; }
    const QList<MyFormula *> &formulas() const { return m_formulas; }
    const QList<MyFormulaRef *> &references() const { return m_references; }

protected:
    FormulaOperateManage() = default;
    ~FormulaOperateManage() override;

private:
    QList<MyFormula *> m_formulas;
    bool m_currentActive = false;
    MyFormula *m_currentFormula = nullptr;
    QList<MyNode *> m_currentItems;
    QList<MyFormulaRef *> m_references;
};

}}}}} // namespace com::vorlen::pinwell::ui::formula
