/*
 * Replaces one element by several that together stand for it, and commits the exchange as a whole.
 * Both operations check their target first, build the new placements from it while it still
 * exists, remove it, then commit and repaint. In splitNote the selection doubles as working
 * storage: the pieces are selected as they are made and read back from there to be stacked. The
 * register functions tie the two operations to their events.
 */
#include "editing/split.h"

#include "shell/events/actionevents.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/geometry/linkoperations.h"
#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"
#include "canvas/paint/notepainter.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/diagram/newnodes.h"
#include "docmodel/diagram/singledocutil.h"

#include <QRegularExpression>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using namespace ::com::vorlen::utils;
using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::pinwell::ui::basic::measureNoteText;
using ::com::vorlen::pinwell::ui::framework::OnSplitNoteAction;

SplitLink *splitLinkModule = nullptr;
SplitNote *splitNoteModule = nullptr;

namespace {

SingleDoc *document() { return SingleDocUtil::currentDocument(); }

// A link from `from` to `to` with the direction and layer of `model`, placed between the two
// placements and entered into the model's lists.
LinkRef *linkLike(const Link *model, PdeNode *from, PdeNode *to, GeNode *fromRef, GeNode *toRef)
{
    // The new link takes its ends from the arguments and not from the model, so each half of a
    // split can pass the connection point as one of them.
    SingleDocUtil *util = SingleDocUtil::instance();
    Link *link = util->createLink(nullptr, from, to);
    link->modifyDirection(model->direction());
    link->modifyLayer(model->layer());
    LinkRef *ref = util->createLinkRef(nullptr, link, fromRef, toRef);
    attachLinkRef(ref);
    return ref;
}

// The separator as typed, where a line feed also matches the CR LF that note texts break lines
// with: no piece keeps a stray CR.
QRegularExpression separatorPattern(const QString &separator)
{
    // Each line of the separator is escaped, so that "." splits at full stops and not at every
    // character. The separator ".\n" gives the parts "." and "", joined to \.\r?\n; a bare line
    // feed gives \r?\n, which cuts "a\r\nb" into "a" and "b".
    QStringList parts;
    for (const QString &part : separator.split(QLatin1Char('\n')))
        parts << QRegularExpression::escape(part);
    return QRegularExpression(parts.join(QStringLiteral("\\r?\\n")));
}

} // namespace

void splitLinkAt(MainWindow *window, double x, double y, LinkRef *linkRef)
{
    // A null or stale placement leaves split null, which makes both ends null too, so the single
    // test below covers every case.
    Link *split = linkRef && belongsToDocument(linkRef) ? linkRef->link() : nullptr;
    GeNode *fromRef = split ? linkRef->fromNoteRef() : nullptr;
    GeNode *toRef = split ? linkRef->toNoteRef() : nullptr;
    // A placement without both ends and their contents has nothing to split.
    if (!fromRef || !toRef || !split->fromNote() || !split->toNote())
        return;
    SingleDocUtil *util = SingleDocUtil::instance();
    NoteRef *point = createNotePlacement(connectionPointText());
    makeConnectionPoint(point, screenToDocumentXRoundedF(x), screenToDocumentYRoundedF(y));
    applyDocumentTextStyle(point);
    measureNoteText(point);
    util->createZOrderRef(nullptr, point);
    // The point is the end of the first link and the start of the second, so a copied direction
    // still reads from the old start to the old end.
    LinkRef *first = linkLike(split, split->fromNote(), point->note(), fromRef, point);
    LinkRef *second = linkLike(split, point->note(), split->toNote(), point, toRef);
    util->createZOrderRef(nullptr, first);
    util->createZOrderRef(nullptr, second);
    // Removal comes last because both new links read their ends, direction and layer from the
    // split link.
    split->modifyRemoveOnce();
    util->commit();
    updateCanvas(window);
}

void splitNote(MainWindow *window)
{
    const QVector<GraphicElement *> selected = document()->selectedRefList()->list();
    if (selected.size() != 1 || !selected.first() || selected.first()->typeCode() != TypeNoteRef)
        return;
    auto *n = static_cast<NoteRef *>(selected.first());
    if (!n->note() || !n->bound())
        return;
    const QString separator = inputText(QStringLiteral("请输入分隔符"), QStringLiteral("分隔符"), QStringLiteral(","));
    // The question runs an event loop: the note may have gone meanwhile.
    if (separator.isEmpty() || !belongsToDocument(n) || !n->note() || !n->bound())
        return;
    SingleDocUtil *util = SingleDocUtil::instance();
    qint64 total = 0;
    // "a,,b" split at "," gives three notes, the middle one empty. A text without the separator
    // gives one piece, and the note is still replaced by it.
    for (const QString &piece : n->note()->text().split(separatorPattern(separator), Qt::KeepEmptyParts)) {
        NoteRef *p = createNotePlacement(piece);
        // Copied before measuring, so that the size is worked out with the properties the piece
        // ends up with.
        copyMatchingProperties(p, n);
        measureNoteText(p);
        selectElement(p);
        util->createZOrderRef(nullptr, p);
        total += qint64(p->bound() ? p->bound()->height : 0) + 10;
    }
    // Position and content are read before the placement is removed; the content is needed
    // afterwards to see whether another placement still shows it.
    const qint64 top = n->bound()->top;
    Note *content = n->note();
    // The old note has to leave the selection before the list is read below, or it would be
    // stacked among the pieces.
    deselectElement(n);
    n->modifyRemoveOnce();
    // A note no placement shows any more could never be reached again, yet would stay in the file.
    if (content->isAlive() && content->noteRefList()->count() == 0)
        content->modifyRemoveOnce();
    // Heights 30 and 50 with an old top of 200 make total 40 + 60 = 100, so the pieces start at
    // 150 and 190. The total counts a gap after the last piece as well.
    qint64 g = top - total / 2;
    const QVector<GraphicElement *> pieces = document()->selectedRefList()->list();
    for (GraphicElement *e : pieces) {
        Rect *b = boundOf(e);
        if (!b)
            continue;
        const qint64 height = b->height;
        // The stored rectangle stays as it is; the new top goes in through modifyBound on a clone.
        // The sum runs in 64 bits and is clamped only here.
        Rect *moved = b->clone();
        moved->top = clampToInt(g);
        static_cast<GeNode *>(e)->modifyBound(moved);
        g += height + 10;
    }
    util->commit();
    updateCanvas(window);
}

void registerSplitLink()
{
    registerModule<OnSplitLink, SplitLink>(splitLinkModule, [](SplitLink *) -> GU * {
        return makeLoop(OnSplitLink::create(&splitLinkAt));
    });
}

void registerSplitNote()
{
    // The empty AppStart step takes the event that builds the module; the loop after it then
    // answers every split action.
    registerModule<AppStart, SplitNote>(splitNoteModule, [](SplitNote *) -> GU * {
        return makeSequence({AppStart::create([] {}), makeLoop(OnSplitNoteAction::create(&splitNote))});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
