// What the diagram elements write: saved declarations only, in declaration order.
#include <QtTest>

#include "diagramtest.h"

using namespace diagramtest;
using com::vorlen::serialize::SerializeContext;

namespace {

// A JSON object does not remember insertion order, so this helper can only show which members
// exist. Tests sort their expected list the same way before comparing, which makes the check
// exact: one missing or one extra member fails it.
QStringList sortedKeys(const QJsonObject &o)
{
    QStringList keys = o.keys();
    keys.sort();
    return keys;
}

// The property members of an element object in the order their ids were handed out, which is
// the order the writer visited them.
QStringList propertiesInWritingOrder(const QJsonObject &o)
{
    // Iterating a QJsonObject goes by member name, so the writing order has to be rebuilt from the
    // ids. QMap keeps its keys ascending: members b with oid 3 and a with oid 7 come back as b, a.
    QMap<int, QString> byId;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QJsonObject m = it.value().toObject();
        // Arrays and nulls turn into an empty object here and drop out for lack of an oid.
        // Reference objects do have one, but it belongs to the element they point at and would
        // land in the wrong place, so they are skipped by their type prefix.
        if (m.contains("oid") && !m.value("type").toString().startsWith("ref-"))
            byId.insert(m.value("oid").toInt(), it.key());
    }
    return byId.values();
}

} // namespace

// Every test builds its own Doc, so elements and ids never carry over from one test to the next.
// The member lists are exact, so a newly saved property or box must be added to them as well.
class TestDiagramJson : public QObject {
    Q_OBJECT

private slots:
    void newRootWritesTheSavedBoxesOnly()
    {
        Doc d;
        const QJsonObject o = d.util.elementToJson(d.root, d.util.context).toObject();
        QStringList expected{"oid", "pid", "type", "props", "schemaList", "noteList", "shapeList", "linkList",
                             "layerList", "noteRefList", "shapeRefList", "linkRefList", "groupList",
                             "zOrderRefList", "topicList", "topicFolderList", "rootTopic"};
        expected.sort();
        QCOMPARE(sortedKeys(o), expected);
        QCOMPARE(o["type"].toString(), QString("SingleDoc"));
        QCOMPARE(o["pid"].toInt(), 0);
        // An unset single reference is still written, as an explicit null. A missing member would
        // be undefined, for which isNull() is false, so this line also proves that the key is
        // there.
        QVERIFY(o["rootTopic"].isNull());
        for (const char *list : {"schemaList", "noteList", "shapeList", "linkList", "layerList", "noteRefList",
                                    "shapeRefList", "linkRefList", "groupList", "zOrderRefList", "topicList",
                                    "topicFolderList"}) {
            // The type is checked before the size because toArray() on a missing or non-array
            // value gives an empty array, and the size check alone would then pass.
            QVERIFY2(o[list].isArray(), qPrintable(list));
            QCOMPARE(o[list].toArray().size(), 0);
        }
        const QJsonObject props = o["props"].toObject();
        QCOMPARE(props["type"].toString(), QString("SingleDocProps"));
        // The pid of a nested element is the oid of the element that encloses it; the root, having
        // none, writes 0.
        QCOMPARE(props["pid"].toInt(), o["oid"].toInt());
        QCOMPARE(props["schemaName"].toObject()["value"].toString(), QString("样式方案1"));
    }

    void rootWritesNeitherSelectionNorEditedNote()
    {
        Doc d;
        NoteRef *r = d.noteRef(d.note());
        // The same placement goes into both unsaved spots. It must still appear once in
        // noteRefList, so leaving out the selection does not lose the placement itself.
        d.root->appendToSelectedRefList(r);
        d.root->setEditingNoteRef(r);
        const QJsonObject o = d.util.elementToJson(d.root, d.util.context).toObject();
        QVERIFY(!o.contains("selectedRefList"));
        QVERIFY(!o.contains("editingNoteRef"));
        QCOMPARE(o["noteRefList"].toArray().size(), 1);
    }

    // Saved properties come out in declaration order; selected, pixmap and painted never.
    void placementsWriteSavedPropertiesInOrder_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("properties");
        QTest::addColumn<QStringList>("boxes");
        // Note and shape placements share this run of properties. Its position matters: NoteRef
        // writes seven of its own before it and textMode after it, while ShapeRef has nothing
        // after it.
        const QStringList node{"bound", "backgroundColor", "border", "borderColor", "grouped", "outline", "fade",
                               "shadow", "useDefaultStyle", "fixed", "lowerArrangement", "mindLinkMode",
                               "cascadeOffset"};
        // The order of the second column is significant and is compared as it stands. The boxes in
        // the third are only checked for presence, since they are sorted first.
        QTest::newRow("NoteRef") << "NoteRef"
                                 << QStringList{"autofit", "fontName", "fontSize", "alignment", "indent", "textColor",
                                                "connector"}
                                        + node + QStringList{"textMode"}
                                 << QStringList{"note", "linkToAnnotation", "inGeList", "outGeList", "upperNodeList",
                                                "lowerNodeList", "container", "incContainerList"};
        QTest::newRow("ShapeRef") << "ShapeRef"
                                  << QStringList{"asBackground", "magnetic", "scalable", "oxsvg", "renderMode",
                                                 "shapeMLMode"}
                                         + node
                                  << QStringList{"shape", "linkToAnnotation", "inGeList", "outGeList",
                                                 "upperNodeList", "lowerNodeList", "container"};
        QTest::newRow("LinkRef") << "LinkRef" << QStringList{"offset"}
                                 << QStringList{"link", "fromNoteRef", "toNoteRef", "annotationList"};
    }
    void placementsWriteSavedPropertiesInOrder()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, properties);
        QFETCH(QStringList, boxes);
        Doc d;
        Note *n = d.note();
        Shape *s = d.shape();
        NoteRef *nr = d.noteRef(n);
        ShapeRef *sr = d.shapeRef(s);
        LinkRef *lr = d.linkRef(d.link(n, s), nr, sr);
        // NoteRef and ShapeRef pointers need the casts to give the conditional a common type. The
        // last branch takes any other row name, so a new row needs its own branch here.
        GraphicElement *e = type == "NoteRef" ? static_cast<GraphicElement *>(nr)
                            : type == "ShapeRef" ? static_cast<GraphicElement *>(sr)
                                                 : lr;
        // The three unsaved properties get values of their own, so a writer that leaves out only
        // untouched properties would still fail the key comparison.
        e->setSelected(true);
        e->setPixmap(42);
        e->setPainted(true);

        // With a new context no ids were handed out before this write, so their order reflects
        // this one visit. Ids belong to a context, which is why the root's id is also asked from
        // this one below.
        SerializeContext fresh;
        const QJsonObject o = d.util.elementToJson(e, &fresh).toObject();
        QCOMPARE(propertiesInWritingOrder(o), properties);
        QStringList expected = properties + boxes + QStringList{"oid", "pid", "type"};
        expected.sort();
        QCOMPARE(sortedKeys(o), expected);
        QCOMPARE(o["type"].toString(), type);
        QCOMPARE(o["pid"].toInt(), fresh.idOf(d.root));
    }

    void referencesAreWrittenAsReferenceObjects()
    {
        Doc d;
        // One note is placed three times: the link runs from the note to itself, drawn between nr
        // and other, and shown serves as its annotation.
        Note *n = d.note();
        NoteRef *nr = d.noteRef(n);
        NoteRef *other = d.noteRef(n);
        LinkRef *lr = d.linkRef(d.link(n, n), nr, other);
        NoteRef *shown = d.noteRef(n);
        d.annotate(lr, shown);
        auto *box = d.attached(new Container());
        nr->appendToIncContainerList(box);
        box->setId("c1");
        // The container sits in nr's list but its node is shown, so the owner and the referenced
        // placement can be told apart in the output.
        box->setNode(shown);
        shown->setContainer(box);

        // Elements are written in separate calls but compared by id, so all of them have to use
        // the same context.
        SerializeContext *c = d.util.context;
        const QJsonObject z = d.util.elementToJson(d.root->zOrderRefList()->at(0), c).toObject();
        QCOMPARE(z["pid"].toInt(), c->idOf(d.root));
        // Comparing the whole object proves that a reference carries an oid and a type and nothing
        // else.
        QCOMPARE(z["geRef"].toObject(), (QJsonObject{{"oid", c->idOf(nr)}, {"type", "ref-NoteRef"}}));

        const QJsonObject placed = d.util.elementToJson(nr, c).toObject();
        QCOMPARE(placed["note"].toObject(), (QJsonObject{{"oid", c->idOf(n)}, {"type", "ref-Note"}}));
        QVERIFY(placed["linkToAnnotation"].isNull());
        QCOMPARE(placed["outGeList"].toArray(), (QJsonArray{QJsonObject{{"oid", c->idOf(lr)}, {"type", "ref-LinkRef"}}}));
        // Containers are written whole inside their note placement.
        const QJsonObject inside = placed["incContainerList"].toArray().at(0).toObject();
        QCOMPARE(inside["type"].toString(), QString("Container"));
        // The parent is the note placement, not the root, because the container is written inside
        // it.
        QCOMPARE(inside["pid"].toInt(), c->idOf(nr));
        QCOMPARE(inside["id"].toObject()["value"].toString(), QString("c1"));
        QCOMPARE(inside["node"].toObject()["type"].toString(), QString("ref-NoteRef"));
        QCOMPARE(inside["bound"].toObject()["width"].toInt(), 0);

        const QJsonObject link = d.util.elementToJson(lr, c).toObject();
        const QJsonObject annotation = link["annotationList"].toArray().at(0).toObject();
        QCOMPARE(annotation["pid"].toInt(), c->idOf(lr));
        QCOMPARE(annotation["annotationRatio"].toObject()["value"].toDouble(), 0.5);
        QCOMPARE(annotation["annotationNoteRef"].toObject()["oid"].toInt(), c->idOf(shown));
        const QJsonObject shownJson = d.util.elementToJson(shown, c).toObject();
        // The link holds the annotation, which points at shown, and shown points back at the link.
        // Writing the way back as a reference keeps this cycle from nesting without end.
        QCOMPARE(shownJson["linkToAnnotation"].toObject()["type"].toString(), QString("ref-LinkRef"));
        QCOMPARE(shownJson["container"].toObject()["type"].toString(), QString("ref-Container"));
    }

    void contentsWriteTheirDeclarations_data()
    {
        // The number is an index into the element list built in the test body, so the rows and
        // that list must stay in step: 3 picks the folder, 4 the topic.
        QTest::addColumn<int>("which");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("Note") << 0
                              << QStringList{"text", "noteRefList", "inDeList", "outDeList", "upperNodeList",
                                             "lowerNodeList", "extra", "hyperlink", "layer"};
        QTest::newRow("Shape") << 1
                               << QStringList{"image", "svg", "formula", "notation", "shapeRefList", "inDeList",
                                              "outDeList", "upperNodeList", "lowerNodeList", "extra", "hyperlink",
                                              "layer"};
        QTest::newRow("Link") << 2 << QStringList{"fromNote", "toNote", "direction", "layer", "linkRefList"};
        QTest::newRow("TopicFolder") << 3 << QStringList{"topicName", "subTopicList"};
        QTest::newRow("Topic") << 4 << QStringList{"topicName", "deltaX", "deltaY", "zoom", "geRef"};
    }
    void contentsWriteTheirDeclarations()
    {
        QFETCH(int, which);
        QFETCH(QStringList, keys);
        Doc d;
        Note *n = d.note("hello");
        Shape *s = d.shape();
        Link *l = d.link(n, s);
        auto *folder = d.attached(new TopicFolder());
        // The folder's keys have no entry for expanded, so setting it checks that this state stays
        // out of the output.
        folder->setExpanded(true);
        d.root->appendToTopicFolderList(folder);
        auto *topic = d.attached(new Topic());
        topic->setGeRef(d.noteRef(n));
        d.root->appendToTopicList(topic);
        NewDocumentElement *e = QList<NewDocumentElement *>{n, s, l, folder, topic}.at(which);
        const QJsonObject o = d.util.elementToJson(e, d.util.context).toObject();
        QStringList expected = keys + QStringList{"oid", "pid", "type"};
        expected.sort();
        QCOMPARE(sortedKeys(o), expected);
    }
};

// Supplies main() and runs the slots. As the Q_OBJECT class is declared in a source file, its moc
// output has to be included after it.
QTEST_MAIN(TestDiagramJson)
#include "tst_diagramjson.moc"
