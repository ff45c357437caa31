/*
 * Splits the note being edited at its caret: the first part stays in the note, the rest goes to a
 * new note below it, and editing is then asked to go on there. The running edit is finished before
 * the texts change, and the split is committed before the new edit starts, which keeps the three
 * apart.
 */
#include "editing/bisectionnote.h"

#include "shell/events/actionevents.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "canvas/geometry/linkoperations.h"
#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"
#include "canvas/paint/notepainter.h"
#include "canvas/state/editnotestate.h"
#include "docmodel/diagram/singledocutil.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::utils;
using ::com::vorlen::pinwell::ui::basic::measureNoteText;
using ::com::vorlen::pinwell::ui::framework::OnBisectionNoteAction;

BisectionNote *bisectionNoteModule = nullptr;

void bisectNote(MainWindow *window)
{
    SingleDoc *doc = SingleDocUtil::currentDocument();
    NoteRef *first = doc->editingNoteRef();
    // a markup note edited in its window has no caret here
    if (!first || !first->note() || !first->bound() || !editNoteState()->editing)
        return;
    // Text and caret are taken before the edit is finished below, because the split works from the
    // values of the running edit.
    const QString text = first->note()->text();
    const int c = editNoteState()->caret;
    // A caret at either end would leave one note empty. With "abcd", caret 2 gives "ab" and "cd",
    // while 0 and 4 change nothing.
    if (c <= 0 || c >= text.size())
        return;
    // the edit so far becomes a step of its own
    OnFinishEditNote::fire(window);

    SingleDocUtil *util = SingleDocUtil::instance();
    first->note()->modifyText(text.left(c));
    Note *note = util->createNote();
    note->modifyText(text.mid(c));
    NoteRef *second = util->createNoteRef(nullptr, note);
    note->modifyAppendToNoteRefList(second);
    copyMatchingProperties(second, first);
    measureNoteText(first);
    measureNoteText(second);
    // Read only after both notes are measured with their new texts, as the height of the first
    // decides where the second goes.
    const Rect *a = first->bound();
    const Rect *b = second->bound();
    // With a top of 40 and a height of 30 the new note starts at 80, leaving a gap of 10. The sum
    // is made in 64 bits before it is clamped.
    second->modifyBound(new Rect(b->left, clampToInt(qint64(a->top) + a->height + 10), b->width, b->height));
    deselectAll();
    util->createZOrderRef(nullptr, second);
    util->commit();

    OnStartEditNote::fire(window, second, false);
    // a start that was refused must not leave the new note marked as edited
    if (editNoteState()->editing)
        doc->modifyEditingNoteRef(second);
}

void registerBisectionNote()
{
    registerModule<AppStart, BisectionNote>(bisectionNoteModule, [](BisectionNote *) -> GU * {
        return makeSequence({AppStart::create([] {}), makeLoop(OnBisectionNoteAction::create(&bisectNote))});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
