/*
 * Builds the grammar for LaTeX formulas, parses text with it, and supplies what layout, painting
 * and walks ask of the resulting nodes: what sort of item one is, its layout record, and the fonts
 * and metrics for its scale. instance() creates and initialises one shared object, and parseText()
 * then runs the parser from the start element with the keywords gathered at initialisation. The
 * rule and sequence pointers built here do double duty, since the item tests compare nodes against
 * them. setFont() has to run before measuring gives anything but zero.
 */
#include "lang/latex/mylatex.h"

#include "lang/latex/latextree.h"

namespace com { namespace vorlen { namespace lang { namespace parser {

using namespace latextree;

// --- records ------------------------------------------------------------------------------

MyLaTeXTag::MyLaTeXTag(float scale) : scale(scale) {}

// Gives a space, the six measures to six significant digits, each followed by a comma, and then
// the mode as a number.
QString MyLaTeXTag::debugText()
{
    QString s = QStringLiteral(" ");
    for (float v : {dx, width, above, below, dy, rowDy})
        s += QString::number(v, 'g', 6) + QStringLiteral(", ");
    return s + QString::number(mode);
}

// A node's vertical shift comes in two parts, and positions need their sum: dy 3 with rowDy 20
// places it 23 below its frame's origin.
float MyLaTeXTag::offsetY() { return dy + rowDy; }

// --- the language -------------------------------------------------------------------------

MyLaTeX::MyLaTeX() = default;

MyLaTeX::~MyLaTeX() { delete keywords; }

MyLaTeX *MyLaTeX::instance()
{
    // The lambda runs on the first call only, so init() has finished before a caller gets the
    // pointer. Fonts and depth counters are shared by all who use this object.
    static MyLaTeX *latex = [] {
        auto *l = new MyLaTeX;
        l->init();
        return l;
    }();
    return latex;
}

void MyLaTeX::init()
{
    OxBase::init();
    // A repeated init() replaces the set, so the old one goes first. The new one is gathered from
    // start, which must exist by then.
    delete keywords;
    keywords = collectKeywords(start);
}

namespace {

QVector<RuleElement *> *elements(std::initializer_list<RuleElement *> list)
{
    return new QVector<RuleElement *>(list);
}

Key *key(const char *text) { return new Key(RepeatMode::Once, QString::fromUtf8(text)); }

// A text element over the exact characters of a delimiter.
Text *delimiterText(const QString &chars)
{
    // "\{" becomes a sequence of two single characters. The match has to come out as a text node,
    // because paintDelimiter() turns away other kinds.
    auto *list = new QVector<RuleElement *>;
    for (QChar c : chars)
        list->append(new Ch(RepeatMode::Once, c));
    return new Text(RepeatMode::Once, new ChSeq(RepeatMode::Once, list));
}

} // namespace

void MyLaTeX::buildRules()
{
    // start is assigned at the end of this method, so a non-null value means the rules before it
    // exist.
    if (start)
        return; // built already
    buildSharedClasses();
    const RuleAction none;
    // The braces, ^, _, & and the backslash are left out, because the rules below give them a
    // structural role.
    auto *symbols = new QVector<QChar>;
    for (QChar c : QStringLiteral(".+-()=[]!'@<>,~`|"))
        symbols->append(c);
    symbolChar = new Chl(RepeatMode::Once, symbols);

    // The rules refer to each other in a cycle (a unit holds blocks and
    // brackets, which hold units); references close it once all exist.
    bracketContent = new TheSeq(RepeatMode::ZeroOrMore, elements({ruleRef(QStringLiteral("rLaTeXUnit"))}));
    // The order of elements fixes the child indexes that painting and walking use: the content is
    // child 1 here, but child 2 in rBEUnit and rLRUnit. Inserting an element means changing those
    // indexes too.
    rBracketUnit = defineRule(QStringLiteral("rBracketUnit"), RuleElementKind::TheSeq, RepeatMode::Once,
                              elements({key("{"), bracketContent, key("}")}), none);
    rEscapeUnit = defineRule(QStringLiteral("rEscapeUnit"), RuleElementKind::Text, RepeatMode::Once,
                             elements({commandEscapeClass}), none);
    rEnChar = defineRule(QStringLiteral("rEnChar"), RuleElementKind::Text, RepeatMode::Once,
                         elements({letterClass}), none);
    rSYM = defineRule(QStringLiteral("rSYM"), RuleElementKind::Text, RepeatMode::Once, elements({symbolChar}),
                      none);
    rNUM = defineRule(QStringLiteral("rNUM"), RuleElementKind::Text, RepeatMode::Once, elements({digitClass}),
                      none);
    rBaseUnit = defineRule(QStringLiteral("rBaseUnit"), RuleElementKind::TextOr, RepeatMode::Once,
                           elements({rEscapeUnit, rEnChar, rNUM, rSYM, rBracketUnit}), none);
    // Whether the mark is there shows in the child count, which plainBase() relies on: x has one
    // child, ^x has two.
    auto *scriptMark = new TextOr(RepeatMode::Optional, elements({key("^"), key("_")}));
    rSingleUnit = defineRule(QStringLiteral("rSingleUnit"), RuleElementKind::TheSeq, RepeatMode::Once,
                             elements({scriptMark, rBaseUnit}), none);
    rLaTeXUnit = defineRule(QStringLiteral("rLaTeXUnit"), RuleElementKind::TextOr, RepeatMode::Once,
                            elements({ruleRef(QStringLiteral("rBlockUnit")), key("&"), key("\\\\"), rSingleUnit}),
                            none);

    // Letters and stars in any mix, or none: {array}{lcr} and {array}{} both fit. Only \begin
    // takes this list, so rEndType names {array} alone.
    auto *columns = new ChOr(RepeatMode::ZeroOrMore,
                             elements({letterClass, new Ch(RepeatMode::Once, QLatin1Char('*'))}));
    rArrayType = defineRule(QStringLiteral("rArrayType"), RuleElementKind::TheSeq, RepeatMode::Once,
                            elements({key("{array}"), key("{"), new Text(RepeatMode::Once, columns), key("}")}),
                            none);
    rBeginType = defineRule(QStringLiteral("rBeginType"), RuleElementKind::TextOr, RepeatMode::Once,
                            elements({key("{equation*}"), key("{cases}"), key("{pmatrix}"), rArrayType}), none);
    rEndType = defineRule(QStringLiteral("rEndType"), RuleElementKind::TextOr, RepeatMode::Once,
                          elements({key("{equation*}"), key("{cases}"), key("{pmatrix}"), key("{array}")}), none);
    environmentContent = new TheSeq(RepeatMode::ZeroOrMore, elements({rLaTeXUnit}));
    rBEUnit = defineRule(QStringLiteral("rBEUnit"), RuleElementKind::TheSeq, RepeatMode::Once,
                         elements({key("\\begin"), rBeginType, environmentContent, key("\\end"), rEndType}), none);

    delimiter = new TextOr(RepeatMode::Once, new QVector<RuleElement *>);
    // A delimiter added here also needs a branch in paintDelimiter(), or it will be accepted and
    // laid out blank like ".".
    for (const char *d : {"\\{", "\\}", ".", "|", "\\|", "(", ")", "[", "]"})
        delimiter->alternatives->append(delimiterText(QString::fromLatin1(d)));
    delimitedContent = new TheSeq(RepeatMode::ZeroOrMore, elements({rLaTeXUnit}));
    rLRUnit = defineRule(QStringLiteral("rLRUnit"), RuleElementKind::TheSeq, RepeatMode::Once,
                         elements({key("\\left"), delimiter, delimitedContent, key("\\right"), delimiter}), none);
    rBlockUnit = defineRule(QStringLiteral("rBlockUnit"), RuleElementKind::TextOr, RepeatMode::Once,
                            elements({rBEUnit, rLRUnit}), none);

    // At least one unit is required here, whereas the contents of brackets, environments and
    // \left...\right may be empty, as in {}.
    start = new TheSeq(RepeatMode::OneOrMore, elements({rLaTeXUnit}));
    // no rule holds the start element: it is freed with the grammar all the same
    droppedElements.append(start);
}

// Needs init() to have run, for both the start element and the keywords. Parsing begins at offset
// 0.
ParseResult *MyLaTeX::parseText(const QString &text)
{
    CharSeq seq(text);
    return parser->parseRepeat(&seq, 0, start, keywords);
}

// --- telling items apart ------------------------------------------------------------------

namespace {

// The base of an item whose unit is a single unit without script mark.
MyNode *plainBase(MyNode *item)
{
    // Steps from the item to its only child, the unit, and on to that one's only child, the base.
    // A scripted unit such as ^\alpha has two children, so the result is null and it does not
    // count as a command.
    MyNode *unit = onlyChild(item, MyNodeKind::Combined);
    return onlyChild(unit, MyNodeKind::Combined);
}

bool isBreakItem(MyNode *item, const char *text)
{
    MyNode *unit = onlyChild(item, MyNodeKind::Combined);
    return unit && unit->kind == MyNodeKind::Symbol && leafText(unit) == QLatin1String(text);
}

} // namespace

// An item is one repetition of the four repeated sequences, known by the element that made it. A
// further repeated sequence must be added here, or painting and walking will not descend into its
// items. The null test keeps a node without element from matching a member not yet built.
bool MyLaTeX::isItem(MyNode *node) const
{
    return node && node->kind == MyNodeKind::Combined && node->element
        && (node->element == start || node->element == bracketContent || node->element == environmentContent
            || node->element == delimitedContent);
}

bool MyLaTeX::isCommandItem(MyNode *node)
{
    MyNode *base = plainBase(node);
    return base && base->rule && base->rule == rEscapeUnit;
}

// The name keeps its backslash, as in \frac. For anything but a command it is empty and so equals
// none of the names compared with it.
QString MyLaTeX::commandName(MyNode *node) { return isCommandItem(node) ? leafText(plainBase(node)) : QString(); }

bool MyLaTeX::isCellBreakItem(MyNode *node) { return isBreakItem(node, "&"); }

bool MyLaTeX::isRowBreakItem(MyNode *node) { return isBreakItem(node, "\\\\"); }

bool MyLaTeX::isOpenBracketItem(MyNode *node)
{
    MyNode *base = plainBase(node);
    return base && base->rule && base->rule == rSYM && leafText(base) == QLatin1String("[");
}

bool MyLaTeX::isCloseBracketItem(MyNode *node)
{
    MyNode *base = plainBase(node);
    return base && base->rule && base->rule == rSYM && leafText(base) == QLatin1String("]");
}

// Null for a null node, a missing tag or a tag of another type; painter and walks take that as not
// laid out.
MyLaTeXTag *MyLaTeX::recordOf(MyNode *node) { return node ? dynamic_cast<MyLaTeXTag *>(node->tag) : nullptr; }

// Frees the node's previous tag, so pointers obtained from recordOf() before this call must not be
// used afterwards.
MyLaTeXTag *MyLaTeX::newRecord(MyNode *node, float scale)
{
    delete node->tag;
    auto *record = new MyLaTeXTag(scale);
    // owned by the node, so that freeing the tree frees its records
    node->tag = record;
    node->ownsTag = true;
    return record;
}

// --- fonts --------------------------------------------------------------------------------

void MyLaTeX::setFont(QString family, int pixelSize, QColor colour)
{
    // Qt refuses sizes below one pixel, which would leave the previous size in place
    const int normalSize = qMax(1, pixelSize);
    // Integer division: 15 gives 7, and 1 gives 0, which is raised to 1.
    const int scriptSize = qMax(1, pixelSize / 2);
    normalFont.reset(new QFont(family));
    normalFont->setPixelSize(normalSize);
    scriptFont.reset(new QFont(family));
    scriptFont->setPixelSize(scriptSize);
    // Copied after the pixel size is set, so the italic fonts carry it. The metrics below describe
    // a font as it is when they are built, so they come last.
    italicNormalFont.reset(new QFont(*normalFont));
    italicNormalFont->setItalic(true);
    italicScriptFont.reset(new QFont(*scriptFont));
    italicScriptFont->setItalic(true);
    normalMetrics.reset(new QFontMetrics(*normalFont));
    scriptMetrics.reset(new QFontMetrics(*scriptFont));
    italicNormalMetrics.reset(new QFontMetrics(*italicNormalFont));
    italicScriptMetrics.reset(new QFontMetrics(*italicScriptFont));
    brush.reset(new QBrush(colour));
}

QFont *MyLaTeX::textFont(bool italic, float scale) const
{
    // There are just two sizes: a scale of 1 picks the normal font, while 0.9 and anything smaller
    // share the script font.
    if (scale > 0.9f)
        return italic ? italicNormalFont.get() : normalFont.get();
    return italic ? italicScriptFont.get() : scriptFont.get();
}

// Must choose by the same threshold as textFont(), or text would be measured in one font and drawn
// in another.
const QFontMetrics *MyLaTeX::sizeMetrics(bool italic, float scale) const
{
    if (scale > 0.9f)
        return italic ? italicNormalMetrics.get() : normalMetrics.get();
    return italic ? italicScriptMetrics.get() : scriptMetrics.get();
}

// Uses the upright font even for italic text, so lines of one scale agree in height. Before
// setFont() the result is 0.
float MyLaTeX::height(float scale)
{
    const QFontMetrics *m = sizeMetrics(false, scale);
    return m ? float(m->height()) : 0.0f;
}

float MyLaTeX::ascent(float scale)
{
    const QFontMetrics *m = sizeMetrics(false, scale);
    return m ? float(m->ascent()) : 0.0f;
}

// Qt reports the descent as a positive distance below the baseline, which is why the painter
// subtracts it from the ascent.
float MyLaTeX::descent(float scale)
{
    const QFontMetrics *m = sizeMetrics(false, scale);
    return m ? float(m->descent()) : 0.0f;
}

}}}} // namespace com::vorlen::lang::parser
