// Documents of a chosen size for the benchmarks and the fuzz corpus: notes and shapes on a grid of
// a chosen width, each with its placement and paint-order entry, links between neighbours with
// their placements, an annotation on every fifth link placement, a container in every tenth note
// placement, and groups of five placements (marked grouped). Built into a new current document with the plain
// operations, so nothing is recorded.
#pragma once

#include "docmodel/diagram/singledocutil.h"

#include <algorithm>

namespace draftgen {

using namespace com::vorlen::pinwell::doc;

struct Counts {
    int notes = 0;
    int shapes = 0;
    int links = 0;
    int groups = 0;
    // Notes (and shapes) a row of the grid: a small document in a block of 10 has around each
    // note the neighbours a large one has.
    int columns = 100;
};

namespace detail {

template <class E>
E *attached(E *e)
{
    e->setUtil(SingleDocUtil::instance());
    return e;
}

inline void placeInOrder(SingleDoc *root, GraphicElement *ge)
{
    auto *z = attached(new ZOrderRef());
    z->setGeRef(ge);
    root->appendToZOrderRefList(z);
}

} // namespace detail

// Replaces the current document by a generated one and returns it.
inline SingleDoc *generate(const Counts &counts)
{
    using detail::attached;
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    SingleDoc *root = SingleDocUtil::currentDocument();
    const int columns = std::max(1, counts.columns);

    QVector<PdeNode *> contents;
    QVector<GeNode *> placements;
    for (int i = 0; i < counts.notes; ++i) {
        auto *note = attached(new Note());
        note->setText(QString::fromUtf8("笔记 %1：一段普通的文字 with some words").arg(i));
        root->appendToNoteList(note);
        auto *placed = attached(new NoteRef());
        placed->setNote(note);
        placed->setBound(new Rect((i % columns) * 120, (i / columns) * 80, 100, 50));
        if (i % 7 == 0)
            placed->setTextMode(int(TextMode::OX_TEXT));
        root->appendToNoteRefList(placed);
        note->appendToNoteRefList(placed);
        detail::placeInOrder(root, placed);
        contents.append(note);
        placements.append(placed);
    }
    for (int i = 0; i < counts.shapes; ++i) {
        auto *shape = attached(new Shape());
        shape->setSvg(QStringLiteral("<svg width=\"40\" height=\"40\"><rect x=\"2\" y=\"2\" width=\"%1\" "
                                     "height=\"36\"/></svg>")
                          .arg(10 + i % 30));
        root->appendToShapeList(shape);
        auto *placed = attached(new ShapeRef());
        placed->setShape(shape);
        placed->setBound(new Rect((i % columns) * 120, -200 - (i / columns) * 80, 40, 40));
        root->appendToShapeRefList(placed);
        shape->appendToShapeRefList(placed);
        detail::placeInOrder(root, placed);
        contents.append(shape);
        placements.append(placed);
    }
    for (int i = 0; i < counts.notes; i += 10) {
        auto *box = attached(new Container());
        box->setId(QStringLiteral("c%1").arg(i));
        box->setBound(new Rect(4, 4, 30, 20));
        static_cast<NoteRef *>(placements[i])->appendToIncContainerList(box);
    }
    const int nodes = contents.size();
    for (int i = 0; nodes > 1 && i < counts.links; ++i) {
        const int from = i % nodes;
        const int to = (from + 1 + i / nodes) % nodes;
        auto *link = attached(new Link());
        link->setFromNote(contents[from]);
        link->setToNote(contents[to]);
        link->setDirection(i % 2 == 0);
        root->appendToLinkList(link);
        contents[from]->appendToOutDeList(link);
        contents[to]->appendToInDeList(link);
        auto *line = attached(new LinkRef());
        line->setLink(link);
        line->setFromNoteRef(placements[from]);
        line->setToNoteRef(placements[to]);
        root->appendToLinkRefList(line);
        link->appendToLinkRefList(line);
        placements[from]->appendToOutGeList(line);
        placements[to]->appendToInGeList(line);
        detail::placeInOrder(root, line);
        if (i % 5 == 0) {
            GeNode *shown = placements[(to + 1) % nodes];
            auto *a = attached(new Annotation());
            a->setAnnotationNoteRef(shown);
            line->appendToAnnotationList(a);
            shown->setLinkToAnnotation(line);
        }
    }
    for (int g = 0; g < counts.groups && !placements.isEmpty(); ++g) {
        auto *group = attached(new Group());
        group->setGX(g);
        root->appendToGroupList(group);
        for (int m = 0; m < 5; ++m) {
            GeNode *member = placements[(g * 5 + m) % placements.size()];
            group->appendToMemberList(member);
            // as grouping in the editor marks them
            member->setGrouped(true);
        }
    }
    if (!placements.isEmpty()) {
        auto *folder = attached(new TopicFolder());
        folder->setTopicName(QString::fromUtf8("大纲"));
        root->appendToTopicFolderList(folder);
        root->setRootTopic(folder);
        for (int i = 0; i < placements.size(); i += 100) {
            auto *topic = attached(new Topic());
            topic->setTopicName(QStringLiteral("topic %1").arg(i));
            topic->setGeRef(placements[i]);
            root->appendToTopicList(topic);
            auto *entry = attached(new TopicRef());
            entry->setTopic(topic);
            folder->appendToSubTopicList(entry);
        }
    }
    auto *layer = attached(new Layer());
    layer->setDescription(QString::fromUtf8("关系"));
    root->appendToLayerList(layer);
    auto *schema = attached(new Schema());
    schema->setNickName(QString::fromUtf8("方案"));
    root->appendToSchemaList(schema);
    // Reference setters record; what the generator wired is no step of anybody's history.
    util->discardTransaction();
    util->clearHistory();
    return root;
}

// The same, its placements known to the document utility by id as a read document's are.
inline SingleDoc *generateAsRead(const Counts &counts)
{
    SingleDoc *root = generate(counts);
    SingleDocUtil *util = SingleDocUtil::instance();
    for (ZOrderRef *z : root->zOrderRefList()->list())
        util->context->idOf(z->geRef());
    util->discardTransaction();
    util->clearHistory();
    return root;
}

} // namespace draftgen
