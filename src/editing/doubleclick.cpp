/*
 * Decides what a double click on the canvas does, in two handlers that work independently. One
 * finds the top-most element under the pointer and splits a link or asks for a new note or shape;
 * the other looks for a note and asks for the editor that suits its text mode. Both turn the
 * window position into document units for their hit tests, as element bounds are kept in those,
 * but the split and creation events get window coordinates. The document itself is changed by
 * whoever hears the fired events.
 */
#include "editing/doubleclick.h"

#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"
#include "canvas/state/editnotestate.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"

#include <QMouseEvent>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using namespace ::com::vorlen::utils;
using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::pinwell::config::DblclkAction;
using ::com::vorlen::pinwell::config::DrawTool;

NewGraphicElement *newGraphicElementModule = nullptr;
CheckMainWinDoubleClick *checkMainWinDoubleClickModule = nullptr;

namespace {

SingleDoc *document() { return SingleDocUtil::currentDocument(); }
ConfigProps *settings() { return ConfigUtil::currentConfig()->props(); }

bool isNode(const GraphicElement *e)
{
    // Relies on the type codes of all nodes lying between these two. Callers cast to GeNode on the
    // strength of this test, so a code added inside the range must belong to a GeNode.
    return e && e->typeCode() >= TypeGeNode && e->typeCode() <= TypeShapeRef;
}

// Edges included.
bool boundHolds(const Rect *r, double a, double b)
{
    // The far edges are added up as doubles, so a large position plus a large size cannot
    // overflow.
    return r && r->left <= a && a <= double(r->left) + r->width && r->top <= b && b <= double(r->top) + r->height;
}

// The top-most node whose box holds the point, or link that the point (in whole numbers) lies on.
GraphicElement *topMostAt(double a, double b)
{
    const QVector<ZOrderRef *> order = document()->zOrderRefList()->list();
    // From the back of the z-order list, whose last entry lies on top; the first hit is therefore
    // the element the user sees.
    for (int i = order.size() - 1; i >= 0; --i) {
        GraphicElement *e = order.at(i)->geRef();
        if (isNode(e) && boundHolds(static_cast<GeNode *>(e)->bound(), a, b))
            return e;
        if (e && e->typeCode() == TypeLinkRef && hitTestLink(static_cast<LinkRef *>(e), truncInt(a), truncInt(b)))
            return e;
    }
    return nullptr;
}

// The badge drawn left of a node with a hyperlink.
bool onHyperlinkBadge(double a, double b)
{
    const QVector<ZOrderRef *> order = document()->zOrderRefList()->list();
    for (int i = order.size() - 1; i >= 0; --i) {
        GraphicElement *e = order.at(i)->geRef();
        if (!isNode(e))
            continue;
        const PdeNode *content = elementOfRef(static_cast<GeNode *>(e));
        const Rect *r = static_cast<GeNode *>(e)->bound();
        if (!content || content->hyperlink().isEmpty() || !r)
            continue;
        // A box 20 wide and 20 high that ends 5 left of the node. For a node at left 100 and top
        // 50 it covers x 75 to 95 and y 50 to 70, edges included.
        if (double(r->left) - 25 <= a && a <= double(r->left) - 5 && r->top <= b && b <= double(r->top) + 20)
            return true;
    }
    return false;
}

bool insideNote(double a, double b)
{
    // Looks at every note, not only the top-most element, so a note hidden under a shape also
    // prevents a new one.
    for (NoteRef *n : document()->noteRefList()->list()) {
        if (boundHolds(n->bound(), a, b))
            return true;
    }
    return false;
}

} // namespace

void doubleClickCreate(MainWindow *window, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier)
        return;
    const QPointF at = event->localPos();
    const double a = screenToDocumentX(at.x());
    const double b = screenToDocumentY(at.y());
    GraphicElement *top = topMostAt(a, b);
    if (top && top->typeCode() == TypeLinkRef) {
        auto *link = static_cast<LinkRef *>(top);
        // Ends less than 1 apart make no segment, and nothing happens.
        if (!offsetLinkSegment(link))
            return;
        // This test takes the point without truncInt. When it misses, the code goes on as if no
        // link had been found, and a note or shape may be created.
        if (hitTestLink(link, a, b)) {
            OnSplitLink::fire(window, at.x(), at.y(), link);
            updateCanvas(window);
            return;
        }
    }
    if (onHyperlinkBadge(a, b) || insideNote(a, b))
        return;
    // Every other value of the setting ends in a new note, so an unknown one does too.
    if (settings()->dblclkAction() == int(DblclkAction::NEW_SHAPE))
        OnNewShape::fire(window, event->x(), event->y());
    else
        OnNewNote::fire(window, at.x(), at.y(), false, QString(), true);
}

void startEditOnDoubleClick(MainWindow *window, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || settings()->currentTool() != int(DrawTool::None))
        return;
    EditNoteState *st = editNoteState();
    // Stored in document units in the state shared with the in-place editor, which also uses these
    // fields for its own presses.
    st->pressX = screenToDocumentXRounded(event->x());
    st->pressY = screenToDocumentYRounded(event->y());
    // The width of the band at each side that is left to resizing. With a half width of 4, a note
    // from x 100 to 300 opens for x 108 to 292. Top and bottom have no band.
    const qint64 h = 2 * qint64(document()->props()->halfDragNoteEdgeWidth());
    const qint64 px = st->pressX;
    const qint64 py = st->pressY;
    // List order, not z-order, decides between overlapping notes.
    for (NoteRef *n : document()->noteRefList()->list()) {
        const Rect *r = n->bound();
        if (!r || px < r->left + h || qint64(r->left) + r->width - h < px || py < r->top
            || qint64(r->top) + r->height < py)
            continue;
        // Returns instead of trying the next note, so a double click in the edited note does not
        // open one beneath it. The editor answers that click itself, by selecting a word.
        if (n == document()->editingNoteRef() && st->editing)
            return;
        if (n->textMode() != int(TextMode::PURE_TEXT))
            OnStartEditOxTextNote::fire(window, n, false);
        else
            OnStartEditNote::fire(window, n, false);
        return;
    }
}

void registerNewGraphicElement()
{
    registerModule<AppStart, NewGraphicElement>(newGraphicElementModule, [](NewGraphicElement *) -> GU * {
        return makeSequence({AppStart::create([] {}), makeLoop(OnMainWinDoubleClick::create(&doubleClickCreate))});
    });
}

void registerCheckMainWinDoubleClick()
{
    registerModule<OnMainWinInitComplete, CheckMainWinDoubleClick>(
        checkMainWinDoubleClickModule, [](CheckMainWinDoubleClick *) -> GU * {
            return makeLoop(OnMainWinDoubleClick::create(&startEditOnDoubleClick));
        });
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
