// Small queries over the nodes of a LaTeX parse that the layout, the painter
// and the walks share.
#pragma once

#include "lang/parser/mynode.h"

namespace com { namespace vorlen { namespace lang { namespace parser { namespace latextree {

// The child at index of a list or combined node; null when there is none.
inline MyNode *childAt(MyNode *node, int index)
{
    QVector<MyNode *> *kids = nodeChildren(node);
    return kids && index >= 0 && index < kids->size() ? kids->at(index) : nullptr;
}

inline MyNode *itemAt(QVector<MyNode *> *items, int index)
{
    return items && index >= 0 && index < items->size() ? items->at(index) : nullptr;
}

// The only child of a node of the kind; null otherwise.
inline MyNode *onlyChild(MyNode *node, int kind)
{
    if (!node || node->kind != kind)
        return nullptr;
    QVector<MyNode *> *kids = nodeChildren(node);
    return kids && kids->size() == 1 ? kids->first() : nullptr;
}

// The text of a text or symbol node; empty for the others.
inline QString leafText(MyNode *node)
{
    if (!node)
        return QString();
    if (node->kind == MyNodeKind::Text)
        if (auto *t = dynamic_cast<TextNode *>(node))
            return t->text;
    if (node->kind == MyNodeKind::Symbol)
        if (auto *s = dynamic_cast<SymbolNode *>(node))
            return s->text;
    return QString();
}

}}}}} // namespace com::vorlen::lang::parser::latextree
