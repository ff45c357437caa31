#include "tools/search/searchnote.h"

#include "canvas/geometry/selection.h"
#include "canvas/paint/notepainter.h"
#include "docmodel/diagram/contents.h"
#include "docmodel/diagram/docenums.h"
#include "docmodel/diagram/placements.h"
#include "docmodel/diagram/singledoc.h"
#include "docmodel/diagram/singledocutil.h"
#include "lang/text/oxtexteditor.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/events/actionevents.h"
#include "shell/events/interactionevents.h"
#include "shell/modules/singletons.h"
#include "shell/ui/mainwindow.h"
#include "tools/search/searchwindow.h"

#include <QHash>
#include <QSet>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using doc::Note;
using doc::NoteRef;
using doc::SingleDoc;
using doc::SingleDocUtil;
using utils::GU;
using crud::OnFinishEditNote;
using crud::OnLocateEditNote;
using crud::OnStartEditNote;
using crud::OnStartEditOxTextNote;
using framework::OnSearchAction;

SearchNote *searchNoteModule = nullptr;

namespace {

SearchNoteCtx *ctxSingleton = nullptr;
[[maybe_unused]] const bool ctxMade = (loadTimeInstance(ctxSingleton), true);

Qt::CaseSensitivity sensitivity(bool ignoreCase) { return ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive; }

QVector<NoteRef *> placedNotes() { return SingleDocUtil::currentDocument()->noteRefList()->list(); }

// Where a fresh result lies against the place an earlier one had (its placement's position in the
// document then, and within that placement its start): at or after it, or at or before it.
bool comesAfter(const FoundDesc *f, NoteRef *ref, int order, int start)
{
    if (f->order != order)
        return f->order > order;
    // the placement that was there is gone: the one now in its place came after it
    return f->noteRef != ref || f->start >= start;
}
bool comesBefore(const FoundDesc *f, NoteRef *ref, int order, int start)
{
    if (f->order != order)
        return f->order < order;
    return f->noteRef == ref && f->start <= start;
}

// A result no longer holds: search again and go on from the place it had.
void resync(NoteRef *ref, int order, int start, bool forward)
{
    SearchNote::searchNotes();
    SearchNoteCtx *ctx = searchNoteCtx();
    const int count = ctx->found.size();
    if (forward) {
        for (int i = 0; i < count; ++i) {
            if (comesAfter(ctx->found.at(i), ref, order, start)) {
                ctx->index = i;
                return;
            }
        }
    } else {
        for (int i = count - 1; i >= 0; --i) {
            if (comesBefore(ctx->found.at(i), ref, order, start)) {
                ctx->index = i;
                return;
            }
        }
    }
}

bool currentInRange()
{
    SearchNoteCtx *ctx = searchNoteCtx();
    return ctx->index >= 0 && ctx->index < ctx->found.size();
}

// Ends any in-place editing first: its commit may change the note being searched. Ending the
// edit that showed the current match reports its steps (the fit, the rollback) and so searches
// again; the current match is then found again at its place, so that a step goes on from it.
void finishEditing(MainWindow *window)
{
    SearchNoteCtx *ctx = searchNoteCtx();
    const int generation = ctx->generation;
    const bool had = currentInRange();
    const FoundDesc *current = had ? ctx->found.at(ctx->index) : nullptr;
    const QPointer<NoteRef> ref = current ? current->noteRef : nullptr;
    const int order = current ? current->order : 0;
    const int start = current ? current->start : 0;
    current = nullptr; // the firing may delete it
    OnFinishEditNote::fire(window);
    if (!had || ctx->generation == generation || ctx->index != -1)
        return;
    for (int i = ctx->found.size() - 1; i >= 0; --i) {
        if (comesBefore(ctx->found.at(i), ref, order, start)) {
            ctx->index = i;
            return;
        }
    }
}

void commitStep() { SingleDocUtil::instance()->commit(); }

} // namespace

SearchNoteCtx *searchNoteCtx() { return loadTimeInstance(ctxSingleton); }

SearchNoteCtx::~SearchNoteCtx() { clearFound(); }

void SearchNoteCtx::clearFound()
{
    qDeleteAll(found);
    found.clear();
}

SearchWindow *SearchNoteCtx::searchWindow()
{
    if (!window)
        window = new SearchWindow();
    return window;
}

QVector<QPair<int, int>> findMatches(const QString &text, const QString &pattern, int option, bool ignoreCase)
{
    QVector<QPair<int, int>> matches;
    const int length = pattern.length();
    if (length == 0)
        return matches;
    const Qt::CaseSensitivity cs = sensitivity(ignoreCase);
    switch (option) {
    case 0:
        for (int p = text.indexOf(pattern, 0, cs); p >= 0; p = text.indexOf(pattern, p + length, cs))
            matches.append({p, p + length});
        break;
    case 1:
        if (text.startsWith(pattern, cs))
            matches.append({0, length});
        break;
    case 2:
        if (text.endsWith(pattern, cs))
            matches.append({text.length() - length, text.length()});
        break;
    case 3:
        if (text.compare(pattern, cs) == 0)
            matches.append({0, length});
        break;
    default:
        break;
    }
    return matches;
}

bool SearchNote::isSearchChanged()
{
    SearchNoteCtx *ctx = searchNoteCtx();
    SearchWindow *w = ctx->searchWindow();
    return !(w->findText() == ctx->findText && w->selectionOnly() == ctx->selectionOnly &&
             w->findOption() == ctx->findOption && w->ignoreCase() == ctx->ignoreCase);
}

void SearchNote::searchNotes()
{
    SearchNoteCtx *ctx = searchNoteCtx();
    SearchWindow *w = ctx->searchWindow();
    ++ctx->generation;
    ctx->index = -1;
    ctx->findText = w->findText();
    ctx->replaceText = w->replaceText();
    ctx->findOption = w->findOption();
    ctx->ignoreCase = w->ignoreCase();
    ctx->selectionOnly = w->selectionOnly();
    ctx->clearFound();
    if (ctx->findText.isEmpty())
        return;
    const QVector<NoteRef *> &refs = placedNotes();
    for (int order = 0; order < refs.size(); ++order) {
        NoteRef *ref = refs.at(order);
        Note *note = ref ? ref->note() : nullptr;
        if (!note)
            continue;
        for (const auto &m : findMatches(note->text(), ctx->findText, ctx->findOption, ctx->ignoreCase))
            ctx->found.append(new FoundDesc(ref, m.first, m.second, order));
    }
}

namespace {

// `placed`: the document's placements, when the caller checks many results at once.
bool matchHolds(const FoundDesc *found, const QSet<NoteRef *> *placed)
{
    SearchNoteCtx *ctx = searchNoteCtx();
    NoteRef *ref = found ? found->noteRef.data() : nullptr;
    if (!ref || !ref->isAlive() || !(placed ? placed->contains(ref) : placedNotes().contains(ref)))
        return false;
    Note *note = ref->note();
    if (!note || !note->isAlive())
        return false;
    const QString text = note->text();
    const int start = found->start;
    const int end = found->end;
    if (start < 0 || end > text.length() || end - start != ctx->findText.length())
        return false;
    if (QStringRef(&text, start, end - start).compare(ctx->findText, sensitivity(ctx->ignoreCase)) != 0)
        return false;
    switch (ctx->findOption) {
    case 1:
        return start == 0;
    case 2:
        return end == text.length();
    case 3:
        return start == 0 && end == text.length();
    default:
        return true;
    }
}

} // namespace

bool SearchNote::holds(const FoundDesc *found) { return matchHolds(found, nullptr); }

void SearchNote::showCurrentFound(MainWindow *window, bool forward)
{
    SearchNoteCtx *ctx = searchNoteCtx();
    if (!currentInRange())
        return;
    const FoundDesc *current = ctx->found.at(ctx->index);
    if (!holds(current)) {
        resync(current->noteRef, current->order, current->start, forward);
        if (!currentInRange())
            return;
        current = ctx->found.at(ctx->index);
    }
    NoteRef *ref = current->noteRef;
    const int start = current->start;
    const int end = current->end;
    // from here on the result may be replaced by a search at any firing
    if (ref->textMode() == int(doc::TextMode::PURE_TEXT)) {
        OnStartEditNote::fire(window, ref, false);
        OnLocateEditNote::fire(window, ref, end, start, end);
    } else {
        OnStartEditOxTextNote::fire(window, ref, false);
        crud::OxTextUtil *util = crud::OxTextUtil::instance();
        // it kept typing from a newer text of its own note ("否") instead of taking this one
        if (util->editor->keptTypingFromNewerText())
            return;
        util->showWindow(true);
        util->selectSource(start, end);
    }
}

bool SearchNote::replaceCurrentFound()
{
    SearchNoteCtx *ctx = searchNoteCtx();
    if (!currentInRange())
        return false;
    FoundDesc *current = ctx->found.at(ctx->index);
    NoteRef *ref = current->noteRef;
    const int start = current->start;
    const int end = current->end;
    ctx->replaceText = ctx->searchWindow()->replaceText();
    Note *note = ref->note();
    const QString text = note->text();
    const QString replaced = text.left(start) + ctx->replaceText + text.mid(end);
    current->end = start + ctx->replaceText.length();
    if (replaced == text)
        return false;
    ctx->changing = true;
    note->modifyText(replaced);
    measureNoteText(ref);
    ctx->changing = false;
    return true;
}

void SearchNote::findNextFound(MainWindow *window)
{
    finishEditing(window);
    SearchNoteCtx *ctx = searchNoteCtx();
    if (isSearchChanged())
        searchNotes();
    if (ctx->index < ctx->found.size() - 1)
        ++ctx->index;
    showCurrentFound(window, true);
}

void SearchNote::findPrevFound(MainWindow *window)
{
    finishEditing(window);
    SearchNoteCtx *ctx = searchNoteCtx();
    if (isSearchChanged()) {
        searchNotes();
        if (!ctx->found.isEmpty())
            ctx->index = ctx->found.size();
    }
    if (ctx->index > 0)
        --ctx->index;
    showCurrentFound(window, false);
}

namespace {

// The replacement part shared by "替换" and "替换和查找"; false when there was nothing to replace.
bool replaceStep(MainWindow *window)
{
    finishEditing(window);
    SearchNoteCtx *ctx = searchNoteCtx();
    if (SearchNote::isSearchChanged()) {
        SearchNote::searchNotes();
        if (!ctx->found.isEmpty())
            ctx->index = 0;
    }
    if (!currentInRange())
        return false;
    if (!SearchNote::holds(ctx->found.at(ctx->index))) {
        SearchNote::searchNotes();
        return false;
    }
    if (SearchNote::replaceCurrentFound()) {
        commitStep();
        updateCanvas(window);
        // the text changed: what was found before no longer stands
        SearchNote::searchNotes();
    }
    return true;
}

} // namespace

void SearchNote::replaceFound(MainWindow *window)
{
    if (replaceStep(window))
        showCurrentFound(window);
}

void SearchNote::replaceAndFindNext(MainWindow *window)
{
    if (!replaceStep(window))
        return;
    SearchNoteCtx *ctx = searchNoteCtx();
    if (ctx->index < ctx->found.size() - 1) {
        ++ctx->index;
        showCurrentFound(window);
    }
}

void SearchNote::replaceAllFound(MainWindow *window)
{
    finishEditing(window);
    SearchNoteCtx *ctx = searchNoteCtx();
    if (isSearchChanged())
        searchNotes();
    ctx->replaceText = ctx->searchWindow()->replaceText();

    // Results that no longer hold (a note changed or removed unreported, another document):
    // search again instead.
    QSet<NoteRef *> placed;
    {
        const QVector<NoteRef *> refs = placedNotes();
        placed.reserve(refs.size());
        for (NoteRef *ref : refs)
            placed.insert(ref);
    }
    for (const FoundDesc *f : qAsConst(ctx->found)) {
        if (!matchHolds(f, &placed)) {
            searchNotes();
            break;
        }
    }

    // Exactly the matches found now, each once: a replacement that holds the find text is not
    // searched again, and a note placed several times is rewritten once.
    QVector<Note *> notes;
    QHash<Note *, NoteRef *> firstRef;
    QHash<Note *, QVector<QPair<int, int>>> ranges;
    QHash<Note *, QVector<NoteRef *>> placements;
    for (const FoundDesc *f : qAsConst(ctx->found)) {
        NoteRef *ref = f->noteRef;
        Note *note = ref->note();
        auto first = firstRef.find(note);
        if (first == firstRef.end()) {
            first = firstRef.insert(note, ref);
            notes.append(note);
        }
        QVector<NoteRef *> &fit = placements[note];
        if (fit.isEmpty() || fit.last() != ref)
            fit.append(ref);
        if (first.value() == ref)
            ranges[note].append({f->start, f->end});
    }

    bool changed = false;
    ctx->changing = true;
    for (Note *note : qAsConst(notes)) {
        const QVector<QPair<int, int>> &own = ranges[note];
        if (own.isEmpty())
            continue;
        const QString text = note->text();
        QString replaced;
        replaced.reserve(text.length() + own.size() * ctx->replaceText.length());
        int from = 0;
        for (const auto &r : own) {
            replaced.append(QStringRef(&text, from, r.first - from));
            replaced.append(ctx->replaceText);
            from = r.second;
        }
        replaced.append(QStringRef(&text, from, text.length() - from));
        if (replaced == text)
            continue;
        note->modifyText(replaced);
        for (NoteRef *ref : placements.value(note))
            measureNoteText(ref);
        changed = true;
    }
    ctx->changing = false;
    if (changed) {
        commitStep();
        updateCanvas(window);
    }
    searchNotes();
}

void SearchNote::selectAllFound(MainWindow *window)
{
    finishEditing(window);
    searchNotes();
    SearchNoteCtx *ctx = searchNoteCtx();
    QVector<NoteRef *> refs;
    for (const FoundDesc *f : qAsConst(ctx->found)) {
        if (refs.isEmpty() || refs.last() != f->noteRef)
            refs.append(f->noteRef);
    }
    // the selected flags go with the list, or the old selection would still be painted
    ::com::vorlen::utils::deselectAll();
    SingleDocUtil::currentDocument()->modifyClearSelectedRefList();
    for (NoteRef *ref : qAsConst(refs))
        ::com::vorlen::utils::selectElement(ref);
    updateCanvas(window);
}

void SearchNote::openSearchWindow(MainWindow *window)
{
    SearchNoteCtx *ctx = searchNoteCtx();
    ctx->mainWindow = window;
    SearchWindow *w = ctx->searchWindow();
    // reparenting makes a new native window: only when the owner changes, so it keeps its place
    if (w->parentWidget() != window)
        w->setParent(window, w->windowFlags() | Qt::Tool);
    w->show();
    w->activateWindow();
    w->focusFindField();
}

void SearchNote::documentChanged(doc::SingleDocDocumentElement *element)
{
    SearchNoteCtx *ctx = searchNoteCtx();
    if (ctx->changing || !element || !element->isAlive())
        return;
    // A change of another element (another note's text, the edit that showed the match ended)
    // leaves the current match current where the search finds it again, so that "替换" replaces
    // what the user was shown; a change of its own note's text does not.
    const FoundDesc *current = currentInRange() ? ctx->found.at(ctx->index) : nullptr;
    const QPointer<NoteRef> ref =
        current && current->noteRef && current->noteRef->note() != element ? current->noteRef : nullptr;
    const int start = current ? current->start : 0;
    const int end = current ? current->end : 0;
    current = nullptr; // the search deletes it
    searchNotes();
    if (!ref)
        return;
    for (int i = 0; i < ctx->found.size(); ++i) {
        const FoundDesc *f = ctx->found.at(i);
        if (f->noteRef == ref && f->start == start && f->end == end) {
            ctx->index = i;
            return;
        }
    }
}

void registerSearchNote()
{
    using namespace utils;
    registerModule<OnSearchAction, SearchNote>(searchNoteModule, [](SearchNote *) -> GU * {
        return makeLoopSequence({
            OnSearchAction::create(&SearchNote::openSearchWindow),
            makeParallelSequences({
                makeLoop(OnFindNext::create(&SearchNote::findNextFound)),
                makeLoop(OnFindPrev::create(&SearchNote::findPrevFound)),
                makeLoop(OnReplace::create(&SearchNote::replaceFound)),
                makeLoop(OnFindAndReplace::create(&SearchNote::replaceAndFindNext)),
                makeLoop(OnReplaceAll::create(&SearchNote::replaceAllFound)),
                makeLoop(OnSelectFoundAll::create(&SearchNote::selectAllFound)),
                makeLoop(doc::OnSingleDocChanged::create(&SearchNote::documentChanged)),
                OnFinishSearch::create([](MainWindow *) {}),
            }),
        });
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
