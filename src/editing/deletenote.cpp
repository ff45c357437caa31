#include "editing/deletenote.h"

#include "shell/events/actionevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/selection.h"
#include "canvas/state/editnotestate.h"
#include "docmodel/diagram/doctracking.h"
#include "docmodel/diagram/singledocutil.h"

#include <QKeyEvent>
#include <QPointer>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::utils;
using ::com::vorlen::pinwell::ui::framework::OnDeleteAction;

DeleteNote *deleteNoteModule = nullptr;

void removeSelectedContents()
{
    auto *selection = SingleDocUtil::currentDocument()->selectedRefList();
    const QVector<GraphicElement *> selected = selection->list();
    // An unsaved selection lets go of everything at once and takes back what stays, in its
    // order: each removal looked for its element in it, which at thousands selected cost more
    // than the removal.
    const bool plain = !selection->isPersistent();
    QVector<QPointer<GraphicElement>> watched;
    if (plain) {
        watched.reserve(selected.size());
        for (GraphicElement *e : selected)
            watched.append(e);
        selection->clear();
    }
    for (GraphicElement *e : selected) {
        // an earlier removal of this loop may have taken it along
        if (!belongsToDocument(e))
            continue;
        SingleDocDocumentElement *content = nullptr;
        if (e->typeCode() == TypeLinkRef)
            content = static_cast<LinkRef *>(e)->link();
        else if (e->typeCode() == TypeNoteRef || e->typeCode() == TypeShapeRef)
            content = elementOfRef(static_cast<GeNode *>(e));
        if (content)
            content->modifyRemoveOnce();
    }
    for (const QPointer<GraphicElement> &e : qAsConst(watched)) {
        if (e && belongsToDocument(e) && !selection->contains(e))
            selection->append(e);
    }
}

void deleteSelection(MainWindow *window)
{
    // Typing held for a note that goes is written into it first, as its own undo step: undoing
    // the deletion brings the note back as the user last saw it.
    writeBackHeldTyping();
    {
        // what the removal goes on to take is not fitted to its text on the way; what stays is
        // fitted once at the end, into the same step
        DocChangesHeld held;
        removeSelectedContents();
    }
    SingleDocUtil::instance()->commit();
    updateCanvas(window);
}

void deleteKey(MainWindow *window, QKeyEvent *event)
{
    // a note open in the markup editor leaves the key to the selection
    if (event->key() == Qt::Key_Delete && !noteEditedInPlace())
        deleteSelection(window);
}

void registerDeleteNote()
{
    registerModule<OnMainWinInitComplete, DeleteNote>(deleteNoteModule, [](DeleteNote *) -> GU * {
        return makeSequence({OnMainWinInitComplete::create([](MainWindow *) {}),
                             makeParallel({makeSequenceOfOne(makeLoop(OnDeleteAction::create(&deleteSelection))),
                                           makeSequenceOfOne(makeLoop(OnMainWinKeyPress::create(&deleteKey)))})});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
