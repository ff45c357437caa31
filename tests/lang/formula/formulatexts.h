// Texts and hand-made trees for the formula tests.
#pragma once

#include <QRandomGenerator>
#include <QString>
#include <memory>

#include "lang/formula/oxsympynode.h"

// A text of 1 to maxLength characters drawn from alphabet.
inline QString randomText(QRandomGenerator &random, const QString &alphabet, int maxLength)
{
    QString s;
    const int n = random.bounded(1, maxLength + 1);
    for (int k = 0; k < n; ++k)
        s += alphabet.at(random.bounded(alphabet.size()));
    return s;
}

using com::vorlen::lang::parser::OxSymPyNode;

// A tree written as rule(child child ...), a child key as key=rule, a text as rule:text.
inline OxSymPyNode *buildTree(const QString &written, int &at)
{
    auto word = [&]() {
        const int start = at;
        while (at < written.size() && !QString("( )").contains(written.at(at)))
            ++at;
        return written.mid(start, at - start);
    };
    QString head = word();
    QString key;
    if (head.contains('=')) {
        key = head.section('=', 0, 0);
        head = head.section('=', 1);
    }
    auto *n = new OxSymPyNode(head.section(':', 0, 0), head.section(':', 1));
    n->key = key;
    if (at < written.size() && written.at(at) == '(') {
        ++at;
        while (written.at(at) != ')') {
            if (written.at(at) == ' ') {
                ++at;
                continue;
            }
            OxSymPyNode *c = buildTree(written, at);
            const QString k = c->key;
            n->addChild(k, c);
        }
        ++at;
    }
    return n;
}

inline std::unique_ptr<OxSymPyNode> tree(const QString &written)
{
    int at = 0;
    return std::unique_ptr<OxSymPyNode>(buildTree(written, at));
}
