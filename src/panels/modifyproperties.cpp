/*
 * Keeps the two property trees on the current selection and fits notes to their text again after
 * style changes. Selection events end in refreshWith, which gives both trees a provider; the note,
 * shape and document events pass through refreshOrWait first, which parks the request in
 * DataChangedCtx while a mouse button is down, and onMouseUp takes it up. Document changes go to
 * remeasureChangedNotes, where a guard list in the same context stops a note's own re-measuring
 * from starting another.
 */
#include "panels/modifyproperties.h"

#include "canvas/paint/notepainter.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/singledocutil.h"
#include "panels/hostwindows.h"
#include "shell/events/docevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/modules/singletons.h"
#include "shell/ui/mainwindow.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QKeyEvent>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using ::com::vorlen::ui::NdeuiElements;
using ::com::vorlen::ui::NdeuiElementsProvider;
using ::com::vorlen::utils::GU;
using ::com::vorlen::utils::makeParallelSequences;
using ::com::vorlen::utils::makeSequence;
using ::com::vorlen::utils::makeWhile;
using namespace ::com::vorlen::pinwell::doc;

ModifyProperties *modifyPropertiesModule = nullptr;

namespace {

DataChangedCtx *dataChangedSingleton = nullptr;
// The comma expression calls loadTimeInstance for its effect and yields true merely to have a
// value to store. The pointer above is null before any initialiser runs, so a dataChangedCtx()
// call from another file's initialiser finds a defined value.
[[maybe_unused]] const bool createdAtLoad = (loadTimeInstance(dataChangedSingleton), true);

// The selected placements of one type code, in selection order.
NdeuiElements *selectedOfType(int typeCode)
{
    // Placements of other types are skipped, so the list can be empty even when something is
    // selected.
    auto *list = new NdeuiElements;
    for (GraphicElement *e : SingleDocUtil::currentDocument()->selectedRefList()->list()) {
        if (e->typeCode() == typeCode)
            list->append(e);
    }
    return list;
}

// Both trees edit what the provider yields; the strip takes its tree's width.
void refreshWith(MainWindow *window, const NdeuiElementsProvider &provider)
{
    // A bare window (no panels assembled) has nothing to refresh.
    if (!window || !window->propertiesWindow() || !window->propertiesToolPanel())
        return;
    // The tree keeps the provider and calls it again at each rebuild, so a rebuild that is put off
    // still sees the selection of that later moment.
    window->propertiesWindow()->ndeuiWindow()->setElementsProvider(provider);
    PropertiesToolPanel *strip = window->propertiesToolPanel();
    ::com::vorlen::ui::NdeuiWindow *tree = strip->ndeuiWindow();
    tree->setElementsProvider(provider);
    // Must follow setElementsProvider, whose rebuild computes totalWidth. A rebuild that comes out
    // at 0 or less sets 100, so an empty strip does not collapse.
    strip->setFixedWidth(tree->totalWidth);
}

// At once, unless a mouse button is held: then at its release.
void refreshOrWait(MainWindow *window, int pending, void (*refresh)(MainWindow *))
{
    // There is one slot, not a queue: if a note and then a shape are selected during the same
    // press, RefreshShapes replaces RefreshNotes and only the shapes are refreshed at the release.
    DataChangedCtx *ctx = dataChangedCtx();
    if (ctx->mouseButtons() == Qt::NoButton)
        refresh(window);
    else
        ctx->pendingRefresh = pending;
}

// Whether the update of the document style now being reported changed what a note's size follows:
// the font and its size (notes in the document's style) and the margin round the text. The view,
// the chosen layer and the rest change no note. Without a record of the update, as if it did.
bool changesNoteSizes(SingleDocProps *props)
{
    const ::com::vorlen::doc::Operation *update = SingleDocUtil::instance()->pendingUpdateOf(props);
    if (!update)
        return true;
    const QJsonObject before = update->oldJson().toObject();
    const QJsonObject after = update->newJson().toObject();
    for (const char *key : {"fontName", "fontSize", "edgeWidth"}) {
        // A key missing on both sides compares equal, and one missing on a single side counts as a
        // change. A fontSize going from 12 to 14 gives true; an update that touches only the
        // chosen layer falls through to false.
        if (before.value(QLatin1String(key)) != after.value(QLatin1String(key)))
            return true;
    }
    return false;
}

// The note is on the guard list exactly while it is measured, so the change that its new bound
// reports is ignored by remeasureChangedNotes. Other notes are not guarded and are still handled
// meanwhile.
void remeasure(NoteRef *note)
{
    DataChangedCtx *ctx = dataChangedCtx();
    ctx->remeasureGuard.append(note);
    ctx->measure(note);
    ctx->remeasureGuard.removeAll(note);
}

} // namespace

// The defaults are the real mouse state and the real text measuring; both are called through the
// members, so replacing them takes effect at the next event.
DataChangedCtx::DataChangedCtx()
    : mouseButtons([] { return QGuiApplication::mouseButtons(); }), measure(&measureNoteText)
{
}

DataChangedCtx *dataChangedCtx() { return loadTimeInstance(dataChangedSingleton); }

void registerModifyProperties()
{
    // The listeners start only after AppStart. They run in parallel so that waiting for one event
    // does not hold up the others, and each sits in an endless loop because it has to react again
    // after it has fired.
    registerModule<AppStart, ModifyProperties>(modifyPropertiesModule, [](ModifyProperties *) -> GU * {
        return makeSequence({
            AppStart::create([] {}),
            makeParallelSequences({
                makeWhile(always, OnSelectedDocumentElement::create(&ModifyProperties::onSelectedDocumentElement)),
                makeWhile(always, OnSelectedNoteRef::create(&ModifyProperties::onSelectedNoteRef)),
                makeWhile(always, OnSelectedShapeRef::create(&ModifyProperties::onSelectedShapeRef)),
                makeWhile(always, OnSelectedDocument::create(&ModifyProperties::onSelectedDocument)),
                makeWhile(always, OnMainWinMouseUp::create(&ModifyProperties::onMouseUp)),
                makeWhile(always, OnMainWinKeyPress::create(&ModifyProperties::onKeyPress)),
                makeWhile(always, OnSingleDocChanged::create(&ModifyProperties::onSingleDocChanged)),
            }),
        });
    });
}

// --- providers ---------------------------------------------------------------------------

NdeuiElements *ModifyProperties::selectedOrEdited()
{
    SingleDoc *doc = SingleDocUtil::currentDocument();
    auto *list = new NdeuiElements;
    for (GraphicElement *e : doc->selectedRefList()->list())
        list->append(e);
    // The cast gives both branches of the conditional a common pointer type. Thanks to this
    // fallback the list always has at least one entry.
    if (list->isEmpty())
        list->append(doc->editingNoteRef() ? static_cast<NewDocumentElement *>(doc->editingNoteRef()) : doc);
    return list;
}

NdeuiElements *ModifyProperties::selectedNoteRefs()
{
    // The fallback looks at selected notes only: with just a shape selected while a note is being
    // edited, the list holds the edited note.
    NdeuiElements *list = selectedOfType(TypeNoteRef);
    if (list->isEmpty()) {
        if (NoteRef *editing = SingleDocUtil::currentDocument()->editingNoteRef())
            list->append(editing);
    }
    return list;
}

// No fallback here: without a selected shape the list is empty, and an empty list binds no row.
NdeuiElements *ModifyProperties::selectedShapeRefs() { return selectedOfType(TypeShapeRef); }

// --- handlers ----------------------------------------------------------------------------

void ModifyProperties::onSelectedDocumentElement(MainWindow *window) { refreshWith(window, &selectedOrEdited); }

void ModifyProperties::onSelectedNoteRef(MainWindow *window)
{
    refreshOrWait(window, DataChangedCtx::RefreshNotes, &refreshNotes);
}

void ModifyProperties::onSelectedShapeRef(MainWindow *window)
{
    refreshOrWait(window, DataChangedCtx::RefreshShapes, &refreshShapes);
}

void ModifyProperties::onSelectedDocument(MainWindow *window)
{
    refreshOrWait(window, DataChangedCtx::RefreshDocument, &refreshDocument);
}

void ModifyProperties::onMouseUp(MainWindow *window, QMouseEvent *)
{
    DataChangedCtx *ctx = dataChangedCtx();
    const int pending = ctx->pendingRefresh;
    // Cleared before the refresh runs, so that a request made during it is not wiped out
    // afterwards. NoRefresh matches none of the branches below, so an ordinary release does
    // nothing.
    ctx->pendingRefresh = DataChangedCtx::NoRefresh;
    if (pending == DataChangedCtx::RefreshNotes)
        refreshNotes(window);
    else if (pending == DataChangedCtx::RefreshShapes)
        refreshShapes(window);
    else if (pending == DataChangedCtx::RefreshDocument)
        refreshDocument(window);
}

void ModifyProperties::onKeyPress(MainWindow *window, QKeyEvent *event)
{
    if (!window || !window->propertiesWindow())
        return;
    // The modifiers must be exactly Alt; Alt+Shift+Z does not open the viewer.
    if (event->key() == Qt::Key_Z && event->modifiers() == Qt::AltModifier) {
        PropertiesWindow *viewer = window->propertiesWindow();
        CustomWidget::showAt(viewer);
        viewer->activateWindow();
    } else if (event->key() == Qt::Key_Escape) {
        // While a note is being edited, Escape leaves the viewer open.
        if (!SingleDocUtil::currentDocument()->editingNoteRef())
            window->propertiesWindow()->close();
    }
}

void ModifyProperties::onSingleDocChanged(SingleDocDocumentElement *element) { remeasureChangedNotes(element); }

// These three share one signature and are static, so refreshOrWait can take them as plain function
// pointers.
void ModifyProperties::refreshNotes(MainWindow *window) { refreshWith(window, &selectedNoteRefs); }
void ModifyProperties::refreshShapes(MainWindow *window) { refreshWith(window, &selectedShapeRefs); }
void ModifyProperties::refreshDocument(MainWindow *window) { refreshWith(window, &currentDocumentOnly); }

// --- re-measuring ------------------------------------------------------------------------

void ModifyProperties::remeasureChangedNotes(SingleDocDocumentElement *element)
{
    if (!element || !element->isAlive())
        return;
    SingleDoc *doc = SingleDocUtil::currentDocument();
    // Re-measuring records changes of its own, which must not mix with the ones a replay is
    // putting back.
    if (!doc->isAlive() || SingleDocUtil::instance()->replaying)
        return;
    DataChangedCtx *ctx = dataChangedCtx();
    if (ctx->remeasureGuard.contains(element))
        return;
    const int code = element->typeCode();
    if (code == TypeSingleDocProps) {
        // A note fitted elsewhere (a file of another machine, a size the user gave) keeps its size
        // through changes that do not bear on it, such as picking a layer or saving the view.
        if (!changesNoteSizes(static_cast<SingleDocProps *>(element)))
            return;
        // A copy: re-measuring records changes, which must not disturb the walk.
        const QVector<NoteRef *> notes = doc->noteRefList()->list();
        for (NoteRef *note : notes)
            remeasure(note);
    } else if (code == TypeNoteRef) {
        // A change to one placement concerns that note alone. Elements of other type codes match
        // neither branch and are ignored.
        remeasure(static_cast<NoteRef *>(element));
    }
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
