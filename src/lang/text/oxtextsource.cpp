// The markup language's operations on source text for the editor: the normalised rewrite, the
// place where parsing stops and the element before, around or after a selection.
#include "lang/text/oxtextml.h"

#include <memory>

namespace com { namespace vorlen { namespace lang { namespace parser {

using namespace com::vorlen::pinwell::ui::formula::text;

namespace {

// Both ends are inclusive; -1 in both stands for a unit without a range in the source.
struct SourceRange {
    int first = -1;
    int last = -1;
};

SourceRange rangeOf(const OxTextBaseUnit *unit)
{
    SourceRange r;
    // The range is delivered through a callback. If that is not called, the -1 defaults remain,
    // which toMarkup tests for.
    nodeSourceRange(unit->node, [&r](int first, int last) {
        r.first = first;
        r.last = last;
    });
    return r;
}

// These are exactly the types for which childUnits returns a list. selectInTree relies on that
// when it dereferences the list without a test, so a new container type must be added in both
// places.
bool isContainer(int type)
{
    return type == OxTextUnitTypeCode::Text || type == OxTextUnitTypeCode::Block || type == OxTextUnitTypeCode::Table;
}

// "(r g b a)"; an invalid colour gives what it reports, (0 0 0 255).
QString colourText(const QColor *colour)
{
    const QColor c = colour ? *colour : QColor();
    return QStringLiteral("(%1 %2 %3 %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// A property's value as a mark writes it.
QString valueText(const OxStyle *style, const OxStyleProperty *p)
{
    switch (p->kind) {
    case OxStyleProperty::Family:
        return QLatin1Char('"') + style->font + QLatin1Char('"'); // escapes were kept as written
    case OxStyleProperty::Number:
        return QString::number(style->*p->number);
    case OxStyleProperty::Flag:
        return style->*p->flag ? QStringLiteral("true") : QStringLiteral("false");
    case OxStyleProperty::Colour:
        return colourText(style->*p->colour);
    }
    return QString();
}

// Whether a run closes with the end marker "\$" itself. A "$" after an escaped backslash is
// text, so the backslashes before it must be odd in number.
bool endsWithEndMarker(const QString &run)
{
    if (!run.endsWith(QLatin1Char('$')))
        return false;
    // Counting starts just before the "$": one backslash makes it a marker, while two are an
    // escaped backslash followed by plain text.
    int backslashes = 0;
    for (int i = run.length() - 2; i >= 0 && run.at(i) == QLatin1Char('\\'); --i)
        ++backslashes;
    return backslashes % 2 == 1;
}

} // namespace

QString OxTextML::repeatText(QString text, int count) { return count > 0 ? text.repeated(count) : QString(); }

QString OxTextML::formatSource(QString text)
{
    // The parse must stay alive during toMarkup, which reads the runs' source ranges through its
    // nodes.
    std::unique_ptr<OxTextParse> parsed = parseUnits(text, true);
    if (!parsed->root)
        return text;
    return toMarkup(text, parsed->root);
}

QString OxTextML::toMarkup(QString source, OxText *root)
{
    QString out;
    int depth = 0;
    const QString tab(QLatin1Char('\t'));
    // Reads depth at the time of the call, so a line is indented by the level reached at that
    // moment.
    const auto line = [&](const QString &content) {
        out += repeatText(tab, depth);
        out += content;
        out += QLatin1Char('\n');
    };
    // The walk visits only the root by itself; everything below is reached through cont, which
    // lets each case write text before and after its children.
    walkUnits(root, [&](OxTextBaseUnit *u, const std::function<void(OxTextBaseUnit *)> &cont) {
        if (!u)
            return;
        // Only for text, block and table; for other units childUnits gives null.
        const auto children = [&]() {
            for (OxTextBaseUnit *c : *childUnits(u))
                cont(c);
        };
        // The depth goes back before the closing brace, so the brace lines up with the line that
        // opened it and the children stand one TAB deeper.
        const auto nested = [&](const QString &open) {
            line(open);
            ++depth;
            children();
            --depth;
            line(QStringLiteral("}"));
        };
        switch (u->OxTextUnitType()) {
        // The root writes no line of its own and leaves the depth alone, so top-level units start
        // without a TAB.
        case OxTextUnitTypeCode::Text:
            children();
            break;
        case OxTextUnitTypeCode::Container:
            line(QStringLiteral("\\<inc:\"") + static_cast<OxContainer *>(u)->name + QStringLiteral("\">"));
            break;
        case OxTextUnitTypeCode::Block:
            nested(QStringLiteral("{"));
            break;
        case OxTextUnitTypeCode::Style: {
            auto *style = static_cast<OxStyle *>(u);
            line(QStringLiteral("\\<."));
            ++depth;
            for (auto it = style->props->cbegin(); it != style->props->cend(); ++it) { // sorted by name
                // Only properties named in the mark have a key, so defaults are not written out; a
                // key without a known property is left out.
                if (const OxStyleProperty *p = OxStyleProperty::named(it.key()))
                    line(it.key() + QStringLiteral(": ") + valueText(style, p));
            }
            --depth;
            line(QStringLiteral(">"));
            break;
        }
        case OxTextUnitTypeCode::StyleContinue:
            line(QStringLiteral("\\<.+>"));
            break;
        case OxTextUnitTypeCode::StyleBreak:
            line(QStringLiteral("\\<.->"));
            break;
        case OxTextUnitTypeCode::PureText: {
            // As written, at the start of its line; the end marker makes the line break and the
            // indentation after it blanks again.
            const SourceRange r = rangeOf(u);
            // The last character is included, hence the + 1: a range from 4 to 6 is 3 characters.
            const QString run = r.first >= 0 ? source.mid(r.first, r.last - r.first + 1) : QString();
            out += run;
            // A run that already closes with the marker gets no second one.
            if (!endsWithEndMarker(run))
                out += QStringLiteral("\\$");
            out += QLatin1Char('\n');
            break;
        }
        case OxTextUnitTypeCode::Table:
            nested(QStringLiteral("\\<table> {"));
            break;
        case OxTextUnitTypeCode::TreeLevel:
            // The reverse of the rTreeLevel action: level 2 is written with two stars.
            line(QStringLiteral("\\<") + QString(static_cast<OxTreeLevel *>(u)->level, QLatin1Char('*')) +
                 QStringLiteral(">"));
            break;
        case OxTextUnitTypeCode::NextCol:
            line(QStringLiteral("\\<,>"));
            break;
        case OxTextUnitTypeCode::NextRow:
            line(QStringLiteral("\\<;>"));
            break;
        default:
            break;
        }
    });
    return out;
}

int OxTextML::errorPosition(QString text, int length,
                            const std::function<void(int, QVector<QStack<NamedRule *> *> *)> &callback)
{
    if (rules->isEmpty())
        return 0;
    // left() returns the whole text for a negative length, so that is raised to 0 first.
    CharSeq seq(text.left(qMax(length, 0)));
    std::unique_ptr<ParseResult> r(parser->parseTracked(&seq, 0, rules->first(), true));
    parser->tracking = false;
    if (r->ok)
        deleteNode(r->node);
    // The position is still readable after tracking is off, but belongs to the parse just made and
    // must be read before another one. The callback gets the parser's own stacks, not a copy.
    const int reached = parser->furthest;
    if (reached > 0 && callback)
        callback(reached, parser->expected);
    return reached;
}

void OxTextML::selectElement(QString text, int key, int start, int end, const std::function<void(int, int)> &callback)
{
    std::unique_ptr<OxTextParse> parsed = parseUnits(text);
    if (parsed->root)
        selectInTree(parsed->root, key, start, end, callback);
}

// A unit that equals the selection only sets found; the loop of its container then sees found
// without done and picks the neighbour. With units at 0-4, 5-9 and 10-12 and 5-9 selected, Left
// gives 0-4, Right gives 10-12 and Up gives the container.
void OxTextML::selectInTree(OxText *root, int key, int start, int end, const std::function<void(int, int)> &callback)
{
    bool found = false; // the selection is exactly one unit
    bool done = false;  // a key has been handled
    const auto choose = [&callback](const SourceRange &r) {
        if (callback)
            callback(r.first, r.last);
    };
    const auto holdsSelection = [start, end](const SourceRange &r) { return r.first <= start && end <= r.last; };
    walkUnits(root, [&](OxTextBaseUnit *u, const std::function<void(OxTextBaseUnit *)> &cont) {
        // Once something is found, the remaining units return at once.
        if (!u || found)
            return;
        const SourceRange own = rangeOf(u);
        const bool exact = own.first == start && own.last == end;
        const int type = u->OxTextUnitType();
        if (!isContainer(type)) {
            if (exact) {
                found = true;
            } else if (holdsSelection(own)) {
                // The selection lies inside a leaf without filling it, so the leaf itself is
                // chosen whatever the key: a cursor at 6 in a leaf at 5-9 gives 5-9. Setting done
                // keeps the containers from moving on.
                found = done = true;
                choose(own);
            }
            return;
        }
        // Tested before the children, so a container with the same range as its only child is the
        // one that matches.
        if (exact) {
            found = true; // the enclosing container moves on from here; the whole text goes nowhere
            return;
        }
        const QVector<OxTextBaseUnit *> units = *childUnits(u);
        for (int i = 0; i < units.size(); ++i) {
            cont(units.at(i));
            if (done || !found)
                continue;
            // Set even when there is no neighbour: Left on the first unit stays silent, and no
            // outer container tries in its place.
            done = true;
            switch (key) {
            case Qt::Key_Left:
                if (i > 0)
                    choose(rangeOf(units.at(i - 1)));
                break;
            case Qt::Key_Up:
                choose(own);
                break;
            case Qt::Key_Right:
                if (i + 1 < units.size())
                    choose(rangeOf(units.at(i + 1)));
                break;
            default:
                break;
            }
        }
        // No single unit equals the selection, for instance when it spans two. Inner containers
        // get here first, so the innermost one that holds it is chosen; the root accepts any
        // selection left over.
        if (!done && key == Qt::Key_Up && (type == OxTextUnitTypeCode::Text || holdsSelection(own))) {
            found = done = true;
            choose(own);
        }
    });
}

}}}} // namespace com::vorlen::lang::parser
