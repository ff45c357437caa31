#include "interaction/arrange.h"

#include "shell/events/docevents.h"
#include "shell/events/arrangeevents.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"
#include "canvas/paint/notepainter.h"
#include "docmodel/diagram/singledocutil.h"
#include "interaction/stacking.h"

#include <QSet>
#include <algorithm>
#include <functional>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::utils;

GeneralOperationsElement *generalOperationsElementModule = nullptr;

namespace {

SingleDoc *document() { return SingleDocUtil::currentDocument(); }

// One direction of the canvas: the bound's start and size along it. Ends and centres are worked
// out in 64 bits, so that far bounds neither overflow nor wrap.
struct Axis {
    int Rect::*start;
    int Rect::*size;

    qint64 startOf(const GeNode *n) const { return n->bound()->*start; }
    qint64 sizeOf(const GeNode *n) const { return n->bound()->*size; }
    qint64 endOf(const GeNode *n) const { return startOf(n) + sizeOf(n); }
    // halves truncate towards zero, as C++ divides
    qint64 centreOf(const GeNode *n) const { return startOf(n) + (n->bound()->*size) / 2; }
};
const Axis horizontal{&Rect::left, &Rect::width};
const Axis vertical{&Rect::top, &Rect::height};

// Stores a changed copy of the node's bound through the recorded setter.
void store(GeNode *node, const std::function<void(Rect *)> &change)
{
    Rect *next = node->bound()->clone();
    change(next);
    node->modifyBound(next);
}

// The frame of the commands on two or more selected elements: the work on the selected nodes
// (there may be none), then one undo step and a repaint. `k` is the size of the whole selection.
void arrange(MainWindow *window, const std::function<void(QList<GeNode *> &nodes, int k)> &work)
{
    const int k = document()->selectedRefList()->count();
    if (k < 2)
        return;
    QList<GeNode *> nodes = selectedNodes();
    if (!nodes.isEmpty())
        work(nodes, k);
    SingleDocUtil::instance()->commit();
    updateCanvas(window);
}

// Sorts by the key, ascending, with the element sort.
void sortBy(QList<GeNode *> &nodes, const std::function<qint64(const GeNode *)> &key)
{
    sortElements(nodes, [&key](GeNode *a, GeNode *b) { return compareCoordinates(key(a), key(b)); });
}

// Every node's start set to the smallest start.
void alignStarts(MainWindow *window, const Axis &axis)
{
    arrange(window, [&axis](QList<GeNode *> &nodes, int) {
        sortBy(nodes, [&axis](const GeNode *n) { return axis.startOf(n); });
        const int first = clampToInt(axis.startOf(nodes.first()));
        for (GeNode *n : nodes)
            store(n, [&](Rect *r) { r->*axis.start = first; });
    });
}

// Every node's end put on the largest end.
void alignEnds(MainWindow *window, const Axis &axis)
{
    arrange(window, [&axis](QList<GeNode *> &nodes, int) {
        sortBy(nodes, [&axis](const GeNode *n) { return -axis.endOf(n); });
        const qint64 last = axis.endOf(nodes.first());
        for (GeNode *n : nodes)
            store(n, [&](Rect *r) { r->*axis.start = clampToInt(last - r->*axis.size); });
    });
}

// Every node's centre on the mean of the centres.
void alignCentres(MainWindow *window, const Axis &axis)
{
    arrange(window, [&axis](QList<GeNode *> &nodes, int) {
        qint64 sum = 0;
        for (const GeNode *n : nodes)
            sum += axis.centreOf(n);
        const qint64 c = sum / nodes.size();
        for (GeNode *n : nodes)
            store(n, [&](Rect *r) { r->*axis.start = clampToInt(c - (r->*axis.size) / 2); });
    });
}

// Every node's size set to the largest. A note given a width keeps it: it no longer fits its
// text, as after an edge drag. Its fit ends before the width is stored, since every recorded
// change of a note placement has it measured again at once (the panels' follow-up), and a note
// that still fits its text would take its own width back there. A note's height is always the
// one its text needs: the heights go to the shapes only (a taller note's among them).
void sameSize(MainWindow *window, const Axis &axis)
{
    arrange(window, [&axis](QList<GeNode *> &nodes, int) {
        sortBy(nodes, [&axis](const GeNode *n) { return -axis.sizeOf(n); });
        const int largest = clampToInt(axis.sizeOf(nodes.first()));
        for (GeNode *n : nodes) {
            if (axis.sizeOf(n) == largest)
                continue;
            if (n->typeCode() == TypeNoteRef) {
                if (&axis == &vertical)
                    continue;
                static_cast<NoteRef *>(n)->modifyAutofit(false);
            }
            store(n, [&](Rect *r) { r->*axis.size = largest; });
        }
    });
}

// In the order of their centres, from the first start to the last end with equal gaps; the gap
// divides the free space by the selection's size less one, links included.
void distributeEdges(MainWindow *window, const Axis &axis)
{
    arrange(window, [&axis](QList<GeNode *> &nodes, int k) {
        qint64 m = axis.startOf(nodes.first());
        qint64 M = axis.endOf(nodes.first());
        qint64 sizes = 0;
        for (const GeNode *n : nodes) {
            m = std::min(m, axis.startOf(n));
            M = std::max(M, axis.endOf(n));
            sizes += axis.sizeOf(n);
        }
        sortBy(nodes, [&axis](const GeNode *n) { return axis.centreOf(n); });
        const qint64 gap = (M - m - sizes) / (k - 1);
        qint64 x = m;
        for (GeNode *n : nodes) {
            store(n, [&](Rect *r) { r->*axis.start = clampToInt(x); });
            x += axis.sizeOf(n) + gap;
        }
    });
}

// The centres, in their order, at equal steps from the first to the last; the step divides by
// the selection's size less one, links included.
void distributeCentres(MainWindow *window, const Axis &axis)
{
    arrange(window, [&axis](QList<GeNode *> &nodes, int k) {
        qint64 m = axis.centreOf(nodes.first());
        qint64 M = m;
        for (const GeNode *n : nodes) {
            m = std::min(m, axis.centreOf(n));
            M = std::max(M, axis.centreOf(n));
        }
        sortBy(nodes, [&axis](const GeNode *n) { return axis.centreOf(n); });
        const qint64 step = (M - m) / (k - 1);
        qint64 c = m;
        for (GeNode *n : nodes) {
            store(n, [&](Rect *r) { r->*axis.start = clampToInt(c - (r->*axis.size) / 2); });
            c += step;
        }
    });
}

} // namespace

void GeneralOperationsElement::fitToMinWidth(MainWindow *window)
{
    bool met = false;
    for (GraphicElement *e : document()->selectedRefList()->list()) {
        if (!e)
            continue;
        if (e->typeCode() == TypeNoteRef) {
            auto *note = static_cast<NoteRef *>(e);
            if (note->textMode() == int(TextMode::OX_TEXT)) {
                // the width its layout needs, which the plain fit of its source is not
                note->modifyAutofit(true);
                measureNoteText(note);
            } else {
                autofitNoteBound(note);
            }
            met = true;
        } else if (e->typeCode() == TypeShapeRef) {
            fitShapeToImage(static_cast<ShapeRef *>(e));
            met = true;
        }
    }
    if (!met)
        return;
    SingleDocUtil::instance()->commit();
    updateCanvas(window);
}

void GeneralOperationsElement::distributeHorizontalEdges(MainWindow *window) { distributeEdges(window, horizontal); }
void GeneralOperationsElement::distributeVerticalEdges(MainWindow *window) { distributeEdges(window, vertical); }
void GeneralOperationsElement::distributeHorizontalCenters(MainWindow *window) { distributeCentres(window, horizontal); }
void GeneralOperationsElement::distributeVerticalCenters(MainWindow *window) { distributeCentres(window, vertical); }
void GeneralOperationsElement::alignTop(MainWindow *window) { alignStarts(window, vertical); }
void GeneralOperationsElement::alignVerticalCenter(MainWindow *window) { alignCentres(window, vertical); }
void GeneralOperationsElement::alignBottom(MainWindow *window) { alignEnds(window, vertical); }
void GeneralOperationsElement::alignLeft(MainWindow *window) { alignStarts(window, horizontal); }
void GeneralOperationsElement::alignHorizontalCenter(MainWindow *window) { alignCentres(window, horizontal); }
void GeneralOperationsElement::alignRight(MainWindow *window) { alignEnds(window, horizontal); }
void GeneralOperationsElement::makeSameWidth(MainWindow *window) { sameSize(window, horizontal); }
void GeneralOperationsElement::makeSameHeight(MainWindow *window) { sameSize(window, vertical); }

void GeneralOperationsElement::mergeNotes(MainWindow *window)
{
    SingleDoc *doc = document();
    if (doc->selectedRefList()->count() < 2)
        return;
    NoteRef *target = nullptr;
    QString text;
    QVector<NoteRef *> merged;
    for (GraphicElement *e : doc->selectedRefList()->list()) {
        if (!e || e->typeCode() != TypeNoteRef)
            continue;
        auto *ref = static_cast<NoteRef *>(e);
        const QString own = ref->note() ? ref->note()->text() : QString();
        if (!target) {
            target = ref;
            text = own;
        } else {
            text += QStringLiteral("\r\n") + own;
            merged.append(ref);
        }
    }
    if (merged.isEmpty() || !target->note())
        return;
    target->note()->modifyText(text);
    measureNoteText(target);

    QVector<Note *> contents;
    for (NoteRef *ref : merged) {
        Note *note = ref->note();
        if (note && !contents.contains(note))
            contents.append(note);
        ref->modifyRemoveOnce();
    }
    // A note that no placement shows any more could never be reached again, yet would stay in
    // the file.
    for (Note *note : contents) {
        if (note->isAlive() && note->noteRefList()->count() == 0)
            note->modifyRemoveOnce();
    }

    const QVector<GraphicElement *> remaining = doc->selectedRefList()->list();
    for (GraphicElement *e : remaining)
        deselectElement(e);
    selectElement(target);
    SingleDocUtil::instance()->commit();
    updateCanvas(window);
}

void registerGeneralOperationsElement()
{
    using G = GeneralOperationsElement;
    registerModule<AppStart, G>(generalOperationsElementModule, [](G *) -> GU * {
        return makeSequence(
            {AppStart::create([] {}),
             makeParallelSequences({makeWhile(always, OnFitToMinWidthAction::create(&G::fitToMinWidth)),
                                    makeWhile(always, OnHorzDistArrangeAction::create(&G::distributeHorizontalEdges)),
                                    makeWhile(always, OnVertDistArrangeAction::create(&G::distributeVerticalEdges)),
                                    makeWhile(always, OnHorzCenterArrangeAction::create(&G::distributeHorizontalCenters)),
                                    makeWhile(always, OnVertCenterArrangeAction::create(&G::distributeVerticalCenters)),
                                    makeWhile(always, OnAlignTopAction::create(&G::alignTop)),
                                    makeWhile(always, OnAlignVertCenterAction::create(&G::alignVerticalCenter)),
                                    makeWhile(always, OnAlignBottomAction::create(&G::alignBottom)),
                                    makeWhile(always, OnAlignLeftAction::create(&G::alignLeft)),
                                    makeWhile(always, OnAlignHorzCenterAction::create(&G::alignHorizontalCenter)),
                                    makeWhile(always, OnAlignRightAction::create(&G::alignRight)),
                                    makeWhile(always, OnMakeSameWidthAction::create(&G::makeSameWidth)),
                                    makeWhile(always, OnMakeSameHeightAction::create(&G::makeSameHeight)),
                                    // nothing fires it
                                    makeWhile(always, OnSplitAction::create([](MainWindow *) {})),
                                    makeWhile(always, OnMergeAction::create(&G::mergeNotes))})});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
