// Painting links: the straight link between two placed nodes, with its arrow and z-order
// number, and the connection-point notes through which links pass.
#pragma once

#include "docmodel/diagram/diagram.h"

class MainWindow;
QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// The link between the borders of its two end nodes, shifted sideways by its offset: solid with
// a filled arrow at the to-end when directed (no arrow into a connection point unless the
// configuration asks for it), dashed when not; then the number at the middle of the two
// centres. Nodes that overlap so that the border points cross get only the number; ends closer
// than 1 get nothing. A link on a layer the document does not have is not drawn at all.
void paintLink(MainWindow *window, QPainter *painter, doc::LinkRef *linkRef, int number, bool fireHooks);

// A connection-point note: a curve through its centre from each incoming to each outgoing
// link of the same layer and direction, curves between its upper and lower nodes, and a double
// circle when it draws no curve and is unconnected (or the configuration always wants it).
void paintConnectionPoint(MainWindow *window, QPainter *painter, doc::NoteRef *noteRef, bool fireHooks);

}}}}} // namespace com::vorlen::pinwell::ui::basic
