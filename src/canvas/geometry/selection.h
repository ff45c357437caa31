// Operations on the current document that every interaction needs: the selection (the
// document's selection list and each placement's selected flag, kept equal), the walk over
// linked elements, groups, the paint order and the extent of the drawing or of the selection.
// Changes go through the model's recorded setters; nothing fires an event or repaints.
#pragma once

#include <QSet>
#include <QVector>

#include "docmodel/diagram/diagram.h"

namespace com { namespace vorlen { namespace utils {

using ::com::vorlen::pinwell::doc::Container;
using ::com::vorlen::pinwell::doc::GeNode;
using ::com::vorlen::pinwell::doc::GraphicElement;
using ::com::vorlen::pinwell::doc::Group;
using ::com::vorlen::pinwell::doc::NoteRef;
using ::com::vorlen::pinwell::doc::PdeNode;
using ::com::vorlen::pinwell::doc::SingleDocDocumentElement;
using ::com::vorlen::pinwell::doc::ZOrderRef;

// The elements a linked-selection walk has passed, by identity.
using VisitedElements = QSet<const SingleDocDocumentElement *>;

// A background shape while the configuration does not let background shapes be selected: clicks,
// bands and the selection pass it over.
bool unselectableBackground(const GraphicElement *e);
// Appends to the selection list when absent and sets the selected flag. A background shape
// is selected only while the configuration allows it.
void selectElement(GraphicElement *e);
void deselectElement(GraphicElement *e);
// Over the elements of the paint order, bottom first.
void deselectAll();
void selectAll();
// Selects everything reachable from the selected nodes through links, link ends and
// annotations; selected links are no starting points.
void selectLinked();
// The walk from e, depth first, each element once: a note placement goes on to its incoming
// links, its outgoing links and the link it annotates; a shape placement to its links only;
// a link placement to its from-node, its to-node and its annotation nodes.
void selectLinkedFrom(VisitedElements *visited, GraphicElement *e);
// As selectLinked, but the walk never crosses a selected link.
void selectLinkedDirectional();

bool isSelected(GraphicElement *e);
bool isGrouped(GeNode *node);
// A note placement with its connector flag set.
bool isConnectionPoint(SingleDocDocumentElement *e);

// The first group of the document whose members hold e, or null.
Group *findGroupOf(GraphicElement *e);
void addGroupMember(Group *group, GeNode *node);
void ungroupMember(Group *group, GeNode *node);
bool groupHasSelectedMember(Group *group);

// What the document picture marks as selected (frames, a link's squares, group boxes). While a
// band is held the picture leaves out the marks of what the band selected: those show in its
// overlay and go into the picture once it is released, so that a render during the band (a whole
// one or of a part) leaves the picture as the band's moves do.
bool selectionMarked(const GraphicElement *e);
bool groupHasMarkedMember(Group *group);
// The band begins, and ends.
void holdSelectionMarks();
void releaseSelectionMarks();
// The band selected these (they were not selected before its move): the picture does not mark
// them.
void selectedByBand(const QVector<GraphicElement *> &selected);
// Of the elements a move of the band deselected, those the picture marked until then.
QVector<GraphicElement *> deselectedByBand(const QVector<GraphicElement *> &deselected);
// The members of every group that holds one of the elements. While any member of a group is
// selected every member shows a frame, so a change of one member's selection changes theirs.
QVector<GraphicElement *> groupMatesOf(const QVector<GraphicElement *> &elements);

// The index of e's entry in the paint order; -1 when it has none.
int zOrderIndexOf(GraphicElement *e);
ZOrderRef *findZOrderRef(GraphicElement *e);
// The lowest index whose element is in the list; the last index when none is (-1 for an empty
// paint order).
int firstZOrderIndexIn(const QVector<GraphicElement *> &elements);
// Whether the element is still part of the current document (removed elements are not).
bool belongsToDocument(const SingleDocDocumentElement *e);
// The content a note or shape placement places.
PdeNode *elementOfRef(GeNode *ref);
// The markup note placement that declares the container; null for none.
NoteRef *noteOfContainer(const Container *container);

// Extent of the placed elements of the paint order: nodes by their bounds, link placements by
// the bounds of their two end nodes. 0 when nothing counts.
int documentLeft();
int documentTop();
int documentRight();
int documentBottom();
// The same over the selected elements (a selected link counts through both its ends).
int selectionLeft();
int selectionTop();
int selectionRight();
int selectionBottom();

// All four edges of one scan, in 64 bits so that far edges of extreme bounds do not overflow.
struct ElementExtent {
    qint64 left = 0;
    qint64 top = 0;
    qint64 right = 0;
    qint64 bottom = 0;
};
ElementExtent placedExtent(bool selectedOnly);

}}} // namespace com::vorlen::utils
