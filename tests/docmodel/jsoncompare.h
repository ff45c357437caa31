// Element JSON compared as readers see it: property objects carry ids of the writing context
// only, which a load or a rebuild hands out afresh and no reader uses.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace jsoncompare {

// The value with the "oid" of every property object removed; element and reference objects keep
// theirs.
inline QJsonValue withoutPropertyIds(const QJsonValue &v)
{
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue &item : v.toArray())
            out.append(withoutPropertyIds(item));
        return out;
    }
    if (!v.isObject())
        return v;
    QJsonObject o = v.toObject();
    if (!o.contains(QStringLiteral("pid")) && !o.value(QStringLiteral("type")).toString().startsWith(QStringLiteral("ref-")))
        o.remove(QStringLiteral("oid"));
    for (auto it = o.begin(); it != o.end(); ++it)
        it.value() = withoutPropertyIds(it.value());
    return o;
}

} // namespace jsoncompare
