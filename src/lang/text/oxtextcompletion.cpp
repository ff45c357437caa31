// What the markup editor proposes at the cursor: found from the colouring records of the text
// before it, the first record in post-order that reaches the cursor and knows what may follow.
#include "lang/text/oxtextword.h"

#include "lang/text/oxtextunits.h"

namespace com { namespace vorlen { namespace lang { namespace parser {

namespace {

struct Candidate {
    const char *text;
    int backOffset;
    bool runMarker = false; // follows a backslash, but is no mark of its own
};

// What may follow a lone backslash; the marks alone are offered after "\<".
const Candidate escapeCandidates[] = {{"\\<.>", 1},        {"\\<table> {}", 1}, {"\\<,>", 0},
                                      {"\\<;>", 0},        {"\\<*>", 1},        {"\\<.+>", 0},
                                      {"\\<.->", 0},       {"\\^", 0, true},    {"\\$", 0, true},
                                      {"\\<inc:\"\">", 2}};
const Candidate digitCandidates[] = {{"0", 0}, {"1", 0}, {"2", 0}, {"3", 0}, {"4", 0},
                                     {"5", 0}, {"6", 0}, {"7", 0}, {"8", 0}, {"9", 0}};
const Candidate booleanCandidates[] = {{"true", 0}, {"false", 0}};
const Candidate stringEscapeCandidates[] = {{"\\\\", 0}, {"\\\"", 0}};
const Candidate colourCandidates[] = {{"(0 0 0 255)", 9}};

using com::vorlen::pinwell::ui::formula::text::OxStyleProperty;

// The property a name with its colon stands for, or null.
const OxStyleProperty *propertyOf(const QString &name)
{
    return name.endsWith(QLatin1Char(':')) ? OxStyleProperty::named(name.chopped(1)) : nullptr;
}

// The candidates of one call. Filtered ones must begin with what has been typed of them.
class Proposal {
public:
    explicit Proposal(QString prefix) : prefix_(std::move(prefix)) {}

    void add(const QString &text, int backOffset, bool filtered)
    {
        if (filtered && !text.startsWith(prefix_))
            return;
        texts.append(text);
        backOffsets.append(backOffset);
    }
    template <size_t N> void add(const Candidate (&list)[N], bool filtered, bool marksOnly = false)
    {
        for (const Candidate &c : list) {
            if (!(marksOnly && c.runMarker))
                add(QString::fromUtf8(c.text), c.backOffset, filtered);
        }
    }
    void addPropertyNames()
    {
        for (const QString &name : OxTextWord::propertyNames())
            add(name, 0, true);
    }
    // A font value: the empty string with the cursor between its quotes, then each family.
    void addFonts(const QVector<QString> *fonts)
    {
        add(QStringLiteral("\"\""), 1, true);
        if (fonts) {
            for (const QString &family : *fonts)
                add(QLatin1Char('"') + family + QLatin1Char('"'), 0, true);
        }
    }

    QVector<QString> texts;
    QVector<int> backOffsets;

private:
    QString prefix_;
};

QString ruleOf(const OxSourceDecorate *r)
{
    return r->owner && r->owner->rule ? r->owner->rule->name : QString(); // keywords have none
}

} // namespace

bool OxTextWord::completeAt(QString text, int cursor, QVector<QString> *fonts,
                            const std::function<void(int, QVector<QString> *, QVector<int> *)> &callback)
{
    const int at = qBound(0, cursor, text.length());
    const QString before = text.left(at);
    std::unique_ptr<Records> records = parseRecords(before);
    const int matchEnd = records->end;
    bool done = false;
    QString lastName; // the last property name met on the way
    walkDecorations(records->root, [&](OxSourceDecorate *r, std::function<void(OxSourceDecorate *)> cont) {
        for (OxSourceDecorate *c : *r->children) {
            cont(c);
            if (done)
                return;
        }
        const QString rule = ruleOf(r);
        const QString own = before.mid(r->start, r->end - r->start + 1);
        if (rule == QLatin1String("rPropName"))
            lastName = own;
        if (done || r->end + 1 < matchEnd || at < r->start)
            return;
        const bool leaf = r->children->isEmpty();
        const int rangeStart = leaf ? r->start : at;
        Proposal p(leaf ? own : QString());
        const bool justAfter = at == r->end + 1;
        if (rule == QLatin1String("rEscapeOnly")) {
            if (justAfter) {
                p.add(escapeCandidates, false);
                done = true;
            }
        } else if (rule == QLatin1String("rBracket")) {
            p.add(escapeCandidates, true, true);
            done = true;
        } else if (rule == QLatin1String("rBooleanHalf")) {
            if (justAfter) {
                p.add(booleanCandidates, true);
                done = true;
            }
        } else if (rule == QLatin1String("rColorHalf") || rule == QLatin1String("rOxBlock")) {
            done = true;
        } else if (rule == QLatin1String("rStringHalf")) {
            const OxStyleProperty *property = propertyOf(lastName);
            if (property && property->kind == OxStyleProperty::Family)
                p.addFonts(fonts);
            done = true;
        } else if (rule == QLatin1String("rStringEscapeOnly")) {
            p.add(stringEscapeCandidates, false);
            done = true;
        } else if (rule == QLatin1String("rStyleHalf")) {
            p.addPropertyNames();
            done = true;
        } else if (rule == QLatin1String("rPropertyHalf")) {
            if (leaf) {
                p.addPropertyNames(); // a name being typed
            } else if (const OxStyleProperty *property = propertyOf(lastName)) {
                switch (property->kind) { // what a value of that property looks like
                case OxStyleProperty::Family:
                    p.addFonts(fonts);
                    break;
                case OxStyleProperty::Number:
                    p.add(digitCandidates, true);
                    break;
                case OxStyleProperty::Flag:
                    p.add(booleanCandidates, true);
                    break;
                case OxStyleProperty::Colour:
                    p.add(colourCandidates, true);
                    break;
                }
            }
            done = true;
        } else if (rule == QLatin1String("rInt0_255") || rule == QLatin1String("rIntAny")) {
            if (justAfter) {
                p.add(digitCandidates, false);
                done = true;
            }
        }
        if (callback)
            callback(rangeStart, &p.texts, &p.backOffsets);
    });
    return records->matched;
}

}}}} // namespace com::vorlen::lang::parser
