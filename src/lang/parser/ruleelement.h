// Grammar elements: plain data objects that the two parsers interpret by kind.
// They carry no matching logic; a grammar is a graph of them, often cyclic
// through named-rule references, and is freed as a whole with deleteRuleGraph.
#pragma once

#include <QChar>
#include <QObject>
#include <QString>
#include <QVector>

namespace com { namespace vorlen { namespace lang { namespace parser {

class MyNode;
class OxBaseCbObj;

struct RuleElementKind {
    enum : int {
        // a bare RuleElement: none of the classes below, so no parser takes it for one
        Bare = 0,
        Ch = 1,
        Chl = 2,
        Chr = 3,
        ChSeq = 4,
        ChOr = 5,
        Key = 6,
        Text = 7,
        TextOr = 8,
        TheSeq = 9,
        NamedRule = 10,
        NamedRuleRef = 11,
    };
};

struct RepeatMode {
    enum : int {
        ZeroOrMore = 1,
        Once = 2,
        OneOrMore = 3,
        Optional = 4,
    };
};

class NamedRule;

class RuleElement : public QObject {
public:
    RuleElement() = default;
    // The element as a named rule, or null: what a dynamic cast would give, without its cost
    // on the parsers' busiest path.
    virtual NamedRule *asNamedRule() { return nullptr; }

    int kind = RuleElementKind::Bare;
    int repeat = RepeatMode::Once;
    int value = 2;
    int keywordIndex = -1;
};

class Ch : public RuleElement {
public:
    Ch(int repeat, QChar ch);
    QChar ch;
};

class Chl : public RuleElement {
public:
    Chl(int repeat, QVector<QChar> *chars);
    ~Chl() override;
    QVector<QChar> *chars;
};

class Chr : public RuleElement {
public:
    Chr(int repeat, QChar low, QChar high);
    virtual bool contains(QChar c);
    QChar low;
    QChar high;
};

class ChSeq : public RuleElement {
public:
    ChSeq(int repeat, QVector<RuleElement *> *elements);
    ~ChSeq() override;
    QVector<RuleElement *> *elements;
};

class ChOr : public RuleElement {
public:
    ChOr(int repeat, QVector<RuleElement *> *alternatives);
    ~ChOr() override;
    QVector<RuleElement *> *alternatives;
};

class Key : public RuleElement {
public:
    Key(int repeat, QString text);
    Key(int repeat, QString text, int shared);
    QString text;
    int shared = 0;
};

class Text : public RuleElement {
public:
    Text(int repeat, RuleElement *element);
    RuleElement *element; // not owned
};

class TextOr : public RuleElement {
public:
    explicit TextOr(int repeat);
    TextOr(int repeat, QVector<RuleElement *> *alternatives);
    ~TextOr() override;
    QVector<RuleElement *> *alternatives;
};

class TheSeq : public RuleElement {
public:
    explicit TheSeq(int repeat);
    TheSeq(int repeat, QVector<RuleElement *> *elements);
    ~TheSeq() override;
    QVector<RuleElement *> *elements;
};

class NamedRule : public RuleElement {
public:
    NamedRule(QString name, int value, RuleElement *body);
    ~NamedRule() override;
    NamedRule *asNamedRule() override { return this; }
    QString name;
    RuleElement *body;               // not owned
    OxBaseCbObj *action = nullptr;   // owned
};

class NamedRuleRef : public RuleElement {
public:
    explicit NamedRuleRef(QString name);
    NamedRuleRef(QString name, QVector<RuleElement *> *excluded);
    ~NamedRuleRef() override;
    QString name;
    NamedRule *rule = nullptr;                  // bound by the language; not owned
    QVector<RuleElement *> *excluded = nullptr; // list owned, entries not
};

// Parser input; positions are UTF-16 code-unit indexes.
class CharSeq : public QObject {
public:
    explicit CharSeq(QString text);
    virtual int length();
    virtual QChar charAt(int pos);
    virtual QString textBetween(int start, int end);
    virtual bool startsWithAt(const QString &s, int pos);

    QString text;
};

// Outcome of parsing one element. It does not own its node. The outcomes below are plain
// objects: a parse makes and frees one for every element it tries.
class ParseResult {
public:
    ParseResult(bool ok, int end, MyNode *node);
    bool ok;
    int end;
    MyNode *node;
};

// Outcome of a character-level match.
class MatchResult {
public:
    MatchResult(bool ok, int start, int end, QString text);
    MatchResult(bool ok, int end, QString text);
    QString text;
    int start;
    int end;
    bool ok;
};

// A rule that must not start at a given token index (token parser only).
class RuleExclude {
public:
    RuleExclude(NamedRule *rule, int index);
    NamedRule *rule;
    int index;
};

// The elements e leads to above character level (the alternatives of a
// choice, the parts of a sequence, a rule's body, a reference's rule and, when
// asked, its exclusions), in order; a Text's character element is not entered.
void grammarSuccessors(RuleElement *e, QVector<RuleElement *> &out, bool withExclusions);
// The elements e leads to in the grammar graph (list entries, a Text's
// element, a rule's body, a reference's rule and its exclusions), in order.
void ruleGraphSuccessors(RuleElement *e, QVector<RuleElement *> &out);

// Deletes every element reachable from start exactly once, each after the
// elements first reached from it.
void deleteRuleGraph(RuleElement *start);
// The same over several roots that may share elements.
void deleteRuleGraphs(const QVector<RuleElement *> &starts);

}}}} // namespace com::vorlen::lang::parser
