// Element trees read from outside JSON: a tree read without errors holds every element it
// registered and survives a save and a reload; the filtered reader's elements are freed whole.
#include <QJsonDocument>

#include "fuzzinput.h"

#include "docmodel/framework/testmodel.h"
#include "docmodel/framework/treejson.h"

using namespace testmodel;
using com::vorlen::serialize::SerializeContext;
using treejson::unheldIds;
using treejson::withoutPropertyIds;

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
            if (!unheldIds(root, fresh).isEmpty())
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
