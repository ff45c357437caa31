// The hooks the canvas painter publishes while it paints one frame, in the
// order a frame meets them. The painter is already in document coordinates.
// Most are fire-only: they mark a step but nothing draws on top of it.
#pragma once

#include "shell/events/eventtypes.h"
#include "shell/flow/event.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

PW_FIRE_ONLY_EVENT(OnBeforeDrawAllNote, MainWindow *, QPainter *);
PW_FIRE_ONLY_EVENT(OnBeforeDrawOneShape, MainWindow *, QPainter *, doc::ShapeRef *);
PW_EVENT_NO_ADD(OnAfterDrawOneShape, MainWindow *, QPainter *, doc::ShapeRef *);
// After every shape and every note: GeNode is their common base.
PW_EVENT_NO_ADD(OnAfterDrawOneGeNode, MainWindow *, QPainter *, doc::GeNode *);
PW_FIRE_ONLY_EVENT(OnBeforeDrawOneNoteBackground, MainWindow *, QPainter *, doc::NoteRef *);
PW_EVENT_NO_ADD(OnAfterDrawOneNoteBackground, MainWindow *, QPainter *, doc::NoteRef *);
PW_FIRE_ONLY_EVENT(OnBeforeDrawOneNoteLine, MainWindow *, QPainter *, doc::NoteRef *, PaintLineSelectedInfo *);
PW_EVENT_NO_ADD(OnAfterDrawOneNoteLine, MainWindow *, QPainter *, doc::NoteRef *, PaintLineSelectedInfo *);
PW_EVENT_NO_ADD(OnAfterDrawOneNote, MainWindow *, QPainter *, doc::NoteRef *);
// Circle "Inner" or "Outer" of a connection-point note: x, y, width, height, colour.
PW_FIRE_ONLY_EVENT(OnAfterDrawNoteEllipse, doc::NoteRef *, QString, int, int, int, int, QColor *);
// The curve through a connection-point note joining two links: its six
// coordinates, the layer colour, the pen width and whether the line is solid.
PW_FIRE_ONLY_EVENT(OnAfterDrawOneCurveLink, doc::NoteRef *, doc::LinkRef *, doc::LinkRef *, double, double,
                   double, double, double, double, QColor *, int, bool);
// Side "Top", "Bottom", "Left" or "Right", then x1, y1, x2, y2 and the colour.
PW_FIRE_ONLY_EVENT(OnAfterDrawNoteBorderLine, doc::GeNode *, QString, int, int, int, int, QColor *);
// x, y, width, height, colour, pen width.
PW_FIRE_ONLY_EVENT(OnAfterDrawRectOutline, doc::GeNode *, int, int, int, int, QColor *, int);
PW_FIRE_ONLY_EVENT(OnAfterDrawRoundRectOutline, doc::GeNode *, int, int, int, int, QColor *, int);
PW_FIRE_ONLY_EVENT(OnAfterDrawEllipseOutline, doc::GeNode *, int, int, int, int, QColor *, int);
PW_FIRE_ONLY_EVENT(OnAfterDrawHexagonOutline, doc::GeNode *, QPolygonF *, QColor *, int);
PW_FIRE_ONLY_EVENT(OnAfterDrawDiamondOutline, doc::GeNode *, QPolygonF *, QColor *, int);
PW_FIRE_ONLY_EVENT(OnAfterDrawOneLinkLine, MainWindow *, QPainter *, doc::LinkRef *, QPolygonF *, QColor *);
PW_FIRE_ONLY_EVENT(OnAfterDrawOneLinkArrow, MainWindow *, QPainter *, doc::LinkRef *, QPolygonF *, QColor *);
// The link's two end points, truncated toward zero.
PW_EVENT_NO_ADD(OnAfterDrawOneLink, MainWindow *, QPainter *, doc::LinkRef *, int, int, int, int);
PW_EVENT_NO_ADD(OnAfterDrawAllNote, MainWindow *, QPainter *);
PW_FIRE_ONLY_EVENT(OnAfterDrawGroupBorder, doc::Group *, QPolygonF *, QColor *, int);
// Last of the frame.
PW_EVENT_NO_ADD(OnAfterDrawAll, MainWindow *, QPainter *);

}}}}} // namespace com::vorlen::pinwell::ui::basic
