/*
 * Creates notes in two layers, each a looping flow on its own event. createNoteAt builds, styles,
 * measures and commits the note, then leaves it in the shared context; newNoteAndEdit fires the
 * event for that, picks the result up from the context and opens an editor. The context is the
 * only way back, since the event returns no value, so it must be read right after the firing.
 */
#include "editing/newnote.h"

#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/modules/singletons.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/geometry/numeric.h"
#include "canvas/paint/notepainter.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/newnodes.h"
#include "docmodel/diagram/singledocutil.h"

#include <QFontMetrics>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using namespace ::com::vorlen::utils;
using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::pinwell::config::TextModeConfig;

NewNote *newNoteModule = nullptr;
NewNoteOnly *newNoteOnlyModule = nullptr;

namespace {

NewNoteOnlyCtx *ctxSingleton = nullptr;
// Its initialiser is what creates the context at load; the flag's value is not used.
[[maybe_unused]] const bool ctxMade = (loadTimeInstance(ctxSingleton), true);

SingleDocProps *style() { return SingleDocUtil::currentDocument()->props(); }

QString defaultText() { return QStringLiteral("新记录"); }

} // namespace

NewNoteOnlyCtx *newNoteOnlyCtx() { return loadTimeInstance(ctxSingleton); }

void createNoteAt(MainWindow *, double x, double y, bool connectionPoint, const QString &text, bool keepDefaultText)
{
    NewNoteOnlyCtx *ctx = newNoteOnlyCtx();
    // Cleared first so that a caller never takes an earlier note for the new one.
    ctx->createdNoteRef = nullptr;
    const int px = screenToDocumentXRoundedF(x);
    const int py = screenToDocumentYRoundedF(y);
    const QFontMetrics metrics(documentFont());
    NoteRef *noteRef = createNotePlacement(connectionPoint ? connectionPointText() : defaultText());
    if (connectionPoint) {
        makeConnectionPoint(noteRef, px, py);
    } else {
        // Laid out for the default text, whatever text the note gets; the fit below sizes it.
        const qint64 e = style()->edgeWidth();
        const qint64 m = textWidth(&metrics, defaultText());
        const qint64 h = metrics.height();
        // With e = 2, a default text 60 wide, h = 20 and twelve blanks 48 wide, a point at (100,
        // 50) gives left 68, top 38, width 112 and height 24. The sums are done in 64 bits and
        // clamped afterwards, so extreme coordinates do not overflow.
        noteRef->modifyBound(new Rect(clampToInt(px - m / 2 - e), clampToInt(py - h / 2 - e),
                                      clampToInt(textWidth(&metrics, QString(12, QLatin1Char(' '))) + 2 * e + m),
                                      clampToInt(h + 2 * e)));
        if (!keepDefaultText)
            noteRef->note()->modifyText(text);
        noteRef->modifyOutline(style()->outline());
    }
    applyDocumentTextStyle(noteRef);
    noteRef->modifyLowerArrangement(style()->lowerArrangement());
    noteRef->modifyMindLinkMode(style()->mindLinkMode());
    noteRef->modifyCascadeOffset(style()->cascadeOffset());
    if (ConfigUtil::currentConfig()->props()->textMode() == int(TextModeConfig::OX_TEXT))
        noteRef->modifyTextMode(int(TextMode::OX_TEXT));
    // Has to follow the text, the style and the text mode, because the box is fitted to what they
    // produce.
    ui::basic::measureNoteText(noteRef);
    SingleDocUtil::instance()->createZOrderRef(nullptr, noteRef);
    SingleDocUtil::instance()->commit();
    // Published last, so newNoteAndEdit receives a note that is already in the z-order and
    // committed.
    ctx->createdNoteRef = noteRef;
}

void newNoteAndEdit(MainWindow *window, double x, double y, bool connectionPoint, const QString &text,
                    bool keepDefaultText)
{
    OnFunctionStart::fire(window, QStringLiteral("new-note"));
    OnNewNoteOnly::fire(window, x, y, connectionPoint, text, keepDefaultText);
    NoteRef *created = newNoteOnlyCtx()->createdNoteRef;
    if (!created)
        return;
    // Any mode other than pure text goes to the OX text editor.
    if (created->textMode() != int(TextMode::PURE_TEXT))
        OnStartEditOxTextNote::fire(window, created, true);
    else
        OnStartEditNote::fire(window, created, true);
}

void registerNewNote()
{
    registerModule<OnNewNote, NewNote>(newNoteModule, [](NewNote *) -> GU * {
        return makeLoop(OnNewNote::create(&newNoteAndEdit));
    });
}

void registerNewNoteOnly()
{
    registerModule<OnNewNoteOnly, NewNoteOnly>(newNoteOnlyModule, [](NewNoteOnly *) -> GU * {
        return makeLoop(OnNewNoteOnly::create(&createNoteAt));
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
