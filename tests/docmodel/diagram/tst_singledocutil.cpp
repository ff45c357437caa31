/*
 * Exercises SingleDocUtil through its singleton: the element factories, the replacement of the
 * document, the JSON and enumeration text conversions and the classification of properties. Util,
 * context, open transaction and history are shared by all tests, so init() calls freshDocument()
 * before each test function and each data row. Factory tests first build what they need, call
 * discardTransaction(), and then make the one call under test, so that the operations left in the
 * current transaction belong to that call. Slots ending in _data supply the rows for the slot of
 * the same name, which Qt Test runs once per row.
 */
#include <QtTest>
#include <functional>

#include "diagramtest.h"

using namespace diagramtest;
using com::vorlen::doc::NewDeListBase;
using com::vorlen::doc::OpCreate;
using com::vorlen::doc::OpDelete;
using com::vorlen::doc::OpUpdate;
using com::vorlen::serialize::SerializeContext;

namespace {

// What a factory made: the element, the holder it went into and the list that holds it (null
// for the owned style element).
struct Made {
    // Typed as the common base, so that one test body can check every row.
    SingleDocDocumentElement *element;
    // Its id must come back as the operation's parentOid. It is the root except in the Container,
    // Annotation and TopicRef rows.
    NewDeOwner *parent;
    NewDeListBase *list;
};
using Factory = std::function<Made(SingleDocUtil *, SingleDoc *)>;

// Counts the listener calls while it lives.
struct Heard {
    // The lambda captures this, so the singleton points into this object as long as the listener
    // is set. The destructor must clear it before calls goes out of scope.
    Heard() { SingleDocUtil::instance()->setListener([this](NewDocumentElement *, OperationType) { ++calls; }); }
    // Sets null and does not put an earlier listener back, so two of these must not overlap.
    ~Heard() { SingleDocUtil::instance()->setListener(nullptr); }
    int calls = 0;
};

// The JSON of an element under an id nobody holds, so that reading it builds a new element.
QJsonObject renumbered(QJsonValue json, int id)
{
    // toObject() gives a separate object, so the caller's JSON keeps its id. Only the outer oid
    // changes; ids of references nested inside stay the same and still lead to the existing
    // elements.
    QJsonObject o = json.toObject();
    o["oid"] = id;
    return o;
}

// Relies on no element holding an id this far past the context's counter: with the counter at 12
// it gives 1012. Two calls with an unmoved counter give the same number, so take a new id for each
// element read.
int unusedId() { return SingleDocUtil::instance()->context->counter() + 1000; }

} // namespace

// QTest::addColumn and QFETCH need a type known to Qt's meta-type system, which a std::function
// alias is not by itself. The macro has to stand at global scope, after the unnamed namespace has
// closed.
Q_DECLARE_METATYPE(Factory)

class TestSingleDocUtil : public QObject {
    Q_OBJECT

private slots:
    void init() { freshDocument(); }

    void createNoteRecordsOneCreation()
    {
        SingleDocUtil *u = SingleDocUtil::instance();
        SingleDoc *root = SingleDocUtil::currentDocument();
        // Three notes go in first, so the expected index is 3. An index of 0 could also come from
        // a field that was never set.
        for (int i = 0; i < 3; ++i)
            u->createNote(nullptr);
        // Drops the three recorded creations but leaves the notes in the tree, so the next note is
        // fourth in the list yet first in the transaction.
        u->discardTransaction();
        Heard heard;

        Note *n = u->createNote(nullptr);

        QCOMPARE(root->noteList()->indexOf(n), 3);
        QCOMPARE(n->util(), static_cast<NewDeUtil *>(u));
        const QList<Operation *> ops = u->currentTransaction()->operationSet->operations;
        QCOMPARE(ops.size(), 1);
        const Operation *c = ops.first();
        QCOMPARE(c->type, OpCreate);
        QCOMPARE(c->parentOid, u->context->idOf(root));
        QCOMPARE(c->oid, u->context->idOf(n));
        // -1 stands for "no position": the note was in no list before.
        QCOMPARE(c->oldIndex, -1);
        QCOMPARE(c->newIndex, 3);
        // A creation has no earlier state to keep, so both sides carry the same snapshot of the
        // new note.
        QCOMPARE(c->oldJson(), c->newJson());
        QCOMPARE(c->newJson(), u->noteToJson(n));
        QCOMPARE(c->newJson().toObject()["text"].toObject()["value"].toString(), QString());
        QCOMPARE(c->key, QString());
        // A creation shows up as a recorded operation only; the listener must not hear of it.
        QCOMPARE(heard.calls, 0);
        // The creation goes straight into the operation set. A property change differs: it waits
        // in pending, as the next test shows.
        QCOMPARE(u->currentTransaction()->pending.type, com::vorlen::doc::OpNone);
        // Nothing has been committed, so the creation exists in the open transaction alone.
        QVERIFY(u->undoList.isEmpty());
    }

    // Edits must stay in the order in which they were made. A property change still waiting in
    // pending therefore has to enter the operation set before a later creation does: the update at
    // 0, the creation at 1.
    void pendingUpdateIsRecordedBeforeTheCreation()
    {
        SingleDocUtil *u = SingleDocUtil::instance();
        Note *n = u->createNote(nullptr);
        u->discardTransaction();
        n->modifyText("changed");
        QCOMPARE(u->currentTransaction()->pending.type, OpUpdate);

        // There is no commit in between, so this call alone must move the waiting update into the
        // set, ahead of its own creation.
        Shape *s = u->createShape(nullptr);

        const QList<Operation *> ops = u->currentTransaction()->operationSet->operations;
        QCOMPARE(ops.size(), 2);
        QCOMPARE(ops.at(0)->type, OpUpdate);
        QCOMPARE(ops.at(0)->oid, u->context->idOf(n));
        QCOMPARE(ops.at(0)->newJson().toObject()["text"].toObject()["value"].toString(), QString("changed"));
        QCOMPARE(ops.at(1)->type, OpCreate);
        QCOMPARE(ops.at(1)->oid, u->context->idOf(s));
    }

    // Every factory attaches its element, puts it into its holder and records exactly one
    // creation with the element's JSON and its position, without telling the listener.
    void factories_data()
    {
        QTest::addColumn<Factory>("factory");
        QTest::addColumn<QString>("type");
        // Builds the expectation for elements held by the document root. Rows whose element has
        // another holder write their Made out themselves.
        auto root = [](SingleDoc *r, SingleDocDocumentElement *e, NewDeListBase *list) { return Made{e, r, list}; };
        // The new element becomes the root's props instead of joining a list. The null list makes
        // factories() compare it with root->props() and expect index -1.
        QTest::newRow("SingleDocProps") << Factory([=](SingleDocUtil *u, SingleDoc *r) {
            return root(r, u->createSingleDocProps(nullptr), nullptr);
        }) << "SingleDocProps";
        QTest::newRow("Schema") << Factory([=](SingleDocUtil *u, SingleDoc *r) {
            // A first schema, so that the one under test does not sit at index 0.
            u->createSchema(nullptr);
            // Rows that need other elements drop those operations right before the call under
            // test, because factories() accepts exactly one operation.
            u->discardTransaction();
            return root(r, u->createSchema(nullptr), r->schemaList());
        }) << "Schema";
        QTest::newRow("Note") << Factory([=](SingleDocUtil *u, SingleDoc *r) {
            // Passes the root where the other rows pass nullptr; both must end up in the root's
            // list.
            return root(r, u->createNote(r), r->noteList());
        }) << "Note";
        QTest::newRow("Shape") << Factory([=](SingleDocUtil *u, SingleDoc *r) {
            return root(r, u->createShape(nullptr), r->shapeList());
        }) << "Shape";
        QTest::newRow("Link") << Factory([=](SingleDocUtil *u, SingleDoc *r) {
            // The two ends are of different types: despite their names, fromNote() and toNote()
            // can also give a Shape.
            Note *a = u->createNote(nullptr);
            Shape *b = u->createShape(nullptr);
            u->discardTransaction();
            Link *l = u->createLink(nullptr, a, b);
            // QCOMPARE leaves the enclosing function with a plain return, which does not fit a
            // lambda that has to return a Made, so these rows assert instead.
            Q_ASSERT(l->fromNote() == a && l->toNote() == b);
            return root(r, l, r->linkList());
        }) << "Link";
        QTest::newRow("Layer") << Factory([=](SingleDocUtil *u, SingleDoc *r) {
            // Two layers come first, so the expected index is 2.
            for (int i = 0; i < 2; ++i)
                u->createLayer(nullptr);
            u->discardTransaction();
            return root(r, u->createLayer(nullptr), r->layerList());
        }) << "Layer";
        QTest::newRow("NoteRef") << Factory([=](SingleDocUtil *u, SingleDoc *r) {
            Note *n = u->createNote(nullptr);
            u->discardTransaction();
            NoteRef *e = u->createNoteRef(nullptr, n);
            Q_ASSERT(e->note() == n);
            return root(r, e, r->noteRefList());
        }) << "NoteRef";
        QTest::newRow("ShapeRef") << Factory([=](SingleDocUtil *u, SingleDoc *r) {
            Shape *s = u->createShape(nullptr);
            u->discardTransaction();
            ShapeRef *e = u->createShapeRef(nullptr, s);
            Q_ASSERT(e->shape() == s);
            return root(r, e, r->shapeRefList());
        }) << "ShapeRef";
        QTest::newRow("Group") << Factory([=](SingleDocUtil *u, SingleDoc *r) {
            return root(r, u->createGroup(nullptr), r->groupList());
        }) << "Group";
        QTest::newRow("ZOrderRef") << Factory([=](SingleDocUtil *u, SingleDoc *r) {
            NoteRef *a = u->createNoteRef(nullptr, u->createNote(nullptr));
            NoteRef *b = u->createNoteRef(nullptr, u->createNote(nullptr));
            // Gives a an entry of its own, so the entry for b must land at index 1.
            u->createZOrderRef(nullptr, a);
            u->discardTransaction();
            ZOrderRef *z = u->createZOrderRef(nullptr, b);
            Q_ASSERT(z->geRef() == b && r->zOrderRefList()->indexOf(z) == 1);
            return root(r, z, r->zOrderRefList());
        }) << "ZOrderRef";
        QTest::newRow("Topic") << Factory([=](SingleDocUtil *u, SingleDoc *r) {
            NoteRef *a = u->createNoteRef(nullptr, u->createNote(nullptr));
            u->discardTransaction();
            Topic *t = u->createTopic(nullptr, a);
            Q_ASSERT(t->geRef() == a);
            return root(r, t, r->topicList());
        }) << "Topic";
        QTest::newRow("TopicFolder") << Factory([=](SingleDocUtil *u, SingleDoc *r) {
            return root(r, u->createTopicFolder(nullptr), r->topicFolderList());
        }) << "TopicFolder";
        QTest::newRow("Container") << Factory([](SingleDocUtil *u, SingleDoc *) {
            // The holder here is the note reference, not the root: parentOid must be the id of a,
            // and the index counts within its incContainerList().
            NoteRef *a = u->createNoteRef(nullptr, u->createNote(nullptr));
            u->createContainer(a);
            u->discardTransaction();
            // Brace initialisation evaluates from left to right, so the container is made before
            // the list is fetched.
            return Made{u->createContainer(a), a, a->incContainerList()};
        }) << "Container";
        QTest::newRow("Annotation") << Factory([](SingleDocUtil *u, SingleDoc *) {
            Note *n = u->createNote(nullptr);
            NoteRef *a = u->createNoteRef(nullptr, n);
            NoteRef *b = u->createNoteRef(nullptr, n);
            // One note is enough: the link runs from n to n, while a and b are two separate
            // references to it, so the ends of the LinkRef remain distinguishable.
            LinkRef *lr = u->createLinkRef(nullptr, u->createLink(nullptr, n, n), a, b);
            u->discardTransaction();
            Annotation *e = u->createAnnotation(lr, b);
            Q_ASSERT(e->annotationNoteRef() == b);
            return Made{e, lr, lr->annotationList()};
        }) << "Annotation";
        QTest::newRow("TopicRef") << Factory([](SingleDocUtil *u, SingleDoc *) {
            TopicFolder *f = u->createTopicFolder(nullptr);
            Topic *t = u->createTopic(nullptr, u->createNoteRef(nullptr, u->createNote(nullptr)));
            // The folder is passed as its own topic, which shows that createTopicRef takes a
            // TopicFolder as well as a Topic. The entry is there to fill the first place in
            // subTopicList().
            u->createTopicRef(f, f);
            u->discardTransaction();
            TopicRef *e = u->createTopicRef(f, t);
            Q_ASSERT(e->topic() == t);
            return Made{e, f, f->subTopicList()};
        }) << "TopicRef";
    }
    // Checks tree, context and recorded operation against each other and not against fixed
    // numbers, so the rows do not depend on which ids the context hands out.
    void factories()
    {
        QFETCH(Factory, factory);
        QFETCH(QString, type);
        SingleDocUtil *u = SingleDocUtil::instance();
        SingleDoc *root = SingleDocUtil::currentDocument();
        // Starts before the factory runs, so the setup inside a row is counted too: neither it nor
        // the call under test may reach the listener.
        Heard heard;

        const Made made = factory(u, root);

        QVERIFY(made.element);
        QCOMPARE(made.element->typeName(), type);
        QCOMPARE(made.element->util(), static_cast<NewDeUtil *>(u));
        // -1 is also the expected newIndex for an element that sits in no list, so the same
        // comparison below serves the props row.
        const int index = made.list ? made.list->indexOf(static_cast<NewDeOwner *>(made.element)) : -1;
        // A new element must be the last one: with two layers already there, count() is 3 and the
        // index has to be 2.
        if (made.list)
            QCOMPARE(index, made.list->count() - 1);
        else
            QCOMPARE(static_cast<NewDeOwner *>(root->props()), static_cast<NewDeOwner *>(made.element));
        const QList<Operation *> ops = u->currentTransaction()->operationSet->operations;
        QCOMPARE(ops.size(), 1);
        const Operation *c = ops.first();
        QCOMPARE(c->type, OpCreate);
        QCOMPARE(c->parentOid, u->context->idOf(made.parent));
        QCOMPARE(c->oid, u->context->idOf(made.element));
        QCOMPARE(c->oldIndex, -1);
        QCOMPARE(c->newIndex, index);
        QCOMPARE(c->oldJson(), c->newJson());
        QCOMPARE(c->newJson(), u->elementToJson(made.element, u->context));
        // The snapshot names the holder as well, and it must be the same one as in the operation.
        QCOMPARE(c->newJson().toObject()["pid"].toInt(), c->parentOid);
        QCOMPARE(heard.calls, 0);
    }

    // LinkRef has no row in factories_data(); its test is separate because the content of the
    // recorded snapshot matters here, not only its place.
    void linkRefCarriesItsReferencesFromTheStart()
    {
        SingleDocUtil *u = SingleDocUtil::instance();
        Note *n = u->createNote(nullptr);
        NoteRef *a = u->createNoteRef(nullptr, n);
        NoteRef *b = u->createNoteRef(nullptr, n);
        Link *l = u->createLink(nullptr, n, n);
        u->discardTransaction();

        LinkRef *lr = u->createLinkRef(nullptr, l, a, b);

        // Reads the recorded operation, not the live element: the three references must have been
        // set before the creation was recorded, or the snapshot would lack them.
        const QJsonObject json = u->currentTransaction()->operationSet->operations.first()->newJson().toObject();
        QCOMPARE(json["link"].toObject()["oid"].toInt(), u->context->idOf(l));
        // a and b refer to the same note but have different ids, so swapped ends would be noticed.
        QCOMPARE(json["fromNoteRef"].toObject()["oid"].toInt(), u->context->idOf(a));
        QCOMPARE(json["toNoteRef"].toObject()["oid"].toInt(), u->context->idOf(b));
        // The factory does not wire the back references; the code that links does.
        QCOMPARE(l->linkRefList()->count(), 0);
        QCOMPARE(lr->offset(), 0);
    }

    // A Container, an Annotation and a TopicRef live inside another element and have no list in
    // the root to fall back on. A null holder therefore gives null and records nothing, whereas
    // createNote and its like take null to mean the root.
    void factoriesThatNeedAParentMakeNothingWithout()
    {
        SingleDocUtil *u = SingleDocUtil::instance();
        QVERIFY(!u->createContainer(nullptr));
        QVERIFY(!u->createAnnotation(nullptr, nullptr));
        QVERIFY(!u->createTopicRef(nullptr, nullptr));
        QVERIFY(u->currentTransaction()->operationSet->operations.isEmpty());
    }

    void createByTypeName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("made");
        // Each of these names must give its own class. A new element type needs its name in this
        // list, or nothing here notices when it falls through to SingleDoc.
        for (const char *name : {"SingleDocProps", "Schema", "Note", "Shape", "Link", "Layer", "NoteRef", "Container",
                                 "ShapeRef", "LinkRef", "Annotation", "Group", "ZOrderRef", "Topic", "TopicFolder",
                                 "TopicRef"})
            QTest::newRow(name) << QString(name) << QString(name);
        QTest::newRow("SingleDoc") << "SingleDoc" << "SingleDoc";
        // Names that match no concrete class, be they empty, unknown, wrongly cased or abstract,
        // give a SingleDoc and not null. A caller who wants to know whether a name was recognised
        // has to compare typeName().
        QTest::newRow("empty") << "" << "SingleDoc";
        QTest::newRow("unknown") << "Picture" << "SingleDoc";
        QTest::newRow("lower case") << "noteRef" << "SingleDoc";
        QTest::newRow("abstract") << "GeNode" << "SingleDoc";
    }
    // The element comes out bare: alive, but with no util, no owner, no id in the context and no
    // recorded operation. Attaching it and putting it somewhere is left to the caller.
    void createByTypeName()
    {
        QFETCH(QString, name);
        QFETCH(QString, made);
        SingleDocUtil *u = SingleDocUtil::instance();
        NewDocumentElement *e = u->createByTypeName(name);
        QVERIFY(e);
        QCOMPARE(e->typeName(), made);
        QVERIFY(e->isAlive());
        QVERIFY(!e->util());
        QVERIFY(!e->owner());
        QVERIFY(!u->context->contains(e));
        QVERIFY(u->currentTransaction()->operationSet->operations.isEmpty());
        // No owner will take the element along, so the test removes it itself.
        e->removeOnce();
    }

    void currentDocumentAttachesLazily()
    {
        SingleDocUtil *u = SingleDocUtil::instance();
        SingleDoc *before = SingleDocUtil::currentDocument();
        QCOMPARE(before->util(), static_cast<NewDeUtil *>(u));
        QCOMPARE(before->props()->util(), static_cast<NewDeUtil *>(u));

        SingleDoc *made = u->newDocument();

        // These two checks must come before the next currentDocument(), because that call is what
        // attaches the root and its props.
        QVERIFY(!made->util());
        QVERIFY(!made->props()->util());
        QCOMPARE(SingleDocUtil::currentDocument(), made);
        QCOMPARE(made->util(), static_cast<NewDeUtil *>(u));
        QCOMPARE(made->props()->util(), static_cast<NewDeUtil *>(u));
        // Asking again gives the same root and does not build another one.
        QCOMPARE(SingleDocUtil::currentDocument(), made);
    }

    // The old tree goes with its history: nothing recorded on it may be replayed on the new one.
    void newDocumentDropsTheOldRootAndItsHistory()
    {
        SingleDocUtil *u = SingleDocUtil::instance();
        // QPointer turns null when its object is destroyed, so the test can see that the old root
        // and its note are really gone.
        QPointer<SingleDoc> old = SingleDocUtil::currentDocument();
        QPointer<Note> n = u->createNote(nullptr);
        // The steps up to the last modifyText fill each place where history can sit: this commit
        // leaves an undo entry, the second one, once undone, a redo entry, and the final change an
        // open transaction.
        u->commit();
        u->createNote(nullptr)->modifyText("undone");
        u->commit();
        u->undo();
        n->modifyText("open");
        // Guards the setup: if one of the three were already empty, finding it empty after
        // newDocument() would prove nothing.
        QVERIFY(!u->undoList.isEmpty() && !u->redoList.isEmpty() && u->transaction);
        QStringList deleted;
        // Keeps the type name and not the pointer, because the elements are destroyed before the
        // list is read.
        u->setListener([&](NewDocumentElement *e, OperationType t) {
            if (t == OpDelete)
                deleted << e->typeName();
        });

        SingleDoc *made = u->newDocument();

        QVERIFY(!old && !n);
        QVERIFY(made);
        // the listener hears of the root's removal, which takes everything it holds along
        QCOMPARE(deleted.first(), QString("SingleDoc"));
        QVERIFY(!u->transaction);
        QVERIFY(u->undoList.isEmpty());
        QVERIFY(u->redoList.isEmpty());
        // The listener refers to the local list deleted, so it has to go before that list does.
        u->setListener(nullptr);
    }

    // A root that nobody has asked for yet (no window asks at start) is attached before its
    // removal, so a new document can follow a new document.
    void newDocumentAfterNewDocument()
    {
        SingleDocUtil *u = SingleDocUtil::instance();
        // Takes the root from newDocument() itself; currentDocument() would attach it and the case
        // would be lost.
        QPointer<SingleDoc> unattached = u->newDocument();
        QVERIFY(!unattached->util());
        // Factories fill the root as it is, without attaching it.
        QPointer<Note> n = u->createNote(nullptr);
        u->createNoteRef(nullptr, n);
        QVERIFY(!unattached->util());
        QCOMPARE(unattached->noteList()->count(), 1);
        int rootDeletions = 0;
        u->setListener([&](NewDocumentElement *e, OperationType t) {
            // The listener may also hear of other removals, so only those of the root are counted.
            if (t == OpDelete && e->typeName() == "SingleDoc")
                ++rootDeletions;
        });

        SingleDoc *made = u->newDocument();

        QVERIFY(!unattached && !n);
        QVERIFY(made != nullptr);
        QCOMPARE(rootDeletions, 1);
        QVERIFY(!u->transaction);
        u->setListener(nullptr);
    }

    void newDocumentStyleIsTheDefaultStyle()
    {
        // Built on its own, with no util and no document, so it shows the values the class itself
        // starts with.
        SingleDocProps defaults;
        QCOMPARE(describeProperties(SingleDocUtil::currentDocument()->props()), describeProperties(&defaults));
        // These literals pin the defaults themselves. The comparison above would still hold if
        // class and document changed together.
        QCOMPARE(SingleDocUtil::currentDocument()->props()->schemaName(), QString("样式方案1"));
        QCOMPARE(SingleDocUtil::currentDocument()->props()->fontName(), QString("宋体"));
    }

    void jsonWrappers()
    {
        SingleDocUtil *u = SingleDocUtil::instance();
        Note *n = u->createNote(nullptr);
        n->setText("hello");
        NoteRef *r = u->createNoteRef(nullptr, n);
        r->setOutline(int(NoteOutline::Ellipse));
        // The typed wrapper must write the same JSON as the generic writer given the util's own
        // context.
        QCOMPARE(u->noteToJson(n), u->elementToJson(n, u->context));
        QCOMPARE(u->singleDocToJson(SingleDocUtil::currentDocument()),
                 u->elementToJson(SingleDocUtil::currentDocument(), u->context));
        // An id the context holds reads as that element.
        QCOMPARE(u->jsonToNote(u->noteToJson(n)), n);
        QCOMPARE(u->jsonToNoteRef(u->noteRefToJson(r)), r);
        // Another id reads as a new element of the class, with the saved values.
        const int id = unusedId();
        NoteRef *copy = u->jsonToNoteRef(renumbered(u->noteRefToJson(r), id));
        QVERIFY(copy && copy != r);
        // Reading enters the new element in the context under the id from the JSON, so later
        // references to that id can find it.
        QCOMPARE(u->context->objectOf(id), static_cast<com::vorlen::serialize::DocumentElement *>(copy));
        QCOMPARE(copy->outline(), int(NoteOutline::Ellipse));
        QCOMPARE(copy->note(), n);
        copy->removeOnce();
        // The filtered writer follows the given context's filter.
        SerializeContext only;
        // Lets every element through except n: r itself is written, while its note comes out as an
        // empty object.
        only.setFilter([&](com::vorlen::serialize::DocumentElement *e) { return e != n; });
        const QJsonObject filtered = u->noteRefToJsonFiltered(&only, r).toObject();
        // Checked first, because a wholly empty result would also satisfy the check on the note.
        QCOMPARE(filtered["type"].toString(), QString("NoteRef"));
        QVERIFY(filtered["note"].toObject().isEmpty());
    }

    // Texts of every value of every enumeration, both ways.
    void enumerationTexts_data()
    {
        QTest::addColumn<QString>("enumName");
        // The position of a text is its enumeration value, so the order matters: Ellipse is fourth
        // in NoteOutline and therefore 3. The list must also be complete, since the test takes its
        // size as the first number without a text.
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("Alignment") << "Alignment" << QStringList{"AlignLeft", "AlignCenter", "AlignRight"};
        QTest::newRow("NoteOutline") << "NoteOutline"
                                     << QStringList{"None", "Rect", "RoundRect", "Ellipse", "Hexagon", "Diamond"};
        QTest::newRow("RenderMode") << "RenderMode" << QStringList{"LaTeX", "AsciiMath"};
        QTest::newRow("TextMode") << "TextMode" << QStringList{"PURE_TEXT", "OX_TEXT"};
        QTest::newRow("MindArrangement") << "MindArrangement"
                                         << QStringList{"LeftAndRight", "TopAndBottom", "VertToHorz", "HorzToVert"};
        QTest::newRow("MindLinkMode") << "MindLinkMode" << QStringList{"Line", "Tangent"};
        QTest::newRow("ShapeRefMLMode") << "ShapeRefMLMode" << QStringList{"LATEX", "SYMPY", "SYMPY_EX", "PYTHON"};
    }
    void enumerationTexts()
    {
        QFETCH(QString, enumName);
        QFETCH(QStringList, texts);
        SingleDocUtil *u = SingleDocUtil::instance();
        // The value is held as a plain int, so numbers outside the enumeration can be set as well.
        com::vorlen::doc::NewDeEnumBase p("k", enumName, nullptr, true, 0);
        for (int value = 0; value < texts.size(); ++value) {
            p.set(value);
            QCOMPARE(u->enumToString(enumName, &p), texts.at(value));
            // 99 lies outside every list, so a stringToEnum that changed nothing would not go
            // unnoticed behind a value that is already right.
            p.set(99);
            u->stringToEnum(&p, enumName, texts.at(value));
            QCOMPARE(p.get(), value);
        }
        // Past either end there is no text.
        p.set(texts.size());
        QCOMPARE(u->enumToString(enumName, &p), QString());
        p.set(-1);
        QCOMPARE(u->enumToString(enumName, &p), QString());
        // The comparison is exact.
        p.set(1);
        // p holds 1 while the near misses are variants of text 0, so a looser comparison would
        // show up as a change to 0. The text "0" makes sure that numbers are not accepted in place
        // of texts.
        for (const QString &text : {texts.at(0).toLower(), texts.at(0) + " ", QString(" ") + texts.at(0),
                                    QString("0"), QString()}) {
            u->stringToEnum(&p, enumName, text);
            QCOMPARE(p.get(), 1);
        }
        // The name picks the enumeration.
        QCOMPARE(u->enumToString(enumName.toLower(), &p), QString());
        // A wrongly cased enumeration name matches none of them, so even a valid text leaves p at
        // 1.
        u->stringToEnum(&p, enumName.toLower(), texts.at(0));
        QCOMPARE(p.get(), 1);
    }

    void enumerationTextsOfOtherEnumerationsDoNotApply()
    {
        SingleDocUtil *u = SingleDocUtil::instance();
        // The enumName argument decides, not the name the property was built with. "Rect" is no
        // Alignment text and leaves the 2, while "Tangent", looked up in MindLinkMode, sets this
        // Alignment property to 1.
        com::vorlen::doc::NewDeEnumBase p("alignment", "Alignment", nullptr, true, 2);
        u->stringToEnum(&p, "Alignment", "Rect");
        QCOMPARE(p.get(), 2);
        u->stringToEnum(&p, "MindLinkMode", "Tangent");
        QCOMPARE(p.get(), 1);
        u->stringToEnum(&p, "MindLinkMode", "tangent");
        QCOMPARE(p.get(), 1);
        // A property that holds no enumeration has no text.
        NewDeInt i("n", nullptr);
        // 1 is a valid MindLinkMode number, so the empty text is due to the type of the property
        // and not to its value.
        i.set(1);
        QCOMPARE(u->enumToString("MindLinkMode", &i), QString());
    }

    // A value without text is written as an empty text and reads back as the default.
    void enumerationValuesThroughTheElementJson_data()
    {
        QTest::addColumn<int>("outline");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("read");
        QTest::newRow("Ellipse") << 3 << "Ellipse" << 3;
        QTest::newRow("Diamond") << 5 << "Diamond" << 5;
        // The six outlines run from 0 to 5, so 6 has no text and is written as an empty one. That
        // matches nothing on reading, and the new element keeps its initial 0.
        QTest::newRow("out of range") << 6 << "" << 0;
        QTest::newRow("negative") << -2 << "" << 0;
    }
    void enumerationValuesThroughTheElementJson()
    {
        QFETCH(int, outline);
        QFETCH(QString, written);
        QFETCH(int, read);
        SingleDocUtil *u = SingleDocUtil::instance();
        NoteRef *r = u->createNoteRef(nullptr, u->createNote(nullptr));
        r->setOutline(outline);
        // A second enumeration with a valid value shows that an outline without text does not
        // disturb its neighbour.
        r->setTextMode(int(TextMode::OX_TEXT));
        const QJsonObject json = u->noteRefToJson(r).toObject();
        QCOMPARE(json["outline"].toObject()["type"].toString(), QString("NoteOutline"));
        // Compares the QJsonValue itself, because toString() would turn a missing or null value
        // into an empty text too.
        QCOMPARE(json["outline"].toObject()["value"], QJsonValue(written));
        QCOMPARE(json["textMode"].toObject()["value"].toString(), QString("OX_TEXT"));
        // Under its own id the JSON would read as r, whose outline still holds the raw number; a
        // new element is needed to see the default.
        NoteRef *copy = u->jsonToNoteRef(renumbered(json, unusedId()));
        QVERIFY(copy);
        QCOMPARE(copy->outline(), read);
        QCOMPARE(copy->textMode(), int(TextMode::OX_TEXT));
        copy->removeOnce();
    }

    void propertyKinds_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind");
        // Adds one row per key and names it after class and key, so a failure shows the pair.
        // addRow formats like printf, which is why the key goes through qPrintable.
        auto rows = [](const char *cls, QStringList keys, int kind) {
            for (const QString &k : keys)
                QTest::addRow("%s %s", cls, qPrintable(k)) << QString(cls) << k << kind;
        };
        rows("SingleDoc", {"props"}, 4);
        rows("SingleDoc", {"schema", "note", "shape", "link", "layer", "noteRef", "shapeRef", "linkRef", "group",
                           "zOrderRef", "topic", "topicFolder"},
             5);
        rows("SingleDoc", {"selectedRef"}, 9);
        // Kind 8 is not limited to enumerations: rootTopic and editingNoteRef share it with
        // alignment and outline below.
        rows("SingleDoc", {"editingNoteRef", "rootTopic", "AbstractTopic", "GraphicElement", "PdeNode", "GeNode"}, 8);
        rows("SingleDocProps", {"alignment", "outline", "mindLinkMode", "lowerArrangement"}, 8);
        rows("Schema", {"alignment", "outline"}, 8);
        // The kind depends on class and key together: noteRef is 9 on a Note but 5 on the
        // SingleDoc.
        rows("Note", {"noteRef", "inDe", "outDe", "upperNode", "lowerNode"}, 9);
        rows("Shape", {"shapeRef", "inDe", "outDe", "upperNode", "lowerNode"}, 9);
        rows("Link", {"fromNote", "toNote"}, 6);
        rows("Link", {"linkRef"}, 9);
        rows("NoteRef", {"note"}, 6);
        rows("NoteRef", {"alignment", "outline", "linkToAnnotation", "lowerArrangement", "mindLinkMode", "textMode",
                         "container"},
             8);
        rows("NoteRef", {"inGe", "outGe", "upperNode", "lowerNode"}, 9);
        rows("NoteRef", {"incContainer"}, 5);
        rows("Container", {"node"}, 8);
        rows("ShapeRef", {"shape"}, 6);
        rows("ShapeRef", {"renderMode", "shapeMLMode", "outline", "linkToAnnotation", "lowerArrangement",
                          "mindLinkMode", "container"},
             8);
        rows("ShapeRef", {"inGe", "outGe", "upperNode", "lowerNode"}, 9);
        rows("LinkRef", {"link", "fromNoteRef", "toNoteRef"}, 6);
        // The keys of kind 5 outside the root, incContainer, annotation and subTopic, belong to
        // the holders without which createContainer, createAnnotation and createTopicRef make
        // nothing.
        rows("LinkRef", {"annotation"}, 5);
        rows("Annotation", {"annotationNoteRef"}, 6);
        rows("Group", {"member"}, 9);
        rows("ZOrderRef", {"geRef"}, 6);
        rows("Topic", {"geRef"}, 6);
        rows("TopicFolder", {"subTopic"}, 5);
        rows("TopicRef", {"topic"}, 6);
        // Anything else is a typed property.
        rows("SingleDoc", {"noteList", "Props"}, 1);
        rows("Layer", {"color"}, 1);
        // mindLinkMode is kind 8 on SingleDocProps but not on Schema: a key known to one class
        // must not count for another.
        rows("Schema", {"mindLinkMode"}, 1);
        rows("ShapeRef", {"textMode", "note"}, 1);
        rows("Picture", {"geRef"}, 1);
        // An unknown class or empty names give 1 as well, so the result does not tell a plain
        // property from a name that does not exist.
        rows("", {""}, 1);
    }
    void propertyKinds()
    {
        QFETCH(QString, className);
        QFETCH(QString, key);
        QFETCH(int, kind);
        QCOMPARE(SingleDocUtil::instance()->propertyKind(className, key), kind);
    }
};

// Supplies main(), which creates the application object and runs the slots. The include after it
// brings in the moc output, needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSingleDocUtil)
#include "tst_singledocutil.moc"
