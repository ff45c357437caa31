// Small helpers to write grammars and keep them tidy in tests.
#pragma once

#include "lang/parser/mynode.h"
#include "lang/parser/ruleelement.h"

#include <QVector>
#include <initializer_list>
#include <memory>

namespace fixture {

using namespace com::vorlen::lang::parser;

// Owns every element made through it; deletes each once at the end.
struct Grammar {
    QVector<RuleElement *> made;
    ~Grammar() { qDeleteAll(made); }

    // Call it once for each new element, since one entered twice would be deleted twice. The same
    // element may still be used in several places of a grammar.
    template <typename T> T *own(T *e)
    {
        made.append(e);
        return e;
    }
    // Makes a new vector for an element's constructor. Grammar keeps no pointer to it, as made
    // holds elements alone.
    static QVector<RuleElement *> *list(std::initializer_list<RuleElement *> l) { return new QVector<RuleElement *>(l); }

    Ch *ch(QChar c, int rep = 2) { return own(new Ch(rep, c)); }
    Chr *chr(QChar lo, QChar hi, int rep = 2) { return own(new Chr(rep, lo, hi)); }
    Chl *chl(QString chars, int rep = 2)
    {
        auto *v = new QVector<QChar>;
        for (QChar c : chars)
            v->append(c);
        return own(new Chl(rep, v));
    }
    ChSeq *chseq(std::initializer_list<RuleElement *> l, int rep = 2) { return own(new ChSeq(rep, list(l))); }
    ChOr *chor(std::initializer_list<RuleElement *> l, int rep = 2) { return own(new ChOr(rep, list(l))); }
    // letters a-z A-Z as a ChOr
    ChOr *letters(int rep = 2) { return chor({chr('a', 'z'), chr('A', 'Z')}, rep); }
    Key *key(QString t, int rep = 2) { return own(new Key(rep, t)); }
    // Differs from key() by the third constructor argument alone.
    Key *sharedKey(QString t, int rep = 2) { return own(new Key(rep, t, 1)); }
    Text *text(RuleElement *e, int rep = 2) { return own(new Text(rep, e)); }
    TextOr *orr(std::initializer_list<RuleElement *> l, int rep = 2) { return own(new TextOr(rep, list(l))); }
    TheSeq *seq(std::initializer_list<RuleElement *> l, int rep = 2) { return own(new TheSeq(rep, list(l))); }
    NamedRule *rule(QString name, RuleElement *body, int value = 2) { return own(new NamedRule(name, value, body)); }
    // A null r gives a reference with an empty name and no rule. A recursive grammar can make the
    // reference first and set its rule later.
    NamedRuleRef *ref(NamedRule *r, int rep = 2)
    {
        auto *x = own(new NamedRuleRef(r ? r->name : QString()));
        x->rule = r;
        x->repeat = rep;
        return x;
    }
};

// A parse result that frees its tree.
struct Parsed {
    std::unique_ptr<ParseResult> r;
    explicit Parsed(ParseResult *r) : r(r) {}
    ~Parsed()
    {
        // A destructor's body runs before its members are destroyed, so the result still exists
        // when its node is read.
        if (r)
            deleteNode(r->node);
    }
    ParseResult *operator->() const { return r.get(); }
};

inline QVector<MyNode *> kids(MyNode *n)
{
    // Returns a copy; a node without a child list gives an empty one.
    QVector<MyNode *> *c = nodeChildren(n);
    return c ? *c : QVector<MyNode *>();
}

inline QString leafText(MyNode *n)
{
    // dynamic_cast on null gives null, so a null node and nodes of other types both yield an empty
    // string.
    if (auto *s = dynamic_cast<SymbolNode *>(n))
        return s->text;
    if (auto *t = dynamic_cast<TextNode *>(n))
        return t->text;
    return QString();
}

} // namespace fixture
