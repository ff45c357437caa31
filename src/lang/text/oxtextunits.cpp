/*
 * Builds and frees the units of the markup tree, maps property names to style fields, keeps the
 * row outline of a table and walks the tree. childUnits reaches a unit's children by its type
 * code, and walkUnits leaves it to the visitor whether and when to descend. Text, block and table
 * own the units in their lists, so deleting the root frees everything below it. In a table's
 * outline, layoutRows has to enter a row before layoutColumns can give it an extent.
 */
#include "lang/text/oxtextunits.h"

#include "lang/text/oxtextfeature.h"

namespace com { namespace vorlen { namespace lang { namespace parser {

// Needs the full type from oxtextfeature.h, since a delete through an incomplete type would not
// run its destructor properly.
OxElement::~OxElement() { delete feature; }

}}}} // namespace com::vorlen::lang::parser

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula { namespace text {

namespace {

// Goes down the tree by itself, as the destructor of each container in the list calls this again
// for its own units.
void deleteUnits(QVector<OxTextBaseUnit *> *units)
{
    if (!units)
        return;
    qDeleteAll(*units);
    delete units;
}

} // namespace

int OxTextBaseUnit::OxTextUnitType() const { return OxTextUnitTypeCode::BaseUnit; }

OxText::OxText() : style(new OxStyle), units(new QVector<OxTextBaseUnit *>) {}

OxText::~OxText()
{
    delete style;
    deleteUnits(units);
}

int OxText::OxTextUnitType() const { return OxTextUnitTypeCode::Text; }

OxPureText::OxPureText() : positions(new QVector<int>) {}

OxPureText::~OxPureText() { delete positions; }

int OxPureText::OxTextUnitType() const { return OxTextUnitTypeCode::PureText; }

OxStyle::OxStyle() : props(new QMap<QString, QString>) {}

// The colours and the font belong to this style alone, so sharing one of these pointers between
// two styles would free it twice.
OxStyle::~OxStyle()
{
    delete props;
    delete color;
    delete bkColor;
    delete bdColor;
    delete bgColor;
    delete fontCache;
}

int OxStyle::OxTextUnitType() const { return OxTextUnitTypeCode::Style; }

// The search compares the whole name, case included, and gives null for an unknown one. The result
// points into a static table, so it stays valid and must not be deleted. An entry sets only the
// member pointer that fits its kind, so callers must look at kind before using one.
const OxStyleProperty *OxStyleProperty::named(const QString &name)
{
    static const OxStyleProperty properties[] = {
        {"font", Family, nullptr, nullptr, nullptr},
        {"size", Number, &OxStyle::size, nullptr, nullptr},
        {"margin", Number, &OxStyle::margin, nullptr, nullptr},
        {"border", Number, &OxStyle::border, nullptr, nullptr},
        {"padding", Number, &OxStyle::padding, nullptr, nullptr},
        {"grid", Number, &OxStyle::grid, nullptr, nullptr},
        {"letter-spacing", Number, &OxStyle::letterSpacing, nullptr, nullptr},
        {"row-spacing", Number, &OxStyle::rowSpacing, nullptr, nullptr},
        {"word-spacing", Number, &OxStyle::wordSpacing, nullptr, nullptr},
        {"color", Colour, nullptr, nullptr, &OxStyle::color},
        {"bk-color", Colour, nullptr, nullptr, &OxStyle::bkColor},
        {"bd-color", Colour, nullptr, nullptr, &OxStyle::bdColor},
        {"bg-color", Colour, nullptr, nullptr, &OxStyle::bgColor},
        {"bold", Flag, nullptr, &OxStyle::bold, nullptr},
        {"italic", Flag, nullptr, &OxStyle::italic, nullptr},
        {"underline", Flag, nullptr, &OxStyle::underline, nullptr},
        {"overline", Flag, nullptr, &OxStyle::overline, nullptr},
        {"strike-out", Flag, nullptr, &OxStyle::strikeOut, nullptr},
    };
    for (const OxStyleProperty &p : properties) {
        if (name == QLatin1String(p.name))
            return &p;
    }
    return nullptr;
}

void OxStyleProperty::copy(OxStyle *to, const OxStyle *from) const
{
    switch (kind) {
    case Family:
        to->font = from->font;
        break;
    case Number:
        to->*number = from->*number;
        break;
    case Flag:
        to->*flag = from->*flag;
        break;
    case Colour:
        // The old colour goes before the new one is read, so from and to must be different styles.
        // A null colour is carried over as null.
        delete (to->*colour);
        to->*colour = from->*colour ? new QColor(*(from->*colour)) : nullptr;
        break;
    }
}

int OxContainer::OxTextUnitType() const { return OxTextUnitTypeCode::Container; }

int OxStyleContinue::OxTextUnitType() const { return OxTextUnitTypeCode::StyleContinue; }

int OxStyleBreak::OxTextUnitType() const { return OxTextUnitTypeCode::StyleBreak; }

OxBlock::OxBlock() : units(new QVector<OxTextBaseUnit *>) {}

OxBlock::~OxBlock() { deleteUnits(units); }

int OxBlock::OxTextUnitType() const { return OxTextUnitTypeCode::Block; }

OxTreeNode::OxTreeNode(int row, int x, int y, OxTextBaseUnit *unit)
    : unit(unit), row(row), x(x), y(y), children(new QVector<OxTreeNode *>)
{
}

// Frees the outline below this node but not the unit, which belongs to the table's list.
OxTreeNode::~OxTreeNode()
{
    qDeleteAll(*children);
    delete children;
}

// The outline's top node stands for no row: it has a null unit, and the rows at level 0 are its
// children.
OxTable::OxTable()
    : units(new QVector<OxTextBaseUnit *>), columnSizes(new QMap<int, int>), rowSizes(new QMap<int, int>),
      tree(new OxTreeNode(0, 0, 0, nullptr))
{
}

OxTable::~OxTable()
{
    deleteUnits(units);
    delete columnSizes;
    delete rowSizes;
    delete tree;
}

int OxTable::OxTextUnitType() const { return OxTextUnitTypeCode::Table; }

// Enters row a at level n, going down along the last child n times. Rows 0, 1 and 2 at levels 0, 1
// and 1 make 1 and 2 children of 0; a row 3 at level 0 then stands beside 0. A negative level is
// ignored.
void OxTable::layoutRows(int a, int n, int x, int y, OxTextBaseUnit *u)
{
    if (n < 0)
        return;
    OxTreeNode *node = tree;
    while (n > 0) {
        if (node->children->isEmpty())
            return; // deeper than the outline reaches: the row stays out of it
        OxTreeNode *last = node->children->last();
        if (last->row == a) {
            // entered before at a shallower level (its next-row mark): replaced here
            node->children->removeLast();
            delete last;
            // n stays as it is, because the step down is still to be made from the sibling before.
            // If row 4 was entered at level 0 and now comes at level 1, it is removed there and
            // put under row 3; with no sibling left, the next pass returns.
            continue;
        }
        node = last;
        --n;
    }
    // The same row at the same level is updated in place, so its children and extent survive.
    if (!node->children->isEmpty() && node->children->last()->row == a) {
        OxTreeNode *last = node->children->last();
        last->x = x;
        last->y = y;
        last->unit = u;
    } else {
        node->children->append(new OxTreeNode(a, x, y, u));
    }
}

void OxTable::layoutColumns(int a, int v)
{
    OxTreeNode *node = tree;
    // The chain of last children ends at the row entered most recently, the only one that can get
    // an extent.
    while (!node->children->isEmpty())
        node = node->children->last();
    // The top node also carries row 0, so without the first test an empty outline would take the
    // extent of row 0 itself.
    if (node != tree && node->row == a)
        node->extent = v;
}

int OxTreeLevel::OxTextUnitType() const { return OxTextUnitTypeCode::TreeLevel; }

int OxNextCol::OxTextUnitType() const { return OxTextUnitTypeCode::NextCol; }

int OxNextRow::OxTextUnitType() const { return OxTextUnitTypeCode::NextRow; }

// The list still belongs to the unit. Null means that the unit is null or of a type without
// children, which differs from a container with an empty list.
QVector<OxTextBaseUnit *> *childUnits(OxTextBaseUnit *unit)
{
    if (!unit)
        return nullptr;
    switch (unit->OxTextUnitType()) {
    case OxTextUnitTypeCode::Text:
        return static_cast<OxText *>(unit)->units;
    case OxTextUnitTypeCode::Block:
        return static_cast<OxBlock *>(unit)->units;
    case OxTextUnitTypeCode::Table:
        return static_cast<OxTable *>(unit)->units;
    default:
        return nullptr;
    }
}

void walkUnits(OxTextBaseUnit *unit,
               const std::function<void(OxTextBaseUnit *, const std::function<void(OxTextBaseUnit *)> &)> &visitor)
{
    if (!visitor)
        return;
    // A null unit is passed on as well, so the visitor has to test for it. The continuation holds
    // the visitor by reference and must not be kept beyond the walk.
    visitor(unit, [&visitor](OxTextBaseUnit *u) { walkUnits(u, visitor); });
}

}}}}}} // namespace com::vorlen::pinwell::ui::formula::text
