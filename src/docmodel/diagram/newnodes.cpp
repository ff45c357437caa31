/*
 * Creates note placements and writes starting looks onto placements through their modify setters.
 * Style values come from the current document's properties, except the default-style flag, which
 * comes from the configuration.
 */
#include "docmodel/diagram/newnodes.h"

#include "shell/ui/numeric.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::utils::clampToInt;

namespace {

// Fetched anew on each call, so it follows whichever document is current; one must be open, as the
// result is not checked for null.
SingleDocProps *style() { return SingleDocUtil::currentDocument()->props(); }

} // namespace

NoteRef *createNotePlacement(const QString &text)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    Note *note = util->createNote(nullptr);
    // The note must exist first, since the placement is created for it and then entered in its
    // list.
    NoteRef *placement = util->createNoteRef(nullptr, note);
    note->modifyAppendToNoteRefList(placement);
    note->modifyText(text);
    return placement;
}

QString connectionPointText() { return QStringLiteral("连接点"); }

void makeConnectionPoint(NoteRef *noteRef, int px, int py)
{
    // Held in 64 bits so that 5 * e and px - e cannot overflow int before clampToInt narrows them.
    // With e = 4 and the point (100, 60), the box is at (96, 56) with sides of 20.
    const qint64 e = style()->edgeWidth();
    noteRef->modifyConnector(true);
    noteRef->modifyOutline(int(NoteOutline::Ellipse));
    const int side = clampToInt(5 * e);
    noteRef->modifyBound(new Rect(clampToInt(px - e), clampToInt(py - e), side, side));
}

void applyDocumentTextStyle(NoteRef *noteRef)
{
    const SingleDocProps *s = style();
    noteRef->modifyUseDefaultStyle(ConfigUtil::currentConfig()->props()->useDefaultStyle());
    // Copied because the setter takes the colour over; passing the document's own object would
    // leave two owners.
    noteRef->modifyTextColor(copyColor(s->textColor()));
    noteRef->modifyBackgroundColor(copyColor(s->backgroundColor()));
    noteRef->modifyBorder(s->border());
    noteRef->modifyBorderColor(copyColor(s->borderColor()));
    noteRef->modifyFontName(s->fontName());
    noteRef->modifyFontSize(s->fontSize());
    noteRef->modifyAlignment(s->alignment());
}

void applyDocumentShapeStyle(ShapeRef *shapeRef)
{
    const SingleDocProps *s = style();
    shapeRef->modifyBackgroundColor(copyColor(s->backgroundColor()));
    shapeRef->modifyBorderColor(copyColor(s->borderColor()));
    shapeRef->modifyUseDefaultStyle(ConfigUtil::currentConfig()->props()->useDefaultStyle());
    shapeRef->modifyScalable(true);
    // Shapes take shapeBorder, whereas notes take border.
    shapeRef->modifyBorder(s->shapeBorder());
    shapeRef->modifyOutline(s->outline());
}

QColor *copyColor(const QColor *c) { return new QColor(c ? *c : QColor()); }

}}}} // namespace com::vorlen::pinwell::doc
