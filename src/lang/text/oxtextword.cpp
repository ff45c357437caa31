/*
 * Parses markup that may still be half typed and turns the match into a tree of coloured source
 * ranges. buildRules defines the grammar and ties its rules to the actions in the unnamed
 * namespace. The actions work upwards through the parse tree: one for a composite rule takes the
 * records made below it with gather, hangs them under a record of its own and pushes that for the
 * rule above. parseRecords runs the actions once the whole text has matched, and decorate hands
 * the leaves of the record tree to its callback. The records point into the parse tree, so both
 * are kept and freed together.
 */
#include "lang/text/oxtextword.h"

#include "lang/svg/oxsvglanguage.h"
#include "lang/text/markupgrammar.h"

namespace com { namespace vorlen { namespace lang { namespace parser {

namespace {

using Elements = QVector<RuleElement *>;
using RecordList = QVector<OxSourceDecorate *>;

struct Rgb {
    int red;
    int green;
    int blue;
};

// The rule actions keep pointers to some of these constants (see single), so they have to live as
// long as the grammar does; a local colour passed there would dangle.
const Rgb keywordBlue{0, 0, 200};
const Rgb stringGreen{0, 250, 0};
const Rgb numberGreen{50, 100, 50};
const Rgb booleanGreen{0, 250, 100};
const Rgb unfinishedRed{250, 0, 0};
const Rgb styleMarkBlue{100, 100, 200};
const Rgb rowBlue{50, 50, 200};
const Rgb levelBlue{0, 100, 200};

Key *key(const char *text) { return markupKey(text); }

Elements *list(std::initializer_list<RuleElement *> elements) { return markupList(elements); }

// Position and length of a keyword or text node; false for the other kinds.
bool leafSpan(MyNode *node, int *position, int *length)
{
    if (!node)
        return false;
    if (node->kind == MyNodeKind::Symbol) {
        auto *s = static_cast<SymbolNode *>(node);
        *position = s->position;
        *length = s->text.length();
        return true;
    }
    if (node->kind == MyNodeKind::Text) {
        auto *t = static_cast<TextNode *>(node);
        *position = t->position;
        *length = t->text.length();
        return true;
    }
    return false;
}

// An index past the end gives null as well, because QVector::value returns a default-made element
// instead of asserting.
MyNode *childNode(CombinedNode *n, int index) { return n && n->children ? n->children->value(index) : nullptr; }

MyNode *lastChildNode(CombinedNode *n)
{
    return n && n->children && !n->children->isEmpty() ? n->children->last() : nullptr;
}

// A record made for owner covering the leaf node covered.
OxSourceDecorate *cover(MyNode *owner, MyNode *covered)
{
    // The end is inclusive, hence the - 1: the 8 characters of "\<table>" at position 4 give 4 to
    // 11. If covered is null or no leaf, the record keeps its initial range of 0 to 0.
    auto *record = new OxSourceDecorate(owner);
    int position = 0;
    int length = 0;
    if (leafSpan(covered, &position, &length)) {
        record->start = position;
        record->end = position + length - 1;
    }
    return record;
}

OxSourceDecorate *coloured(OxSourceDecorate *record, const Rgb &c) { return record->setColor(c.red, c.green, c.blue); }

// A keyword's own record.
OxSourceDecorate *keywordRecord(MyNode *keyword, const Rgb &c = keywordBlue) { return coloured(cover(keyword, keyword), c); }

// The cast goes through QObject because push stored the pointer as a QObject. A void pointer may
// only be turned back into the type it came from, so the two functions have to change together.
OxSourceDecorate *asRecord(void *result) { return static_cast<OxSourceDecorate *>(static_cast<QObject *>(result)); }

// Takes the records of the actions below, in text order, out of the context.
RecordList gather(CbContext *c)
{
    c->collect();
    RecordList records;
    for (void *r : *c->results)
        records.append(asRecord(r));
    // The list is emptied only after the pointers have been copied. From here on the caller owns
    // the records and must add each to a parent or delete it.
    c->clear();
    return records;
}

// Results travel as QObjects, as the walk frees those that nobody takes.
void push(CbContext *c, OxSourceDecorate *r) { c->results->append(static_cast<QObject *>(r)); }

// Lowers start and raises end over every keyword and text node of a subtree.
void spanLeaves(MyNode *node, int *start, int *end)
{
    // A leaf ends the descent, any other node passes the walk on to its children. The caller has
    // to set start and end beforehand, as they are only widened here.
    walkParseTree(node, [start, end](MyNode *n, std::function<void(MyNode *)> cont) {
        int position = 0;
        int length = 0;
        if (leafSpan(n, &position, &length)) {
            *start = qMin(*start, position);
            *end = qMax(*end, position + length - 1);
        } else if (QVector<MyNode *> *kids = nodeChildren(n)) {
            for (MyNode *k : *kids)
                cont(k);
        }
    });
}

// A rule made of one keyword or one text: one record in its colour, or none.
RuleAction single(const Rgb *c)
{
    // The action captures the pointer, not the colour behind it. With a null pointer the record is
    // still pushed, without a colour, so plain text also reaches the callback of decorate.
    return [c](CbContext *context, CombinedNode *n) {
        OxSourceDecorate *record = cover(n, childNode(n, 0));
        if (c)
            coloured(record, *c);
        push(context, record);
        return true;
    };
}

// A rule between an opening keyword and, when present, a closing one: the opening keyword's
// record, the records of the parts and the closing keyword's record.
bool enclosed(CbContext *c, CombinedNode *n)
{
    const RecordList parts = gather(c);
    auto *parent = new OxSourceDecorate(n);
    MyNode *opening = childNode(n, 0);
    MyNode *closing = lastChildNode(n);
    parent->addChild(keywordRecord(opening));
    for (OxSourceDecorate *r : parts)
        parent->addChild(r);
    // The last child counts as the closing keyword only if it is a keyword other than the opening
    // one. This lets an unclosed block through: for "{ab" the range ends with the text at 2, for
    // "{ab}" with the brace at 3.
    if (closing && closing != opening && closing->kind == MyNodeKind::Symbol)
        parent->addChild(keywordRecord(closing));
    // The opening keyword's record was added without condition, so the list has a first and a last
    // element here even when there are no parts.
    parent->start = parent->children->first()->start;
    parent->end = parent->children->last()->end;
    push(c, parent);
    return true;
}

// Action of the top rule: puts the records of all units under one uncoloured root, whose range
// runs from the first unit's start to the last one's end. Without units the range stays 0 to 0.
bool wholeText(CbContext *c, CombinedNode *n)
{
    const RecordList parts = gather(c);
    auto *root = new OxSourceDecorate(n);
    for (OxSourceDecorate *r : parts)
        root->addChild(r);
    if (!parts.isEmpty()) {
        root->start = parts.first()->start;
        root->end = parts.last()->end;
    }
    push(c, root);
    return true;
}

// A string without its closing quote, perhaps ending in a lone backslash: only that backslash is
// shown then.
bool unfinishedString(CbContext *c, CombinedNode *n)
{
    const RecordList parts = gather(c);
    OxSourceDecorate *record = coloured(cover(n, childNode(n, 0)), stringGreen);
    if (!parts.isEmpty()) {
        // Giving the record a child stops it from being a leaf, and decorate reports leaves only.
        // Without the backslash it stays a leaf and the whole string shows green.
        record->addChild(parts.first());
        record->end = parts.first()->end;
        // Only the first part gets an owner here, so further ones have to be deleted to avoid a
        // leak.
        for (int i = 1; i < parts.size(); ++i)
            delete parts.at(i);
    }
    push(c, record);
    return true;
}

// A style mark being typed: its opener shows red.
bool unfinishedStyle(CbContext *c, CombinedNode *n)
{
    OxSourceDecorate *opener = keywordRecord(childNode(n, 0), unfinishedRed);
    auto *parent = new OxSourceDecorate(n);
    parent->start = opener->start;
    int first = opener->start;
    parent->end = opener->end;
    // Widens the end over text that has no record of its own. The start is already right, since
    // the opener comes first, so the lowered value in first is not used. For "\<.size:12" the
    // opener covers 0 to 2 and the parent 0 to 9.
    spanLeaves(n, &first, &parent->end);
    const RecordList parts = gather(c);
    parent->addChild(opener);
    for (OxSourceDecorate *r : parts)
        parent->addChild(r);
    if (!parts.isEmpty())
        parent->end = parts.last()->end;
    push(c, parent);
    return true;
}

// The last property of a mark being typed; a bare name shows red.
bool unfinishedProperty(CbContext *c, CombinedNode *n)
{
    OxSourceDecorate *parent = coloured(new OxSourceDecorate(n), unfinishedRed);
    // Start and end begin at opposite extremes so that the first leaf found replaces both; with 0
    // as the start, qMin could never raise it to the real position.
    parent->start = 100000000;
    parent->end = 0;
    spanLeaves(n, &parent->start, &parent->end);
    // A name with its colon brings a record from propertyName and makes this one a parent, whose
    // red is then not reported. A bare name such as "siz" brings none, so this record stays a leaf
    // and shows red.
    for (OxSourceDecorate *r : gather(c))
        parent->addChild(r);
    push(c, parent);
    return true;
}

// Colours a name by whether propertyNames lists it. The matched text includes the colon, as the
// listed names do, and the comparison is exact: "size:" shows blue, "Size:" red. The kind is
// tested before the cast because only a TextNode has the text read here.
bool propertyName(CbContext *c, CombinedNode *n)
{
    MyNode *name = childNode(n, 0);
    OxSourceDecorate *record = cover(n, name);
    const bool known = name && name->kind == MyNodeKind::Text &&
                       OxTextWord::propertyNames().contains(static_cast<TextNode *>(name)->text);
    push(c, coloured(record, known ? keywordBlue : unfinishedRed));
    return true;
}

} // namespace

// Records.

OxSourceDecorate::OxSourceDecorate(MyNode *owner) : children(new QVector<OxSourceDecorate *>), owner(owner) {}

// Deleting a record deletes its children, and through their destructors the whole subtree. A
// record must therefore stand in one child list only, and a child must not be deleted separately
// while its parent lives.
OxSourceDecorate::~OxSourceDecorate()
{
    qDeleteAll(*children);
    delete children;
    delete color;
}

void OxSourceDecorate::addChild(OxSourceDecorate *record)
{
    if (record)
        children->append(record);
}

// A colour set earlier is overwritten in place, so a second call allocates nothing.
OxSourceDecorate *OxSourceDecorate::setColor(int red, int green, int blue)
{
    if (!color)
        color = new QColor;
    color->setRgb(red, green, blue, 255);
    return this;
}

// The inner function holds its own copy of the visitor, so each level can start the next with it.
// A null record or an empty visitor ends the walk quietly, which decorate relies on when there is
// no root.
void walkDecorations(OxSourceDecorate *record, DecorationVisitor visitor)
{
    if (!record || !visitor)
        return;
    visitor(record, [visitor](OxSourceDecorate *r) { walkDecorations(r, visitor); });
}

// The grammar.

OxTextWord::OxTextWord() = default;

OxTextWord *OxTextWord::instance() { return svg::languageInstance<OxTextWord>(); }

// The list serves propertyName as the test for a known name, so an entry without its colon would
// never match.
const QVector<QString> &OxTextWord::propertyNames()
{
    static const QVector<QString> names{
        "font:",        "bold:",          "italic:",     "overline:",    "underline:", "strike-out:",
        "size:",        "letter-spacing:", "row-spacing:", "word-spacing:", "margin:",    "border:",
        "padding:",     "grid:",          "color:",      "bd-color:",    "bk-color:",  "bg-color:"};
    return names;
}

RuleElement *OxTextWord::repeatRef(QString name) { return markupRepeatRef(this, name); }

RuleElement *OxTextWord::bracedOrPlain(RuleElement *element) { return markupBracedOrPlain(element); }

RuleElement *OxTextWord::bracedRef(QString name) { return markupBracedRef(this, name); }

// rOxText has to be defined first, because parseRecords starts parsing at the first rule. Rules
// refer to each other by name, so one may use another that is defined further down, and blocks can
// contain units that are blocks again.
void OxTextWord::buildRules()
{
    buildSharedClasses();
    const int seq = RuleElementKind::TheSeq;
    const int once = RepeatMode::Once;

    auto ref = [this](const char *name, int repeat = RepeatMode::Once) {
        NamedRuleRef *r = ruleRef(QString::fromUtf8(name));
        r->repeat = repeat;
        return r;
    };
    // The repeat applies to the choice as a whole, while each named rule inside it is taken once.
    auto choice = [&](int repeat, std::initializer_list<const char *> names) {
        auto *alternatives = new Elements;
        for (const char *name : names)
            alternatives->append(ref(name));
        return new TextOr(repeat, alternatives);
    };
    auto optional = [](std::initializer_list<RuleElement *> elements) {
        return new TheSeq(RepeatMode::Optional, list(elements));
    };
    auto text = [](RuleElement *characters) { return new Text(RepeatMode::Once, characters); };
    // letters and hyphens
    auto nameChars = [this]() {
        return new ChOr(RepeatMode::OneOrMore, list({letterClass, new Ch(RepeatMode::Once, QLatin1Char('-'))}));
    };
    auto ch = [](QChar c, int repeat = RepeatMode::Once) { return new Ch(repeat, c); };
    // property names each with a value of any kind
    auto properties = [&](int repeat, int valueRepeat) {
        // The first repeat counts name and value pairs, the second says whether a pair may lack
        // its value. Any kind of value is accepted after any name, so "size:true" parses here too.
        return new TheSeq(repeat, list({ref("rPropName"), choice(valueRepeat, {"rString", "rIntAny", "rBoolean", "rColor"})}));
    };

    // 1
    defineRule("rOxText", seq, once, list({ref("rOxTextUnit", RepeatMode::ZeroOrMore)}), wholeText);
    // 2: complete forms first, the unfinished ones last
    defineRule("rOxTextUnit", RuleElementKind::TextOr, once,
               list({ref("rTable"), ref("rContainer"), ref("rText"), ref("rTreeLevel"), ref("rNextCol"),
                     ref("rNextRow"), ref("rOxBlock"), ref("rStyle"), ref("rStyleContinue"), ref("rStyleBreak"),
                     ref("rStyleHalf"), ref("rBracket"), ref("rEscapeOnly")}),
               RuleAction());
    // 3
    defineRule("rText", seq, once, list({markupRunText(this)}), single(nullptr));
    // 4
    defineRule("rString", seq, once, list({text(new ChSeq(once, quotedStringElements(this)))}), single(&stringGreen));
    // 5, 6: no range check on either
    defineRule("rIntAny", seq, once, list({markupIntegerText()}), single(&numberGreen));
    defineRule("rInt0_255", seq, once, list({markupIntegerText()}), single(&numberGreen));
    // 7
    defineRule("rColor", seq, once,
               list({key("("), ref("rInt0_255"), ref("rInt0_255"), ref("rInt0_255"), ref("rInt0_255"), key(")")}),
               enclosed);
    // 8
    defineRule("rBoolean", seq, once, list({new TextOr(once, list({key("true"), key("false")}))}), single(&booleanGreen));
    // 9: a property may lack its value here
    defineRule("rStyle", seq, once, list({key("\\<."), properties(RepeatMode::OneOrMore, RepeatMode::Optional), key(">")}), enclosed);
    // 10
    defineRule("rStringEscapeOnly", seq, once, list({key("\\")}), single(&unfinishedRed));
    // 11
    defineRule("rStringHalf", seq, once,
               list({text(new ChSeq(once, list({ch(QLatin1Char('"')), markupQuotedChars(this)}))),
                     ref("rStringEscapeOnly", RepeatMode::Optional)}),
               unfinishedString);
    // 12
    defineRule("rBooleanHalf", seq, once, list({text(new ChSeq(RepeatMode::OneOrMore, list({letterClass})))}),
               single(&unfinishedRed));
    // 13: "(" and up to four numbers, the ")" perhaps not yet
    defineRule("rColorHalf", seq, once,
               list({key("("),
                     optional({ref("rInt0_255"),
                               optional({ref("rInt0_255"), optional({ref("rInt0_255"), optional({ref("rInt0_255")})})})}),
                     new Key(RepeatMode::Optional, QStringLiteral(")"))}),
               enclosed);
    // 14: a name with at most an unfinished value, or a name without its colon yet
    defineRule("rPropertyHalf", seq, once,
               list({new TextOr(once, list({new TheSeq(once, list({ref("rPropName"),
                                                                    choice(RepeatMode::Optional,
                                                                           {"rStringHalf", "rBooleanHalf", "rColorHalf"})})),
                                            text(nameChars())}))}),
               unfinishedProperty);
    // 15
    defineRule("rPropName", seq, once, list({text(new ChSeq(once, list({nameChars(), ch(QLatin1Char(':'))})))}),
               propertyName);
    // 16: complete properties have their values; the last one may be unfinished
    defineRule("rStyleHalf", seq, once,
               list({key("\\<."), properties(RepeatMode::ZeroOrMore, once), ref("rPropertyHalf", RepeatMode::Optional)}),
               unfinishedStyle);
    // 17 - 20
    defineRule("rEscapeOnly", seq, once, list({key("\\")}), single(&unfinishedRed));
    defineRule("rStyleContinue", seq, once, list({key("\\<.+>")}), single(&styleMarkBlue));
    // In rOxTextUnit this comes before rStyleHalf. A hyphen is a name character, so the half mark
    // could otherwise take "\<.-" as a mark with a bare name and leave the ">" over.
    defineRule("rStyleBreak", seq, once, list({key("\\<.->")}), single(&styleMarkBlue));
    // Only the mark itself is matched. The contents of a table follow as ordinary units beside it,
    // with no node that encloses them.
    defineRule("rTable", seq, once, list({key("\\<table>")}), single(&keywordBlue));
    // 21
    defineRule("rContainer", seq, once, list({key("\\<inc:"), ref("rString"), key(">")}), enclosed);
    // 22: the closing brace may not be typed yet
    defineRule("rOxBlock", seq, once,
               list({key("{"), ref("rOxTextUnit", RepeatMode::ZeroOrMore), new Key(RepeatMode::Optional, QStringLiteral("}"))}),
               enclosed);
    // 23
    defineRule("rTreeLevel", seq, once, list({markupTreeLevelText()}), single(&levelBlue));
    // 24: any other mark; its ">" is a string character, so the run takes it
    defineRule("rBracket", seq, once,
               list({text(new ChSeq(once, list({ch(QLatin1Char('\\')), ch(QLatin1Char('<')),
                                                new ChSeq(RepeatMode::ZeroOrMore, list({stringCharClass})),
                                                ch(QLatin1Char('>'), RepeatMode::Optional)})))}),
               single(&unfinishedRed));
    // 25, 26
    defineRule("rNextCol", seq, once, list({key("\\<,>")}), single(&keywordBlue));
    // Like the column mark, this is an alternative of rOxTextUnit and so is accepted outside a
    // table as well.
    defineRule("rNextRow", seq, once, list({key("\\<;>")}), single(&rowBlue));
}

// Decoration and completion.

OxTextWord::Records::~Records()
{
    // The records go first because their owner pointers lead into the parse tree.
    delete root;
    deleteNode(tree);
}

// Parses text from its start and builds records only for a complete match. The result is never
// null; after a partial match its root is null while tree and end still describe what was matched.
std::unique_ptr<OxTextWord::Records> OxTextWord::parseRecords(const QString &text)
{
    auto records = std::make_unique<Records>();
    // Taking the first rule of an empty list is not allowed, so without rules the result stays
    // unmatched and empty.
    if (rules->isEmpty())
        return records;
    CharSeq seq(text);
    std::unique_ptr<ParseResult> r(parser->parse(&seq, 0, rules->first()));
    records->tree = r->node;
    records->end = r->end;
    // Blanks after the match do not count against it: if the match ends at 8 in a text of 10
    // characters and two blanks follow, skipBlanks reaches 10 and the text counts as matched.
    records->matched = parser->skipBlanks(&seq, r->end, seq.length()) == seq.length();
    if (r->ok && records->matched)
        records->root = asRecord(runActions(r->node));
    return records;
}

// The callback gets pointers into records that are freed on return, so it has to copy what it
// wants to keep.
bool OxTextWord::decorate(QString text, const std::function<void(OxSourceDecorate *)> &callback)
{
    std::unique_ptr<Records> records = parseRecords(text);
    walkDecorations(records->root, [&callback](OxSourceDecorate *r, std::function<void(OxSourceDecorate *)> cont) {
        // A record with children is never reported itself, so its own colour has no effect; the
        // parts are visited in list order, which is text order.
        if (!r->children->isEmpty()) {
            for (OxSourceDecorate *c : *r->children)
                cont(c);
        } else if (callback) {
            callback(r);
        }
    });
    return records->matched;
}

}}}} // namespace com::vorlen::lang::parser
