// Element trees read from outside JSON: a tree read without errors holds every element it
// registered and survives a save and a reload; the filtered reader's elements are freed whole.
#include <QCoreApplication>
#include <QJsonDocument>

#include "fuzzinput.h"

#include "docmodel/framework/testmodel.h"

using namespace testmodel;
using com::vorlen::serialize::SerializeContext;

namespace {

bool holdsEverything(NewDocumentElement *root, SerializeContext *c)
{
    QScopedPointer<QVector<int>> ids(c->ids());
    for (int id : *ids) {
        auto *e = dynamic_cast<NewDocumentElement *>(c->objectOf(id));
        if (!e || e->kind() != KindOwner)
            continue;
        NewDocumentElement *p = e;
        while (p && p != root)
            p = p->owner();
        if (!p)
            return false;
    }
    return true;
}

// Property objects carry ids of the writing context only; readers never use them.
QJsonValue withoutPropertyIds(const QJsonValue &v)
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument doc = fuzzinput::parseJson(data, size);
    if (doc.isNull())
        return 0;
    {
        TestUtil u;
        SerializeContext *fresh = new SerializeContext();
        NewDocumentElement *root = u.readTree(doc.object(), fresh, nullptr);
        if (root) {
            if (!holdsEverything(root, fresh))
                abort();
            const QJsonValue saved = u.elementToJson(root, fresh);
            SerializeContext again;
            NewDocumentElement *reread = u.readTree(saved.toObject(), &again, nullptr);
            if (!reread)
                abort();
            if (withoutPropertyIds(u.elementToJson(reread, &again)) != withoutPropertyIds(saved))
                abort();
            reread->removeOnce();
            root->removeOnce();
        }
        delete fresh;
    }
    {
        // The filtered reader, as a paste reads the clipboard.
        TestUtil u;
        SerializeContext pasted;
        const QJsonArray items = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
        for (const QJsonValue &item : items) {
            NewDocumentElement *e = u.jsonToOwnedElement2(item, &pasted);
            if (e && e->kind() == KindPlaceholder)
                delete e;
        }
        u.resolveAll(&pasted);
        u.discardElements(&pasted);
    }
    return 0;
}
