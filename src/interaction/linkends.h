// Which links of the current document end at which nodes, and which nodes annotate which links,
// kept beside the document for the moves: a drop of a few notes in a document of thousands of
// links looks their links up instead of reading every link's ends.
//
// Built at first use, and again after any change that may touch the links, their order, their
// ends or their annotations. The document tells of its recorded changes (undo and redo included);
// a move or a selection changes none of those and keeps what was built. A new or loaded document
// is a new root.
#pragma once

#include <QPointer>
#include <QVector>
#include <utility>

namespace com { namespace vorlen { namespace doc {
class NewDeOwner;
class NewDocumentElement;
}}} // namespace com::vorlen::doc

namespace com { namespace vorlen { namespace pinwell { namespace doc {
class GraphicElement;
class LinkRef;
class SingleDoc;
}}}} // namespace com::vorlen::pinwell::doc

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class LinkEnds {
public:
    static LinkEnds &instance();

    // For the elements `selected`: the links of the document's link list that end at one of them,
    // the last in the list first (a link listed twice, twice), and whether one of them annotates
    // a link among the others. The same as reading every link, last first.
    struct Found {
        QVector<doc::LinkRef *> links;
        bool annotatesOthers = false;
    };
    Found find(const QVector<doc::GraphicElement *> &selected);

    // How often it was built, for the tests.
    quint64 builds = 0;

private:
    LinkEnds();
    void changed(::com::vorlen::doc::NewDocumentElement *e, int type);
    void build(doc::SingleDoc *document);

    QPointer<doc::SingleDoc> m_document;
    bool m_current = false;
    // The link list as it was read (shared with the document's until that changes).
    QList<::com::vorlen::doc::NewDeOwner *> m_items;
    QVector<doc::LinkRef *> m_links;
    // (element, index in the link list), sorted: the links' ends, and the notes of their
    // annotations.
    QVector<std::pair<const doc::GraphicElement *, int>> m_ends;
    QVector<std::pair<const doc::GraphicElement *, int>> m_annotating;
};

}}}}} // namespace com::vorlen::pinwell::ui::basic
