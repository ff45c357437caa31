// A compact text form of a markup unit tree, so that parse cases read as one table row each:
// runs "as written", style(name=value,...), inc(name), {block}, table{...}, *level, "," and ";"
// for the cell marks, + and - for the continue and break marks.
#pragma once

#include "lang/text/oxtextml.h"

#include <QStringList>

namespace unitdump {

using namespace com::vorlen::pinwell::ui::formula::text;

// Keeps a null pointer ("none") apart from an invalid colour ("invalid"); a valid opaque red reads
// "255 0 0 255", alpha last.
inline QString colorText(const QColor *c)
{
    if (!c)
        return "none";
    if (!c->isValid())
        return "invalid";
    return QString("%1 %2 %3 %4").arg(c->red()).arg(c->green()).arg(c->blue()).arg(c->alpha());
}

// Finds the property's table entry by name, then reads the field of the style through the member
// pointer that the entry's kind selects. A name without an entry gives "?".
inline QString propertyText(const OxStyle *s, const QString &name)
{
    const OxStyleProperty *p = OxStyleProperty::named(name);
    if (!p)
        return "?";
    switch (p->kind) {
    case OxStyleProperty::Family:
        return s->font;
    case OxStyleProperty::Number:
        return QString::number(s->*p->number);
    case OxStyleProperty::Flag:
        return s->*p->flag ? "true" : "false";
    case OxStyleProperty::Colour:
        return colorText(s->*p->colour);
    }
    return "?";
}

// Declared ahead because dumpList and dump call each other to descend the tree.
inline QString dump(OxTextBaseUnit *u);

// The list itself must not be null. An empty one gives an empty string, so an empty block reads
// "{}".
inline QString dumpList(const QVector<OxTextBaseUnit *> *units)
{
    QStringList parts;
    for (OxTextBaseUnit *c : *units)
        parts << dump(c);
    return parts.join(' ');
}

// The casts are unchecked and rest on the type code matching the object's real class. A Text unit
// adds no brackets of its own, only its children joined by spaces.
inline QString dump(OxTextBaseUnit *u)
{
    switch (u->OxTextUnitType()) {
    case OxTextUnitTypeCode::Text:
        return dumpList(static_cast<OxText *>(u)->units);
    case OxTextUnitTypeCode::PureText:
        return '"' + static_cast<OxPureText *>(u)->text + '"';
    case OxTextUnitTypeCode::Style: {
        auto *s = static_cast<OxStyle *>(u);
        QStringList props;
        // The names come from props but the values from the style's own fields, so a property
        // missing from props is not written, whatever its field holds.
        for (const QString &name : s->props->keys())
            props << name + '=' + propertyText(s, name);
        return "style(" + props.join(',') + ')';
    }
    case OxTextUnitTypeCode::Container:
        return "inc(" + static_cast<OxContainer *>(u)->name + ')';
    case OxTextUnitTypeCode::Block:
        return '{' + dumpList(static_cast<OxBlock *>(u)->units) + '}';
    case OxTextUnitTypeCode::Table:
        return "table{" + dumpList(static_cast<OxTable *>(u)->units) + '}';
    case OxTextUnitTypeCode::TreeLevel:
        return '*' + QString::number(static_cast<OxTreeLevel *>(u)->level);
    case OxTextUnitTypeCode::NextCol:
        return ",";
    case OxTextUnitTypeCode::NextRow:
        return ";";
    case OxTextUnitTypeCode::StyleContinue:
        return "+";
    case OxTextUnitTypeCode::StyleBreak:
        return "-";
    default:
        return "?";
    }
}

} // namespace unitdump
