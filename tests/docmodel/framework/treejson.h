// Checks on element trees and their JSON that several tests share.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QScopedPointer>

#include "docmodel/framework/documentelement.h"
#include "docmodel/framework/serializecontext.h"

namespace treejson {

// The JSON with the "oid" of every property object taken out: properties get their ids afresh
// in each context that writes them, and no reader uses them.
inline QJsonValue withoutPropertyIds(const QJsonValue &v)
{
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue &x : v.toArray())
            out.append(withoutPropertyIds(x));
        return out;
    }
    if (!v.isObject())
        return v;
    QJsonObject o = v.toObject();
    if (!o.contains("pid") && !o.value("type").toString().startsWith("ref-"))
        o.remove("oid");
    for (auto it = o.begin(); it != o.end(); ++it)
        it.value() = withoutPropertyIds(it.value());
    return o;
}

// The ids of the elements registered in c that root does not hold through owners (root itself
// is held).
inline QList<int> unheldIds(com::vorlen::doc::NewDocumentElement *root, com::vorlen::serialize::SerializeContext *c)
{
    using com::vorlen::doc::NewDocumentElement;
    QList<int> out;
    QScopedPointer<QVector<int>> ids(c->ids());
    for (int id : *ids) {
        auto *e = dynamic_cast<NewDocumentElement *>(c->objectOf(id));
        if (!e || e->kind() != com::vorlen::doc::KindOwner)
            continue;
        NewDocumentElement *p = e;
        while (p && p != root)
            p = p->owner();
        if (!p)
            out.append(id);
    }
    return out;
}

} // namespace treejson
