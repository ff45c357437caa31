// The unit tree of a parsed markup text: one OxText root holding text runs, style marks,
// blocks, includes, tables and table marks in source order. Layout fills each unit's feature;
// painting, measuring and the editor's source operations read the tree afterwards. A tree is
// built per parse and deleted whole through its root.
#pragma once

#include <QColor>
#include <QFont>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>
#include <functional>

namespace com { namespace vorlen { namespace lang { namespace parser {
class MyNode;
}}}} // namespace com::vorlen::lang::parser

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula { namespace text {
class OxTextFeature;
}}}}}} // namespace com::vorlen::pinwell::ui::formula::text

namespace com { namespace vorlen { namespace lang { namespace parser {

// Anything that layout gives a geometry record.
class OxElement : public QObject {
public:
    OxElement() = default;
    ~OxElement() override; // deletes the feature

    com::vorlen::pinwell::ui::formula::text::OxTextFeature *feature = nullptr; // owned
};

}}}} // namespace com::vorlen::lang::parser

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula { namespace text {

using com::vorlen::lang::parser::MyNode;
using com::vorlen::lang::parser::OxElement;

// The type codes that walks over a unit tree switch on (3 belongs to no class).
struct OxTextUnitTypeCode {
    enum : int {
        BaseUnit = 1,
        Text = 2,
        Container = 4,
        Block = 5,
        Style = 6,
        StyleContinue = 7,
        StyleBreak = 8,
        PureText = 9,
        Table = 10,
        TreeLevel = 11,
        NextCol = 12,
        NextRow = 13,
    };
};

class OxTextBaseUnit : public OxElement {
public:
    OxTextBaseUnit() = default;
    virtual int OxTextUnitType() const;

    MyNode *node = nullptr; // the parse-tree node the unit was built from; not owned
};

class OxStyle;

// The root of a unit tree.
class OxText : public OxTextBaseUnit {
public:
    OxText();
    ~OxText() override;
    int OxTextUnitType() const override;

    OxStyle *style;                    // the text's root style, owned
    QVector<OxTextBaseUnit *> *units;  // top-level units in source order, owned
};

class OxTextUnit : public OxTextBaseUnit {
};

class OxPureText : public OxTextUnit {
public:
    OxPureText();
    ~OxPureText() override;
    int OxTextUnitType() const override;

    QString text;            // as written: markers and escapes included
    QVector<int> *positions; // line tops filled by layout, owned
};

// A style mark "\<. ... >", and the root style of a text.
class OxStyle : public OxTextUnit {
public:
    OxStyle();
    ~OxStyle() override;
    int OxTextUnitType() const override;

    int margin = 0;
    int border = 1;
    int padding = 0;
    int grid = 1;
    QMap<QString, QString> *props; // names of the properties the style carries, owned
    QString font;
    int size = 16;
    int letterSpacing = 0;
    int rowSpacing = 0;
    int wordSpacing = 0;
    QColor *color = nullptr;   // owned, null when not given
    QColor *bkColor = nullptr; // owned
    QColor *bdColor = nullptr; // owned
    QColor *bgColor = nullptr; // owned
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool overline = false;
    bool strikeOut = false;
    QFont *fontCache = nullptr; // owned, built by the cascade
};

// A property that style marks can give, by its name in the markup ("font", "size", "bk-color",
// ...), with the field of OxStyle that holds it: the family, an int, a flag or a colour.
struct OxStyleProperty {
    enum Kind { Family, Number, Flag, Colour };
    const char *name;
    Kind kind;
    int OxStyle::*number;
    bool OxStyle::*flag;
    QColor *OxStyle::*colour;

    // The property of that name, or null.
    static const OxStyleProperty *named(const QString &name);
    // Copies the property's value from one style to another; a colour as a copy of its own.
    void copy(OxStyle *to, const OxStyle *from) const;
};

// An include "\<inc:"name">".
class OxContainer : public OxTextUnit {
public:
    int OxTextUnitType() const override;

    QString name; // as written, escapes not resolved
};

class OxStyleContinue : public OxTextUnit {
public:
    int OxTextUnitType() const override;
};

class OxStyleBreak : public OxTextUnit {
public:
    int OxTextUnitType() const override;
};

class OxBlock : public OxTextUnit {
public:
    OxBlock();
    ~OxBlock() override;
    int OxTextUnitType() const override;

    QVector<OxTextBaseUnit *> *units; // owned
};

// A node of a table's outline: one per row that takes part in it.
class OxTreeNode : public QObject {
public:
    OxTreeNode(int row, int x, int y, OxTextBaseUnit *unit);
    ~OxTreeNode() override; // deletes the subtree

    int extent = 30;
    OxTextBaseUnit *unit; // the row's tree-level mark, or null; not owned
    int row;
    int x;
    int y;
    QVector<OxTreeNode *> *children; // rows one level deeper, owned
};

class OxTable : public OxTextUnit {
public:
    OxTable();
    ~OxTable() override;
    int OxTextUnitType() const override;
    // Places row a in the outline under the newest row of level n - 1.
    virtual void layoutRows(int a, int n, int x, int y, OxTextBaseUnit *u);
    // Sets the outline height of the newest row when it is row a.
    virtual void layoutColumns(int a, int v);

    QVector<OxTextBaseUnit *> *units; // marks and units flat, in source order, owned
    int column = 0;
    int row = 0;
    QMap<int, int> *columnSizes; // column index to content width, owned
    QMap<int, int> *rowSizes;    // row index to content height, owned
    OxTreeNode *tree;            // root of the outline, owned
};

class OxTableUnit : public OxTextUnit {
};

class OxTreeLevel : public OxTableUnit {
public:
    int OxTextUnitType() const override;

    int level = 0; // number of stars
};

class OxNextCol : public OxTableUnit {
public:
    int OxTextUnitType() const override;
};

class OxNextRow : public OxTableUnit {
public:
    int OxTextUnitType() const override;
};

// The child list of a container unit (root, block, table), or null for the others.
QVector<OxTextBaseUnit *> *childUnits(OxTextBaseUnit *unit);

// Calls visitor(unit, cont) once; cont(u) walks u with the same visitor. The visitor decides
// which children are walked and in which order.
void walkUnits(OxTextBaseUnit *unit,
               const std::function<void(OxTextBaseUnit *, const std::function<void(OxTextBaseUnit *)> &)> &visitor);

}}}}}} // namespace com::vorlen::pinwell::ui::formula::text
