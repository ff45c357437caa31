// Elements, typed properties, owners, containers, object ids and the removal protocol.
#include <QtTest>
#include <cmath>
#include <limits>

#include "testmodel.h"

using namespace com::vorlen::doc;
using com::vorlen::graphic::Rect;
using com::vorlen::serialize::SerializeContext;
using namespace testmodel;

namespace {

// Counts the removals that reach it.
class Probe : public NewDocumentElement {
public:
    // The overrides only count and delete nothing, so a Probe can live on the stack while the
    // removal protocol runs on it. The two counters tell a plain removal from a recorded one.
    int removed = 0;
    int modifyRemoved = 0;
    void remove() override { ++removed; }
    void modifyRemove() override { ++modifyRemoved; }
};

// Notifications of type t about the element tagged id (TestUtil::tag).
int countHeard(TestUtil &u, int id, OperationType t)
{
    // Elements are matched by their integer tag and not by pointer, so the count can still be
    // taken after the element has been deleted. The tag therefore has to be fetched before the
    // removal.
    int n = 0;
    for (const auto &p : u.heard)
        n += (p.first == id && p.second == t) ? 1 : 0;
    return n;
}

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it. A slot
// ending in _data fills the table for the slot of the same name, which then runs once per row.
class TstElements : public QObject {
    Q_OBJECT

private:
    // Made anew for each test, so ids, the pending update, the recorded operations and the heard
    // notifications never carry over from one test to the next.
    TestUtil *u = nullptr;
    // The tree under test. A test that removes it itself first sets this to null, or cleanup()
    // would remove it a second time.
    TRoot *root = nullptr;

private slots:
    void init()
    {
        u = new TestUtil();
        root = new TRoot();
        root->setUtil(u);
    }
    void cleanup()
    {
        // The tree goes before the util, because its elements keep a pointer to the util and
        // report their deletion through it.
        if (root)
            root->removeOnce();
        root = nullptr;
        delete u;
        u = nullptr;
    }

    // --- object ids ---------------------------------------------------------------------

    void contextHandsOutIdsFromTwo()
    {
        SerializeContext c;
        Probe a, b;
        // The first request assigns an id and later ones return the same. counter() is the last id
        // in use, not the next free one: it is still 2 after two requests, and the next new
        // element would get 3.
        QCOMPARE(c.idOf(&a), 2);
        QCOMPARE(c.idOf(&a), 2);
        QCOMPARE(c.counter(), 2);
        QCOMPARE(a.oid(), 2);
        QCOMPARE(c.idOf(nullptr), 0);
        // Registering a given id above the counter lifts the counter to it, so the next id handed
        // out is 58 and cannot collide with 57.
        c.registerObject(57, &b);
        Probe d;
        QCOMPARE(c.idOf(&d), 58);
        Probe x, y;
        SerializeContext c2;
        // Eight new elements take the ids 2 to 9, which leaves the counter at 9.
        for (int i = 0; i < 8; ++i)
            c2.idOf(new Probe()); // leaks avoided below via clearAndDelete
        QCOMPARE(c2.counter(), 9);
        // An id below the counter does not lower it: after 5 is registered, the next id is 10 and
        // not 6.
        c2.registerObject(5, &y);
        QCOMPARE(c2.idOf(&x), 10);
        // x and y live on the stack, so they must leave the context before clearAndDelete()
        // deletes the elements it still holds.
        c2.removeObj(&x);
        c2.removeObj(&y);
        c2.clearAndDelete();
        c2.clear();
    }

    void contextRegistrationAndRemoval()
    {
        SerializeContext c;
        Probe a, b;
        c.registerObject(7, &a);
        // Two elements under one id: the lookup by id gives the later one, while the lookup by
        // element still knows both.
        c.registerObject(7, &b);
        QCOMPARE(c.objectOf(7), &b);
        QVERIFY(c.contains(&a)); // the first keeps its entry
        // Removing b empties id 7 and does not fall back to a, although a was registered under it
        // first. When b is asked for again it gets a new id, 8, since the counter stands at 7.
        c.removeObj(&b);
        QVERIFY(!c.objectOf(7));
        QCOMPARE(c.idOf(&b), 8);
        Probe p, q, r;
        SerializeContext d;
        d.registerObject(7, &p);
        d.registerObject(2, &q);
        d.registerObject(40, &r);
        // The caller owns the returned vector, hence the scoped pointer. The ids come out in
        // ascending order, whatever the order of registration (7, 2, 40 here).
        QScopedPointer<QVector<int>> ids(d.ids());
        QCOMPARE(*ids, (QVector<int>{2, 7, 40}));
        QVERIFY(d.accepts(nullptr));
        int ran = 0;
        // Running with nothing deferred must do no harm.
        d.runDeferred();
        // The outer action runs once and is then gone. The action it adds while the run is under
        // way is executed neither by that run nor by the next, so ran ends at 1 and not at 101.
        d.addDeferred([&] {
            ++ran;
            d.addDeferred([&] { ran += 100; });
        });
        d.runDeferred();
        d.runDeferred();
        QCOMPARE(ran, 1);
    }

    // The table of ids by element against a hash, through random insertions, changes and
    // removals: few keys (long runs that wrap around the end of the array, removals inside them)
    // and many (growth).
    void elementIdTableAgreesWithAHash_data()
    {
        QTest::addColumn<int>("keys");
        QTest::newRow("12 keys") << 12;
        QTest::newRow("300 keys") << 300;
        QTest::newRow("5000 keys") << 5000;
    }
    void elementIdTableAgreesWithAHash()
    {
        using com::vorlen::serialize::DocumentElement;
        using com::vorlen::serialize::ElementIdTable;
        QFETCH(int, keys);
        // addresses only, never used as elements
        std::vector<quint64> storage(std::size_t(keys) + 1);
        // Gives the address of the i-th slot of storage, so the keys are distinct and lie 8 bytes
        // apart. The hash and the table see the same pointers.
        const auto key = [&storage](int i) { return reinterpret_cast<DocumentElement *>(&storage[std::size_t(i)]); };
        ElementIdTable table;
        QHash<DocumentElement *, int> model;
        // the same sequence in every run
        QRandomGenerator random{quint32(keys)};
        // The number of steps grows with the number of keys: 2480 steps for 12 keys and 202000 for
        // 5000, so that each key is likely to be touched many times.
        for (int step = 0; step < 40 * keys + 2000; ++step) {
            DocumentElement *e = key(random.bounded(keys));
            // Two of three steps insert or overwrite and one erases, so the table settles at about
            // two thirds of the keys. Later steps thus meet both present and absent keys.
            const int op = random.bounded(3);
            if (op < 2) {
                bool made = false;
                // slot() returns a reference to the value of e, creating the entry if needed, and
                // made tells whether it did. Storing the step number gives each write a different
                // value, so a stale one would show up.
                table.slot(e, &made) = step;
                QCOMPARE(made, !model.contains(e));
                model.insert(e, step);
            } else {
                // erase() reports whether the key was held, so erasing an absent key is checked
                // here as well.
                QCOMPARE(table.erase(e), model.remove(e) == 1);
            }
            // A full comparison looks up all the keys, so it runs only now and then: every 97
            // steps for 12 and 300 keys, every 1250 for 5000. Absent keys are checked too, which
            // would reveal an entry lost or left behind by an erase.
            if (step % std::max(97, keys / 4) == 0) {
                QCOMPARE(table.size(), model.size());
                for (int i = 0; i < keys; ++i) {
                    const int *held = table.find(key(i));
                    QCOMPARE(held != nullptr, model.contains(key(i)));
                    if (held)
                        QCOMPARE(*held, model.value(key(i)));
                }
            }
        }
        int visited = 0;
        // The default of -1 is never a step number, so an element the hash does not know fails the
        // comparison. Together with the count of visits this shows that forEach() reaches each
        // entry once.
        table.forEach([&](DocumentElement *e, int id) {
            ++visited;
            QCOMPARE(model.value(e, -1), id);
        });
        QCOMPARE(visited, model.size());
        // Null is never a key: looking it up or erasing it finds nothing.
        QVERIFY(!table.find(nullptr) && !table.erase(nullptr));
        table.clear();
        QVERIFY(table.isEmpty() && !table.contains(key(0)));
    }

    // An element's id in a context is the one this context gave it, whatever another context
    // gave it since, also after it had two ids here or the ids by element were dropped.
    void idOfIsThisContextsId()
    {
        SerializeContext a;
        SerializeContext b;
        Probe e;
        // Context b knows nothing of the 5 given by a and starts its own count at 2. Asking a
        // again must still give 5, although b has numbered the element since.
        a.registerObject(5, &e);
        QCOMPARE(a.idOf(&e), 5);
        QCOMPARE(b.idOf(&e), 2);
        QCOMPARE(a.idOf(&e), 5);
        // two ids here, then the first handed out again elsewhere
        a.registerObject(9, &e);
        // The id a gave last, 9, wins over its earlier 5, even though 5 is now the id of the same
        // element in b.
        b.registerObject(5, &e);
        QCOMPARE(a.idOf(&e), 9);
        QCOMPARE(b.idOf(&e), 5);

        SerializeContext c;
        Probe f;
        QCOMPARE(c.idOf(&f), 2);
        // clear() drops the ids by element but neither the counter nor the lookup by id. So f gets
        // 3 as a new id, and its old id 2 still leads to it.
        c.clear();
        QCOMPARE(c.idOf(&f), 3);
        QCOMPARE(c.objectOf(2), &f);
    }

    // --- removal protocol ---------------------------------------------------------------

    void markingAndRanges()
    {
        Probe a, b, never;
        // The counter is shared by all elements, and other tests advance it too, so the check is
        // relative to its value here.
        qint64 before = NewDocumentElement::removalCounter();
        qint64 n = a.markForRemoval();
        QCOMPARE(n, before + 1);
        // A second marking returns 0 and leaves the first number in place. A caller can tell from
        // this that another pass has already claimed the element.
        QCOMPARE(a.markForRemoval(), qint64(0));
        QCOMPARE(a.removalNumber(), n);
        // The number lies outside the range, so the element is left alone and the result is false.
        // The range includes both ends, as the call with (n, n) below shows.
        QVERIFY(!a.removeIfMarkedIn(n + 1, n + 5));
        QCOMPARE(a.removed, 0);
        QVERIFY(a.removeIfMarkedIn(n, n));
        QCOMPARE(a.removed, 1);
        QVERIFY(never.removeIfMarkedIn(0, 3)); // number 0 lies in a range that includes 0
        b.removeOnce();
        b.removeOnce();
        QCOMPARE(b.removed, 1);
        Probe c;
        c.markForRemoval();
        c.removeOnce(); // marked by a pass that has not reached it yet
        QCOMPARE(c.removed, 0);
        Probe d;
        // The recorded variant keeps the same rule: the second call does nothing.
        d.modifyRemoveOnce();
        d.modifyRemoveOnce();
        QCOMPARE(d.modifyRemoved, 1);
    }

    void setUtilPassesDownToPropertiesAndBoxes()
    {
        // A tree of its own, with a list item already in place before the util is set, so that it
        // shows which parts setUtil() reaches: properties, boxes' containers and the owned props
        // with its title, but not the item.
        auto *r = new TRoot();
        auto *item = new TItem();
        r->items()->append(item);
        TestUtil other;
        r->setUtil(&other);
        QCOMPARE(r->caption->util(), &other);
        QCOMPARE(r->props()->util(), &other);
        QCOMPARE(r->props()->title->util(), &other);
        QCOMPARE(r->items()->util(), &other);
        QVERIFY(!item->util()); // owner-list items get their util from factories and readers
        TestUtil third;
        // Setting the util of one property changes only that property, not its owner.
        r->caption->setUtil(&third);
        QCOMPARE(r->caption->util(), &third);
        QCOMPARE(r->util(), &other);
        // This must happen while other and third are still alive, since the tree points at both.
        r->removeOnce();
    }

    void removingANoteReleasesEveryReferrerOnce()
    {
        u->listen();
        TItem *note = u->addItem(root->items(), "note");
        TItem *other = u->addItem(root->items(), "other");
        TLink *link = u->addLink(root, note, other);
        // The note is now held in each way at once: by its owner list, a link that depends on it,
        // two plain references and a pick list.
        root->favorite()->set(note);
        other->buddy()->set(note);
        root->picks()->append(other);
        root->picks()->append(note);
        const int noteTag = u->tag(note), linkTag = u->tag(link);
        // One call must undo all of these. Plain references become null, the lists lose their
        // entry, and the link is deleted as a whole because it cannot exist without the note.
        note->removeOnce();
        QVERIFY(!root->favorite()->get());
        QVERIFY(!other->buddy()->get());
        QCOMPARE(root->picks()->list(), QVector<TItem *>{other});
        QCOMPARE(root->links()->count(), 0);
        QCOMPARE(root->items()->list(), QVector<TItem *>{other});
        QCOMPARE(countHeard(*u, noteTag, OpDelete), 1);
        QCOMPARE(countHeard(*u, linkTag, OpDelete), 1);
        QCOMPARE(other->referrerList.count(), 2); // its owner list and the pick list remain
    }

    void removingAnOwnedChildRemovesItsHolder()
    {
        // An element made by hand needs its util set by hand, because appending it to an owner
        // list does not pass one on.
        auto *holder = new TLink();
        holder->setUtil(u);
        root->links()->append(holder);
        u->listen();
        const int holderTag = u->tag(holder), tagTag = u->tag(holder->tag());
        // The removal runs upwards here: the child sits in a box of its holder, and the holder
        // goes with it. The holder must not then remove the child again, hence one deletion heard
        // for each.
        holder->tag()->removeOnce();
        QCOMPARE(root->links()->count(), 0);
        QCOMPARE(countHeard(*u, holderTag, OpDelete), 1);
        QCOMPARE(countHeard(*u, tagTag, OpDelete), 1);
    }

    void removingAnOwnerRemovesItsOwnedChildOnce()
    {
        u->listen();
        TProps *props = root->props();
        TItem *item = u->addItem(root->items(), "a");
        u->addItem(item->children(), "child");
        const int propsTag = u->tag(props), rootTag = u->tag(root);
        // The member is cleared before the removal so that cleanup() does not touch the deleted
        // root.
        TRoot *r = root;
        root = nullptr;
        r->removeOnce();
        QCOMPARE(countHeard(*u, propsTag, OpDelete), 1);
        QCOMPARE(countHeard(*u, rootTag, OpDelete), 1);
        QCOMPARE(u->heard.size(), 4); // root, props, item and child, none twice
    }

    // An earlier step of a referrer walk deletes a later referrer: the holder that depends on
    // the element twice, or that holds it in a box.
    void referrerWalkSkipsReferrersDeletedEarlier_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::newRow("plain") << false;
        QTest::newRow("recorded") << true;
    }
    void referrerWalkSkipsReferrersDeletedEarlier()
    {
        QFETCH(bool, recorded);
        u->listen();
        TItem *x = u->addItem(root->items(), "x");
        // The link depends on x through both its ends, and through its via list as well, so x has
        // several referrers that belong to one holder. The first of them deletes the link, and the
        // walk must then not touch the others.
        TLink *twice = u->addLink(root, x, x);
        twice->via()->append(x);
        const int twiceTag = u->tag(twice);
        // Both ways of removing walk the referrers, so each row of the table takes the same tree
        // through one of them.
        recorded ? x->modifyRemoveOnce() : x->removeOnce();
        QCOMPARE(root->links()->count(), 0);
        QCOMPARE(root->items()->count(), 0);
        QCOMPARE(countHeard(*u, twiceTag, OpDelete), 1);

        // A holder that depends on its own owned child.
        auto *holder = new TLink();
        holder->setUtil(u);
        root->links()->append(holder);
        TProps *tag = holder->tag();
        holder->fromBox->content->setOwner(holder);
        // The set of the base class accepts the tag here. The holder now both owns the tag through
        // one box and depends on it through another, so removing the tag reaches the holder by two
        // ways.
        static_cast<NewDeDependRefBase *>(holder->fromBox->content)->set(tag);
        const int holderTag = u->tag(holder), tagTag = u->tag(tag);
        recorded ? tag->modifyRemoveOnce() : tag->removeOnce();
        QCOMPARE(root->links()->count(), 0);
        QCOMPARE(countHeard(*u, tagTag, OpDelete), 1);
        QCOMPARE(countHeard(*u, holderTag, OpDelete), 1);
    }

    void removingAnOwnerListWithADependentItemRemovesItOnce()
    {
        u->listen();
        TItem *a = u->addItem(root->items(), "a");
        TItem *b = u->addItem(a->children(), "b");
        TItem *c = u->addItem(a->children(), "c");
        // The link depends on two items of the same list. Removing a takes b and c along, and the
        // link must go with the first of them and not be deleted again for the second.
        TLink *link = u->addLink(root, b, c);
        const int bTag = u->tag(b), cTag = u->tag(c), linkTag = u->tag(link);
        a->removeOnce();
        QCOMPARE(countHeard(*u, bTag, OpDelete), 1);
        QCOMPARE(countHeard(*u, cTag, OpDelete), 1);
        QCOMPARE(countHeard(*u, linkTag, OpDelete), 1);
        QCOMPARE(root->links()->count(), 0);
        QCOMPARE(root->items()->count(), 0);
    }

    void recordedRemovalRecordsTheTopOnly()
    {
        // Only there to put a at index 1, so that the recorded old index differs from 0.
        u->addItem(root->items(), "first");
        TItem *a = u->addItem(root->items(), "a");
        u->addItem(a->children(), "child");
        // The id is read before the removal, after which a must not be used any more.
        int id = u->context->idOf(a);
        a->size->modify(3); // leaves a pending update of a
        a->modifyRemoveOnce();
        // The pending update is written out first, so the records keep the order of the changes.
        // The child gets no record of its own: it is contained in the old JSON of a, which is
        // enough to describe the whole subtree.
        QList<Operation *> ops = u->operations();
        QCOMPARE(ops.size(), 2);
        QCOMPARE(ops[0]->type, OpUpdate);
        QCOMPARE(ops[0]->oid, id);
        QCOMPARE(ops[1]->type, OpDelete);
        QCOMPARE(ops[1]->oid, id);
        QCOMPARE(ops[1]->oldIndex, 1);
        QCOMPARE(ops[1]->newIndex, -1);
        QCOMPARE(ops[1]->oldJson().toObject().value("oid").toInt(), id);
        QCOMPARE(ops[1]->oldJson().toObject().value("children").toArray().size(), 1);
        QCOMPARE(u->pending().type, OpNone);
        // The context must forget the id, or it would lead to a deleted element.
        QVERIFY(!u->context->objectOf(id));
    }

    // A removal begun recorded stays recorded: the holder of a dependent reference records its
    // own deletion, the reference its set, before the element's deletion.
    void recordedRemovalReachesDependentHolders()
    {
        TItem *a = u->addItem(root->items(), "a");
        TItem *b = u->addItem(root->items(), "b");
        // The link depends on a through its second end, while b stays untouched, so b must be all
        // that is left in the list.
        TLink *link = u->addLink(root, b, a);
        root->favorite()->set(a);
        int linkId = u->context->idOf(link);
        int aId = u->context->idOf(a);
        a->modifyRemoveOnce();
        QList<Operation *> ops = u->operations();
        QCOMPARE(ops.size(), 3);
        QCOMPARE(ops[0]->type, OpDelete);
        QCOMPARE(ops[0]->oid, linkId);
        QCOMPARE(ops[0]->oldIndex, 0);
        // The cleared reference shows as old id aId and new id 0, where 0 stands for no element.
        QCOMPARE(ops[1]->type, OpSetReference);
        QCOMPARE(ops[1]->oldOid, aId);
        QCOMPARE(ops[1]->oid, 0);
        QCOMPARE(ops[2]->type, OpDelete);
        QCOMPARE(ops[2]->oid, aId);
        QCOMPARE(ops[2]->oldIndex, 0);
        QCOMPARE(root->items()->list(), QVector<TItem *>{b});
    }

    void ownerBasics()
    {
        // The props element sits in a box and not in a list, so it has no index.
        QCOMPARE(root->props()->indexInOwner(), -1);
        TItem *a = u->addItem(root->items(), "a");
        TItem *b = u->addItem(root->items(), "b");
        QCOMPARE(b->indexInOwner(), 1);
        QCOMPARE(a->indexInOwner(), 0);
        // Replacing a box's container deletes the old one (the sanitizer sees a leak otherwise).
        auto *fresh = new NewDeReferenceList<TItem *>("picks", root);
        root->picksBox->setContent(fresh);
        QCOMPARE(root->picks(), fresh);
        // A reference list may hold an item twice, and each entry registers the list as a referrer
        // once more. removeReferrer() takes away a single registration, not all of them.
        root->picks()->append(a);
        root->picks()->append(a);
        QCOMPARE(a->referrerList.count(fresh), 2);
        a->removeReferrer(fresh);
        QCOMPARE(a->referrerList.count(fresh), 1);
        // Restores the second registration, so that entries and referrers agree again when
        // cleanup() removes the tree.
        a->addReferrer(fresh);
    }

    void boxesMarkedByOtherPassesAreNotRemoved()
    {
        auto *holder = new TLink();
        holder->setUtil(u);
        TProps *tag = holder->tag();
        // The holder and its tag get different removal numbers, as if two passes had each claimed
        // one of them.
        qint64 outer = holder->markForRemoval();
        qint64 other = tag->markForRemoval(); // claimed by a pass that has not reached it
        holder->removeOnce();                  // marked, so nothing happens
        QVERIFY(holder->isAlive());
        QVERIFY(holder->removeIfMarkedIn(outer, outer));
        // The owned element belongs to the other pass: it outlives its holder and no longer
        // points at it.
        QVERIFY(tag->isAlive());
        QVERIFY(!tag->owner());
        QVERIFY(tag->referrerList.isEmpty());
        // The pass that claimed the tag can still remove it by its own number after the holder is
        // gone.
        QVERIFY(tag->removeIfMarkedIn(other, other));
    }

    void ownerListItemInsertedTwiceIsRemovedOnce()
    {
        TItem *a = u->addItem(root->items(), "a");
        // The list now holds the same item at 0 and at 1. When the root goes, the walk over the
        // list meets it twice, and only the first meeting may delete it.
        root->items()->insert(a, 0);
        QCOMPARE(root->items()->count(), 2);
        u->listen();
        const int aTag = u->tag(a);
        TRoot *r = root;
        root = nullptr;
        r->removeOnce();
        QCOMPARE(countHeard(*u, aTag, OpDelete), 1);
    }

    // A list's place of an item is its first place; an item it does not hold has none.
    void listPlaceIsTheFirstOne()
    {
        auto *list = root->items();
        QCOMPARE(list->indexOf(nullptr), -1);
        QVERIFY(!list->contains(nullptr));
        TItem *a = u->addItem(list, "a");
        TItem *b = u->addItem(list, "b");
        TItem *c = u->addItem(list, "c");
        // Index 2 lies before c, so c moves on to 3.
        list->insert(a, 2);
        // a, b, a, c
        QCOMPARE(list->indexOf(a), 0);
        QCOMPARE(list->indexOf(b), 1);
        QCOMPARE(list->indexOf(c), 3);
        QVERIFY(list->contains(c));
        TItem *d = u->addItem(list, "d");
        // takeOne() takes the item out without deleting it, so d remains valid and can be searched
        // for.
        list->takeOne(d);
        QCOMPARE(list->indexOf(d), -1);
        QVERIFY(!list->contains(d));
        // back at the end: freed with the root
        list->insert(d, list->count());
        QCOMPARE(list->indexOf(d), 4);
    }

    // Every place of a list of two blocks of the scan and a part, also when the item is held again
    // later in its own block or in another.
    void listPlaceAtEveryPosition()
    {
        auto *list = root->items();
        QVector<TItem *> held;
        for (int i = 0; i < 41; ++i)
            held << u->addItem(list, QString::number(i));
        // A real element that is not in the list, for a search that runs through all places
        // without a hit.
        TItem *outside = u->addItem(list, "outside");
        list->takeOne(outside);
        QCOMPARE(list->indexOf(outside), -1);
        for (int i = 0; i < held.size(); ++i)
            QCOMPARE(list->indexOf(held[i]), i);
        // Each pair puts an item in a second time at a later place and expects the first place to
        // be found. For {3, 7}, item 3 is also at 7 and the answer stays 3. Taking out the entry
        // at the second place restores the list for the next pair.
        for (const auto &[first, again] : {std::pair{0, 1}, {3, 7}, {7, 8}, {8, 15}, {9, 40}, {15, 16}, {30, 33}}) {
            list->insert(held[first], again);
            QCOMPARE(list->indexOf(held[first]), first);
            list->takeOne(held[first], again);
            QCOMPARE(list->indexOf(held[first]), first);
        }
        // the second place is found once the first is gone
        list->insert(held[20], 35);
        // Item 20 is at 20 and 35. Taking out the entry at 20 shifts the later ones down by one,
        // so the remaining entry is found at 34.
        list->takeOne(held[20], 20);
        QCOMPARE(list->indexOf(held[20]), 34);
        // Puts item 20 back at its old place, and outside into the list, so that the root frees
        // both.
        list->takeOne(held[20], 34);
        list->insert(held[20], 20);
        list->append(outside);
    }

    // Pointers that share their low or high half with the one sought, in the same block or an
    // earlier one, are told apart from it (the pointers are only compared).
    void listPlaceAmongLookAlikes_data()
    {
        QTest::addColumn<QVector<quintptr>>("items");
        QTest::addColumn<int>("place");
        // sameLow shares the lower 32 bits with sought, 12345678, and sameHigh the upper 32 bits,
        // 00007f00. A comparison of just one half would take either of them for a match.
        const quintptr sought = 0x00007f0012345678;
        const quintptr sameLow = 0x00007f1012345678;
        const quintptr sameHigh = 0x00007f0012340000;
        // The filler values are 16 apart, and neither half of them equals a half of sought, so
        // only the values put in by a row can mislead the search.
        QVector<quintptr> plain(40);
        for (int i = 0; i < plain.size(); ++i)
            plain[i] = 0x0000555500001000 + 16 * quintptr(i);
        // Starts from a fresh copy of plain for each row and overwrites the given places.
        const auto with = [&plain](QVector<QPair<int, quintptr>> at) {
            QVector<quintptr> items = plain;
            for (const auto &p : at)
                items[p.first] = p.second;
            return items;
        };
        QTest::newRow("absent") << plain << -1;
        QTest::newRow("absent, a low half alike") << with({{5, sameLow}, {20, sameLow}}) << -1;
        QTest::newRow("a low half alike earlier in its block") << with({{3, sameLow}, {9, sought}}) << 9;
        QTest::newRow("a low half alike a block earlier") << with({{3, sameLow}, {36, sought}}) << 36;
        QTest::newRow("high halves alike") << with({{0, sameHigh}, {1, sameHigh}, {17, sought}}) << 17;
        QTest::newRow("in the part after the blocks") << with({{39, sought}}) << 39;
        QTest::newRow("twice") << with({{18, sought}, {31, sought}}) << 18;
    }
    void listPlaceAmongLookAlikes()
    {
        QFETCH(QVector<quintptr>, items);
        QFETCH(int, place);
        // The integers are viewed as an array of pointers. The static firstPlaceOf() needs no
        // list, which allows addresses that belong to no object. The value sought must be the same
        // as in the data function.
        const auto *pointers = reinterpret_cast<NewDeOwner *const *>(items.constData());
        const auto *sought = reinterpret_cast<const NewDeOwner *>(quintptr(0x00007f0012345678));
        QCOMPARE(NewDeListBase::firstPlaceOf(pointers, items.size(), sought), place);
    }

    void utilBasics()
    {
        // 1 has the letter N, and values outside the range, such as 0 and 9, fall back to it too.
        QCOMPARE(u->operationLetter(1), QString("N"));
        QCOMPARE(u->operationLetter(0), QString("N"));
        QCOMPARE(u->operationLetter(9), QString("N"));
        QCOMPARE(u->operationLetter(5), QString("S"));
        // The values 2 to 8 in order give C, U, D, S, M, A and R; the S of 5 is checked separately
        // above.
        QCOMPARE(u->operationLetter(2) + u->operationLetter(3) + u->operationLetter(4) + u->operationLetter(6)
                     + u->operationLetter(7) + u->operationLetter(8),
                 QString("CUDMAR"));
        // The kind follows from the type name: the reserved short names have kinds of their own,
        // with DR and DRS sharing 7, and another name such as TRoot gives 1.
        QCOMPARE(u->propertyKind("DO", "x"), 4);
        QCOMPARE(u->propertyKind("DOS", "x"), 5);
        QCOMPARE(u->propertyKind("DDR", "x"), 6);
        QCOMPARE(u->propertyKind("DR", "x"), 7);
        QCOMPARE(u->propertyKind("DRS", "x"), 7);
        QCOMPARE(u->propertyKind("TRoot", "x"), 1);
        // Without a listener a notification goes nowhere, and with one a null element is still not
        // reported.
        u->notifyUpdated(root); // no listener
        u->listen();
        u->notifyUpdated(nullptr);
        QVERIFY(u->heard.isEmpty());
        u->notifyCreated(root);
        u->notifyUpdated(root);
        u->notifyDeleted(root);
        u->notifyAdded(root);
        u->notifyRemoved(root);
        u->notifyMoved(root);
        QList<OperationType> types;
        for (const auto &p : u->heard)
            types.append(p.second);
        QCOMPARE(types, (QList<OperationType>{OpCreate, OpUpdate, OpDelete, OpAdd, OpRemove, OpMove}));
        // A new transaction's empty slot, and the slot after a record.
        Transaction *t = u->currentTransaction();
        // The transaction is created on first use, and later calls return the same one.
        QCOMPARE(u->currentTransaction(), t);
        QCOMPARE(t->pending.type, OpNone);
        QCOMPARE(t->pending.oid, 0);
        QCOMPARE(t->pending.oldIndex, -1);
        u->recordOperation(OpAdd, "k", 1, 2, 3, QJsonValue(1), 4, QJsonValue(2), 5);
        // After a record the emptied slot has the id -1, while the slot of a new transaction has
        // 0.
        QCOMPARE(t->pending.oid, -1);
        QCOMPARE(t->operationSet->operations.size(), 1);
        QCOMPARE(t->operationSet->operations[0]->newIndex, 5);
        // Starting a transaction leaves the record made above behind: the new one is empty.
        u->beginTransaction();
        QVERIFY(u->transaction && u->transaction->operationSet->operations.isEmpty());
        u->discardTransaction();
        QVERIFY(!u->transaction);
        // An id that the context does not know gives an object with the id alone, without a type.
        QCOMPARE(u->referenceJson(12345), (QJsonObject{{"oid", 12345}}));
        NewDeReplacer placeholder(44);
        QCOMPARE(placeholder.oid(), 44);
        QCOMPARE(placeholder.kind(), int(KindPlaceholder));
        QCOMPARE(placeholder.typeName(), QString());
    }

    // --- typed properties ---------------------------------------------------------------

    void modifyWithEqualValueDoesNothing()
    {
        u->listen();
        // These are the values the root starts with, so each modify() is offered what is already
        // there. -0.0 equals 0.0 in a floating-point comparison and so counts as no change, and
        // set() neither notifies nor records.
        root->count->modify(7);
        root->caption->modify("root");
        root->ratio->set(0.0);
        root->ratio->modify(-0.0);
        root->mode->modify(ModeOn);
        QCOMPARE(u->heard.size(), 0);
        QCOMPARE(u->pending().type, OpNone);
        QVERIFY(u->operations().isEmpty());
    }

    void modifyRunsOfOneElementMakeOnePendingUpdate()
    {
        u->listen();
        const int rootTag = u->tag(root);
        // Taken before the first change, to be compared with the old state of the pending update.
        QJsonValue before = u->elementToJson(root, u->context);
        root->count->modify(8);
        root->caption->modify("x");
        root->count->modify(9);
        // Changes in a row to one element are merged into one update that is not yet an operation.
        // It spans from the state before the first change to the state after the last, while
        // listeners hear each of the three.
        QVERIFY(u->operations().isEmpty());
        QCOMPARE(u->pending().type, OpUpdate);
        QCOMPARE(u->pending().oid, root->oid());
        QCOMPARE(u->pending().oldJson(), before);
        QCOMPARE(u->pending().newJson(), u->elementToJson(root, u->context));
        QCOMPARE(countHeard(*u, rootTag, OpUpdate), 3);
    }

    void modifyOfAnotherElementRecordsThePendingOne()
    {
        TItem *a = u->addItem(root->items(), "a");
        // Only one update can be pending. The change to a therefore turns the root's update into
        // an operation and takes the slot.
        root->count->modify(1);
        a->size->modify(2);
        QCOMPARE(u->operations().size(), 1);
        QCOMPARE(u->operations()[0]->type, OpUpdate);
        QCOMPARE(u->operations()[0]->oid, root->oid());
        QCOMPARE(u->operations()[0]->oldIndex, -1);
        QCOMPARE(u->pending().oid, a->oid());
        // Each switch of element closes one more update: that of a, then that of the root. This
        // makes three operations, with the last change to a still pending.
        root->count->modify(3);
        a->size->modify(4);
        QCOMPARE(u->operations().size(), 3);
    }

    void modifyWithoutRecording()
    {
        u->listen();
        root->scratch->modify("changed"); // not persistent
        QCOMPARE(root->scratch->get(), QString("changed"));
        auto *detached = new TRoot();
        // Without a util, modify() does not even change the value: count keeps its initial 7. The
        // property that is not persistent, by contrast, does change, but tells nobody and records
        // nothing.
        detached->count->modify(99); // no util
        QCOMPARE(detached->count->get(), 7);
        // Objects offered to a property without a util are freed, not leaked.
        detached->color->modify(new QColor(1, 2, 3));
        detached->area->modify(new Rect(5, 6, 7, 8));
        QCOMPARE(detached->area->get()->left, 1);
        QCOMPARE(u->heard.size(), 0);
        QVERIFY(u->operations().isEmpty());
        QCOMPARE(u->pending().type, OpNone);
        detached->removeOnce(); // an unattached tree is freed through the protocol too
    }

    void identityComparedValues()
    {
        u->listen();
        Rect *held = root->area->get();
        // Rect and QColor values are compared by pointer, so offering the held object again is no
        // change, while a new object with equal contents is one.
        root->area->modify(held);
        QCOMPARE(u->heard.size(), 0);
        root->area->modify(new Rect(1, 2, 3, 4)); // same numbers, another object
        QCOMPARE(u->heard.size(), 1);
        // The new Rect was made while the old one still existed, so the addresses must differ.
        // From here on held is only compared and not dereferenced.
        QVERIFY(root->area->get() != held);
        QColor *color = root->color->get();
        root->color->modify(color);
        QCOMPARE(u->heard.size(), 1);
        root->color->modify(new QColor(*color));
        QCOMPARE(u->heard.size(), 2);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // NaN is not equal to itself, so each modify(nan) counts as a change. The set() is silent,
        // which makes two more notifications: 2 + 2 = 4.
        root->ratio->set(nan);
        root->ratio->modify(nan);
        root->ratio->modify(nan);
        QCOMPARE(u->heard.size(), 4);
        QVERIFY(std::isnan(root->ratio->get()));
    }

    void assignCopiesOwnedValues()
    {
        TRoot *other = new TRoot();
        other->setUtil(u);
        other->color->set(new QColor(200, 100, 50, 25));
        // assign() copies the object and does not share it. Otherwise both properties would own
        // one QColor, and the setRed() below would show in both.
        root->color->assign(other->color);
        QVERIFY(root->color->get() != other->color->get());
        QCOMPARE(*root->color->get(), QColor(200, 100, 50, 25));
        other->color->get()->setRed(1);
        QCOMPARE(root->color->get()->red(), 200);
        root->area->assign(other->area);
        QVERIFY(root->area->get() != other->area->get());
        other->count->set(42);
        root->count->assign(other->count);
        QCOMPARE(root->count->get(), 42);
        other->mode->set(ModeAuto);
        root->mode->assign(other->mode);
        QCOMPARE(root->mode->value(), ModeAuto);
        root->caption->assign(other->count); // another class: ignored
        QCOMPARE(root->caption->get(), QString("root"));
        // This second root belongs to no tree, so cleanup() would not reach it.
        other->removeOnce();
    }

    void newPropertiesHoldTheirInitialValues()
    {
        NewDeInt i("i", nullptr);
        QCOMPARE(i.get(), 0);
        i.set(5);
        QCOMPARE(i.get(), 5);
        QCOMPARE(i.typeName(), QString("int"));
        NewDeColor c("c", nullptr);
        // A new colour property already holds a QColor, though an invalid one, whereas a new
        // rectangle property holds null. Code that reads them has to allow for the difference.
        QVERIFY(c.get() && !c.get()->isValid());
        QCOMPARE(c.typeName(), QString("Color"));
        NewDeEnum<TMode> e("e", "TMode", nullptr, true, 2);
        QCOMPARE(e.get(), 2);
        QCOMPARE(e.typeName(), QString("TMode"));
        QCOMPARE(e.kind(), int(KindProperty));
        NewDeRect r("r", nullptr);
        QVERIFY(!r.get());
        r.remove(); // a property is never removed on its own
        QCOMPARE(r.typeName(), QString("Rect"));
    }

    // --- containers ---------------------------------------------------------------------

    void referenceSetAndModify()
    {
        TItem *a = u->addItem(root->items(), "a");
        TItem *b = u->addItem(root->items(), "b");
        u->listen();
        const int rootTag = u->tag(root);
        root->favorite()->set(a);
        // Setting the same element again must not register the reference as a referrer a second
        // time.
        root->favorite()->set(a);
        QCOMPARE(a->referrerList.count(root->favorite()), 1);
        root->favorite()->modify(b);
        // Only modify() is recorded; the two calls of set() above leave no operation.
        QCOMPARE(u->operations().size(), 1);
        Operation *op = u->operations()[0];
        QCOMPARE(op->type, OpSetReference);
        QCOMPARE(op->key, QString("favorite"));
        QCOMPARE(op->parentOid, root->oid());
        QCOMPARE(op->oldOid, a->oid());
        QCOMPARE(op->oid, b->oid());
        QCOMPARE(op->oldJson().toObject(), (QJsonObject{{"oid", a->oid()}, {"type", "TItem"}}));
        QCOMPARE(op->newJson().toObject(), (QJsonObject{{"oid", b->oid()}, {"type", "TItem"}}));
        QCOMPARE(op->oldIndex, -1);
        // The element told about is the holder of the reference, not the element referred to.
        QCOMPARE(countHeard(*u, rootTag, OpUpdate), 1);
        QCOMPARE(a->referrerList.count(root->favorite()), 0);
        root->favorite()->set(nullptr);
        QCOMPARE(b->referrerList.count(root->favorite()), 0);
        root->favorite()->modify(a);
        // With no element before, the old id is 0 and the old JSON holds that id without a type.
        QCOMPARE(u->operations()[1]->oldOid, 0);
        QCOMPARE(u->operations()[1]->oldJson().toObject(), (QJsonObject{{"oid", 0}}));
    }

    void referenceListRecordedOperations()
    {
        TItem *a = u->addItem(root->items(), "a");
        TItem *b = u->addItem(root->items(), "b");
        TItem *c = u->addItem(root->items(), "c");
        u->listen();
        const int rootTag = u->tag(root);
        // Of these seven calls three do nothing: the second add of a, the removal of c, which is
        // not in the list, and the move of b to 1, where it already is. The other four are
        // recorded as add, add, move from 1 to 0, and remove.
        root->picks()->modifyAppend(a);
        root->picks()->modifyAppend(a);
        root->picks()->modifyAppend(b);
        root->picks()->modifyRemove(c);
        root->picks()->modifyMove(b, 1);
        root->picks()->modifyMove(b, 0);
        root->picks()->modifyRemove(a);
        QList<Operation *> ops = u->operations();
        QCOMPARE(ops.size(), 4);
        QCOMPARE(ops[0]->type, OpAdd);
        QCOMPARE(ops[0]->key, QString("picks"));
        QCOMPARE(ops[0]->oid, a->oid());
        // For an add, the old and the new id both name the added element.
        QCOMPARE(ops[0]->oldOid, a->oid());
        QCOMPARE(ops[1]->type, OpAdd);
        QCOMPARE(ops[2]->type, OpMove);
        QCOMPARE(ops[2]->oldIndex, 1);
        QCOMPARE(ops[2]->newIndex, 0);
        QCOMPARE(ops[3]->type, OpRemove);
        QCOMPARE(ops[3]->newJson().toObject().value("type").toString(), QString("TItem"));
        QCOMPARE(root->picks()->list(), QVector<TItem *>{b});
        QCOMPARE(a->referrerList.count(root->picks()), 0);
        QCOMPARE(countHeard(*u, rootTag, OpUpdate), 3); // A, A, R; the move tells nobody

        // Not persistent: plain, and still no duplicates through modifyAppend.
        root->cache()->modifyAppend(a);
        root->cache()->modifyAppend(a);
        QCOMPARE(root->cache()->count(), 1);
        // A plain append() does allow a duplicate, and each entry counts as a referrer of its own.
        root->cache()->append(a);
        QCOMPARE(root->cache()->count(), 2);
        QCOMPARE(a->referrerList.count(root->cache()), 2);
        root->cache()->modifyClear(); // one plain removal per entry of the copy
        QCOMPARE(root->cache()->count(), 0);
        root->cache()->append(a);
        root->cache()->clear();
        QCOMPARE(root->cache()->count(), 0);
        QCOMPARE(a->referrerList.count(root->cache()), 0);
        // The number is still four from the first half, so nothing done to the list that is not
        // persistent was recorded.
        QCOMPARE(u->operations().size(), 4);
    }

    // A recorded container operation fills its record in field order: in a tree that has no ids
    // yet, the holder gets its id before the element.
    void recordedContainerOperationsNumberTheHolderFirst_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("type");
        QTest::newRow("reference set") << 0 << int(OpSetReference);
        QTest::newRow("reference-list add") << 1 << int(OpAdd);
        QTest::newRow("reference-list remove") << 2 << int(OpRemove);
        QTest::newRow("reference-list move") << 3 << int(OpMove);
        QTest::newRow("owner-list move") << 4 << int(OpMove);
    }
    void recordedContainerOperationsNumberTheHolderFirst()
    {
        QFETCH(int, operation);
        QFETCH(int, type);
        TItem *a = u->addItem(root->items(), "a");
        TItem *b = u->addItem(root->items(), "b");
        // Removing and moving need entries to work on. The plain append() gives out no ids, which
        // the check below relies on.
        if (operation == 2 || operation == 3) {
            root->picks()->append(a);
            root->picks()->append(b);
        }
        // The order of numbering can be seen only if neither the holder nor the element has an id
        // yet.
        QVERIFY(!u->context->contains(root) && !u->context->contains(b));
        switch (operation) {
        case 0:
            root->favorite()->modify(b);
            break;
        case 1:
            root->picks()->modifyAppend(b);
            break;
        case 2:
            root->picks()->modifyRemove(b);
            break;
        case 3:
            root->picks()->modifyMove(b, 0);
            break;
        // Row 4, the move within the owner list.
        default:
            root->items()->modifyMove(b, 0);
            break;
        }
        QCOMPARE(u->operations().size(), 1);
        const Operation *op = u->operations().first();
        QCOMPARE(int(op->type), type);
        // A context hands out ids from 2 upwards, so 2 for the holder and 3 for the element proves
        // that the holder was asked for first. Ids in recorded data depend on this order.
        QCOMPARE(op->parentOid, 2);
        QCOMPARE(op->oid, 3);
        QCOMPARE(root->oid(), 2);
        QCOMPARE(b->oid(), 3);
    }

    void ownerListMoves()
    {
        TItem *a = u->addItem(root->items(), "a");
        TItem *b = u->addItem(root->items(), "b");
        TItem *c = u->addItem(root->items(), "c");
        // The target index is limited to the list: -5 means the front and 99 the end.
        root->items()->move(c, -5);
        QCOMPARE(root->items()->list(), (QVector<TItem *>{c, a, b}));
        root->items()->move(c, 99);
        QCOMPARE(root->items()->list(), (QVector<TItem *>{a, b, c}));
        // An owner list records a move even when the item already stands at the target, unlike a
        // reference list, which ignores it.
        root->items()->modifyMove(b, 1);
        QCOMPARE(u->operations().size(), 1);
        QCOMPARE(u->operations()[0]->type, OpMove);
        QCOMPARE(u->operations()[0]->oldIndex, 1);
        QCOMPARE(u->operations()[0]->newIndex, 1);
        QCOMPARE(u->operations()[0]->parentOid, root->oid());
        // The item taken out is not deleted, so it goes back into the list to be freed with the
        // root.
        root->items()->takeOne(b);
        QCOMPARE(root->items()->count(), 2);
        root->items()->append(b);
    }

    void ownerListRemoveReleasesWithRecording()
    {
        TItem *a = u->addItem(root->items(), "a");
        root->favorite()->set(a);
        root->picks()->append(a);
        // This takes the item out of the list and releases its referrers, but does not delete it.
        // The releases are recorded as the setting of a reference and a removal, while leaving the
        // owner list gets no record of its own.
        root->items()->remove(a);
        QCOMPARE(root->items()->count(), 0);
        QVERIFY(!root->favorite()->get());
        QCOMPARE(root->picks()->count(), 0);
        QList<Operation *> ops = u->operations();
        QCOMPARE(ops.size(), 2);
        QCOMPARE(ops[0]->type, OpSetReference); // referrers in registration order
        QCOMPARE(ops[1]->type, OpRemove);
        QVERIFY(a->isAlive());
        a->removeOnce(); // it was not deleted
    }

    void removeAllRemovesEveryItem()
    {
        TItem *a = u->addItem(root->items(), "a");
        TItem *b = u->addItem(root->items(), "b");
        // The link depends on both items and goes with the first one removed, so it must not be
        // touched again when the second goes.
        u->addLink(root, a, b);
        root->items()->removeAll();
        QCOMPARE(root->items()->count(), 0);
        QCOMPARE(root->links()->count(), 0);
        // Neither the items nor the link leave a record, because this removal is the plain one.
        QVERIFY(u->operations().isEmpty());
    }
};

// Generates a main() with a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstElements)
#include "tst_elements.moc"
