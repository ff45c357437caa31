/*
 * Checks the diagram's element classes, first as lone objects and then as parts of a document.
 * Table-driven tests compare type codes, properties and boxes with written lists, using the text
 * forms that describe and describeBoxes give. Other tests build a small document with the plain
 * operations of Doc, make a change and read both the finished operations and the pending update.
 * What they guard is the line between changes that are recorded for undo, such as those of saved
 * properties, and changes that are not, such as those of unsaved properties and dependent
 * references.
 */
#include <QtTest>
#include <functional>
#include <memory>

#include "diagramtest.h"

using namespace diagramtest;
using com::vorlen::doc::OpSetReference;
using com::vorlen::doc::OpUpdate;

namespace {

using Maker = std::function<SingleDocDocumentElement *()>;

// Rows carry a function instead of an element, so the object is made when its row runs and not
// while the table is filled. Each call gives a new element that the caller must free, here through
// Lone.
template <class E>
Maker maker()
{
    return [] { return new E(); };
}

// Frees a lone element (its boxes and properties) the way the framework does.
struct Lone {
    explicit Lone(SingleDocDocumentElement *e) : e(e) {}
    // QCOMPARE and QVERIFY leave the test function at once on failure, so freeing in the
    // destructor is what keeps a failed row from leaking its element.
    ~Lone() { e->removeOnce(); }
    SingleDocDocumentElement *e;
};

const QString kColourFill = "253,253,230,255";
const QString kBlack = "0,0,0,255";

// The properties every node placement holds, from bound to cascadeOffset.
QStringList nodeProperties()
{
    // The run stands in the middle of NoteRef's properties and at the end of ShapeRef's, so a
    // property added here changes the expectation for both classes.
    return {"bound:Rect=0,0,0,0",
            "backgroundColor:Color=" + kColourFill,
            "border:int=0",
            "borderColor:Color=" + kBlack,
            "selected:boolean=false!",
            "grouped:boolean=false",
            "outline:NoteOutline=0",
            "fade:boolean=false",
            "shadow:boolean=false",
            "useDefaultStyle:boolean=true",
            "fixed:boolean=false",
            "pixmap:ulong=0!",
            "painted:boolean=false!",
            "lowerArrangement:MindArrangement=0",
            "mindLinkMode:MindLinkMode=0",
            "cascadeOffset:int=0"};
}

// A text is made of key, kind number and element type. LinkRef does not use this list, as it is a
// placement but not a placed node.
QStringList nodeBoxes()
{
    return {"linkToAnnotation:8:LinkRef", "inGeList:9:LinkRef",   "outGeList:9:LinkRef",
            "upperNodeList:9:GeNode",     "lowerNodeList:9:GeNode", "container:8:Container"};
}

QStringList contentBoxes() { return {"inDeList:9:Link", "outDeList:9:Link", "upperNodeList:9:PdeNode", "lowerNodeList:9:PdeNode"}; }

// Shared by SingleDocProps and Schema, which put it at different places: at the very start in the
// first, after schemaName in the second.
QStringList styleRun()
{
    return {"backgroundImage:String=",
            "edgeWidth:int=10",
            "fontName:String=宋体",
            "fontSize:int=16",
            "textColor:Color=" + kBlack,
            "backgroundColor:Color=" + kColourFill,
            "border:int=0",
            "shapeBorder:int=1",
            "borderColor:Color=" + kBlack,
            "cX:int=0",
            "cY:int=0",
            "zm:int=100",
            "halfDragNoteEdgeWidth:int=2",
            "alignment:Alignment=0",
            "selectedLayer:int=0",
            "outline:NoteOutline=0"};
}

} // namespace

// Lets QtTest store the type in a data column, which keeps its values in QVariant. The macro has
// to stand outside a namespace.
Q_DECLARE_METATYPE(Maker)
using NodeAccess = std::function<QString(GeNode *)>;
Q_DECLARE_METATYPE(NodeAccess)

class TestDiagramElements : public QObject {
    Q_OBJECT

private slots:
    void kindOf_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("kind");
        auto row = [](int code, int family, bool kind) {
            QTest::addRow("%d in %d", code, family) << code << family << kind;
        };
        // Every element.
        for (int c = 0; c <= 21; ++c)
            row(c, 0, true);
        // 22 and -1 are the neighbours of the range 0 to 21 and must not count as elements.
        row(22, 0, false);
        row(-1, 0, false);
        // Content nodes.
        row(1, 1, true);
        // By the codes in declarations_data, 2 is Shape and 3 is Note, while 4 is Link, which
        // joins content nodes but is not one itself.
        row(2, 1, true);
        row(3, 1, true);
        row(4, 1, false);
        row(12, 1, false);
        // Placements.
        for (int c : {10, 11, 12, 13, 14})
            row(c, 10, true);
        row(15, 10, false);
        row(9, 10, false);
        // Placed nodes.
        row(11, 11, true);
        row(12, 11, true);
        row(13, 11, true);
        // LinkRef, 14, is a placement but not a placed node, and the wider code 10 is not of the
        // narrower kind 11 either.
        row(14, 11, false);
        row(10, 11, false);
        // Outline entries.
        row(17, 17, true);
        row(18, 17, true);
        row(19, 17, true);
        // TopicRef, 20, points at a topic but is outside this family, which takes in Topic, 18,
        // and TopicFolder, 19.
        row(20, 17, false);
        // Other families: only the code itself.
        row(5, 5, true);
        row(0, 5, false);
        // NoteRef and LinkRef are both in family 10, yet a NoteRef is not a kind of LinkRef.
        row(12, 14, false);
        row(14, 14, true);
        row(21, 20, false);
        // A code counts as its own family even when it lies outside 0 to 21.
        row(99, 99, true);
        row(3, 2, false);
    }
    void kindOf()
    {
        QFETCH(int, code);
        QFETCH(int, family);
        QFETCH(bool, kind);
        QCOMPARE(isKindOf(code, family), kind);
    }

    // Type code and name, then every typed property in declaration order with its type, default
    // and saved flag, then every box in declaration order with its kind and element type.
    void declarations_data()
    {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("properties");
        QTest::addColumn<QStringList>("boxes");

        // The lists are compared whole, so an entry that is missing, extra or out of order fails
        // the row. The shared content boxes follow the class's own box.
        QTest::newRow("Note") << maker<Note>() << 3 << "Note"
                              << QStringList{"text:String=", "extra:String=", "hyperlink:String=", "layer:int=0"}
                              << QStringList{"noteRefList:9:NoteRef"} + contentBoxes();
        QTest::newRow("Shape") << maker<Shape>() << 2 << "Shape"
                               << QStringList{"image:String=", "svg:String=", "formula:String=", "notation:String=",
                                              "extra:String=", "hyperlink:String=", "layer:int=0"}
                               << QStringList{"shapeRefList:9:ShapeRef"} + contentBoxes();
        QTest::newRow("Link") << maker<Link>() << 4 << "Link"
                              << QStringList{"direction:boolean=false", "layer:int=0"}
                              << QStringList{"fromNote:6:PdeNode", "toNote:6:PdeNode", "linkRefList:9:LinkRef"};
        // The node properties sit between the class's own connector and textMode, and
        // incContainerList comes after the node boxes; ShapeRef has nothing after either run.
        QTest::newRow("NoteRef") << maker<NoteRef>() << 12 << "NoteRef"
                                 << QStringList{"autofit:boolean=true", "fontName:String=宋体", "fontSize:int=16",
                                                "alignment:Alignment=0", "indent:int=0", "textColor:Color=" + kBlack,
                                                "connector:boolean=false"}
                                        + nodeProperties() + QStringList{"textMode:TextMode=0"}
                                 << QStringList{"note:6:Note"} + nodeBoxes()
                                        + QStringList{"incContainerList:5:Container"};
        QTest::newRow("ShapeRef") << maker<ShapeRef>() << 13 << "ShapeRef"
                                  << QStringList{"asBackground:boolean=false", "magnetic:boolean=false",
                                                 "scalable:boolean=true", "oxsvg:boolean=false",
                                                 "renderMode:RenderMode=0", "shapeMLMode:ShapeRefMLMode=0"}
                                         + nodeProperties()
                                  << QStringList{"shape:6:Shape"} + nodeBoxes();
        // LinkRef has selected, pixmap and painted under the same names as the node placements,
        // but none of their other properties.
        QTest::newRow("LinkRef") << maker<LinkRef>() << 14 << "LinkRef"
                                 << QStringList{"offset:int=0", "selected:boolean=false!", "pixmap:ulong=0!",
                                                "painted:boolean=false!"}
                                 << QStringList{"link:6:Link", "fromNoteRef:6:GeNode", "toNoteRef:6:GeNode",
                                                "annotationList:5:Annotation"};
        QTest::newRow("Annotation") << maker<Annotation>() << 5 << "Annotation"
                                    << QStringList{"annotationRatio:double=0.5"}
                                    << QStringList{"annotationNoteRef:6:GeNode"};
        QTest::newRow("ZOrderRef") << maker<ZOrderRef>() << 15 << "ZOrderRef" << QStringList{}
                                   << QStringList{"geRef:6:GraphicElement"};
        QTest::newRow("Group") << maker<Group>() << 16 << "Group" << QStringList{"gX:int=0", "gY:int=0"}
                               << QStringList{"memberList:9:GraphicElement"};
        QTest::newRow("Container") << maker<Container>() << 21 << "Container"
                                   << QStringList{"id:String=", "bound:Rect=0,0,0,0"} << QStringList{"node:8:GeNode"};
        // Here the style run comes first and schemaName after it; Schema has them the other way
        // round. Both classes have showGroupBorder, but nickName is found in Schema alone.
        QTest::newRow("SingleDocProps")
            << maker<SingleDocProps>() << 7 << "SingleDocProps"
            << styleRun()
                   + QStringList{"schemaName:String=样式方案1", "showGroupBorder:boolean=true",
                                 "mindLinkMode:MindLinkMode=0", "lowerArrangement:MindArrangement=0",
                                 "cascadeOffset:int=0"}
            << QStringList{};
        QTest::newRow("Schema") << maker<Schema>() << 8 << "Schema"
                                << QStringList{"schemaName:String=样式方案1"} + styleRun()
                                       + QStringList{"showGroupBorder:boolean=true", "nickName:String="}
                                << QStringList{};
        QTest::newRow("Layer") << maker<Layer>() << 6 << "Layer"
                               << QStringList{"layerNo:int=0", "color:Color=" + kBlack, "description:String=",
                                              "offset:int=0", "width:int=2", "visible:boolean=true"}
                               << QStringList{};
        QTest::newRow("Topic") << maker<Topic>() << 18 << "Topic"
                               << QStringList{"topicName:String=", "deltaX:int=0", "deltaY:int=0", "zoom:int=100"}
                               << QStringList{"geRef:6:GraphicElement"};
        QTest::newRow("TopicFolder") << maker<TopicFolder>() << 19 << "TopicFolder"
                                     << QStringList{"topicName:String=", "expanded:boolean=false!"}
                                     << QStringList{"subTopicList:5:TopicRef"};
        QTest::newRow("TopicRef") << maker<TopicRef>() << 20 << "TopicRef" << QStringList{}
                                  << QStringList{"topic:6:AbstractTopic"};
        // The root has no properties of its own: its settings live in the props element. The
        // selection and the node being edited carry "!", so they are not saved.
        QTest::newRow("SingleDoc") << maker<SingleDoc>() << 9 << "SingleDoc" << QStringList{}
                                   << QStringList{"props:4:SingleDocProps",      "schemaList:5:Schema",
                                                  "noteList:5:Note",             "shapeList:5:Shape",
                                                  "linkList:5:Link",             "layerList:5:Layer",
                                                  "noteRefList:5:NoteRef",       "shapeRefList:5:ShapeRef",
                                                  "linkRefList:5:LinkRef",       "groupList:5:Group",
                                                  "zOrderRefList:5:ZOrderRef",   "selectedRefList:9:GraphicElement!",
                                                  "editingNoteRef:8:NoteRef!",   "topicList:5:Topic",
                                                  "topicFolderList:5:TopicFolder", "rootTopic:8:TopicFolder"};
    }
    void declarations()
    {
        QFETCH(Maker, make);
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(QStringList, properties);
        QFETCH(QStringList, boxes);
        Lone lone(make());
        SingleDocDocumentElement *e = lone.e;
        QCOMPARE(e->typeCode(), code);
        QCOMPARE(e->typeName(), name);
        QVERIFY(e->isAlive());
        QVERIFY(!e->util());
        QCOMPARE(describeProperties(e), properties);
        QCOMPARE(describeBoxes(e), boxes);
        for (NewDeProp *p : e->propertyList)
            QCOMPARE(p->owner(), static_cast<NewDocumentElement *>(e));
        // Each box holds an empty container of its kind, named and owned like the box.
        for (NewDeBox *b : e->boxList) {
            NewDocumentElement *c = b->content;
            QVERIFY2(c, qPrintable(b->key));
            QCOMPARE(c->kind(), b->kind);
            QCOMPARE(c->name(), b->key);
            QCOMPARE(c->owner(), static_cast<NewDocumentElement *>(e));
            QCOMPARE(c->isPersistent(), b->persistent);
            // A list must start with 0 members and a reference without a target; content that is
            // neither skips both checks.
            if (auto *list = dynamic_cast<com::vorlen::doc::NewDeListBase *>(c))
                QCOMPARE(list->count(), 0);
            if (auto *ref = dynamic_cast<com::vorlen::doc::NewDeSingleRefBase *>(c))
                QVERIFY(!ref->target());
        }
    }

    // The remembered cast answers as dynamic_cast for elements, properties and containers of more
    // classes than it remembers at once, in turns, to a base reached with and without a shift of
    // the address.
    void elementCastAgreesWithDynamicCast()
    {
        using com::vorlen::doc::elementCast;
        using com::vorlen::doc::NewDeOwner;
        const QList<Maker> makers = {maker<Note>(),   maker<NoteRef>(),    maker<Shape>(),      maker<ShapeRef>(),
                                     maker<Link>(),   maker<LinkRef>(),    maker<Annotation>(), maker<Container>(),
                                     maker<Group>(),  maker<Layer>(),      maker<Schema>(),     maker<Topic>(),
                                     maker<TopicRef>(), maker<ZOrderRef>(), maker<SingleDocProps>()};
        // Owns the elements until the test ends. The list below keeps plain pointers, and those to
        // properties and box contents would dangle if their element were freed earlier.
        std::vector<std::unique_ptr<Lone>> lones;
        QList<NewDocumentElement *> all;
        for (const Maker &make : makers) {
            lones.push_back(std::make_unique<Lone>(make()));
            SingleDocDocumentElement *e = lones.back()->e;
            all << e;
            // Properties and box contents have other classes than the elements, so casts that must
            // fail are tried as well. ZOrderRef and TopicRef have no property, and Layer, Schema
            // and SingleDocProps have no box, which gives 15 + 13 + 12 = 40 pointers.
            if (!e->propertyList.isEmpty())
                all << e->propertyList.first();
            if (!e->boxList.isEmpty() && e->boxList.first()->content)
                all << e->boxList.first()->content;
        }
        // in turns each element twice in a row (remembered the second time), then all in order
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 2 * all.size(); ++i) {
                // With 40 pointers a round takes 80 steps. Rounds 0 and 2 use i / 2 and visit 0,
                // 0, 1, 1, 2, 2 and so on; rounds 1 and 3 use the remainder and visit 0 to 39
                // twice, so many other classes come between two visits of one element.
                NewDocumentElement *e = all.at(round % 2 ? i % all.size() : i / 2);
                QCOMPARE(elementCast<SingleDocDocumentElement>(e), dynamic_cast<SingleDocDocumentElement *>(e));
                QCOMPARE(elementCast<GeNode>(e), dynamic_cast<GeNode *>(e));
                QCOMPARE(elementCast<NewDeOwner>(e), dynamic_cast<NewDeOwner *>(e));
                QCOMPARE(elementCast<QObject>(e), dynamic_cast<QObject *>(e));
                QCOMPARE(elementCast<com::vorlen::serialize::DocumentElement>(e),
                         dynamic_cast<com::vorlen::serialize::DocumentElement *>(e));
                const NewDocumentElement *constant = e;
                QCOMPARE(elementCast<const NewDeOwner>(constant), dynamic_cast<const NewDeOwner *>(constant));
            }
        }
        QCOMPARE(elementCast<GeNode>(static_cast<NewDocumentElement *>(nullptr)), static_cast<GeNode *>(nullptr));
    }

    void rootHoldsItsProps()
    {
        Doc d;
        SingleDocProps *props = d.root->props();
        QVERIFY(props);
        QCOMPARE(props->name(), QString("props"));
        QCOMPARE(props->owner(), static_cast<NewDocumentElement *>(d.root));
        QCOMPARE(props->util(), &d.util);
        QVERIFY(!d.root->editingNoteRef());
        QVERIFY(!d.root->rootTopic());
        // A new props element replaces the old one, which leaves the ids.
        const int oldId = d.util.context->idOf(props);
        auto *other = new SingleDocProps();
        // The size differs from the default of 16, so reading 30 below shows that the new element
        // is in place.
        other->setFontSize(30);
        d.root->setProps(other);
        QCOMPARE(d.root->props(), other);
        QCOMPARE(other->name(), QString("props"));
        QCOMPARE(other->owner(), static_cast<NewDocumentElement *>(d.root));
        QCOMPARE(other->util(), &d.util);
        QCOMPARE(d.root->props()->fontSize(), 30);
        // The old element is asked for by the id taken beforehand, not through props, which may no
        // longer be valid after the exchange.
        QVERIFY(!d.util.context->objectOf(oldId));
    }

    // The node interface reached through a GeNode pointer writes and reads the placement's own
    // properties, for both placement classes.
    void nodeInterface_data()
    {
        using Access = NodeAccess;
        QTest::addColumn<Access>("access");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        // One call makes two rows that differ in the first word of the name, and nodeInterface
        // reads that word to choose the class.
        auto row = [](const char *name, Access a, const QString &stored, const QString &read) {
            QTest::newRow(QByteArray("NoteRef ") + name) << a << stored << read;
            QTest::newRow(QByteArray("ShapeRef ") + name) << a << stored << read;
        };
        auto n = [](auto v) { return QString::number(v); };
        // Setter and getter share one function, and the getter's answer is cut to one component:
        // the width of Rect(1, 2, 3, 4) is 3. The stored text covers the other three. The rows set
        // values other than the defaults, as a setter without effect would pass otherwise.
        row("bound", [=](GeNode *g) { g->setBound(new Rect(1, 2, 3, 4)); return n(g->bound()->width); },
            "bound:Rect=1,2,3,4", "3");
        row("backgroundColor", [=](GeNode *g) { g->setBackgroundColor(new QColor(1, 2, 3, 4)); return n(g->backgroundColor()->green()); },
            "backgroundColor:Color=1,2,3,4", "2");
        row("border", [=](GeNode *g) { g->setBorder(3); return n(g->border()); }, "border:int=3", "3");
        row("borderColor", [=](GeNode *g) { g->setBorderColor(new QColor(9, 8, 7)); return n(g->borderColor()->red()); },
            "borderColor:Color=9,8,7,255", "9");
        row("grouped", [=](GeNode *g) { g->setGrouped(true); return n(g->grouped()); }, "grouped:boolean=true", "1");
        row("outline", [=](GeNode *g) { g->setOutline(4); return n(g->outline()); }, "outline:NoteOutline=4", "4");
        row("fade", [=](GeNode *g) { g->setFade(true); return n(g->fade()); }, "fade:boolean=true", "1");
        row("cascadeOffset", [=](GeNode *g) { g->setCascadeOffset(-7); return n(g->cascadeOffset()); },
            "cascadeOffset:int=-7", "-7");
        row("shadow", [=](GeNode *g) { g->setShadow(true); return n(g->shadow()); }, "shadow:boolean=true", "1");
        // The default is true, so this row sets false where the other flags set true.
        row("useDefaultStyle", [=](GeNode *g) { g->setUseDefaultStyle(false); return n(g->useDefaultStyle()); },
            "useDefaultStyle:boolean=false", "0");
        row("fixed", [=](GeNode *g) { g->setFixed(true); return n(g->fixed()); }, "fixed:boolean=true", "1");
        row("lowerArrangement", [=](GeNode *g) { g->setLowerArrangement(3); return n(g->lowerArrangement()); },
            "lowerArrangement:MindArrangement=3", "3");
        row("mindLinkMode", [=](GeNode *g) { g->setMindLinkMode(1); return n(g->mindLinkMode()); },
            "mindLinkMode:MindLinkMode=1", "1");
        // From here on the properties are unsaved, which the stored text shows by its final "!".
        row("selected", [=](GeNode *g) { g->setSelected(true); return n(g->selected()); }, "selected:boolean=true!", "1");
        row("pixmap", [=](GeNode *g) { g->setPixmap(77); return n(g->pixmap()); }, "pixmap:ulong=77!", "77");
        row("painted", [=](GeNode *g) { g->setPainted(true); return n(g->painted()); }, "painted:boolean=true!", "1");
    }
    void nodeInterface()
    {
        QFETCH(NodeAccess, access);
        QFETCH(QString, stored);
        QFETCH(QString, read);
        // Pointers to NoteRef and ShapeRef do not convert to each other, so one side is cast to
        // GeNode to give the conditional operator a common type.
        GeNode *g = QByteArray(QTest::currentDataTag()).startsWith("NoteRef") ? static_cast<GeNode *>(new NoteRef())
                                                                             : new ShapeRef();
        Lone lone(g);
        // This runs the setter too, so it must come before the stored text is looked at.
        QCOMPARE(access(g), read);
        // section() takes the part before the first colon as the key: "bound" from
        // "bound:Rect=1,2,3,4". Reading the property directly shows that the accessor reached it.
        QCOMPARE(describe(propertyNamed(g, stored.section(':', 0, 0))), stored);
    }

    void contentInterface()
    {
        for (PdeNode *n : {static_cast<PdeNode *>(new Note()), static_cast<PdeNode *>(new Shape())}) {
            Lone lone(n);
            n->setExtra("x");
            n->setHyperlink("http://h");
            n->setLayer(4);
            QCOMPARE(n->extra(), QString("x"));
            QCOMPARE(n->hyperlink(), QString("http://h"));
            QCOMPARE(n->layer(), 4);
            // Goes past the interface to the property itself, so a getter and setter that agreed
            // on some other storage would fail.
            QCOMPARE(describe(propertyNamed(n, "layer")), QString("layer:int=4"));
            QCOMPARE(describe(propertyNamed(n, "hyperlink")), QString("hyperlink:String=http://h"));
        }
    }

    // Recorded changes go through the typed properties: repeated changes of one note make one
    // pending update; an equal value records nothing.
    void modifyOfOneElementMergesIntoOnePendingUpdate()
    {
        Doc d;
        Note *n = d.note("a");
        // The note already holds "a" through the plain setText, so nothing becomes pending.
        n->modifyText("a");
        QCOMPARE(d.pending().type, com::vorlen::doc::OpNone);
        n->modifyText("b");
        n->modifyLayer(2);
        // The update is still pending and has not joined the finished operations, which is how the
        // second change of the note could go into it.
        QVERIFY(d.operations().isEmpty());
        QCOMPARE(d.pending().type, OpUpdate);
        // The old side keeps the text from before the change, and the new side holds text and
        // layer together, although they came from two calls.
        QCOMPARE(d.pending().oldJson().toObject()["text"].toObject()["value"].toString(), QString("a"));
        QCOMPARE(d.pending().newJson().toObject()["text"].toObject()["value"].toString(), QString("b"));
        QCOMPARE(d.pending().newJson().toObject()["layer"].toObject()["value"].toInt(), 2);
    }

    void unsavedPropertiesChangeWithoutRecording()
    {
        Doc d;
        NoteRef *r = d.noteRef(d.note());
        auto *folder = d.attached(new TopicFolder());
        d.root->appendToTopicFolderList(folder);
        // Loops from the note to itself, as the test needs a link placement but not a second node.
        auto *lr = d.linkRef(d.link(r->note(), r->note()), r, r);
        d.util.discardTransaction();
        r->modifySelected(true);
        r->modifyPixmap(5);
        lr->modifyPainted(true);
        folder->modifyExpanded(true);
        d.root->modifyAppendToSelectedRefList(r);
        d.root->modifyEditingNoteRef(r);
        QVERIFY(r->selected());
        QCOMPARE(r->pixmap(), quint64(5));
        QVERIFY(lr->painted());
        QVERIFY(folder->expanded());
        QCOMPARE(d.root->selectedRefList()->count(), 1);
        QCOMPARE(d.root->editingNoteRef(), r);
        d.root->modifyRemoveFromSelectedRefList(r);
        QCOMPARE(d.root->selectedRefList()->count(), 0);
        // Both places have to be looked at: a property change would wait in pending, while a
        // reference or list change would stand in the operations.
        QVERIFY(d.operations().isEmpty());
        QCOMPARE(d.pending().type, com::vorlen::doc::OpNone);
    }

    // Both setters of a reference record one set-reference operation; the setter of a dependent
    // reference records nothing.
    void referenceSettersRecord_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("setLinkToAnnotation") << 0;
        QTest::newRow("modifyLinkToAnnotation") << 1;
        QTest::newRow("setContainer") << 2;
        QTest::newRow("Container::setNode") << 3;
        QTest::newRow("Container::modifyNode") << 4;
        QTest::newRow("setRootTopic") << 5;
    }
    void referenceSettersRecord()
    {
        QFETCH(int, which);
        Doc d;
        NoteRef *r = d.noteRef(d.note());
        LinkRef *lr = d.linkRef(d.link(r->note(), r->note()), r, r);
        auto *c = d.attached(new Container());
        r->appendToIncContainerList(c);
        auto *folder = d.attached(new TopicFolder());
        d.root->appendToTopicFolderList(folder);
        // Preparation has to end here, before the setter under test, because the count below must
        // be exactly 1.
        d.util.discardTransaction();
        QString key;
        // Cases 0, 2, 3 and 5 use plain set methods and cases 1 and 4 the modify ones; for these
        // references both must record. The key is that of the box in the element being changed,
        // not of its target.
        switch (which) {
        case 0: r->setLinkToAnnotation(lr); key = "linkToAnnotation"; QCOMPARE(r->linkToAnnotation(), lr); break;
        case 1: r->modifyLinkToAnnotation(lr); key = "linkToAnnotation"; QCOMPARE(r->linkToAnnotation(), lr); break;
        case 2: r->setContainer(c); key = "container"; QCOMPARE(r->container(), c); break;
        case 3: c->setNode(r); key = "node"; QCOMPARE(c->node(), static_cast<GeNode *>(r)); break;
        case 4: c->modifyNode(r); key = "node"; QCOMPARE(c->node(), static_cast<GeNode *>(r)); break;
        case 5: d.root->setRootTopic(folder); key = "rootTopic"; QCOMPARE(d.root->rootTopic(), folder); break;
        }
        QCOMPARE(d.operations().size(), 1);
        QCOMPARE(d.operations().first()->type, OpSetReference);
        QCOMPARE(d.operations().first()->key, key);
    }

    void dependentSettersDoNotRecord()
    {
        Doc d;
        Note *n = d.note();
        Shape *s = d.shape();
        d.util.discardTransaction();
        // The elements have a util and stand in the document when their references are set, so
        // recording would be possible and its absence means something. In declarations_data these
        // references have kind 6, while those recorded in referenceSettersRecord have kind 8.
        auto *r = d.attached(new NoteRef());
        d.root->appendToNoteRefList(r);
        r->setNote(n);
        auto *sr = d.attached(new ShapeRef());
        d.root->appendToShapeRefList(sr);
        sr->setShape(s);
        auto *l = d.attached(new Link());
        d.root->appendToLinkList(l);
        l->setFromNote(n);
        l->setToNote(s);
        auto *lr = d.attached(new LinkRef());
        d.root->appendToLinkRefList(lr);
        lr->setLink(l);
        lr->setFromNoteRef(r);
        lr->setToNoteRef(sr);
        QCOMPARE(r->note(), n);
        QCOMPARE(sr->shape(), s);
        QCOMPARE(l->fromNote(), static_cast<PdeNode *>(n));
        QCOMPARE(l->toNote(), static_cast<PdeNode *>(s));
        QCOMPARE(lr->fromNoteRef(), static_cast<GeNode *>(r));
        QVERIFY(d.operations().isEmpty());
        QCOMPARE(d.pending().type, com::vorlen::doc::OpNone);
    }

    void recordedAppendSkipsWhatTheListHolds()
    {
        Doc d;
        Note *n = d.note();
        NoteRef *a = d.noteRef(n);
        NoteRef *b = d.noteRef(n);
        // This puts the link placement into b's incoming list, and noteRef has already put a into
        // the note's list, so the two recorded appends below ask for members that are there.
        LinkRef *lr = d.linkRef(d.link(n, n), a, b);
        d.util.discardTransaction();
        b->modifyAppendToInGeList(lr);
        n->modifyAppendToNoteRefList(a);
        QCOMPARE(b->inGeList()->count(), 1);
        QCOMPARE(n->noteRefList()->count(), 2);
        QVERIFY(d.operations().isEmpty());
        // The plain append does not look for duplicates, so the same link placement is now in the
        // list twice.
        b->appendToInGeList(lr);
        QCOMPARE(b->inGeList()->count(), 2);
        // A recorded append of a new member is one add operation.
        auto *g = d.attached(new Group());
        d.root->appendToGroupList(g);
        // The first call adds and records; the second finds the member and does nothing, which
        // leaves 1 member and 1 operation.
        g->modifyAppendToMemberList(lr);
        g->modifyAppendToMemberList(lr);
        QCOMPARE(g->memberList()->count(), 1);
        QCOMPARE(d.operations().size(), 1);
        QCOMPARE(d.operations().first()->type, com::vorlen::doc::OpAdd);
        QCOMPARE(d.operations().first()->key, QString("memberList"));
    }

    void paintOrderMoves()
    {
        Doc d;
        Note *n = d.note();
        QList<NoteRef *> refs;
        for (int i = 0; i < 5; ++i)
            refs << d.noteRef(n);
        // noteRef makes one order entry per placement, so the list has five, at 0 to 4.
        NewDeOwnerList<ZOrderRef *> *order = d.root->zOrderRefList();
        ZOrderRef *first = order->at(0);
        // A target beyond the end is brought to the last index, so 1000 becomes 4. Below, -3
        // becomes 0 in the same way.
        d.root->moveInZOrderRefList(first, 1000);
        QCOMPARE(order->at(4), first);
        d.root->moveInZOrderRefList(first, -3);
        QCOMPARE(order->at(0), first);
        QCOMPARE(first->geRef(), static_cast<GraphicElement *>(refs.first()));
        d.util.discardTransaction();
        // The index is the place after the move: entries 0 1 2 3 4 become 1 2 0 3 4, and the whole
        // shift is one operation.
        d.root->modifyMoveInZOrderRefList(first, 2);
        QCOMPARE(order->at(2), first);
        QCOMPARE(d.operations().size(), 1);
        QCOMPARE(d.operations().first()->type, com::vorlen::doc::OpMove);
        QCOMPARE(d.operations().first()->key, QString("zOrderRefList"));
    }
};

QTEST_MAIN(TestDiagramElements)
#include "tst_diagramelements.moc"
