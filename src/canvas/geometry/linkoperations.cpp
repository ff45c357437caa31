/*
 * Placement changes reach the model in three ways here: annotating nodes get a new bound computed
 * from the drawn link segment, links are entered into the lists of both their ends, and an
 * annotation is removed together with its node's back reference. Property copying is separate and
 * matches two owners by property name and type. Null arguments make each operation do nothing.
 */
#include "canvas/geometry/linkoperations.h"

#include <cmath>

#include "canvas/geometry/elementgeometry.h"
#include "canvas/geometry/numeric.h"

namespace com { namespace vorlen { namespace utils {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::doc::NewDeProp;

void layoutLinkAnnotations(LinkRef *link)
{
    // most links carry no annotation: a move of everything places thousands of them
    if (!link || link->annotationList()->count() == 0)
        return;
    const std::optional<LinkSegment> segment = offsetLinkSegment(link);
    if (!segment)
        return;
    const QPointF &pt = segment->toEnd;
    const QPointF &pf = segment->fromEnd;
    const QVector<Annotation *> annotations = link->annotationList()->list();
    for (auto it = annotations.crbegin(); it != annotations.crend(); ++it) {
        GeNode *node = (*it)->annotationNoteRef();
        if (!node || !isKindOf(node->typeCode(), TypeGeNode) || !node->bound())
            continue;
        const double r = (*it)->annotationRatio();
        const Rect *b = node->bound();
        // Interpolates from the to-end, then steps back half the size to centre the node. Ends (0,
        // 0) and (100, 40), ratio 0.25 and a 20 by 10 bound give (15, 5).
        const double x = pt.x() + r * (pf.x() - pt.x()) - b->width / 2;
        const double y = pt.y() + r * (pf.y() - pt.y()) - b->height / 2;
        // A ratio read as NaN or infinity has no place on the link.
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        // A moved clone goes through modifyBound, as writing to the current bound directly would
        // bypass the recorded setter. The size stays as it was.
        Rect *placed = b->clone();
        placed->left = truncInt(x);
        placed->top = truncInt(y);
        node->modifyBound(placed);
    }
}

void attachLinkRef(LinkRef *linkRef)
{
    if (!linkRef)
        return;
    Link *link = linkRef->link();
    if (GeNode *from = linkRef->fromNoteRef())
        from->modifyAppendToOutGeList(linkRef);
    if (GeNode *to = linkRef->toNoteRef())
        to->modifyAppendToInGeList(linkRef);
    // A placement without a link is still entered at its end nodes; only the link's own lists are
    // skipped.
    if (!link)
        return;
    link->modifyAppendToLinkRefList(linkRef);
    // Only notes and shapes among the end contents take the link into their lists; a null or other
    // end is passed over.
    const auto isContent = [](PdeNode *n) {
        return n && (n->typeCode() == TypeNote || n->typeCode() == TypeShape);
    };
    if (PdeNode *a = link->fromNote(); isContent(a))
        a->modifyAppendToOutDeList(link);
    if (PdeNode *b = link->toNote(); isContent(b))
        b->modifyAppendToInDeList(link);
}

void detachAnnotation(LinkRef *link, GeNode *node)
{
    if (!link || !node)
        return;
    for (Annotation *a : link->annotationList()->list()) {
        if (a->annotationNoteRef() == node) {
            a->modifyRemoveOnce();
            // Both sides are cleared together, so the node does not keep pointing at a link that
            // no longer lists it.
            node->modifyLinkToAnnotation(nullptr);
            return;
        }
    }
}

void copyMatchingProperties(NewDeOwner *target, NewDeOwner *source)
{
    if (!target || !source)
        return;
    for (NewDeProp *p : target->propertyList) {
        // Two placements sharing one cached picture would free it twice; and only a group makes
        // a placement grouped, which never takes the copy in.
        if (p->name() == QLatin1String("pixmap") || p->name() == QLatin1String("painted")
            || p->name() == QLatin1String("grouped"))
            continue;
        for (NewDeProp *q : source->propertyList) {
            if (q->name() != p->name())
                continue;
            if (q->typeName() == p->typeName())
                p->assign(q);
            // The first property of the same name settles it: if its type differs, the target
            // keeps its value and later namesakes are not tried.
            break;
        }
    }
}

}}} // namespace com::vorlen::utils
