/*
 * Declares the rich-text markup as grammar rules in code and turns a text into a tree of units.
 * Rule actions run over the finished parse tree; a child rule hands its result up through the
 * CbContext, either as a ValueList (values and style properties) or as a unit stored under its
 * base type, and the parent's action takes it from there. parseUnits runs the first rule and then
 * the actions, and applyStyle fills the root style from the current document before the layout.
 * Units point into the parse nodes, so OxTextParse holds both.
 */
#include "lang/text/oxtextml.h"

#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"
#include "lang/svg/oxsvglanguage.h"
#include "lang/text/markupgrammar.h"

namespace com { namespace vorlen { namespace lang { namespace parser {

using namespace com::vorlen::pinwell::ui::formula::text;

namespace {

using Elements = QVector<RuleElement *>;
using ValueList = QVector<QString>;

Key *key(const char *text) { return markupKey(text); }

Elements *list(std::initializer_list<RuleElement *> elements) { return markupList(elements); }

// The matched text of a leaf child of a rule's node.
QString childText(CombinedNode *node, int index)
{
    // A missing child ends as a null string, like a child that is neither text nor symbol, so the
    // actions need no tests of their own.
    MyNode *child = node && node->children ? node->children->value(index) : nullptr;
    if (!child)
        return QString();
    if (child->kind == MyNodeKind::Text)
        return static_cast<TextNode *>(child)->text;
    if (child->kind == MyNodeKind::Symbol)
        return static_cast<SymbolNode *>(child)->text;
    return QString();
}

// Units travel through the contexts as their base, so that every reader casts back to it.
void pushUnit(CbContext *c, OxTextBaseUnit *unit, CombinedNode *node)
{
    // The link back to the parse node is what later gives a unit its range in the source, so the
    // node must live as long as the unit.
    unit->node = node;
    // A pointer that goes through void * must come back as the type it went in as; a derived
    // pointer stored directly could have another address than its base.
    c->results->append(static_cast<void *>(unit));
}

// Moves the collected units into list, in order, and leaves the context empty.
void takeUnits(CbContext *c, QVector<OxTextBaseUnit *> *units)
{
    // The children's results are read only after collect() has gathered them.
    c->collect();
    for (void *r : *c->results)
        units->append(static_cast<OxTextBaseUnit *>(r));
    // The units now belong to the list. Without the clear, the parent's own unit would be appended
    // behind its children and they would be handed up a second time.
    c->clear();
}

// Base-10, and 0 for what does not fit an int.
int toInt(const QString &digits)
{
    // A run of digits such as 99999999999 fails the conversion and counts as 0, and so does an
    // empty string.
    bool ok = false;
    const int v = digits.toInt(&ok, 10);
    return ok ? v : 0;
}

QColor *toColor(const ValueList &v)
{
    auto *color = new QColor; // invalid until all four components are in range
    int c[4];
    for (int i = 0; i < 4; ++i) {
        // Entry 0 is the keyword, so component i sits at i + 1; a missing entry reads as an empty
        // string and gives 0.
        c[i] = toInt(v.value(i + 1));
        // One component out of range, such as 300, leaves the whole colour invalid. A number too
        // long for an int has already become 0 and passes this test.
        if (c[i] < 0 || c[i] > 255)
            return color;
    }
    color->setRgb(c[0], c[1], c[2], c[3]);
    return color;
}

// Sets the typed field of one property of a style mark; the first occurrence of a property wins.
void applyProperty(OxStyle *style, const ValueList &v)
{
    if (v.isEmpty())
        return;
    const QString name = v.first().left(v.first().length() - 1); // without its colon
    if (style->props->contains(name))
        return;
    // The key alone records that the mark names this property; the value lives in the typed field.
    // toMarkup later writes just the properties whose keys are here.
    style->props->insert(name, QString());
    const OxStyleProperty *p = OxStyleProperty::named(name);
    if (!p)
        return;
    const QString value = v.value(1);
    switch (p->kind) {
    case OxStyleProperty::Family:
        style->font = value;
        break;
    case OxStyleProperty::Number:
        style->*p->number = toInt(value);
        break;
    case OxStyleProperty::Flag:
        style->*p->flag = value == QLatin1String("true");
        break;
    case OxStyleProperty::Colour:
        // The whole list goes in, as a colour needs four entries and not just the second. The
        // style owns the new object; the contains test above keeps a repeated property from
        // replacing it without a delete.
        style->*p->colour = toColor(v);
        break;
    }
}

// Actions of the value rules and the property rules.

bool valueAction(CbContext *c, CombinedNode *n)
{
    // The list travels as a void pointer on the heap, so the action that finally uses it has to
    // delete it, as colorAction and the action of rStyle do.
    c->results->append(new ValueList{childText(n, 0)});
    return true;
}

// "size:" 16 gives ["size:", "16"].
bool keyedValueAction(CbContext *c, CombinedNode *n)
{
    const QString keyword = childText(n, 0);
    c->collect();
    // The child's list is extended in place and stays in the results, which is why there is
    // neither a clear nor a new list here.
    if (!c->results->isEmpty())
        static_cast<ValueList *>(c->results->first())->prepend(keyword);
    return true;
}

// "color:" (1 2 3 4) gives ["color:", "1", "2", "3", "4"].
bool colorAction(CbContext *c, CombinedNode *n)
{
    auto *values = new ValueList{childText(n, 0)};
    c->collect();
    for (void *r : *c->results) {
        // Each component arrives as a list of one entry; its text is copied and the list is then
        // freed.
        auto *component = static_cast<ValueList *>(r);
        values->append(component->value(0));
        delete component;
    }
    // The results still hold the pointers just freed, so they must be emptied before the combined
    // list goes in.
    c->clear();
    c->results->append(values);
    return true;
}

// For marks without content: the class of the unit is all the information they carry, so the
// node's children are not read.
template <typename Unit> bool markAction(CbContext *c, CombinedNode *n)
{
    pushUnit(c, new Unit, n);
    return true;
}

} // namespace

OxTextParse::~OxTextParse()
{
    // Units go before the nodes they point to; the other order would leave them with dangling
    // pointers while they are destroyed.
    delete root;
    deleteNode(tree);
}

OxTextML::OxTextML() = default;

OxTextML *OxTextML::instance() { return svg::languageInstance<OxTextML>(); }

RuleElement *OxTextML::repeatRef(QString name) { return markupRepeatRef(this, name); }

RuleElement *OxTextML::bracedOrPlain(RuleElement *element) { return markupBracedOrPlain(element); }

RuleElement *OxTextML::bracedRef(QString name) { return markupBracedRef(this, name); }

// Rules refer to each other by name, so a rule can be used ahead of its definition, as rOxTextUnit
// is in rOxText. rOxText has to stay the first one, because parsing starts from rules->first().
void OxTextML::buildRules()
{
    buildSharedClasses();
    const int seq = RuleElementKind::TheSeq;
    const int once = RepeatMode::Once;

    auto refRepeated = [this](const char *name, int repeat) {
        NamedRuleRef *r = ruleRef(QString::fromUtf8(name));
        r->repeat = repeat;
        return r;
    };
    auto ref = [this](const char *name) { return ruleRef(QString::fromUtf8(name)); };
    auto choice = [&](int repeat, std::initializer_list<const char *> names) {
        auto *alternatives = new Elements;
        for (const char *name : names)
            alternatives->append(ref(name));
        return new TextOr(repeat, alternatives);
    };
    // Quoted names and font families: every character but the quote and the backslash, and the
    // two escapes.
    auto quotedText = [this]() { return new Text(RepeatMode::Once, markupQuotedChars(this)); };
    auto integerText = []() { return markupIntegerText(); };

    // 1
    defineRule("rOxText", seq, once, list({refRepeated("rOxTextUnit", RepeatMode::ZeroOrMore)}),
               [](CbContext *c, CombinedNode *n) {
                   // The text is pushed as a base pointer like the other units, and parseUnits
                   // casts the result of runActions back the same way.
                   auto *text = new OxText;
                   takeUnits(c, text->units);
                   pushUnit(c, text, n);
                   return true;
               });
    // 2: the chosen alternative's result passes up as it is
    defineRule("rOxTextUnit", RuleElementKind::TextOr, once,
               list({ref("rTable"), ref("rText"), ref("rOxBlock"), ref("rContainer"), ref("rStyle"),
                     ref("rStyleContinue"), ref("rStyleBreak")}),
               RuleAction());
    // 3
    defineRule("rContainer", seq, once, list({key("\\<inc:"), key("\""), quotedText(), key("\""), key(">")}),
               [](CbContext *c, CombinedNode *n) {
                   auto *include = new OxContainer;
                   // Keywords count as children too: 0 is the opening mark, 1 the quote and 2 the
                   // name.
                   include->name = childText(n, 2);
                   pushUnit(c, include, n);
                   return true;
               });
    // 4
    defineRule("rText", seq, once, list({markupRunText(this)}), [](CbContext *c, CombinedNode *n) {
        auto *text = new OxPureText;
        text->text = childText(n, 0);
        pushUnit(c, text, n);
        return true;
    });
    // 5
    defineRule("rFont", seq, once, list({key("font:"), key("\""), quotedText(), key("\"")}),
               [](CbContext *c, CombinedNode *n) {
                   // Built in the shape keyedValueAction gives, for example ["font:", "Serif"], so
                   // that applyProperty can treat all properties alike; child 1 is the opening
                   // quote.
                   c->results->append(new ValueList{childText(n, 0), childText(n, 2)});
                   return true;
               });
    // 6
    defineRule("rIntAny", seq, once, list({integerText()}), valueAction);
    // 7 - 14
    const char *const intProperties[][2] = {{"rSize", "size:"},
                                            {"rMargin", "margin:"},
                                            {"rBorder", "border:"},
                                            {"rPadding", "padding:"},
                                            {"rGrid", "grid:"},
                                            {"rLetterSpacing", "letter-spacing:"},
                                            {"rRowSpacing", "row-spacing:"},
                                            {"rWordSpacing", "word-spacing:"}};
    // The keyword without its colon must be a name known to OxStyleProperty::named; otherwise
    // applyProperty would note the property but set no field.
    for (const auto &p : intProperties)
        defineRule(p[0], seq, once, list({key(p[1]), ref("rIntAny")}), keyedValueAction);
    // 15
    defineRule("rInt0_255", seq, once, list({integerText()}), valueAction);
    // 16 - 19
    const char *const colorProperties[][2] = {
        {"rColor", "color:"}, {"rBkColor", "bk-color:"}, {"rBdColor", "bd-color:"}, {"rBgColor", "bg-color:"}};
    // rInt0_255 takes the same integer text as rIntAny and tests no range. That happens in
    // toColor, so a component of 300 still parses and ends in an invalid colour.
    for (const auto &p : colorProperties)
        defineRule(p[0], seq, once,
                   list({key(p[1]), key("("), ref("rInt0_255"), ref("rInt0_255"), ref("rInt0_255"),
                         ref("rInt0_255"), key(")")}),
                   colorAction);
    // 20
    defineRule("rBoolean", seq, once, list({new TextOr(once, list({key("true"), key("false")}))}), valueAction);
    // 21 - 25
    const char *const flagProperties[][2] = {{"rBold", "bold:"},
                                             {"rItalic", "italic:"},
                                             {"rUnderline", "underline:"},
                                             {"rOverline", "overline:"},
                                             {"rStrikeOut", "strike-out:"}};
    for (const auto &p : flagProperties)
        defineRule(p[0], seq, once, list({key(p[1]), ref("rBoolean")}), keyedValueAction);
    // 26
    defineRule("rStyle", seq, once,
               list({key("\\<."),
                     choice(RepeatMode::OneOrMore,
                            {"rFont", "rSize", "rMargin", "rBorder", "rPadding", "rGrid", "rLetterSpacing",
                             "rRowSpacing", "rWordSpacing", "rColor", "rBkColor", "rBdColor", "rBgColor", "rBold",
                             "rItalic", "rUnderline", "rOverline", "rStrikeOut"}),
                     key(">")}),
               [](CbContext *c, CombinedNode *n) {
                   c->collect();
                   auto *style = new OxStyle;
                   // The properties come in source order, on which the rule that the first one
                   // wins depends: "size: 12 size: 14" leaves 12.
                   for (void *r : *c->results) {
                       auto *property = static_cast<ValueList *>(r);
                       applyProperty(style, *property);
                       delete property;
                   }
                   // The lists were deleted in the loop, so their pointers must go before the
                   // style becomes the only result.
                   c->clear();
                   pushUnit(c, style, n);
                   return true;
               });
    // 27, 28
    defineRule("rStyleContinue", seq, once, list({key("\\<.+>")}), markAction<OxStyleContinue>);
    defineRule("rStyleBreak", seq, once, list({key("\\<.->")}), markAction<OxStyleBreak>);
    // 29
    defineRule("rTable", seq, once,
               list({key("\\<table>"), key("{"),
                     choice(RepeatMode::ZeroOrMore, {"rTreeLevel", "rNextCol", "rNextRow", "rOxTextUnit"}), key("}")}),
               [](CbContext *c, CombinedNode *n) {
                   // The table stays flat: level, column and row marks stand among the cell
                   // contents as units of the same list, and no row structure is built here.
                   auto *table = new OxTable;
                   takeUnits(c, table->units);
                   pushUnit(c, table, n);
                   return true;
               });
    // 30
    defineRule("rOxBlock", seq, once, list({key("{"), refRepeated("rOxTextUnit", RepeatMode::ZeroOrMore), key("}")}),
               [](CbContext *c, CombinedNode *n) {
                   auto *block = new OxBlock;
                   takeUnits(c, block->units);
                   pushUnit(c, block, n);
                   return true;
               });
    // 31: a backslash, "<", the stars, ">"
    defineRule("rTreeLevel", seq, once, list({markupTreeLevelText()}), [](CbContext *c, CombinedNode *n) {
        auto *level = new OxTreeLevel;
        // Three characters are not stars: "\\<**>" has five and gives level 2.
        level->level = childText(n, 0).length() - 3;
        pushUnit(c, level, n);
        return true;
    });
    // 32, 33
    defineRule("rNextCol", seq, once, list({key("\\<,>")}), markAction<OxNextCol>);
    defineRule("rNextRow", seq, once, list({key("\\<;>")}), markAction<OxNextRow>);
}

void OxTextML::applyStyle(OxText *root, com::vorlen::pinwell::doc::Note *note)
{
    if (!root)
        return;
    using com::vorlen::pinwell::config::ConfigUtil;
    using com::vorlen::pinwell::doc::SingleDocUtil;
    OxStyle *style = root->style;
    // A document must be current when this runs. If it has no props, the root style stays as it is
    // and is laid out like that.
    if (const auto *props = SingleDocUtil::currentDocument()->props()) {
        // The style gets a colour of its own, which its destructor may delete without touching the
        // document's. A null value becomes an invalid colour, so the field is not null afterwards.
        // The value must not be the field's own object, since that is deleted first.
        const auto copy = [](QColor *&field, const QColor *value) {
            delete field;
            field = new QColor(value ? *value : QColor());
        };
        // Marks these properties as set, as a style mark in the text would do; the empty values
        // are not read, the typed fields below count.
        for (const char *name : {"font", "size", "color", "bk-color", "bd-color", "bg-color"})
            style->props->insert(QString::fromUtf8(name), QString());
        style->font = props->fontName();
        style->size = props->fontSize();
        copy(style->color, props->textColor());
        copy(style->bdColor, ConfigUtil::currentConfig()->props()->useDefaultStyle() ? props->borderColor()
                                                                                    : props->textColor());
        // no background of their own behind characters and tables: the document's, transparent
        copy(style->bkColor, props->backgroundColor());
        style->bkColor->setAlpha(0);
        // Copied after the alpha was changed, so this background is transparent as well.
        copy(style->bgColor, style->bkColor);
    }
    // Needs the font name and size set above, and comes before the layout.
    buildStyleFont(style, true);
    layoutMarkup(root, note);
}

std::unique_ptr<OxTextParse> OxTextML::parseUnits(const QString &text, bool tracked)
{
    // The result object is returned in every case; callers tell success by its root.
    auto parsed = std::make_unique<OxTextParse>();
    if (rules->isEmpty())
        return parsed;
    CharSeq seq(text);
    // Freeing the result does not free its node, so each way out either deletes the node or leaves
    // it to parsed->tree.
    std::unique_ptr<ParseResult> r(tracked ? parser->parseTracked(&seq, 0, rules->first(), true)
                                           : parser->parse(&seq, 0, rules->first()));
    // what was reached stays readable; later plain parses need not pay for tracking
    parser->tracking = false;
    if (!r->ok) {
        deleteNode(r->node);
        return parsed;
    }
    parsed->tree = r->node;
    // rOxText repeats its units zero or more times, so it can succeed on a mere beginning of the
    // text. The match counts only if nothing but skippable characters follows its end.
    if (parser->skipBlanks(&seq, r->end, seq.length()) != seq.length()) {
        deleteNode(parsed->tree);
        // Reset so that the destructor of OxTextParse does not delete the tree again.
        parsed->tree = nullptr;
        return parsed;
    }
    // Actions run only after the whole text has matched, so a rejected text never gets units that
    // would have to be freed.
    parsed->root = static_cast<OxText *>(static_cast<OxTextBaseUnit *>(runActions(parsed->tree)));
    return parsed;
}

}}}} // namespace com::vorlen::lang::parser
