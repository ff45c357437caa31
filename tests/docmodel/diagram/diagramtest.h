// Shared helpers of the diagram tests: a root with a util, a builder that wires contents,
// placements and links the way the editing code does (plain operations), and readable
// descriptions of properties and boxes.
#pragma once

#include <QPointer>
#include <QStringList>

#include "docmodel/diagram/singledocutil.h"

namespace diagramtest {

using namespace com::vorlen::pinwell::doc;
using com::vorlen::doc::NewDeUtil;
using com::vorlen::doc::Operation;
using com::vorlen::doc::OperationType;

// "key:type=value", with "!" at the end for a property that is not saved.
inline QString describe(NewDeProp *p)
{
    using namespace com::vorlen::doc;
    // The casts are tried in turn, and a value class without a branch leaves v empty, so its text
    // ends at the equals sign. An enumeration is shown by its number, as in
    // "outline:NoteOutline=4", because typeName() already names it; a rect that is not set reads
    // "null".
    QString v;
    if (auto *s = dynamic_cast<NewDeString *>(p))
        v = s->get();
    else if (auto *b = dynamic_cast<NewDeBoolean *>(p))
        v = b->get() ? "true" : "false";
    else if (auto *i = dynamic_cast<NewDeInt *>(p))
        v = QString::number(i->get());
    else if (auto *u = dynamic_cast<NewDeULong *>(p))
        v = QString::number(u->get());
    else if (auto *d = dynamic_cast<NewDeDouble *>(p))
        v = QString::number(d->get());
    else if (auto *e = dynamic_cast<NewDeEnumBase *>(p))
        v = QString::number(e->get());
    else if (auto *r = dynamic_cast<NewDeRect *>(p))
        v = r->get() ? QString("%1,%2,%3,%4").arg(r->get()->left).arg(r->get()->top).arg(r->get()->width).arg(r->get()->height)
                     : QString("null");
    else if (auto *c = dynamic_cast<NewDeColor *>(p))
        v = QString("%1,%2,%3,%4").arg(c->get()->red()).arg(c->get()->green()).arg(c->get()->blue()).arg(c->get()->alpha());
    return p->name() + ":" + p->typeName() + "=" + v + (p->isPersistent() ? "" : "!");
}

inline QStringList describeProperties(NewDeOwner *e)
{
    // Keeps the order of propertyList, so comparing the result also checks the order of
    // declaration.
    QStringList out;
    for (NewDeProp *p : e->propertyList)
        out << describe(p);
    return out;
}

// Gives null when the element has no property of that name, so callers that pass the result to
// describe must use a name it declares.
inline NewDeProp *propertyNamed(NewDeOwner *e, const QString &key)
{
    for (NewDeProp *p : e->propertyList) {
        if (p->name() == key)
            return p;
    }
    return nullptr;
}

// "key:kind:element type", with "!" for a box that is not saved.
inline QStringList describeBoxes(NewDeOwner *e)
{
    QStringList out;
    for (NewDeBox *b : e->boxList)
        out << QString("%1:%2:%3%4").arg(b->key).arg(b->kind).arg(b->elementTypeName).arg(b->persistent ? "" : "!");
    return out;
}

// A new current document, no listener, no open transaction, no history.
inline SingleDoc *freshDocument()
{
    SingleDocUtil *u = SingleDocUtil::instance();
    // The listener goes first so that one left by an earlier test hears nothing of the change of
    // document. Discarding and clearing come last, so that nothing from creating the document
    // stays recorded.
    u->setListener(nullptr);
    u->newDocument();
    u->discardTransaction();
    u->clearHistory();
    return SingleDocUtil::currentDocument();
}

// A fresh current document and the wiring of a diagram built by hand with plain operations.
struct Doc {
    // Both refer to the state of the shared instance, so making another Doc replaces the current
    // document; work with one at a time.
    SingleDocUtil &util;
    SingleDoc *root;

    Doc() : util(*SingleDocUtil::instance()), root(freshDocument()) {}

    // A new element has no util, so it gets one here before the builders fill it or add it to a
    // list.
    template <class E>
    E *attached(E *e)
    {
        e->setUtil(&util);
        return e;
    }

    Note *note(const QString &text = QString())
    {
        auto *n = attached(new Note());
        n->setText(text);
        root->appendToNoteList(n);
        return n;
    }
    Shape *shape()
    {
        auto *s = attached(new Shape());
        root->appendToShapeList(s);
        return s;
    }
    // The entry is appended, so entries stand in the order in which the placements were made,
    // which paintOrderMoves relies on.
    ZOrderRef *zOrder(GraphicElement *ge)
    {
        auto *z = attached(new ZOrderRef());
        z->setGeRef(ge);
        root->appendToZOrderRefList(z);
        return z;
    }
    // A plain append touches one list, so the builder has to enter the placement on both sides
    // itself: in the root's list and in the note's own noteRefList. The same note may be placed
    // several times.
    NoteRef *noteRef(Note *n)
    {
        auto *r = attached(new NoteRef());
        r->setNote(n);
        root->appendToNoteRefList(r);
        n->appendToNoteRefList(r);
        zOrder(r);
        return r;
    }
    ShapeRef *shapeRef(Shape *s)
    {
        auto *r = attached(new ShapeRef());
        r->setShape(s);
        root->appendToShapeRefList(r);
        s->appendToShapeRefList(r);
        zOrder(r);
        return r;
    }
    // Joins contents, not placements. Both ends may be the same node, which then has the link in
    // its outgoing and in its incoming list.
    Link *link(PdeNode *from, PdeNode *to)
    {
        auto *l = attached(new Link());
        l->setFromNote(from);
        l->setToNote(to);
        root->appendToLinkList(l);
        from->appendToOutDeList(l);
        to->appendToInDeList(l);
        return l;
    }
    // The two ends must be placements of the nodes that the link joins; nothing here checks it.
    LinkRef *linkRef(Link *l, GeNode *from, GeNode *to)
    {
        auto *r = attached(new LinkRef());
        r->setLink(l);
        r->setFromNoteRef(from);
        r->setToNoteRef(to);
        root->appendToLinkRefList(r);
        l->appendToLinkRefList(r);
        from->appendToOutGeList(r);
        to->appendToInGeList(r);
        zOrder(r);
        return r;
    }
    // The annotation points at the node and the node points back at the link placement, so both
    // directions have to be set.
    Annotation *annotate(LinkRef *on, GeNode *node)
    {
        auto *a = attached(new Annotation());
        a->setAnnotationNoteRef(node);
        on->appendToAnnotationList(a);
        node->setLinkToAnnotation(on);
        return a;
    }

    // Gives the finished records. Property changes gather in pending() first, so a test that
    // expects nothing recorded has to look at both.
    QList<Operation *> operations() { return util.currentTransaction()->operationSet->operations; }
    const Operation &pending() { return util.currentTransaction()->pending; }
};

// A document holding every class: five notes (the first placed twice), a shape, three links
// with their placements, an annotation, a container showing the shape's placement, a group, an
// outline, a scheme and a layer. Built with plain operations; nothing is left recorded.
struct Sample : Doc {
    QVector<Note *> notes;
    // Runs parallel to notes: noteRefs[i] places notes[i]. The second placement of notes[0] is
    // kept apart in secondPlacement.
    QVector<NoteRef *> noteRefs;
    NoteRef *secondPlacement;
    Shape *picture;
    ShapeRef *picturePlacement;
    QVector<Link *> links;
    QVector<LinkRef *> linkRefs;
    Annotation *annotation;
    Container *box;
    Group *group;
    TopicFolder *folder;
    Topic *topic;
    Schema *schema;
    Layer *layer;

    Sample()
    {
        for (int i = 0; i < 5; ++i) {
            notes << note(QString::fromUtf8("笔记%1").arg(i));
            noteRefs << noteRef(notes.last());
            // Note 2 gets left 200 and right edge 280, so neighbours stay 20 apart.
            noteRefs.last()->setBound(new Rect(i * 100, 10, 80, 40));
        }
        secondPlacement = noteRef(notes[0]);
        secondPlacement->setBound(new Rect(0, 300, 80, 40));
        picture = shape();
        picture->setSvg("<svg width=\"10\" height=\"10\"/>");
        picturePlacement = shapeRef(picture);
        picturePlacement->setBound(new Rect(500, 10, 10, 10));
        // Note 4 stays out of the links because its placement serves as the annotation below.
        links << link(notes[0], notes[1]) << link(notes[1], notes[2]) << link(notes[3], picture);
        linkRefs << linkRef(links[0], noteRefs[0], noteRefs[1]) << linkRef(links[1], noteRefs[1], noteRefs[2])
                 << linkRef(links[2], noteRefs[3], picturePlacement);
        annotation = annotate(linkRefs[0], noteRefs[4]);
        box = attached(new Container());
        noteRefs[2]->appendToIncContainerList(box);
        box->setId("c1");
        box->setBound(new Rect(2, 2, 20, 20));
        box->setNode(picturePlacement);
        picturePlacement->setContainer(box);
        group = attached(new Group());
        root->appendToGroupList(group);
        group->appendToMemberList(noteRefs[0]);
        group->appendToMemberList(noteRefs[1]);
        group->appendToMemberList(noteRefs[2]);
        folder = attached(new TopicFolder());
        folder->setTopicName(QString::fromUtf8("大纲"));
        root->appendToTopicFolderList(folder);
        // The folder is held by topicFolderList; rootTopic just refers to it, as the entry made
        // below refers to a topic in topicList.
        root->setRootTopic(folder);
        topic = attached(new Topic());
        topic->setTopicName("t");
        topic->setGeRef(noteRefs[0]);
        root->appendToTopicList(topic);
        auto *entry = attached(new TopicRef());
        entry->setTopic(topic);
        folder->appendToSubTopicList(entry);
        schema = attached(new Schema());
        schema->setNickName("scheme");
        root->appendToSchemaList(schema);
        layer = attached(new Layer());
        layer->setDescription("layer");
        root->appendToLayerList(layer);
        // Some plain setters used above do record, namely setNode, setContainer, setRootTopic and
        // setLinkToAnnotation, so the records are dropped here and a test starts from none.
        util.discardTransaction();
        util.clearHistory();
    }
};

// The live list's items, for comparisons.
template <class List>
QList<NewDeOwner *> itemsOf(List *list)
{
    // Returns a copy, so it keeps the old members when the list changes later.
    return *list->items;
}

}
