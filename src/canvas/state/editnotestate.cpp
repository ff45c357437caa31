/*
 * Holds the caret, selection, undo steps and edit timer for a note being edited, and converts
 * between character positions and places in the note. The note itself is not kept: each call asks
 * the current document for it, and does nothing or answers empty when there is none. The geometry
 * methods build a fresh Layout and go through the painter's lines with walkLines, each with its
 * own rule for which line owns a CR or LF. The caret index is what counts, and caretX and caretY
 * follow from it, so code that changes the index or the text must call updateCaretGeometry
 * afterwards.
 */
#include "canvas/state/editnotestate.h"

#include <QFontMetrics>
#include <QTimer>
#include <QVector>
#include <functional>

#include "shell/events/crudevents.h"
#include "shell/modules/singletons.h"
#include "shell/ui/helpers.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/geometry/numeric.h"
#include "canvas/paint/notepainter.h"
#include "docmodel/diagram/singledocutil.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::utils::characterWidth;
using ::com::vorlen::utils::clampToInt;
using ::com::vorlen::utils::noteAlignment;
using ::com::vorlen::utils::noteFont;
using ::com::vorlen::utils::noteLineGap;
using ::com::vorlen::utils::walkPlainLines;

namespace {

// The pointer is null before any dynamic initialization runs, so an initializer in another file
// that calls editNoteState early still finds a defined value here.
EditNoteState *editNoteSingleton = nullptr;
[[maybe_unused]] const bool editNoteMade = loadTimeInstance(editNoteSingleton) != nullptr;

// Callers test the result for null, but the current document itself must exist.
NoteRef *editedNote() { return SingleDocUtil::currentDocument()->editingNoteRef(); }

// What every walk derives from the edited note.
struct Layout {
    // Members are initialized in this order whatever the constructor's list says: metrics must
    // stay before lineHeight, and edge before avail.
    QString text;
    QFontMetrics metrics;
    int lineHeight;
    int edge;
    int left;
    int top;
    // The width between the edges, for example 200 - 2 * 3 = 194. It is 64-bit and may be negative
    // when the bound is missing or narrower than its edges.
    qint64 avail;
    int alignment;

    explicit Layout(const NoteRef *n)
        : text(n->note() ? n->note()->text() : QString()), metrics(noteFont(n)),
          lineHeight(metrics.height() + noteLineGap), edge(SingleDocUtil::currentDocument()->props()->edgeWidth()),
          left(n->bound() ? n->bound()->left : 0), top(n->bound() ? n->bound()->top : 0),
          avail((n->bound() ? qint64(n->bound()->width) : 0) - 2 * qint64(edge)), alignment(noteAlignment(n))
    {
    }

    int width(int i) const { return characterWidth(metrics, text.at(i)); }
    // Summed width of the characters first..last.
    qint64 widthOf(int first, int last) const
    {
        // An empty range (last below first) gives 0, which the callers use for a caret or a
        // selection at the start of a line.
        qint64 sum = 0;
        for (int i = first; i <= last; ++i)
            sum += width(i);
        return sum;
    }
    qint64 offset(qint64 lineWidth) const
    {
        if (alignment == int(Alignment::AlignRight))
            return avail - lineWidth;
        if (alignment == int(Alignment::AlignCenter))
            return (avail - lineWidth) / 2;
        return 0;
    }
    // Tests the range first, so callers may probe positions before the start or past the end of
    // the text.
    bool isAt(int i, char c) const { return i >= 0 && i < text.size() && text.at(i) == QLatin1Char(c); }
};

// One painted line as a walk sees it.
struct Line {
    int first;     // the painter's first index
    // Inclusive. When byLineFeed is set this is the index of the LF itself: the first line of
    // "ab\ncd" runs from 0 to 2.
    int last;      // the painter's last index
    qint64 width;  // the painter's line width
    bool byLineFeed;
    bool afterLineFeed; // the line before ended by its line feed
    bool isLast;
    int index;
};

// The painter's lines, each handed to `onLine` until it answers true.
void walkLines(const Layout &L, const std::function<bool(const Line &)> &onLine)
{
    // The lines are gathered before any is handed on, because isLast can only be told once their
    // number is known.
    struct Pending {
        int first, last;
        qint64 width;
        bool byLineFeed;
    };
    QVector<Pending> lines;
    walkPlainLines(L.text, L.metrics, L.avail,
                   [&lines](int first, int last, qint64 width, bool byLf) { lines.append({first, last, width, byLf}); });
    bool after = false;
    for (int k = 0; k < lines.size(); ++k) {
        const Pending &p = lines[k];
        if (onLine({p.first, p.last, p.width, p.byLineFeed, after, k == lines.size() - 1, k}))
            return;
        after = p.byLineFeed;
    }
}

} // namespace

EditNoteState *editNoteState() { return loadTimeInstance(editNoteSingleton); }

NoteRef *noteEditedInPlace() { return noteEditedApart() ? nullptr : editedNote(); }

EditNoteState::~EditNoteState()
{
    // The two lists own their steps. A step moves between them and is never in both, so each is
    // deleted once.
    clearSteps(undoSteps);
    clearSteps(currentSteps);
}

QString EditNoteState::text() const
{
    const NoteRef *n = editedNote();
    return n && n->note() ? n->note()->text() : QString();
}

int EditNoteState::lineHeight() const
{
    const NoteRef *n = editedNote();
    return n ? QFontMetrics(noteFont(n)).height() + noteLineGap : 0;
}

void EditNoteState::recordStep()
{
    // The last entry of currentSteps is the state on show, and those before it are the ones redo
    // can reach. After recording A, B, C and one undo, undoSteps is [A] and currentSteps [C, B].
    // Recording D then gives [A, B] and [D], and C is deleted. Call this after an edit: a change
    // that was not recorded is lost on undo.
    if (!currentSteps.isEmpty())
        undoSteps.append(currentSteps.takeLast());
    clearSteps(currentSteps);
    auto *step = new StepState;
    step->text = text();
    step->caret = caret;
    step->anchor = anchor;
    step->selectionFocus = selectionFocus;
    currentSteps.append(step);
}

void EditNoteState::clearSteps(QList<StepState *> &list)
{
    while (!list.isEmpty())
        delete list.takeLast();
}

namespace {
void restore(EditNoteState *st, const StepState *step)
{
    // The text goes in first, because updateCaretGeometry clamps the caret to the text it finds.
    // Steps hold no caret coordinates, so these are worked out again last.
    NoteRef *n = editedNote();
    if (n && n->note())
        n->note()->modifyText(step->text);
    st->anchor = step->anchor;
    st->selectionFocus = step->selectionFocus;
    st->caret = step->caret;
    st->remeasureNote(n);
    st->updateCaretGeometry();
}
} // namespace

void EditNoteState::undoStep()
{
    if (undoSteps.isEmpty())
        return;
    currentSteps.append(undoSteps.takeLast());
    restore(this, currentSteps.last());
}

void EditNoteState::redoStep()
{
    // One entry is the state on show and must stay, so redo needs a second one beneath it.
    if (currentSteps.size() < 2)
        return;
    undoSteps.append(currentSteps.takeLast());
    restore(this, currentSteps.last());
}

// The anchor may lie after the focus when the selection runs backwards. The end is exclusive, and
// equal ends mean no selection.
int EditNoteState::selectionStart() const { return std::min(anchor, selectionFocus); }
int EditNoteState::selectionEnd() const { return std::max(anchor, selectionFocus); }

void EditNoteState::restartEditTimer()
{
    // Starting a running QTimer begins its interval anew, so the next timeout is a full 500 ms
    // away. The event below does not wait for it.
    if (editTimer)
        editTimer->start(500);
    caretVisible = false;
    OnEditNoteEditTimer::fire(editTimer);
}

void EditNoteState::createEditTimer(QObject *parent)
{
    // Only the first call makes a timer, so the first parent owns it and later parents are
    // ignored. It does not run until restartEditTimer.
    if (editTimer)
        return;
    editTimer = new QTimer(parent);
    connect(editTimer, &QTimer::timeout, this, &EditNoteState::onTimer);
}

void EditNoteState::stopEditTimer()
{
    if (editTimer)
        editTimer->stop();
}

void EditNoteState::onTimer() { OnEditNoteEditTimer::fire(editTimer); }

void EditNoteState::remeasureNote(NoteRef *noteRef)
{
    if (noteRef)
        ::com::vorlen::pinwell::ui::basic::measureNoteText(noteRef);
}

// The caret walk: the LF belongs to the line it starts, so the caret after a CR LF stands at the
// start of the next line and the caret before it at the end of this one.
void EditNoteState::updateCaretGeometry()
{
    const NoteRef *n = editedNote();
    if (!n)
        return;
    const Layout L(n);
    // This clamp lets moveCaret step past either end of the text without a check of its own.
    caret = std::max(0, std::min(caret, int(L.text.size())));
    // The place for a caret that no line claims, as in an empty text.
    caretX = clampToInt(L.offset(0));
    caretY = 0;
    const int length = L.text.size();
    walkLines(L, [&](const Line &line) {
        // In "a\r\nb" the first line takes positions 0 to 1 and the second 2 to 3, so caret 1 is
        // drawn on the first and caret 3 on the second. Position 4 belongs to no character and is
        // accepted only as the end of the text. At a wrap, the position after a line's last
        // character is the start of the next line.
        const int first = line.afterLineFeed ? line.first - 1 : line.first;
        const int last = line.byLineFeed ? line.last - 1 : line.last;
        if ((first <= caret && caret <= last) || (caret == last + 1 && caret == length)) {
            caretX = clampToInt(L.offset(line.width) + L.widthOf(first, caret - 1));
            caretY = clampToInt(qint64(line.index) * L.lineHeight);
            return true;
        }
        return false;
    });
}

// The point walk: a line ending in CR LF keeps the CR, the LF belongs to no line; the last line
// reaches two line heights down.
void EditNoteState::moveCaretToPoint(int px, int py)
{
    const NoteRef *n = editedNote();
    if (!n)
        return;
    // The point is relative to the text area inside the edge, as caretX and caretY are.
    const Layout L(n);
    caretX = clampToInt(L.offset(0));
    caretY = 0;
    const int lastIndex = L.text.size() - 1;
    bool placed = false;
    bool emptyLine = false;
    walkLines(L, [&](const Line &line) {
        int last = line.last;
        if (line.byLineFeed && L.isAt(line.last - 1, '\r'))
            last = line.last - 1;
        const qint64 top = qint64(line.index) * L.lineHeight;
        const qint64 height = line.isLast ? 2 * qint64(L.lineHeight) : L.lineHeight;
        // The line holding the last character also ends the walk, so a point far below the text
        // lands there. A point above the text lands on the first line.
        if (py >= top + height && last != lastIndex && !line.isLast)
            return false;
        // The loop below would start beyond last and never meet its end condition.
        if (last < line.first) {
            emptyLine = true;
            return true;
        }
        qint64 x = L.offset(line.width);
        for (int i = line.first;; ++i) {
            const int w = L.width(i);
            // The caret goes before a character when the point is left of its middle. For one at x
            // 20 and 10 wide, px 24 stops here (30 > 29), while px 25 goes on (30 > 30 fails).
            if (x + w > qint64(px) + w / 2) {
                caret = i;
                caretX = clampToInt(x);
                break;
            }
            if (i == last) {
                // A last character without width keeps the caret before it.
                caret = w > 0 ? i + 1 : i;
                caretX = clampToInt(x + w);
                break;
            }
            x += w;
        }
        caretY = clampToInt(top);
        placed = true;
        return true;
    });
    // an empty line takes no caret: the drawn place stays with the caret where it is
    if (!placed && emptyLine)
        updateCaretGeometry();
}

// The hit walk: CR and LF belong to no line.
bool EditNoteState::hitTest(int px, int py)
{
    const NoteRef *n = editedNote();
    const int s = selectionStart();
    const int e = selectionEnd();
    if (!n || s == e)
        return false;
    const Layout L(n);
    // Here the point is in the coordinates of the note's bound, so left, top and edge are added to
    // each line's place.
    const qint64 ox = qint64(L.left) + L.edge;
    const qint64 oy = qint64(L.top) + L.edge;
    bool hit = false;
    walkLines(L, [&](const Line &line) {
        int last = line.last;
        if (line.byLineFeed)
            last = L.isAt(line.last - 1, '\r') ? line.last - 2 : line.last - 1;
        const int first = line.first;
        if (first > e || last < s)
            return false;
        // Measured again without the line break, since line.width is the painter's own figure.
        const qint64 width = L.widthOf(first, last);
        // With five characters of 10 on a left-aligned line and selection 1 to 3, x0 is 10 and x1
        // is 50 - 20 = 30, both counted from ox.
        const qint64 x0 = ox + L.offset(width) + (first < s ? L.widthOf(first, s - 1) : 0);
        const qint64 x1 = ox + L.offset(width) + width - (last >= e ? L.widthOf(e, last) : 0);
        const qint64 top = oy + qint64(line.index) * L.lineHeight + 2;
        if (x0 <= px && px <= x1 && top <= py && py <= top + L.lineHeight) {
            hit = true;
            return true;
        }
        return false;
    });
    return hit;
}

void EditNoteState::moveCaret(int dx, int dy)
{
    const QString t = text();
    auto at = [&t](int i, char c) { return i >= 0 && i < t.size() && t.at(i) == QLatin1Char(c); };
    if (dx < 0) {
        const int old = caret;
        caret -= 1;
        // A CR LF pair is crossed in one step, so the caret does not stop between the two.
        if (at(old - 2, '\r') && at(old - 1, '\n'))
            caret -= 1;
        updateCaretGeometry();
    } else if (dx > 0) {
        const int old = caret;
        caret += 1;
        if (at(old, '\r') && at(old + 1, '\n'))
            caret += 1;
        updateCaretGeometry();
    } else if (dy < 0) {
        const int h = lineHeight();
        // The target is exactly the top of the line above: with a height of 18, caretY 36 gives
        // 18, which the point walk assigns to the second line. On the first line nothing moves.
        // The column comes from the current caretX, so it can shift with each vertical move.
        if (caretY >= h)
            moveCaretToPoint(caretX, caretY - h);
    } else if (dy > 0) {
        moveCaretToPoint(caretX, caretY + lineHeight());
    }
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
