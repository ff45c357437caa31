/*
 * Builds grammar elements, parser input and parse outcomes, and frees whole grammars. An element's
 * constructor sets the kind by which the parsers and the graph walks later cast it. An element
 * owns the list it is given but not the entries, since several elements may point at one entry and
 * rules may lead back to themselves. The two successor functions list where an element leads, and
 * deleteRuleGraphs follows those links to delete each reachable element once.
 */
#include "lang/parser/ruleelement.h"

#include "lang/parser/mynode.h"
#include "lang/parser/oxbase.h"

#include <QSet>

#include <utility>

namespace com { namespace vorlen { namespace lang { namespace parser {

Ch::Ch(int repeat, QChar ch) : ch(ch)
{
    kind = RuleElementKind::Ch;
    this->repeat = repeat;
}

Chl::Chl(int repeat, QVector<QChar> *chars) : chars(chars)
{
    kind = RuleElementKind::Chl;
    this->repeat = repeat;
}

Chl::~Chl() { delete chars; }

Chr::Chr(int repeat, QChar low, QChar high) : low(low), high(high)
{
    kind = RuleElementKind::Chr;
    this->repeat = repeat;
}

bool Chr::contains(QChar c) { return low.unicode() <= c.unicode() && c.unicode() <= high.unicode(); }

ChSeq::ChSeq(int repeat, QVector<RuleElement *> *elements) : elements(elements)
{
    kind = RuleElementKind::ChSeq;
    this->repeat = repeat;
}

ChSeq::~ChSeq() { delete elements; }

ChOr::ChOr(int repeat, QVector<RuleElement *> *alternatives) : alternatives(alternatives)
{
    kind = RuleElementKind::ChOr;
    this->repeat = repeat;
}

ChOr::~ChOr() { delete alternatives; }

Key::Key(int repeat, QString text) : Key(repeat, std::move(text), 0) {}

Key::Key(int repeat, QString text, int shared) : text(std::move(text)), shared(shared)
{
    kind = RuleElementKind::Key;
    this->repeat = repeat;
}

Text::Text(int repeat, RuleElement *element) : element(element)
{
    kind = RuleElementKind::Text;
    this->repeat = repeat;
}

TextOr::TextOr(int repeat) : TextOr(repeat, new QVector<RuleElement *>) {}

TextOr::TextOr(int repeat, QVector<RuleElement *> *alternatives) : alternatives(alternatives)
{
    kind = RuleElementKind::TextOr;
    this->repeat = repeat;
}

TextOr::~TextOr() { delete alternatives; }

TheSeq::TheSeq(int repeat) : TheSeq(repeat, new QVector<RuleElement *>) {}

TheSeq::TheSeq(int repeat, QVector<RuleElement *> *elements) : elements(elements)
{
    kind = RuleElementKind::TheSeq;
    this->repeat = repeat;
}

TheSeq::~TheSeq() { delete elements; }

NamedRule::NamedRule(QString name, int value, RuleElement *body) : name(std::move(name)), body(body)
{
    kind = RuleElementKind::NamedRule;
    this->value = value;
}

// Only the action goes with the rule. The body may lead back to this rule, so it is left to the
// graph walk.
NamedRule::~NamedRule() { delete action; }

NamedRuleRef::NamedRuleRef(QString name) : NamedRuleRef(std::move(name), nullptr) {}

NamedRuleRef::NamedRuleRef(QString name, QVector<RuleElement *> *excluded)
    : name(std::move(name)), excluded(excluded)
{
    kind = RuleElementKind::NamedRuleRef;
}

NamedRuleRef::~NamedRuleRef() { delete excluded; }

CharSeq::CharSeq(QString text) : text(std::move(text)) {}

int CharSeq::length() { return text.length(); }

QChar CharSeq::charAt(int pos) { return text.at(pos); }

// The end is exclusive: 2 and 5 give the three characters at 2, 3 and 4. It must not lie below the
// start, because mid takes a length of -1 as the whole rest of the text.
QString CharSeq::textBetween(int start, int end) { return text.mid(start, end - start); }

bool CharSeq::startsWithAt(const QString &s, int pos)
{
    // An empty string matches at any position, even one outside the text, because this test comes
    // before the range check.
    if (s.isEmpty())
        return true;
    if (pos < 0 || pos > text.length())
        return false;
    // Compares through a view, without copying the text. The view is cut at the end of the text,
    // so in "abc" at 2 the string "cd" is compared with "c" and does not match.
    return QStringRef(&text, pos, qMin(s.length(), text.length() - pos)) == s;
}

ParseResult::ParseResult(bool ok, int end, MyNode *node) : ok(ok), end(end), node(node)
{
    if (!ok && node)
        node->complete = false;
}

MatchResult::MatchResult(bool ok, int start, int end, QString text)
    : text(std::move(text)), start(start), end(end), ok(ok)
{
}

MatchResult::MatchResult(bool ok, int end, QString text) : MatchResult(ok, 0, end, std::move(text)) {}

RuleExclude::RuleExclude(NamedRule *rule, int index) : rule(rule), index(index) {}

// The list is replaced, not extended. It can hold null, for a rule without a body or a reference
// not yet bound, so callers must test the entries.
void grammarSuccessors(RuleElement *e, QVector<RuleElement *> &out, bool withExclusions)
{
    out.clear();
    switch (e->kind) {
    case RuleElementKind::TextOr:
        if (auto *s = static_cast<TextOr *>(e)->alternatives)
            out = *s;
        break;
    case RuleElementKind::TheSeq:
        if (auto *s = static_cast<TheSeq *>(e)->elements)
            out = *s;
        break;
    case RuleElementKind::NamedRule:
        if (auto *r = dynamic_cast<NamedRule *>(e))
            out.append(r->body);
        break;
    case RuleElementKind::NamedRuleRef: {
        auto *ref = static_cast<NamedRuleRef *>(e);
        out.append(ref->rule);
        if (withExclusions && ref->excluded)
            out += *ref->excluded;
        break;
    }
    default:
        break;
    }
}

void ruleGraphSuccessors(RuleElement *e, QVector<RuleElement *> &out)
{
    out.clear();
    switch (e->kind) {
    case RuleElementKind::ChSeq:
        if (auto *s = static_cast<ChSeq *>(e)->elements)
            out = *s;
        break;
    case RuleElementKind::ChOr:
        if (auto *s = static_cast<ChOr *>(e)->alternatives)
            out = *s;
        break;
    case RuleElementKind::Text:
        out.append(static_cast<Text *>(e)->element);
        break;
    default:
        // the excluded references belong to the grammar too; nothing else frees them
        grammarSuccessors(e, out, true);
        break;
    }
}

void deleteRuleGraphs(const QVector<RuleElement *> &starts)
{
    // Iterative post-order walk: grammars may be deep and are often cyclic.
    struct Frame {
        RuleElement *element;
        QVector<RuleElement *> next;
        int index;
    };
    // An element is entered here when it is pushed, not when it is deleted, so a cycle back to an
    // open element is not followed. The set goes on holding the addresses of deleted elements,
    // which are compared but no longer read.
    QSet<RuleElement *> visited;
    QVector<Frame> stack;
    for (RuleElement *start : starts) {
        if (!start || visited.contains(start))
            continue;
        visited.insert(start);
        stack.append({start, {}, 0});
        ruleGraphSuccessors(start, stack.last().next);
        while (!stack.isEmpty()) {
            Frame &top = stack.last();
            if (top.index < top.next.size()) {
                // The index moves on before the push below, which may reallocate the stack and
                // leave top dangling.
                RuleElement *child = top.next.at(top.index++);
                if (!child || visited.contains(child))
                    continue;
                visited.insert(child);
                stack.append({child, {}, 0});
                ruleGraphSuccessors(child, stack.last().next);
                continue;
            }
            // Everything first reached from this element is gone by now. For a rule whose sequence
            // holds a reference to the same rule, the reference is deleted first, then the
            // sequence, then the rule.
            RuleElement *done = top.element;
            stack.removeLast();
            delete done;
        }
    }
}

void deleteRuleGraph(RuleElement *start) { deleteRuleGraphs({start}); }

}}}} // namespace com::vorlen::lang::parser
