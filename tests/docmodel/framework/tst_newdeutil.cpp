/*
 * Drives the document utility on a small element tree and checks what its calls leave behind. Each
 * test function gets a fresh utility and root from init(), tied together by setUtil(), and
 * cleanup() takes them down again. The tests change the tree mostly through m_util, naming a box
 * of the root by its key, and then read the result from the boxes, from the recorded operations()
 * or from the ids in the utility's context. Elements that end up outside the root's tree are left
 * to the test that made them.
 */
#include <QtTest>

#include <QJsonDocument>
#include <QTemporaryDir>

#include "docmodel/framework/testmodel.h"

using namespace testmodel;
using com::vorlen::serialize::SerializeContext;

namespace {

// Casts without a check, so it may be given only lists that hold TItem elements, as items() and
// picks() do here, and not links().
QStringList labels(NewDeListBase *list)
{
    QStringList out;
    for (NewDeOwner *e : *list->items)
        out << static_cast<TItem *>(e)->label->get();
    return out;
}

} // namespace

class TestNewDeUtil : public QObject {
    Q_OBJECT

    TestUtil *m_util = nullptr;
    // Ended with removeOnce() instead of delete, as are the single elements that a test keeps
    // outside the tree.
    TRoot *m_root = nullptr;

private slots:
    void init()
    {
        m_util = new TestUtil();
        m_root = new TRoot();
        m_root->setUtil(m_util);
    }
    void cleanup()
    {
        // The root was given the utility in init(), so it goes first, while the utility still
        // exists.
        m_root->removeOnce();
        delete m_util;
    }

    void notificationsNeedListenerAndElement()
    {
        m_util->notifyUpdated(m_root); // no listener: nothing
        m_util->listen();
        // Now there is a listener but no element. The check below covers both halves: neither call
        // may have been heard.
        m_util->notifyUpdated(nullptr);
        QVERIFY(m_util->heard.isEmpty());
        m_util->notifyCreated(m_root);
        m_util->notifyDeleted(m_root);
        m_util->notifyAdded(m_root);
        m_util->notifyRemoved(m_root);
        m_util->notifyMoved(m_root);
        m_util->notifyUpdated(m_root);
        // The codes are collected in the order heard, so the comparison finds a swapped code as
        // well as a lost or doubled notification.
        QList<OperationType> codes;
        for (const auto &h : m_util->heard)
            codes << h.second;
        QCOMPARE(codes, QList<OperationType>({OpCreate, OpDelete, OpAdd, OpRemove, OpMove, OpUpdate}));
    }

    void insertIntoOwnerListBox_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("expected");
        // The list holds three items before the insertion. An index below 0 counts as 0 and one
        // past the end as the end, so -3 puts x first and 9 puts it last, while 1 puts it before
        // b.
        QTest::newRow("negative") << -3 << QStringList({"x", "a", "b", "c"});
        QTest::newRow("middle") << 1 << QStringList({"a", "x", "b", "c"});
        QTest::newRow("beyond") << 9 << QStringList({"a", "b", "c", "x"});
    }
    void insertIntoOwnerListBox()
    {
        QFETCH(int, index);
        QFETCH(QStringList, expected);
        for (const char *l : {"a", "b", "c"})
            m_util->addItem(m_root->items(), l);
        auto *x = new TItem();
        x->setUtil(m_util);
        x->label->set("x");
        m_util->insertIntoBox(m_root, "items", x, index);
        QCOMPARE(labels(m_root->items()), expected);
        // The owner is the list box and not the root that holds the box. The cast gives both sides
        // of the comparison one type.
        QCOMPARE(x->owner(), static_cast<NewDocumentElement *>(m_root->items()));
        // Already there: moved, not added twice.
        m_util->insertIntoBox(m_root, "items", x, 0);
        // x comes from any of the three places to the front, and the count stays at 4, not 5.
        QCOMPARE(labels(m_root->items()).first(), QString("x"));
        QCOMPARE(m_root->items()->count(), 4);
        QVERIFY(!m_util->transaction);
    }

    void boxEditsOfReferenceBoxes()
    {
        TItem *a = m_util->addItem(m_root->items(), "a");
        TItem *b = m_util->addItem(m_root->items(), "b");
        // picks only refers to the items; a and b stay owned by the items box, which is why its
        // count is still 2 at the end.
        m_util->addToBox(m_root, "picks", a);
        m_util->addToBox(m_root, "picks", b);
        QCOMPARE(labels(m_root->picks()), QStringList({"a", "b"}));
        // b is already in the box at index 1, so this moves it to 0 and a second reference must
        // not appear.
        m_util->insertIntoBox(m_root, "picks", b, 0);
        QCOMPARE(labels(m_root->picks()), QStringList({"b", "a"}));
        m_util->removeFromBox(m_root, "picks", b);
        QCOMPARE(labels(m_root->picks()), QStringList({"a"}));
        // A reference is kept at both ends. Removing it from the box must also take the box off
        // the referrer list of b.
        QVERIFY(!b->referrerList.contains(m_root->picks()));

        m_util->setBoxReference(m_root, "favorite", b);
        QCOMPARE(m_root->favorite()->get(), b);
        // favorite holds a single reference, so there is no place to insert at: a simply replaces
        // b.
        m_util->insertIntoBox(m_root, "favorite", a, 0);
        QCOMPARE(m_root->favorite()->get(), a);
        m_util->setBoxReference(m_root, "favorite", nullptr);
        QVERIFY(!m_root->favorite()->get());

        // Keys of another kind, or of no box, change nothing.
        m_util->addToBox(m_root, "favorite", b);
        m_util->addToBox(m_root, "nothing", b);
        m_util->removeFromBox(m_root, "props", a);
        m_util->insertIntoBox(m_root, "nothing", a, 0);
        QVERIFY(!m_root->favorite()->get());
        QCOMPARE(m_root->items()->count(), 2);
        QVERIFY(!m_util->transaction);
    }

    // What a reference record holds: the id, and the class of what it names when that is there;
    // each record its own object.
    void referenceJsonNamesTheIdAndClass()
    {
        TItem *a = m_util->addItem(m_root->items(), "a");
        TItem *b = m_util->addItem(m_root->items(), "b");
        const int ia = m_util->context->idOf(a);
        const int ib = m_util->context->idOf(b);
        const QJsonObject first = m_util->referenceJson(ia);
        const QJsonObject second = m_util->referenceJson(ib);
        // QJsonObject writes its keys in sorted order, oid before type, so the compact text is
        // fixed and can be compared as bytes.
        QCOMPARE(QJsonDocument(first).toJson(QJsonDocument::Compact),
                 QStringLiteral("{\"oid\":%1,\"type\":\"%2\"}").arg(ia).arg(a->typeName()).toUtf8());
        QCOMPARE(second, QJsonObject({{"oid", ib}, {"type", b->typeName()}}));
        // Asked again after the record for b was made, which would show if that one had
        // overwritten the first.
        QCOMPARE(m_util->referenceJson(ia), first);
        // Nothing has the id 9999 here, so the record keeps the id and has no type.
        QCOMPARE(m_util->referenceJson(9999), QJsonObject({{"oid", 9999}}));
    }

    void removeFromOwnerListBoxKeepsTheElement()
    {
        TItem *a = m_util->addItem(m_root->items(), "a");
        m_root->picks()->append(a);
        m_util->removeFromBox(m_root, "items", a);
        QCOMPARE(m_root->items()->count(), 0);
        QCOMPARE(m_root->picks()->count(), 0); // references released, recorded
        // Two boxes changed, yet one operation stands in the list, the removal from items.
        QCOMPARE(m_util->operations().size(), 1);
        QCOMPARE(m_util->operations().first()->type, OpRemove);
        // Out of the tree but still alive, so cleanup() would not reach it through the root.
        a->removeOnce();
    }

    void mergeRecordsDependenciesFirstAndOnce()
    {
        auto *source = new SerializeContext();
        auto *a = new TItem();
        auto *b = new TItem();
        auto *l1 = new TLink();
        auto *l2 = new TLink();
        auto *stray = new TProps(); // no list of its class in the root
        for (NewDeOwner *e : QList<NewDeOwner *>{a, b, l1, l2, stray})
            e->setUtil(m_util);
        a->label->set("a");
        b->label->set("b");
        l1->from()->set(a);
        l1->to()->set(b);
        l2->from()->set(a);
        l2->to()->set(b);
        a->buddy()->set(b);
        // The links get the lower ids, 2 and 3, though they depend on the items at 4 and 5.
        // Creating in id order would record a link before its ends exist.
        source->registerObject(2, l1);
        source->registerObject(3, l2);
        source->registerObject(4, a);
        source->registerObject(5, b);
        source->registerObject(6, stray);

        m_util->mergeContext(m_root, source);
        const auto ops = m_util->operations();
        QStringList letters;
        for (Operation *o : ops)
            letters << m_util->operationLetter(o->type);
        // Four creations, then one setting for the buddy reference, which waits until both items
        // are there. The stray element gives no operation.
        QCOMPARE(letters, QStringList({"C", "C", "C", "C", "S"}));
        const int root = m_util->context->idOf(m_root);
        // The operations carry the ids of the utility's own context, not the 2 to 5 of the source.
        QCOMPARE(ops.at(0)->oid, m_util->context->idOf(a));
        QCOMPARE(ops.at(1)->oid, m_util->context->idOf(b));
        QCOMPARE(ops.at(2)->oid, m_util->context->idOf(l1));
        QCOMPARE(ops.at(3)->oid, m_util->context->idOf(l2));
        QCOMPARE(ops.at(0)->key, QString("items"));
        QCOMPARE(ops.at(2)->key, QString("links"));
        QCOMPARE(ops.at(2)->parentOid, root);
        // l2 is the second link, hence index 1; an old index of -1 says that the element was in no
        // place before.
        QCOMPARE(ops.at(3)->newIndex, 1);
        QCOMPARE(ops.at(0)->oldIndex, -1);
        // Shallow JSON: the element's values and dependent references, not its lists and references.
        QVERIFY(ops.at(2)->newJson().toObject().contains("from"));
        QVERIFY(!ops.at(0)->newJson().toObject().contains("children"));
        QVERIFY(!ops.at(0)->newJson().toObject().contains("buddy"));
        QCOMPARE(ops.at(4)->key, QString("buddy"));
        QCOMPARE(ops.at(4)->parentOid, m_util->context->idOf(a));
        QCOMPARE(ops.at(4)->oid, m_util->context->idOf(b));
        QCOMPARE(ops.at(4)->newJson().toObject().value("type").toString(), QString("TItem"));

        QCOMPARE(labels(m_root->items()), QStringList({"a", "b"}));
        QCOMPARE(m_root->links()->count(), 2);
        QVERIFY(!stray->owner());
        stray->removeOnce();
        // The merge does not take over the source context; the caller deletes it, here and in the
        // next test.
        delete source;
    }

    void mergeWritesDownAPendingUpdate()
    {
        // modify() leaves a change that is not recorded yet. The merge has to record it before its
        // own creation, so the update stands at 0 and the creation at 1.
        m_root->caption->modify("changed");
        auto *source = new SerializeContext();
        auto *a = new TItem();
        a->setUtil(m_util);
        source->registerObject(2, a);
        m_util->mergeContext(m_root, source);
        QCOMPARE(m_util->operations().size(), 2);
        QCOMPARE(m_util->operations().at(0)->type, OpUpdate);
        QCOMPARE(m_util->operations().at(1)->type, OpCreate);
        delete source;
    }

    void baseLoadAndSave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("base.json");
        QVERIFY(m_util->save(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The whole file is compared, so the indented layout, the key order and the last line
        // break are part of the check.
        QCOMPARE(f.readAll(), QByteArray("{\n    \"majorVersion\": 1,\n    \"minorVersion\": 0\n}\n"));
        f.close();
        QVERIFY(m_util->load(path));
        QVERIFY(!m_util->load(dir.filePath("absent.json")));
        // Truncated, so that nothing of the saved text is left behind the broken one.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{oops");
        f.close();
        QVERIFY(!m_util->load(path));
    }

    void scanContextChangesNothing()
    {
        // Gives the root its id before the counter is read, so that any later step of the counter
        // is the scan's doing.
        m_util->context->idOf(m_root);
        const int counter = m_util->context->counter();
        m_util->scanContext(m_util->context);
        QCOMPARE(m_util->context->counter(), counter);
        QCOMPARE(m_util->context->objectOf(m_root->oid()), static_cast<com::vorlen::serialize::DocumentElement *>(m_root));
    }
};

QTEST_GUILESS_MAIN(TestNewDeUtil)
#include "tst_newdeutil.moc"
