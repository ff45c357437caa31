#include "interaction/linkends.h"

#include "docmodel/diagram/singledocutil.h"

#include <algorithm>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::doc::elementCast;
using ::com::vorlen::doc::KindOwner;
using ::com::vorlen::doc::NewDocumentElement;
using ::com::vorlen::doc::OpDelete;
using ::com::vorlen::doc::OpUpdate;

namespace {

using Entry = std::pair<const GraphicElement *, int>;

// The link indices filed under `element`.
template <class Visit>
void filedUnder(const QVector<Entry> &entries, const GraphicElement *element, Visit &&visit)
{
    auto it = std::lower_bound(entries.cbegin(), entries.cend(), Entry(element, -1));
    for (; it != entries.cend() && it->first == element; ++it)
        visit(it->second);
}

} // namespace

LinkEnds &LinkEnds::instance()
{
    // never freed: the document util it watches lives as long
    static auto *ends = new LinkEnds;
    return *ends;
}

LinkEnds::LinkEnds()
{
    SingleDocUtil::instance()->addWatcher(
        [this](NewDocumentElement *e, ::com::vorlen::doc::OperationType type) { changed(e, int(type)); });
}

void LinkEnds::changed(NewDocumentElement *e, int type)
{
    if (type == OpDelete && e && e == m_document.data()) {
        // the document went: what was filed goes with the room it took (it would keep the
        // memory of that document from going back to the system)
        m_current = false;
        m_items = {};
        m_links = {};
        m_ends = {};
        m_annotating = {};
        return;
    }
    if (!m_current)
        return;
    // Only a link placement or an annotation holds what is filed. A placed node's or a content's
    // change (its bound, its selection, its text) leaves the links as they are, and a change of
    // the document's lists is seen at the next use, by the link list itself.
    if (type == OpUpdate && e && e->kind() == KindOwner) {
        const auto *element = elementCast<SingleDocDocumentElement>(e);
        if (element && element->typeCode() != TypeLinkRef && element->typeCode() != TypeAnnotation)
            return;
    }
    m_current = false;
}

void LinkEnds::build(SingleDoc *document)
{
    ++builds;
    m_document = document;
    m_items = *document->linkRefList()->items;
    m_links = document->linkRefList()->list();
    m_ends.clear();
    m_annotating.clear();
    for (int i = 0; i < m_links.size(); ++i) {
        const LinkRef *link = m_links[i];
        if (!link)
            continue;
        // a missing end is filed too: a selection holding nothing finds it, as a read would
        m_ends.append({link->fromNoteRef(), i});
        if (link->toNoteRef() != link->fromNoteRef())
            m_ends.append({link->toNoteRef(), i});
        for (const Annotation *a : link->annotationList()->list()) {
            if (a && a->annotationNoteRef())
                m_annotating.append({a->annotationNoteRef(), i});
        }
    }
    std::sort(m_ends.begin(), m_ends.end());
    std::sort(m_annotating.begin(), m_annotating.end());
    m_current = true;
}

LinkEnds::Found LinkEnds::find(const QVector<GraphicElement *> &selected)
{
    SingleDoc *document = SingleDocUtil::currentDocument();
    if (!m_current || m_document.data() != document || m_items != *document->linkRefList()->items)
        build(document);
    QVector<const GraphicElement *> elements(selected.cbegin(), selected.cend());
    std::sort(elements.begin(), elements.end());
    elements.erase(std::unique(elements.begin(), elements.end()), elements.end());

    QVector<int> ending;
    for (const GraphicElement *e : qAsConst(elements))
        filedUnder(m_ends, e, [&](int i) { ending.append(i); });
    std::sort(ending.begin(), ending.end());
    ending.erase(std::unique(ending.begin(), ending.end()), ending.end());

    Found found;
    found.links.reserve(ending.size());
    for (auto it = ending.crbegin(); it != ending.crend(); ++it)
        found.links.append(m_links[*it]);
    for (const GraphicElement *e : qAsConst(elements)) {
        filedUnder(m_annotating, e, [&](int i) {
            if (!std::binary_search(ending.cbegin(), ending.cend(), i))
                found.annotatesOthers = true;
        });
    }
    return found;
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
