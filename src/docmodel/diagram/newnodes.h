// The pieces the ways of making notes and shapes share: a new note and its placement, the
// connection point's shape, and the document's style on a new placement. Each change joins the
// open transaction; nothing commits, measures or repaints.
#pragma once

#include <QColor>
#include <QString>

#include "docmodel/diagram/placements.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

// A note holding `text` in the document root and a placement of it, entered in the note's
// placement list (not yet in the paint order).
NoteRef *createNotePlacement(const QString &text);
// The text of a connection point's note.
QString connectionPointText();
// A connection point at document point (px, py): connector, "Ellipse" outline and the square box
// before it is fitted, its top-left corner one edge width up and left of the point, five edge
// widths on each side.
void makeConnectionPoint(NoteRef *noteRef, int px, int py);
// The document's text style on a new placement: whether it follows the default style (from the
// settings), text and background colours, border and its colour, font and alignment.
void applyDocumentTextStyle(NoteRef *noteRef);
// The document's style on a new shape placement: background and border colours, whether it
// follows the default style (from the settings), scalable, the shape border and the outline.
void applyDocumentShapeStyle(ShapeRef *shapeRef);
// A new colour holding *c (an invalid one for null), for the colour setters, which take it over.
QColor *copyColor(const QColor *c);

}}}} // namespace com::vorlen::pinwell::doc
