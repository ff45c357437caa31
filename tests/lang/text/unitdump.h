// A compact text form of a markup unit tree, so that parse cases read as one table row each:
// runs "as written", style(name=value,...), inc(name), {block}, table{...}, *level, "," and ";"
// for the cell marks, + and - for the continue and break marks.
#pragma once

#include "lang/text/oxtextml.h"

#include <QStringList>

namespace unitdump {

using namespace com::vorlen::pinwell::ui::formula::text;

inline QString colorText(const QColor *c)
{
    if (!c)
        return "none";
    if (!c->isValid())
        return "invalid";
    return QString("%1 %2 %3 %4").arg(c->red()).arg(c->green()).arg(c->blue()).arg(c->alpha());
}

inline QString propertyText(const OxStyle *s, const QString &name)
{
    const auto flag = [](bool b) { return QString(b ? "true" : "false"); };
    if (name == "font")
        return s->font;
    if (name == "bold")
        return flag(s->bold);
    if (name == "italic")
        return flag(s->italic);
    if (name == "underline")
        return flag(s->underline);
    if (name == "overline")
        return flag(s->overline);
    if (name == "strike-out")
        return flag(s->strikeOut);
    if (name == "size")
        return QString::number(s->size);
    if (name == "margin")
        return QString::number(s->margin);
    if (name == "border")
        return QString::number(s->border);
    if (name == "padding")
        return QString::number(s->padding);
    if (name == "grid")
        return QString::number(s->grid);
    if (name == "letter-spacing")
        return QString::number(s->letterSpacing);
    if (name == "row-spacing")
        return QString::number(s->rowSpacing);
    if (name == "word-spacing")
        return QString::number(s->wordSpacing);
    if (name == "color")
        return colorText(s->color);
    if (name == "bk-color")
        return colorText(s->bkColor);
    if (name == "bd-color")
        return colorText(s->bdColor);
    if (name == "bg-color")
        return colorText(s->bgColor);
    return "?";
}

inline QString dump(OxTextBaseUnit *u);

inline QString dumpList(const QVector<OxTextBaseUnit *> *units)
{
    QStringList parts;
    for (OxTextBaseUnit *c : *units)
        parts << dump(c);
    return parts.join(' ');
}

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
