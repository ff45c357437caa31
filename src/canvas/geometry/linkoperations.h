// Keeping links and annotations consistent when elements move, are annotated, split or
// merged. Every change goes through the model's recorded setters and list operations and so
// joins the open transaction; nothing commits, fires an event or repaints.
#pragma once

#include "docmodel/diagram/diagram.h"

namespace com { namespace vorlen { namespace utils {

using ::com::vorlen::doc::NewDeOwner;
using ::com::vorlen::pinwell::doc::GeNode;
using ::com::vorlen::pinwell::doc::LinkRef;

// Centres every annotating node of the link on the drawn link at its ratio (0 at the to-end,
// 1 at the from-end). A link without a drawn segment leaves them where they are.
void layoutLinkAnnotations(LinkRef *link);
// Enters the placement into its end nodes' outgoing and incoming lists and its link's
// placement list, and the link into its end contents' lists; each append only when absent.
void attachLinkRef(LinkRef *linkRef);
// Removes the node's annotation from the link and clears the node's link; nothing when the
// node does not annotate this link.
void detachAnnotation(LinkRef *link, GeNode *node);
// Every typed property of the target takes the value of the source's first property with the
// same key and type name. The picture cache (pixmap, painted) is never copied: it belongs to
// one placement; nor is `grouped`, as no group holds the target.
void copyMatchingProperties(NewDeOwner *target, NewDeOwner *source);

}}} // namespace com::vorlen::utils
