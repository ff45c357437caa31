// A LaTeX language with the test font, parsed formulas that free themselves,
// and a compact text form of parse trees.
#pragma once

#include "lang/latex/mylatex.h"

#include <QFontMetrics>
#include <QStringList>
#include <memory>

namespace fixture {

using namespace com::vorlen::lang::parser;

// The font the program's package list installs.
inline QString family() { return QStringLiteral("Noto Sans CJK SC"); }
const int pixelSize = 32;

// A language of its own (not the program's instance), freed by the test.
inline std::unique_ptr<MyLaTeX> newLaTeX()
{
    std::unique_ptr<MyLaTeX> l(new MyLaTeX);
    l->init();
    l->setFont(family(), pixelSize, Qt::black);
    return l;
}

// One parse; the tree and its records go with it.
struct Formula {
    Formula(MyLaTeX *latex, const QString &text) : result(latex->parseText(text)) {}
    ~Formula() { deleteNode(result->node); }
    Formula(const Formula &) = delete;
    Formula &operator=(const Formula &) = delete;

    bool ok() const { return result->ok; }
    MyNode *root() const { return result->node; }
    QVector<MyNode *> &items() const { return *nodeChildren(root()); }
    MyNode *item(int i) const { return items().at(i); }

    std::unique_ptr<ParseResult> result;
};

// A parse laid out at the scale (when it parsed).
inline std::unique_ptr<Formula> laidOut(MyLaTeX *latex, const QString &text, float scale = 1.0f)
{
    std::unique_ptr<Formula> f(new Formula(latex, text));
    if (f->ok())
        latex->layout(f->root(), scale);
    return f;
}

inline MyNode *child(MyNode *n, int i) { return nodeChildren(n)->at(i); }

inline MyLaTeXTag *rec(MyNode *n) { return MyLaTeX::recordOf(n); }

// The first text node in the subtree whose text is the given one.
inline TextNode *findText(MyNode *n, const QString &text)
{
    if (!n)
        return nullptr;
    if (n->kind == MyNodeKind::Text) {
        auto *t = static_cast<TextNode *>(n);
        return t->text == text ? t : nullptr;
    }
    if (QVector<MyNode *> *kids = nodeChildren(n))
        for (MyNode *c : *kids)
            if (TextNode *t = findText(c, text))
                return t;
    return nullptr;
}

// Trees as text: items apart by blanks, a script with its mark, a bracket in
// braces, an environment's or group's content in square brackets.
inline QString dump(MyNode *n)
{
    switch (n->kind) {
    case MyNodeKind::Symbol:
        return static_cast<SymbolNode *>(n)->text;
    case MyNodeKind::Text:
        return static_cast<TextNode *>(n)->text;
    case MyNodeKind::List: {
        QStringList parts;
        for (MyNode *c : *nodeChildren(n))
            parts << dump(c);
        return parts.join(' ');
    }
    default:
        break;
    }
    QStringList parts;
    for (MyNode *c : *nodeChildren(n))
        parts << (c->kind == MyNodeKind::List ? "[" + dump(c) + "]" : dump(c));
    const QString name = n->rule ? n->rule->name : QString();
    if (name == "rBracketUnit")
        return "{" + dump(child(n, 1)) + "}";
    return parts.join(QString());
}

} // namespace fixture
