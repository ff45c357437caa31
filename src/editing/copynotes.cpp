/*
 * Moves diagram elements between the document and the system clipboard. A copy stores the
 * selection under a private format and as plain text; a paste goes through the clipboard's forms
 * in a fixed order and stops at the first that applies. A cut is a copy followed by the removal
 * that the Delete key uses too. Keys and menu actions lead to the same static methods, which
 * differ in whether they commit and repaint, so callers have to supply what is left out.
 */
#include "editing/copynotes.h"

#include "shell/events/actionevents.h"
#include "shell/events/crudevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/menuactions.h"
#include "shell/ui/numeric.h"
#include "canvas/geometry/selection.h"
#include "canvas/state/editnotestate.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"
#include "editing/deletenote.h"
#include "editing/menuentry.h"
#include "interaction/clipboardjson.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMimeData>
#include <QPixmap>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::utils;
using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::pinwell::ui::basic::clipboardMimeType;
using ::com::vorlen::pinwell::ui::basic::crlfLineBreaks;
using ::com::vorlen::pinwell::ui::basic::PastedElements;
using ::com::vorlen::pinwell::ui::basic::readPastedElements;
using ::com::vorlen::pinwell::ui::basic::selectionToJson;
using ::com::vorlen::pinwell::ui::framework::OnCopyAction;
using ::com::vorlen::pinwell::ui::framework::OnCutAction;
using ::com::vorlen::pinwell::ui::framework::ctrlKey;
using ::com::vorlen::pinwell::ui::framework::OnPasteAction;
using ::com::vorlen::pinwell::ui::framework::wrapAction;

CopyNotes *copyNotesModule = nullptr;

namespace {

ConfigProps *props() { return ConfigUtil::currentConfig()->props(); }

} // namespace

bool CopyNotes::isCopyable(::com::vorlen::serialize::DocumentElement *e) { return basic::isCopyable(e); }

void CopyNotes::copy()
{
    QString text;
    const QJsonObject json = selectionToJson(&text);
    // The clipboard takes ownership in setMimeData, so this is not deleted here. Both forms go
    // into one object because each setMimeData replaces the whole clipboard.
    auto *data = new QMimeData;
    data->setData(clipboardMimeType, QJsonDocument(json).toJson());
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void CopyNotes::cut()
{
    // The copy reads the selection, so it has to come before the removal that takes the selected
    // contents away.
    copy();
    removeSelectedContents();
    // removeSelectedContents commits nothing itself; without this the removal would stay an open
    // change and not be an undo step of its own.
    SingleDocUtil::instance()->commit();
}

void CopyNotes::paste(MainWindow *window)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // A picture wins over everything else on the clipboard and is the only form accepted while
    // something is selected.
    if (!clipboard->pixmap().isNull()) {
        OnPasteImageToShape::fire(window);
        return;
    }
    if (SingleDocUtil::currentDocument()->selectedRefList()->count() != 0)
        return;
    const QMimeData *data = clipboard->mimeData();
    // Without our format the bytes are empty. Empty input is a parse error for QJsonDocument, and
    // that is what leads on to the plain text below.
    const QByteArray bytes = data ? data->data(clipboardMimeType) : QByteArray();
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    // Once the data parses as JSON the paste ends here, even when pasteElements refuses the
    // content; the text beside it is not tried.
    if (error.error == QJsonParseError::NoError) {
        pasteElements(window, json.object());
        return;
    }
    const QString text = clipboard->text();
    // Text of nothing but white space makes no note. Other text goes in with its outer spaces, as
    // the trimmed copy is used for this test only.
    if (text.trimmed().isEmpty())
        return;
    OnNewNote::fire(window, props()->lastOx(), props()->lastOy(), false, crlfLineBreaks(text), false);
}

void pasteElements(MainWindow *window, const QJsonObject &document)
{
    const std::unique_ptr<PastedElements> pasted = readPastedElements(document);
    if (!pasted)
        return;
    // Summed in 64 bits, since the coordinates of many placements together can exceed an int.
    qint64 sx = 0;
    qint64 sy = 0;
    for (GeNode *node : pasted->placements) {
        if (const Rect *b = node->bound()) {
            sx += qint64(b->left) + b->width / 2;
            sy += qint64(b->top) + b->height / 2;
        }
    }
    // without a note or shape placement among the entries nothing would be placed: nothing is made
    const qint64 n = pasted->placements.size();
    if (n == 0)
        return;
    // Reached only when there is something to place, so every earlier return leaves the document
    // as it was.
    pasted->attach();
    // Shifts all placements by the same amount, which keeps their layout. With centres at x 100
    // and 300 the mean is 200; a last click at document x 500 gives dx = 300, and the centres land
    // on 400 and 600.
    const qint64 dx = screenToDocumentXRounded(props()->lastOx()) - sx / n;
    const qint64 dy = screenToDocumentYRounded(props()->lastOy()) - sy / n;
    pasted->place(dx, dy);
    SingleDocUtil::instance()->commit();
    updateCanvas(window);
}

void copyNotesKeys(MainWindow *window, QKeyEvent *event)
{
    SingleDoc *doc = SingleDocUtil::currentDocument();
    // the keys are the in-place editor's; a note open in the markup editor leaves them here
    if (noteEditedInPlace())
        return;
    if (ctrlKey(event, Qt::Key_C)) {
        wrapAction(&CopyNotes::copy)();
    } else if (ctrlKey(event, Qt::Key_V)) {
        // No repaint is needed after this call, because pasteElements does its own; a cut does
        // not, hence the updateCanvas in the next branch.
        wrapAction([window] { CopyNotes::paste(window); })();
    } else if (ctrlKey(event, Qt::Key_X) && doc->selectedRefList()->count() != 0) {
        wrapAction(&CopyNotes::cut)();
        updateCanvas(window);
    }
}

void registerCopyNotes()
{
    registerModule<OnMainWinInitComplete, CopyNotes>(copyNotesModule, [](CopyNotes *) -> GU * {
        // Adds the repaint that CopyNotes::cut leaves to its caller, as the key handler does.
        const auto cut = [](MainWindow *window) {
            CopyNotes::cut();
            updateCanvas(window);
        };
        return makeSequence(
            {OnMainWinInitComplete::create([](MainWindow *) {}),
             makeParallel({makeSequenceOfOne(makeLoop(OnMainWinKeyPress::create(&copyNotesKeys))),
                           makeSequenceOfOne(makeLoop(OnCopyAction::create([](MainWindow *) { CopyNotes::copy(); }))),
                           makeSequenceOfOne(makeLoop(OnCutAction::create(cut))),
                           makeSequenceOfOne(makeLoop(OnPasteAction::create(&CopyNotes::paste)))})});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
