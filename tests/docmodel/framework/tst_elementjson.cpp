// The JSON form of element trees: deep, shallow and filtered writers, the readers with
// placeholders, and malformed input.
#include <QJsonDocument>
#include <QtTest>

#include "testmodel.h"
#include "treejson.h"

using namespace com::vorlen::doc;
using com::vorlen::graphic::Rect;
using com::vorlen::serialize::SerializeContext;
using namespace testmodel;
using treejson::unheldIds;
using treejson::withoutPropertyIds;

// Builds one sample tree before each test and checks its JSON form in both directions. The tree
// and its ids live with the fixture's util. A test writes the tree with the deep, shallow or
// filtered writer, or starts from hand-made JSON, and reads into a second util or context so that
// the two sets of ids stay apart. Reading leaves placeholders where a target has not been met yet,
// so resolveAll() has to run before references are compared or read errors are judged. The
// data-driven tests at the end feed broken JSON and check what is kept, what is dropped and
// whether an error is reported.
class TstElementJson : public QObject {
    Q_OBJECT

private:
    // Made by init() and deleted by cleanup(), so ids and elements do not carry over between tests
    // or data rows.
    TestUtil *u = nullptr;
    TRoot *root = nullptr;
    // Plain pointers into the tree, whose lists hold the elements. A test that removes one of them
    // must not use its pointer afterwards.
    TItem *a = nullptr, *a1 = nullptr, *a2 = nullptr, *b = nullptr;
    TLink *link = nullptr;

private slots:
    // A tree with every container kind; a's buddy is b, which the file holds after a.
    void init()
    {
        u = new TestUtil();
        root = new TRoot();
        root->setUtil(u);
        // The values differ from the ones a new root starts with, where other tests here show
        // these: caption "root", mode ModeOn, props title "untitled". A reader that skipped a
        // member would leave the start value and fail the comparison.
        root->caption->set("tree");
        root->count->set(-12);
        root->ratio->set(2.25);
        root->flag->set(false);
        // 2^40 = 1099511627776 does not fit in 32 bits, so a cut to int would show. It is below
        // 2^53, so even a JSON number held as a double keeps it exactly.
        root->big->set(Q_UINT64_C(1) << 40);
        root->area->set(new Rect(-5, 6, 70, 80));
        root->color->set(new QColor(1, 2, 3, 4));
        root->mode->set(ModeAuto);
        // Set away from its starting text "scratch", so that finding the starting text after a
        // round trip proves the value was not carried.
        root->scratch->set("not saved");
        root->props()->title->set("props title");
        a = u->addItem(root->items(), "a");
        b = u->addItem(root->items(), "b");
        a1 = u->addItem(a->children(), "a1");
        a2 = u->addItem(a->children(), "a2");
        a->buddy()->set(b);
        // Points backwards in tree order, since a1 sits under a, which is written before b.
        // Together with a's buddy this gives one forward and one backward reference.
        b->buddy()->set(a1);
        link = u->addLink(root, a1, b);
        // The order b, a is the reverse of the tree order, so a reader that sorted the entries or
        // followed the tree would be caught.
        link->via()->append(b);
        link->via()->append(a);
        root->favorite()->set(b);
        root->picks()->append(a2);
        root->picks()->append(b);
        // Filled for the same reason as scratch: the read tree must show an empty cache although
        // this one holds an item.
        root->cache()->append(a);
    }
    // Runs after a failed check too, because a failing macro only returns from the test function.
    // The tree goes first, while the util it was given by setUtil() still exists.
    void cleanup()
    {
        root->removeOnce();
        delete u;
    }

    void roundTripKeepsIdsValuesOrdersAndTargets()
    {
        const QJsonValue written = u->elementToJson(root, u->context);
        // Through text, as a file would carry it.
        const QJsonObject parsed = QJsonDocument::fromJson(QJsonDocument(written.toObject()).toJson()).object();

        // A second util with its own context, so the ids from the JSON meet no elements of the
        // original tree.
        TestUtil v;
        auto *r = static_cast<TRoot *>(v.jsonToOwnedElement(parsed, v.context));
        QVERIFY(r);
        auto *ra = r->items()->at(0);
        // The two kind checks must come before resolveAll(). The reader links a reference at once
        // if its target is already registered, and puts a placeholder there otherwise; afterwards
        // both cases look the same.
        QCOMPARE(ra->buddy()->target()->kind(), int(KindPlaceholder)); // b comes later in the file
        auto *rb1 = r->items()->at(1);
        QCOMPARE(rb1->buddy()->target()->kind(), int(KindOwner)); // a1 came earlier
        v.resolveAll(v.context);

        // The reader takes over the ids found in the JSON instead of handing out new ones. The
        // comparison of the rewritten text further down relies on this, since only property ids
        // are left out of it.
        QCOMPARE(r->oid(), root->oid());
        QCOMPARE(r->caption->get(), QString("tree"));
        QCOMPARE(r->count->get(), -12);
        QCOMPARE(r->ratio->get(), 2.25);
        QCOMPARE(r->flag->get(), false);
        QCOMPARE(r->big->get(), Q_UINT64_C(1) << 40);
        QVERIFY(r->area->get()->equals(root->area->get()));
        QCOMPARE(*r->color->get(), QColor(1, 2, 3, 4));
        QCOMPARE(r->mode->value(), ModeAuto);
        QCOMPARE(r->scratch->get(), QString("scratch")); // not persistent: default
        QCOMPARE(r->props()->title->get(), QString("props title"));
        QCOMPARE(r->cache()->count(), 0); // not persistent box: default

        QCOMPARE(r->items()->count(), 2);
        auto *rb = r->items()->at(1);
        QCOMPARE(ra->oid(), a->oid());
        QCOMPARE(rb->oid(), b->oid());
        QCOMPARE(ra->label->get(), QString("a"));
        QCOMPARE(ra->children()->count(), 2);
        QCOMPARE(ra->children()->at(0)->oid(), a1->oid());
        QCOMPARE(ra->children()->at(1)->oid(), a2->oid());
        QCOMPARE(ra->children()->at(0)->owner(), ra->children());
        // Compares pointers, not ids: the placeholder must have been replaced by the very element
        // that the items list holds.
        QCOMPARE(ra->buddy()->get(), rb);
        QCOMPARE(rb->buddy()->get(), ra->children()->at(0));
        QCOMPARE(r->favorite()->get(), rb);
        QCOMPARE(r->picks()->list(), (QVector<TItem *>{ra->children()->at(1), rb}));
        TLink *rl = r->links()->at(0);
        QCOMPARE(rl->from()->get(), ra->children()->at(0));
        QCOMPARE(rl->to()->get(), rb);
        QCOMPARE(rl->via()->list(), (QVector<TItem *>{rb, ra}));
        QCOMPARE(rl->weight->get(), 1.5);
        // The target knows who refers to it, and the entry must be there exactly once. The removal
        // below depends on such links back from the target.
        QCOMPARE(rb->referrerList.count(r->picks()), 1);

        // Writing the read tree again gives the same text, property ids aside.
        QCOMPARE(withoutPropertyIds(v.elementToJson(r, v.context)), withoutPropertyIds(written));
        // The read tree is a live tree: removal reaches its dependent link.
        rb->removeOnce();
        // The link goes because its "to" end was b, while the plain reference favorite is merely
        // cleared.
        QCOMPARE(r->links()->count(), 0);
        QVERIFY(!r->favorite()->get());
        r->removeOnce();
    }

    // Ids are given out on first use and then stay. The second write into the same context must
    // produce equal JSON and leave the counter where it was, which is why the counter is read
    // between the two writes.
    void writingAssignsIdsOnceAndToPropertiesAndTargets()
    {
        SerializeContext c;
        QJsonValue first = u->elementToJson(root, &c);
        int counter = c.counter();
        QCOMPARE(u->elementToJson(root, &c), first);
        QCOMPARE(c.counter(), counter);
        QVERIFY(c.contains(root->caption));
        QVERIFY(c.contains(b));
        TItem *fresh = u->addItem(root->items(), "fresh");
        // Asking for the id of an element the context has not met registers it under the next
        // number, so with a counter of 40 the new item gets 41.
        QCOMPARE(c.idOf(fresh), counter + 1);
        // The root has no holder, which is written as "pid" 0.
        QCOMPARE(first.toObject().value("pid").toInt(), 0);
        QJsonObject item = first.toObject().value("items").toArray().at(0).toObject();
        QCOMPARE(item.value("pid").toInt(), c.idOf(root)); // the holder, not the list
        QCOMPARE(first.toObject().value("props").toObject().value("pid").toInt(), c.idOf(root));
    }

    void propertyObjects()
    {
        QJsonObject json = u->elementToJson(root, u->context).toObject();
        QJsonObject area = json.value("area").toObject();
        QCOMPARE(area.value("type").toString(), QString("Rect"));
        // Rect and Color put their parts directly into the property object, where the simple types
        // use a "value" member.
        QVERIFY(!area.contains("value"));
        // toInt() gives 0 for a missing member, so the non-zero numbers set in init() also prove
        // that the members are there.
        QCOMPARE(area.value("left").toInt(), -5);
        QCOMPARE(area.value("top").toInt(), 6);
        QCOMPARE(area.value("width").toInt(), 70);
        QCOMPARE(area.value("height").toInt(), 80);
        QJsonObject color = json.value("color").toObject();
        QCOMPARE(color.value("type").toString(), QString("Color"));
        QVERIFY(!color.contains("value"));
        QCOMPARE(color.value("red").toInt(), 1);
        QCOMPARE(color.value("green").toInt(), 2);
        QCOMPARE(color.value("blue").toInt(), 3);
        QCOMPARE(color.value("alpha").toInt(), 4);
        QCOMPARE(json.value("mode").toObject().value("type").toString(), QString("TMode"));
        // The enumerator ModeAuto is written as the text "Auto", without its prefix.
        QCOMPARE(json.value("mode").toObject().value("value"), QJsonValue("Auto"));
        // Comparing the whole object also catches an extra member, which checks of single members
        // would miss.
        QCOMPARE(json.value("count").toObject(),
                 (QJsonObject{{"oid", root->count->oid()}, {"type", "int"}, {"value", -12}}));
        // Compared as a QJsonValue because toBool() would also give false for a missing member.
        QCOMPARE(json.value("flag").toObject().value("value"), QJsonValue(false));
        QCOMPARE(json.value("big").toObject().value("type").toString(), QString("ulong"));
        QCOMPARE(json.value("caption").toObject().value("type").toString(), QString("String"));
        QVERIFY(!json.contains("scratch"));
        QVERIFY(!json.contains("cache"));
        // A reference carries the target's id and its type with "ref-" in front, and nothing else
        // of the target.
        QCOMPARE(json.value("favorite").toObject(), (QJsonObject{{"oid", b->oid()}, {"type", "ref-TItem"}}));
        QCOMPARE(json.value("type").toString(), QString("TRoot"));
    }

    void emptyReferenceIsNullDeepAndEmptyObjectFiltered()
    {
        root->favorite()->set(nullptr);
        QJsonObject deep = u->elementToJson(root, u->context).toObject();
        // isNull() is false for a missing member, which Qt reports as undefined. So the deep
        // writer must write the member, with null in it.
        QVERIFY(deep.value("favorite").isNull());
        // The filtered writer notes in the context what it has written, so it gets a new one here.
        SerializeContext c;
        QJsonObject filtered = u->elementToJsonFiltered(root, &c).toObject();
        QCOMPARE(filtered.value("favorite"), QJsonValue(QJsonObject()));
        // Both spellings of "no target" must read back as an empty reference without counting as a
        // read error.
        for (const QJsonObject &json : {deep, filtered}) {
            TestUtil v;
            auto *r = static_cast<TRoot *>(v.jsonToOwnedElement2(json, v.context));
            v.resolveAll(v.context);
            QVERIFY(!r->favorite()->get());
            QVERIFY(!v.context->hasReadErrors());
            v.discardElements(v.context);
        }
    }

    // The shallow form keeps properties and the props box, and drops the owner lists, the
    // reference and the reference list of the root. The dependent references of a link stay, as
    // the second half shows.
    void shallowWriterLeavesListsAndReferencesOut()
    {
        QJsonObject json = u->elementToJsonShallow(root, u->context).toObject();
        QVERIFY(json.contains("props"));
        QVERIFY(json.contains("caption"));
        QVERIFY(!json.contains("items"));
        QVERIFY(!json.contains("links"));
        QVERIFY(!json.contains("favorite"));
        QVERIFY(!json.contains("picks"));
        QJsonObject l = u->elementToJsonShallow(link, u->context).toObject();
        QVERIFY(l.contains("from") && l.contains("to") && l.contains("via") && l.contains("tag"));
        // A list is not an element, so the shallow writer gives null for it, as it does for a null
        // pointer. The filtered writer differs: it accepts a list and returns an array.
        QVERIFY(u->elementToJsonShallow(root->items(), u->context).isNull());
        QVERIFY(u->elementToJsonShallow(nullptr, u->context).isNull());
    }

    void filteredWriterWritesEachElementInFullOnce()
    {
        SerializeContext c;
        root->picks()->append(b); // b twice
        // The list is now a2, b, b, so three entries are expected: a2 in full, b in full, then b
        // as a reference.
        QJsonArray picks = u->elementToJsonFiltered(root->picks(), &c).toArray();
        QCOMPARE(picks.size(), 3);
        QCOMPARE(picks.at(1).toObject().value("type").toString(), QString("TItem"));
        QCOMPARE(picks.at(2).toObject(), (QJsonObject{{"oid", c.idOf(b)}, {"type", "ref-TItem"}}));
        // a2 came first: its holder a got an id only as its "pid" and is still written in full.
        QJsonObject first = picks.at(0).toObject();
        QCOMPARE(first.value("pid").toInt(), c.idOf(a));
        // Having an id is not the same as having been written. An element known only through a
        // "pid" waits in unwrittenList, and without that record the later write of a would shrink
        // to a reference with no full text anywhere.
        QVERIFY(c.unwrittenList.contains(a));
        QJsonObject full = u->elementToJsonFiltered(a, &c).toObject();
        QCOMPARE(full.value("type").toString(), QString("TItem"));
        QCOMPARE(full.value("oid").toInt(), c.idOf(a));
        QVERIFY(!c.unwrittenList.contains(a));
        // b's buddy a1 was carried along in full with b; a2 came first: both are references now.
        QJsonArray children = full.value("children").toArray();
        QCOMPARE(children.at(0).toObject(), (QJsonObject{{"oid", c.idOf(a1)}, {"type", "ref-TItem"}}));
        QCOMPARE(children.at(1).toObject(), (QJsonObject{{"oid", c.idOf(a2)}, {"type", "ref-TItem"}}));
        QCOMPARE(picks.at(1).toObject().value("buddy").toObject().value("type").toString(), QString("TItem"));
        // The previous call wrote a in full and took it off unwrittenList, so the same call now
        // gives a reference.
        QCOMPARE(u->elementToJsonFiltered(a, &c).toObject().value("type").toString(), QString("ref-TItem"));
    }

    void filteredWriterHonoursTheFilter()
    {
        SerializeContext c;
        // The filter returns true for what may be written. It is set before the first write and
        // compares with the pointers that init() filled.
        c.setFilter([this](com::vorlen::serialize::DocumentElement *e) { return e != b && e != root; });
        QJsonArray picks = u->elementToJsonFiltered(root->picks(), &c).toArray();
        QCOMPARE(picks.size(), 1); // b left out
        QCOMPARE(picks.at(0).toObject().value("pid").toInt(), c.idOf(a));
        QJsonObject item = u->elementToJsonFiltered(a, &c).toObject();
        QCOMPARE(item.value("pid").toInt(), 0); // the holder is rejected
        QCOMPARE(item.value("buddy"), QJsonValue(QJsonObject())); // target rejected
        QJsonArray via = u->elementToJsonFiltered(link->via(), &c).toArray();
        QCOMPARE(via.size(), 2); // dependent-reference lists keep every entry
        // via holds b, then a. The rejected b leaves a null in its place, so a keeps its position,
        // whereas picks closed the gap and shrank to one entry.
        QVERIFY(via.at(0).isNull());
        QVERIFY(u->elementToJsonFiltered(root, &c).isNull());
    }

    // A copy written with the filtered writer reads back, with its targets, into a new context.
    void filteredCopyReadsBack()
    {
        // One context serves both writes, so an element carried along with the link is not written
        // in full a second time and its id means the same in both values.
        SerializeContext c;
        QJsonArray items;
        items.append(u->elementToJsonFiltered(link, &c));
        items.append(u->elementToJsonFiltered(a, &c));
        TestUtil v;
        SerializeContext pasted;
        QList<NewDocumentElement *> read;
        // Both values go into the same new context before anything is resolved, because a
        // reference in one may have its target in the other.
        for (const QJsonValue &x : items)
            read.append(v.jsonToOwnedElement2(x, &pasted));
        v.resolveAll(&pasted);
        QVERIFY(!pasted.hasReadErrors());
        auto *rl = static_cast<TLink *>(read[0]);
        auto *ra = static_cast<TItem *>(read[1]);
        QCOMPARE(rl->from()->get()->label->get(), QString("a1"));
        // Same pointer: the link's end and a's first child were read as one element, not as two
        // copies.
        QCOMPARE(rl->from()->get(), ra->children()->at(0));
        QCOMPARE(rl->to()->get()->label->get(), QString("b"));
        QCOMPARE(ra->buddy()->get(), rl->to()->get());
        QCOMPARE(ra->children()->count(), 2);
        // b came in full as the link's target and no owner took it: the filtered reader hands
        // it to the caller, and a paste merges it into the tree with the rest.
        auto *target = new TRoot();
        target->setUtil(&v);
        // The receiving root gets its util before the merge. Afterwards unheldIds() must be empty,
        // which shows that b has found an owner too.
        v.mergeContext(target, &pasted);
        QVERIFY(!pasted.hasReadErrors());
        QCOMPARE(unheldIds(target, &pasted), QList<int>());
        target->removeOnce();
    }

    // The reader of a file refuses a tree that holds an element nowhere, and frees what it read.
    void loadRefusesElementsHeldByNothing_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("reference") << R"({"oid": 1, "type": "TRoot", "favorite": {"oid": 5, "type": "TItem"}})";
        QTest::newRow("dependent reference")
            << R"({"oid": 1, "type": "TRoot", "links": [{"oid": 3, "type": "TLink", "from": {"oid": 5, "type": "TItem"}, "to": {"oid": 5, "type": "ref-TItem"}}]})";
    }
    // malformedInput() feeds the same JSON to the lower-level reader, which returns the root and
    // only reports the error. readTree() returns null instead.
    void loadRefusesElementsHeldByNothing()
    {
        QFETCH(QString, json);
        TestUtil v;
        SerializeContext fresh;
        QVERIFY(!v.readTree(QJsonDocument::fromJson(json.toUtf8()).object(), &fresh, nullptr));
        QVERIFY(fresh.hasReadErrors());
        // ids() returns a vector that the caller must delete, hence the scoped pointer. Size 0
        // means that the refused tree left nothing registered in the context.
        QCOMPARE(QScopedPointer<QVector<int>>(fresh.ids())->size(), 0);
    }

    void enumTextThatNoEnumeratorHasLeavesTheValue()
    {
        TestUtil v;
        auto *r = static_cast<TRoot *>(v.jsonToOwnedElement(
            QJsonObject{{"oid", 2}, {"type", "TRoot"}, {"mode", QJsonObject{{"type", "TMode"}, {"value", "Sideways"}}}},
            v.context));
        // ModeOn is what a new root starts with. Unlike a number property, which falls to 0 on an
        // unusable value, the enum keeps what it had.
        QCOMPARE(r->mode->value(), ModeOn);
        r->removeOnce();
    }

    void propertyFallbacks()
    {
        // There are two kinds of failure. A member that is not an object leaves the property as it
        // was, so caption stays "root"; an object with an unusable "value" overwrites it, so count
        // becomes 0.
        const QJsonObject json{
            {"oid", 2},
            {"type", "TRoot"},
            {"caption", 5},                                            // not an object: kept
            {"count", QJsonObject{{"value", "x"}}},                    // not a number: 0
            {"ratio", QJsonObject{{"value", true}}},                   // 0
            {"flag", QJsonObject{{"value", 1}}},                       // not a boolean: false
            {"big", QJsonObject{{"value", -1}}},                       // signed form of the maximum
            {"area", QJsonObject{{"left", "a"}, {"top", 3e12}}},       // clamped, 0 when missing
            {"color", QJsonObject{{"red", 999}, {"green", -5}, {"blue", 7.9}}}, // clamped, alpha 0
        };
        TestUtil v;
        auto *r = static_cast<TRoot *>(v.jsonToOwnedElement(json, v.context));
        QCOMPARE(r->caption->get(), QString("root"));
        QCOMPARE(r->count->get(), 0);
        QCOMPARE(r->ratio->get(), 0.0);
        QCOMPARE(r->flag->get(), false);
        // -1 is taken as a signed 64-bit number and its bits are kept, which gives 2^64 - 1.
        QCOMPARE(r->big->get(), std::numeric_limits<quint64>::max());
        QCOMPARE(r->area->get()->left, 0);
        // 3e12 is far above the int range and stops at 2147483647 instead of wrapping.
        QCOMPARE(r->area->get()->top, std::numeric_limits<int>::max());
        QCOMPARE(r->area->get()->height, 0);
        // 999 stops at 255, -5 at 0, and 7.9 is cut to 7, not rounded to 8.
        QCOMPARE(*r->color->get(), QColor(255, 0, 7, 0));
        r->removeOnce();
    }

    // Outside input (documents, clipboard): each row is read, resolved and freed under the
    // sanitizers; "failed" says whether the read reports the tree as incomplete.
    void malformedInput_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("readsRoot");
        QTest::addColumn<bool>("failed");
        // In the count columns -1 means "not checked", as an empty text does for the title. Rows
        // that read no root end before "failed" is compared, so its value has no effect there.
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("links");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("picks");

        const QString item3 = R"({"oid": 3, "type": "TItem"})";
        // Wraps the members in a root with id 2, so root("") gives just the id and the type. Rows
        // use id 2 again only when they mean to clash with the root or refer to it.
        auto root = [](const QString &members) {
            return QString(R"({"oid": 2, "type": "TRoot")") + (members.isEmpty() ? "" : ", " + members) + "}";
        };
        // Text that does not parse gives a null document, whose object() is empty, so the reader
        // sees {} without an id.
        QTest::newRow("truncated") << R"({"oid": 2, "type": "TRoot", "items": [)" << false << false << -1 << -1 << "" << -1;
        QTest::newRow("empty text") << "" << false << false << -1 << -1 << "" << -1;
        QTest::newRow("array at top") << "[1, 2]" << false << false << -1 << -1 << "" << -1;
        QTest::newRow("oid 0") << R"({"oid": 0, "type": "TRoot"})" << false << false << -1 << -1 << "" << -1;
        QTest::newRow("oid missing") << R"({"type": "TRoot"})" << false << false << -1 << -1 << "" << -1;
        QTest::newRow("oid as text") << R"({"oid": "2", "type": "TRoot"})" << false << false << -1 << -1 << "" << -1;
        QTest::newRow("oid negative") << R"({"oid": -4, "type": "TRoot"})" << false << false << -1 << -1 << "" << -1;
        // 4e9 is above 2147483647, the largest int.
        QTest::newRow("oid too large") << R"({"oid": 4e9, "type": "TRoot"})" << false << false << -1 << -1 << "" << -1;
        QTest::newRow("top-level reference") << R"({"oid": 2, "type": "ref-TRoot"})" << false << false << -1 << -1 << "" << -1;
        // At the top an unknown type still gives a root with its starting values. Inside a list,
        // as a later row shows, it gives no item and an error.
        QTest::newRow("unknown top-level type") << R"({"oid": 2, "type": "Bogus"})" << true << false << 0 << 0 << "untitled" << -1;
        QTest::newRow("type not a text") << R"({"oid": 2, "type": 12})" << true << false << 0 << 0 << "untitled" << -1;
        QTest::newRow("nothing but ids") << root("") << true << false << 0 << 0 << "untitled" << -1;
        QTest::newRow("list not an array") << root(R"("items": {"a": 1}, "links": 3)") << true << false << 0 << 0 << "" << -1;
        // The six entries before the real item are skipped without an error, since none of them
        // carries a usable id. Only item 3 remains.
        QTest::newRow("null and junk items")
            << root(R"("items": [null, 5, "x", [], {}, {"oid": 0, "type": "TItem"}, )" + item3 + "]")
            << true << false << 1 << 0 << "" << -1;
        QTest::newRow("box missing") << root(R"("items": [])") << true << false << 0 << 0 << "untitled" << -1;
        QTest::newRow("box null") << root(R"("props": null)") << true << false << 0 << 0 << "untitled" << -1;
        QTest::newRow("box oid 0") << root(R"("props": {"oid": 0, "type": "TProps", "title": {"value": "x"}})")
                                   << true << false << 0 << 0 << "untitled" << -1;
        QTest::newRow("box read") << root(R"("props": {"oid": 4, "type": "TProps", "title": {"value": "x"}})")
                                  << true << false << 0 << 0 << "x" << -1;
        QTest::newRow("box holds another class") << root(R"("props": {"oid": 4, "type": "TItem"})")
                                                 << true << true << 0 << 0 << "untitled" << -1;
        // Two things are wrong here: the box's placeholder leads to a TItem, and no owner holds
        // that item, because favorite only refers to it.
        QTest::newRow("box placeholder to another class")
            << root(R"("props": {"oid": 3, "type": "ref-TItem"}, "favorite": {"oid": 3, "type": "TItem"})")
            << true << true << 0 << 0 << "untitled" << -1;
        QTest::newRow("box placeholder unresolved") << root(R"("props": {"oid": 99, "type": "ref-TProps"})")
                                                    << true << true << 0 << 0 << "untitled" << -1;
        QTest::newRow("box holds its own holder") << root(R"("props": {"oid": 2, "type": "TProps"})")
                                                  << true << true << 0 << 0 << "untitled" << -1;
        QTest::newRow("owner-list placeholder unresolved")
            << root(R"("items": [{"oid": 77, "type": "ref-TItem"}, )" + item3 + "]") << true << true << 1 << 0 << "" << -1;
        // Item 3 names the root as its child, which would close a ring of owners. The child is
        // refused and item 3 itself stays.
        QTest::newRow("owner-list placeholder resolved to an ancestor")
            << root(R"("items": [{"oid": 3, "type": "TItem", "children": [{"oid": 2, "type": "ref-TRoot"}]}])")
            << true << true << 1 << 0 << "" << -1;
        QTest::newRow("owner list holds its own holder") << root(R"("items": [{"oid": 2, "type": "TItem"}])")
                                                         << true << true << 0 << 0 << "" << -1;
        // The first entry wins, and the second use of id 3 is dropped with an error.
        QTest::newRow("element owned twice") << root(R"("items": [)" + item3 + ", " + item3 + "]")
                                             << true << true << 1 << 0 << "" << -1;
        QTest::newRow("element of another class in a typed list")
            << root(R"("items": [{"oid": 3, "type": "TLink"}])") << true << true << 0 << 0 << "" << -1;
        QTest::newRow("unknown type in a list") << root(R"("items": [{"oid": 3, "type": "Bogus"}])")
                                                << true << true << 0 << 0 << "" << -1;
        // A link whose end is missing goes, as it would with its end removed; the read goes on.
        QTest::newRow("dependent reference unresolved")
            << root(R"("items": [)" + item3
                    + R"(], "links": [{"oid": 5, "type": "TLink", "from": {"oid": 77, "type": "ref-TItem"}, "to": {"oid": 3, "type": "ref-TItem"}}])")
            << true << false << 1 << 0 << "" << -1;
        QTest::newRow("dependent reference empty")
            << root(R"("links": [{"oid": 5, "type": "TLink", "from": null, "to": {"oid": 0}}])")
            << true << false << 0 << 0 << "" << -1;
        QTest::newRow("dependent reference to another class")
            << root(R"("links": [{"oid": 5, "type": "TLink", "from": {"oid": 2, "type": "ref-TRoot"}}])")
            << true << false << 0 << 0 << "" << -1;
        // Id 9 belongs to the caption property, so it is registered but is no element. The link
        // loses its end and goes, like one with an unknown id.
        QTest::newRow("dependent reference to a property id")
            << root(R"("caption": {"oid": 9, "type": "String"}, "items": [)" + item3
                    + R"(], "links": [{"oid": 5, "type": "TLink", "from": {"oid": 9, "type": "ref-TItem"}, "to": {"oid": 3, "type": "ref-TItem"}}])")
            << true << false << 1 << 0 << "" << -1;
        // Both ends are fine, so the link stays. The bad entries in via are reported as an error,
        // unlike a missing end, which removes the link without one.
        QTest::newRow("dependent-reference list unresolved")
            << root(R"("items": [)" + item3
                    + R"(], "links": [{"oid": 5, "type": "TLink", "from": {"oid": 3, "type": "ref-TItem"}, "to": {"oid": 3, "type": "ref-TItem"}, "via": [{"oid": 3, "type": "ref-TItem"}, {"oid": 78, "type": "ref-TItem"}, null]}])")
            << true << true << 1 << 1 << "" << -1;
        QTest::newRow("reference unresolved") << root(R"("favorite": {"oid": 77, "type": "ref-TItem"})")
                                              << true << false << 0 << 0 << "" << -1;
        QTest::newRow("reference not an object") << root(R"("favorite": [3])") << true << false << 0 << 0 << "" << -1;
        QTest::newRow("reference to a property id") << root(R"("caption": {"oid": 9, "type": "String"}, "favorite": {"oid": 9, "type": "ref-TItem"})")
                                                    << true << false << 0 << 0 << "" << -1;
        // A target written in full where a reference stands is held by nothing unless an owner
        // takes it: a save would keep the reference only, and lose the element.
        QTest::newRow("reference with an inline element")
            << root(R"("favorite": {"oid": 9, "type": "TItem", "label": {"value": "inline"}})") << true << true << 0 << 0 << "" << -1;
        QTest::newRow("reference with an inline element, root 1")
            << R"({"oid": 1, "type": "TRoot", "favorite": {"oid": 5, "type": "TItem"}})" << true << true << 0 << 0 << "" << -1;
        QTest::newRow("dependent reference with an inline element")
            << R"({"oid": 1, "type": "TRoot", "links": [{"oid": 3, "type": "TLink", "from": {"oid": 5, "type": "TItem"}, "to": {"oid": 5, "type": "ref-TItem"}}]})"
            << true << true << 0 << 1 << "" << -1;
        QTest::newRow("reference-list item inline") << root(R"("picks": [{"oid": 9, "type": "TItem"}])")
                                                    << true << true << 0 << 0 << "" << 1;
        QTest::newRow("dependent-reference list item inline")
            << root(R"("items": [)" + item3
                    + R"(], "links": [{"oid": 5, "type": "TLink", "from": {"oid": 3, "type": "ref-TItem"}, "to": {"oid": 3, "type": "ref-TItem"}, "via": [{"oid": 8, "type": "TItem"}]}])")
            << true << true << 1 << 1 << "" << -1;
        // Plain reference lists drop unknown ids without an error: of 77, 78 and 3 only 3 is left.
        QTest::newRow("reference list with dangling ids")
            << root(R"("items": [)" + item3
                    + R"(], "picks": [{"oid": 77, "type": "ref-TItem"}, {"oid": 78, "type": "ref-TItem"}, {"oid": 3, "type": "ref-TItem"}])")
            << true << false << 1 << 0 << "" << 1;
        // The items list takes over the element that favorite carries in full, so it has an owner
        // and the read counts as complete.
        QTest::newRow("owner-list placeholder resolved to an inline element")
            << root(R"("items": [{"oid": 9, "type": "ref-TItem"}], "favorite": {"oid": 9, "type": "TItem"}, "picks": [{"oid": 9, "type": "ref-TItem"}])")
            << true << false << 1 << 0 << "" << 1;
        QTest::newRow("wrong member types everywhere")
            << root(R"("caption": [], "count": "7", "props": 5, "items": "x", "links": null, "favorite": true, "picks": {})")
            << true << false << 0 << 0 << "untitled" << -1;
    }
    void malformedInput()
    {
        QFETCH(QString, json);
        QFETCH(bool, readsRoot);
        QFETCH(bool, failed);
        QFETCH(int, items);
        QFETCH(int, links);
        QFETCH(QString, title);
        QFETCH(int, picks);

        TestUtil v;
        QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
        QJsonValue value = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        NewDocumentElement *e = v.jsonToOwnedElement(value, v.context);
        if (e && e->kind() == KindPlaceholder) {
            delete e; // a top-level reference reads as a placeholder that the caller owns
            e = nullptr;
        }
        QCOMPARE(e != nullptr, readsRoot);
        if (!e)
            return;
        // Must come before the error check, because whether a placeholder finds its target is
        // known only once everything has been read.
        v.resolveAll(v.context);
        QCOMPARE(v.context->hasReadErrors(), failed);
        auto *r = static_cast<TRoot *>(e);
        // A read without errors holds everything it registered.
        if (!failed)
            QCOMPARE(unheldIds(r, v.context), QList<int>());
        if (items >= 0)
            QCOMPARE(r->items()->count(), items);
        if (links >= 0)
            QCOMPARE(r->links()->count(), links);
        if (!title.isEmpty())
            QCOMPARE(r->props()->title->get(), title);
        if (picks >= 0)
            QCOMPARE(r->picks()->count(), picks);
        // Nothing the reader left holds a placeholder, and every item is an element.
        for (NewDeBox *box : r->boxList)
            QVERIFY(box->content && box->content->kind() != KindPlaceholder);
        for (TItem *item : r->items()->list()) {
            QCOMPARE(item->owner(), r->items());
            QVERIFY(item->children()->count() >= 0);
        }
        for (NewDeOwner *x : *r->picks()->items)
            QCOMPARE(x->kind(), int(KindOwner));
        // What was read is a tree that survives writing and removal.
        v.elementToJson(r, v.context);
        for (TLink *l : r->links()->list()) {
            if (l->from()->get())
                l->from()->get()->removeOnce();
        }
        // Frees by context rather than through the root, because in some rows an element was
        // registered that no owner holds, and removing the root alone would not reach it through
        // owners.
        v.discardElements(v.context);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstElementJson)
#include "tst_elementjson.moc"
