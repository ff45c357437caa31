/*
 * Keeps, for the entries of the current document's paint order, a box around what each one paints,
 * and files those boxes in a grid so that painting and hit testing look at nearby entries instead
 * of the whole document. Document changes arrive through a watcher that merely sets marks;
 * refresh() later turns the marks into a full build, a reordering or single recomputations. An
 * entry's number is its place in the paint order, so numbers handed out hold until the next
 * refresh. Queries that do not refresh by themselves, entriesIn() among them, need refresh()
 * first. Between beginDamage() and endDamage() the same updates also collect the areas to repaint.
 */
#include "canvas/paint/paintindex.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "canvas/geometry/elementgeometry.h"
#include "canvas/geometry/selection.h"
#include "canvas/paint/arrangementpainter.h"
#include "canvas/paint/extentdevice.h"
#include "canvas/paint/notepainter.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/diagram/singledocutil.h"
#include "shell/ui/offthread.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::doc::elementCast;
using ::com::vorlen::doc::KindOwner;
using ::com::vorlen::doc::NewDocumentElement;
using ::com::vorlen::doc::OpDelete;
using ::com::vorlen::utils::documentFont;
using ::com::vorlen::utils::documentLayer;
using ::com::vorlen::utils::elementOfRef;
using ::com::vorlen::utils::noteAlignment;
using ::com::vorlen::utils::noteFont;
using ::com::vorlen::utils::noteLineGap;
using ::com::vorlen::utils::noteOfContainer;
using ::com::vorlen::utils::walkPlainLinesBy;

namespace {

// How far beside a node or a link the hooks draw their marks: a hyperlink badge 25 units left of
// a node with its hover frame, selection frames a few units out (beyond the border, which the
// boxes add).
constexpr double hookRoom = 32;

// A box on more cells than this is looked at by every question instead.
constexpr int maxCellsPerBox = 64;
// Together with the clamps in fileAll this caps the grid at 256 by 256, that is 65536 cells,
// however many boxes there are.
constexpr int maxCellsPerSide = 256;

// A bound may have a negative width or height; normalizing turns it into the same area with left
// before right. The sums are done in double so that a far-out left plus a large width does not
// wrap.
QRectF extent(const Rect *b)
{
    return QRectF(QPointF(b->left, b->top), QPointF(double(b->left) + b->width, double(b->top) + b->height)).normalized();
}

bool finite(const QRectF &r)
{
    // The right and bottom edges are tested as sums, so an infinite or NaN width is caught as well
    // as a bad position. Cell numbers are computed from finite boxes alone.
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) && std::isfinite(r.bottom());
}

// Whether the box lies wholly outside the area (edges touching count as meeting).
bool outside(const QRectF &box, const QRectF &area)
{
    // Strict comparisons make a box of no width or height on the area's edge count as meeting it.
    // A comparison with NaN is false, so a box with such an edge is not ruled out by that edge.
    return box.left() > area.right() || box.top() > area.bottom() || box.right() < area.left()
           || box.bottom() < area.top();
}

QRectF unite(const QRectF &a, const QRectF &b)
{
    // A null rectangle, with both width and height zero, stands for nothing drawn, and its
    // position is ignored. A line with one zero side is not null and still counts.
    if (a.isNull())
        return b;
    if (b.isNull())
        return a;
    return QRectF(QPointF(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                  QPointF(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

// The hierarchy connectors of a node switch antialiasing on whenever its content's layer is shown.
bool arrangementAntialiases(GeNode *node)
{
    // The answer matters beyond this node: antialiasing stays on for what is painted after it,
    // which is why entries remember it and antialiasedAt() asks for it. A node without content or
    // without a layer switches nothing on.
    const PdeNode *content = elementOfRef(node);
    const Layer *layer = content ? documentLayer(content->layer()) : nullptr;
    return layer && layer->visible();
}

// What a node draws from its bound and style, hooks aside: its outline (Part of the style: an
// ellipse or a diamond through the bound's corners reaches half a size beyond it), a note's
// fill, border rectangle and edit frame, a shape's picture (one size of margin on every side);
// `room` more for the hooks' marks beside it.
QRectF frameBox(const GeNode *node, const SingleDocProps *props, double room)
{
    // The bound is dereferenced untested; compute() turns away nodes without one before it calls
    // here.
    const Rect &r = *node->bound();
    const double L = r.left;
    const double T = r.top;
    const double W = r.width;
    const double H = r.height;
    const bool byDocument = node->useDefaultStyle();
    const double b = byDocument ? props->border() : node->border();
    const int outline = byDocument ? props->outline() : node->outline();
    // The outline is drawn around a rectangle grown by d in total, g of it on the left and top. A
    // border of 4 gives d = 14 and g = 7; a border of 3 gives d = 13 and g = 6, leaving 7 for the
    // right and bottom.
    const double d = b > 0 ? b + 10 : 10;
    const double g = std::floor(d / 2);
    QRectF box = extent(&r);
    switch (outline) {
    case int(NoteOutline::Rect):
    case int(NoteOutline::RoundRect):
        box = unite(box, QRectF(L - g, T - g, W + d, H + d).normalized());
        break;
    case int(NoteOutline::Ellipse): {
        // Finds the ellipse through the four corners of the bound. For W = 40 and H = 60 the
        // radius is 30, ew = 50 + 30 = 80 and eh = sqrt(6400 - 1600), about 69.3, so the box
        // starts 21 left of the bound, one unit of it spare. A negative H makes ew smaller than W;
        // the max with 0 then keeps the root from giving NaN.
        const double radius = H / 2.0;
        const double ew = std::sqrt(radius * radius + W * W) + radius;
        const double eh = std::sqrt(std::max(0.0, ew * ew - W * W));
        box = unite(box, QRectF(L - (ew - W) / 2 - 1, T - (eh - H) / 2 - 1, ew + 2, eh + 2).normalized());
        break;
    }
    case int(NoteOutline::Hexagon): {
        // The side points stick out by a fifth of the grown height, and one unit more: H = 90 with
        // d = 10 gives hd = 21, so with g = 5 the box starts 26 left of the bound.
        const double hd = std::abs(H + d) / 5 + 1;
        box = unite(box, QRectF(L - g - hd, T - g, W + d + 2 * hd, H + d).normalized());
        break;
    }
    case int(NoteOutline::Diamond):
        // A diamond whose edges pass through the bound's corners is twice as wide and twice as
        // high, on the same centre: W = 100 reaches from L - 50 to L + 150.
        box = unite(box, QRectF(L - W / 2, T - H / 2, 2 * W, 2 * H).normalized());
        break;
    default:
        break;
    }
    if (node->typeCode() == TypeShapeRef)
        box = unite(box, QRectF(L - W, T - H, 3 * W, 3 * H).normalized());
    // pens: the outline's, a border rectangle's around the bound, the edit frame two units out,
    // the selection frame two units beyond the border
    const double pen = std::abs(b) + 4;
    // A border of 2 with 32 of room adds 38 on every side. The absolute value keeps a negative
    // border from shrinking the box.
    return box.adjusted(-pen - room, -pen - room, pen + room, pen + room);
}

} // namespace

// The widths of characters in one font, as characterWidth gives them, learnt as they are asked for.
class PaintIndex::CharacterWidths {
public:
    // Keeps a reference, not a copy: the metrics must outlive this object, and widths learnt from
    // one font must not be asked for another.
    explicit CharacterWidths(const QFontMetrics &metrics) : m(metrics) {}
    int operator()(QChar c)
    {
        const auto found = known.constFind(c.unicode());
        if (found != known.constEnd())
            return *found;
        const int w = ::com::vorlen::utils::characterWidth(m, c);
        known.insert(c.unicode(), w);
        return w;
    }

private:
    const QFontMetrics &m;
    QHash<ushort, int> known;
};

namespace {

using CharacterWidths = PaintIndex::CharacterWidths;

// Works out where plain text is drawn, in document coordinates, by walking its lines without
// painting them. The box errs on the large side, since one too small would leave text unpainted
// while one too large costs an extra look. A null box means that no text is drawn.
QRectF plainTextBox(const NoteRef *note, const SingleDocProps *props, const QFontMetrics &documentMetrics,
                    CharacterWidths &documentWidths)
{
    const QString text = note->note() ? note->note()->text() : QString();
    if (text.isEmpty())
        return QRectF();
    // A note with its own style needs metrics of its own font; the others share the document's
    // metrics, and with them the widths already learnt.
    std::optional<QFontMetrics> own;
    if (!note->useDefaultStyle())
        own.emplace(noteFont(note));
    const QFontMetrics &M = own ? *own : documentMetrics;
    const Rect &b = *note->bound();
    const qint64 edge = props->edgeWidth();
    const double x0 = double(b.left) + edge;
    // The halves are integer divisions: ascent 12, descent 4 and height 16 give 4 + 8 = 12 below
    // the inner top. What rounding loses is far less than the slack added at the end.
    const double baseline0 = double(b.top) + edge + (std::abs(M.ascent()) - M.descent()) / 2 + M.height() / 2;
    // May be negative in a narrow note: a width of 10 with an edge of 8 gives -6. Right-aligned or
    // centred lines wider than this get a negative offset and start left of the inner edge, which
    // the minimum over the lines takes in.
    const qint64 inner = qint64(b.width) - 2 * edge;
    const int alignment = noteAlignment(note);
    const QChar *chars = text.constData();
    // Starting from the two infinities lets the first line set both sides. They cannot reach the
    // result, because a walk without lines returns a null box below.
    double left = std::numeric_limits<double>::infinity();
    double right = -left;
    qint64 lines = 0;
    // Declared after the metrics it refers to, so it is destroyed before them.
    std::optional<CharacterWidths> ownWidths;
    if (own)
        ownWidths.emplace(M);
    CharacterWidths &widths = own ? *ownWidths : documentWidths;
    walkPlainLinesBy(text, widths, inner, [&](int first, int last, qint64 width, bool) {
        qint64 offset = 0;
        if (alignment == int(Alignment::AlignRight))
            offset = inner - width;
        else if (alignment == int(Alignment::AlignCenter))
            offset = (inner - width) / 2;
        // Counts control and format characters, tabs and line feeds included, whose drawn width
        // may differ from the measured one.
        int controls = 0;
        for (int i = first; i <= last; ++i) {
            const ushort u = chars[i].unicode();
            controls += u < 0x20 || (u >= 0x7f && u < 0xa0) || chars[i].category() == QChar::Other_Format;
        }
        // Allows a quarter over the measured width and the font's widest character for each one
        // counted: a width of 200 with 2 of them and a widest character of 30 gives 200 + 50 + 60
        // = 310.
        const double drawn = width + std::abs(double(width)) / 4 + double(controls) * M.maxWidth();
        left = std::min(left, x0 + offset);
        right = std::max(right, x0 + offset + drawn);
        ++lines;
    });
    if (lines == 0)
        return QRectF();
    const double lineHeight = M.height() + noteLineGap;
    const double slack = M.height();
    // From the ascent above the first baseline to the descent below the last one; with three lines
    // the last baseline lies two line heights down. One text height of slack then goes on all
    // sides.
    const QRectF box(QPointF(left, baseline0 - M.ascent()),
                     QPointF(right, baseline0 + double(lines - 1) * lineHeight + M.descent()));
    return box.adjusted(-slack, -slack, slack, slack);
}

} // namespace

// The first call creates the index and starts its watching. Nothing is learnt at that point; the
// first refresh() finds no document filed and builds.
PaintIndex &PaintIndex::instance()
{
    // never freed: the document util it watches lives as long
    static PaintIndex *index = new PaintIndex;
    return *index;
}

PaintIndex::PaintIndex()
{
    // The callback captures this and is not taken off again, which holds because the one instance
    // is not destroyed.
    SingleDocUtil::instance()->addWatcher(
        [this](NewDocumentElement *e, ::com::vorlen::doc::OperationType type) { changed(e, int(type)); });
}

// Merely sets the mark, so it is cheap and may be called repeatedly; the old entries stay until
// the next refresh() builds anew.
void PaintIndex::forget() { m_rebuildDue = true; }

void PaintIndex::letGo()
{
    // As new, room and all: what was filed is the replaced document's, scattered through the
    // memory that document took, which it would keep from going back to the system. It is
    // freed off the window's thread, as the document is: nothing else reaches it.
    struct Left {
        QSet<const GraphicElement *> dirty;
        QVector<Entry> entries;
        QHash<const GraphicElement *, int> indexOf;
        QMultiHash<const GraphicElement *, int> repeated;
        QHash<ContentKey, Measured> measured;
        QVector<QVector<int>> cells;
        QVector<int> wide;
        QVector<int> anywhere;
        QVector<int> placedOnly;
        QVector<quint32> seen;
        QVector<QRectF> groupBoxes;
        DocumentWalk walk;
    };
    auto left = std::make_shared<Left>();
    // Swapping takes no time worth counting and leaves the members empty. The caller must have set
    // m_rebuildDue, since the entries no longer match any document until build() has run.
    left->dirty.swap(m_dirty);
    left->entries.swap(m_entries);
    left->indexOf.swap(m_indexOf);
    left->repeated.swap(m_repeated);
    left->measured.swap(m_measured);
    left->cells.swap(m_cells);
    left->wide.swap(m_wide);
    left->anywhere.swap(m_anywhere);
    left->placedOnly.swap(m_placedOnly);
    left->seen.swap(m_seen);
    left->groupBoxes.swap(m_groupBoxes);
    std::swap(left->walk, m_walk);
    runOffWindowThread([left]() mutable { left.reset(); });
}

// Runs while the document is being changed, so it computes no boxes and just marks. Many changes
// to one element between two refreshes then cost a single recomputation.
void PaintIndex::changed(NewDocumentElement *e, int type)
{
    // With a rebuild due everything is learnt again anyway, so further marks would add nothing.
    if (m_rebuildDue || !e || e->kind() != KindOwner)
        return;
    auto *element = elementCast<SingleDocDocumentElement>(e);
    if (!element)
        return;
    if (type == OpDelete) {
        // it is not looked at again; what held it changed and says so
        if (element == m_document.data()) {
            m_rebuildDue = true;
            m_damage.whole = true;
            letGo();
            return;
        }
        // The pointer leaves the dirty set because recomputing would read the deleted element. Its
        // entry may stay for now: the structure mark has the next refresh compare the paint order
        // and drop it.
        if (isKindOf(element->typeCode(), TypeGraphicElement))
            m_dirty.remove(static_cast<GraphicElement *>(element));
        m_structureDue = true;
        m_groupsDue = true;
        return;
    }
    switch (element->typeCode()) {
    case TypeSingleDoc:
        // its lists: the paint order, the groups, the layers (and the selection)
        m_structureDue = true;
        m_groupsDue = true;
        m_layersDue = true;
        return;
    case TypeZOrderRef:
        m_structureDue = true;
        return;
    case TypeSingleDocProps:
        // Just a suspicion: refresh() compares the values that boxes depend on and rebuilds if one
        // of them differs.
        m_styleDue = true;
        m_groupsDue = true;
        return;
    case TypeLayer:
        m_layersDue = true;
        return;
    case TypeGroup:
        m_groupsDue = true;
        // A change to the group itself may alter its border without altering its box, so
        // endDamage() needs to know it was told of.
        if (m_recording)
            m_groupsTold.insert(static_cast<Group *>(element));
        return;
    case TypeNoteRef:
    case TypeShapeRef:
        nodeChanged(static_cast<GeNode *>(element));
        return;
    case TypeLinkRef:
        linkChanged(static_cast<LinkRef *>(element));
        return;
    case TypeNote:
        // One note can be placed several times, and its text shows in all placements, so each of
        // them is marked.
        for (NoteRef *r : static_cast<Note *>(element)->noteRefList()->list())
            nodeChanged(r);
        return;
    case TypeShape:
        for (ShapeRef *r : static_cast<Shape *>(element)->shapeRefList()->list())
            nodeChanged(r);
        return;
    case TypeLink:
        for (LinkRef *r : static_cast<Link *>(element)->linkRefList()->list())
            linkChanged(r);
        return;
    case TypeContainer:
        // an include's box is laid out by its note
        if (NoteRef *holder = noteOfContainer(static_cast<Container *>(element)))
            m_dirty.insert(holder);
        return;
    default:
        return;
    }
}

// What an element's change reaches is taken when it is told, while the element is there: undo
// and redo tell of a list change through the item (a node taken out of another's list), which
// may be gone when the index is next brought up to date.
void PaintIndex::nodeChanged(GeNode *node)
{
    if (node)
        withDependents(node, &m_dirty);
    // Group boxes are made from the bounds of member nodes. A link change does not set this mark,
    // because links add nothing to a group's box.
    m_groupsDue = true;
}

void PaintIndex::linkChanged(LinkRef *link)
{
    if (link)
        withDependents(link, &m_dirty);
}

// Adds the element and whatever else is painted differently when it changes. Moving a note with a
// link to a connection point marks the note, the link and the connection point. The recursion ends
// quickly: a node goes on to its links, and a link adds its ends without following them further.
void PaintIndex::withDependents(const GraphicElement *e, QSet<const GraphicElement *> *out) const
{
    out->insert(e);
    if (e->typeCode() == TypeLinkRef) {
        const auto *link = static_cast<const LinkRef *>(e);
        // a connection point draws curves for the pairs of its links
        for (const GeNode *end : {link->fromNoteRef(), link->toNoteRef()}) {
            if (end && end->typeCode() == TypeNoteRef && static_cast<const NoteRef *>(end)->connector())
                out->insert(end);
        }
        return;
    }
    if (!isKindOf(e->typeCode(), TypeGeNode))
        return;
    const auto *node = static_cast<const GeNode *>(e);
    // read in place: a move of everything comes here for every node
    for (const auto *links : {node->inGeList(), node->outGeList()}) {
        for (int i = 0; i < links->count(); ++i) {
            if (const LinkRef *link = links->at(i))
                withDependents(link, out);
        }
    }
    // the connectors from the nodes above end at it; a connection point below curves towards it
    const auto *uppers = node->upperNodeList();
    for (int i = 0; i < uppers->count(); ++i) {
        if (const GeNode *upper = uppers->at(i))
            out->insert(upper);
    }
    const auto *lowers = node->lowerNodeList();
    for (int i = 0; i < lowers->count(); ++i) {
        const GeNode *lower = lowers->at(i);
        if (lower && lower->typeCode() == TypeNoteRef && static_cast<const NoteRef *>(lower)->connector())
            out->insert(lower);
    }
    // a markup note that shows it lays its include out by its size
    if (const Container *container = node->container()) {
        if (const NoteRef *holder = noteOfContainer(container))
            out->insert(holder);
    }
}

// The document properties that boxes are computed from. A further property that affects painting
// has to be added here, or changing it would leave old boxes in place. A current document must
// exist.
PaintIndex::Style PaintIndex::currentStyle() const
{
    const SingleDocProps *p = SingleDocUtil::currentDocument()->props();
    return Style{p->fontName(), p->fontSize(), p->edgeWidth(), p->border(), p->outline(), p->alignment()};
}

// Visibility and width are what the boxes and the link tolerance take from a layer. A null layer
// keeps its place in the list, so the comparison in refresh() stays position by position.
QVector<PaintIndex::LayerLook> PaintIndex::currentLayers() const
{
    QVector<LayerLook> looks;
    for (const Layer *layer : SingleDocUtil::currentDocument()->layerList()->list())
        looks.append(LayerLook{layer, layer && layer->visible(), layer ? layer->width() : 0});
    return looks;
}

// Gathers what the extent of a note's text depends on, position left out, so a moved note matches
// its old key and is not measured again. The document font is left out too; that is sound because
// a change of it goes through build(), which drops what was measured.
PaintIndex::ContentKey PaintIndex::contentKey(const NoteRef *note) const
{
    ContentKey key;
    const Rect &b = *note->bound();
    key.valid = true;
    key.text = note->note() ? note->note()->text() : QString();
    key.width = b.width;
    key.height = b.height;
    key.markup = note->textMode() == int(TextMode::OX_TEXT);
    key.ownStyle = !note->useDefaultStyle();
    key.fontName = key.ownStyle ? note->fontName() : QString();
    key.fontSize = key.ownStyle ? note->fontSize() : 0;
    key.alignment = noteAlignment(note);
    key.border = note->border();
    key.outline = note->outline();
    return key;
}

bool PaintIndex::showsOthers(const NoteRef *note)
{
    // a markup note lays the elements it includes out by their sizes, found through every
    // placement of its note
    const QVector<NoteRef *> placements =
        note->note() ? note->note()->noteRefList()->list() : QVector<NoteRef *>{const_cast<NoteRef *>(note)};
    for (const NoteRef *placement : placements) {
        for (const Container *record : placement ? placement->incContainerList()->list() : QVector<Container *>()) {
            // A record without a node does not count.
            if (record && record->node())
                return true;
        }
    }
    return false;
}

// Learns one entry from its element: how far it reaches, its box, whether it leaves antialiasing
// on, and its place for hit testing. The previous content key and content box are read before they
// are replaced, so the entry must be passed as it was. Font, metrics, widths and room must be set
// already. The filing in the grid is left to the caller.
void PaintIndex::compute(Entry *entry)
{
    GraphicElement *e = entry->element;
    entry->reach = Reach::Nothing;
    entry->box = QRectF();
    entry->antialias = false;
    // Taken whether or not the element paints: an entry with reach Nothing can still have a place,
    // and m_placedOnly keeps such entries findable.
    entry->placed = placedBoxOf(e);
    if (!e)
        return;
    const SingleDocProps *props = SingleDocUtil::currentDocument()->props();
    switch (e->typeCode()) {
    case TypeLinkRef: {
        entry->content = ContentKey();
        const auto *link = static_cast<const LinkRef *>(e);
        const Layer *layer = link->link() ? documentLayer(link->link()->layer()) : nullptr;
        const Rect *F = link->fromNoteRef() ? link->fromNoteRef()->bound() : nullptr;
        const Rect *T = link->toNoteRef() ? link->toNoteRef()->bound() : nullptr;
        // a link on a hidden layer draws nothing at all; one without ends stops before its pen
        if (!layer || !layer->visible() || !F || !T)
            return;
        // An offset of 20, a layer width of 3 and 32 of room give 20 + 12 + 32 = 64 around the
        // joined bounds of both ends.
        const double pad = std::abs(double(link->offset())) + 4 * std::abs(double(layer->width())) + m_room;
        entry->reach = Reach::Box;
        entry->box = unite(extent(F), extent(T)).adjusted(-pad, -pad, pad, pad);
        entry->antialias = true;
        return;
    }
    case TypeNoteRef:
    case TypeShapeRef: {
        auto *node = static_cast<GeNode *>(e);
        const bool arranged = arrangementAntialiases(node);
        if (!node->bound()) {
            entry->content = ContentKey();
            // Without a bound the node has no box, yet it still counts as switching antialiasing
            // on for the entries after it.
            entry->antialias = arranged;
            return;
        }
        auto *note = e->typeCode() == TypeNoteRef ? static_cast<NoteRef *>(e) : nullptr;
        entry->reach = Reach::Box;
        entry->box = frameBox(node, props, m_room);
        entry->antialias = arranged;
        const Rect &b = *node->bound();
        // the text of a note, apart from a connection point: measured once for its content and
        // size, moved with the note
        if (note && !note->connector()) {
            const QPointF origin(b.left, b.top);
            const ContentKey key = contentKey(note);
            // Plain text depends on nothing outside its key. Markup that lays out other elements
            // depends on their sizes, which the key does not hold, so it is measured each time.
            const bool keepable = !key.markup || !showsOthers(note);
            if (!keepable || !(key == entry->content)) {
                QRectF drawn;
                bool antialias = false;
                // shared by notes of the same content, but for the one edited in place (its frame)
                const bool shared = key.markup && keepable && note != SingleDocUtil::currentDocument()->editingNoteRef();
                const auto known = shared ? m_measured.constFind(key) : m_measured.constEnd();
                if (known != m_measured.constEnd()) {
                    // Shared boxes are stored relative to the note's corner. Text at (140, 90) in
                    // a note at (100, 50) is kept as (40, 40), and for a like note at (300, 50)
                    // becomes (340, 90).
                    drawn = known->box.isNull() ? QRectF() : known->box.translated(origin);
                    antialias = known->antialias;
                } else if (key.markup) {
                    ++measurements;
                    // Markup is measured by painting it onto a device that records the extent and
                    // shows nothing. It runs without a window and without hooks, so measuring
                    // fires none of them; their marks are covered by the room instead.
                    ExtentDevice device;
                    QPainter painter(&device);
                    painter.setFont(m_font);
                    paintNote(nullptr, &painter, &*m_metrics, note, false);
                    // Read before end(), while the painter still has its state; it tells whether
                    // painting the note left antialiasing on.
                    antialias = painter.testRenderHint(QPainter::Antialiasing);
                    painter.end();
                    drawn = device.engine.box;
                    if (shared) {
                        // At 32768 keys the whole table is dropped. Entries hold their own content
                        // box, so what is lost is just the sharing with notes measured later.
                        constexpr int limit = 1 << 15;
                        if (m_measured.size() >= limit)
                            m_measured.clear();
                        m_measured.insert(key, {drawn.isNull() ? QRectF() : drawn.translated(-origin), antialias});
                    }
                } else {
                    drawn = plainTextBox(note, props, *m_metrics, *m_widths);
                }
                // An empty key is stored for content that must not be kept, so it cannot pass for
                // a match later.
                entry->content = keepable ? key : ContentKey();
                entry->contentBox = drawn.isNull() ? QRectF() : drawn.translated(-origin);
                entry->contentAntialias = antialias;
            }
            if (!entry->contentBox.isNull())
                entry->box = unite(entry->box, entry->contentBox.translated(origin).adjusted(-m_room, -m_room, m_room, m_room));
            entry->antialias = entry->antialias || entry->contentAntialias;
        } else {
            entry->content = ContentKey();
        }
        // a connection point's curves and circles, and the connectors to the nodes below: what
        // the walk paints for them (a shape's picture lies within its frame box)
        if ((note && note->connector()) || node->lowerNodeList()->count() > 0) {
            // Painted again at every recomputation, with nothing kept: these lines run to other
            // nodes, whose positions are in no key. withDependents() marks this node when one of
            // those moves.
            ++measurements;
            ExtentDevice device;
            QPainter painter(&device);
            painter.setFont(m_font);
            if (note && note->connector())
                paintNote(nullptr, &painter, &*m_metrics, note, false);
            paintArrangementLines(&painter, node);
            entry->antialias = entry->antialias || painter.testRenderHint(QPainter::Antialiasing);
            painter.end();
            const QRectF drawn = device.engine.box;
            if (!drawn.isNull())
                entry->box = unite(entry->box, drawn.adjusted(-m_room, -m_room, m_room, m_room));
        }
        return;
    }
    default:
        // Other kinds of element keep reach Nothing and are not filed in the grid.
        entry->content = ContentKey();
        return;
    }
}

// Learns the whole paint order from nothing. The style, font, metrics, widths and room are set
// before the loop because compute() reads them. Group boxes are left to refreshGroups().
void PaintIndex::build(SingleDoc *doc)
{
    ++builds;
    m_damage.whole = true;
    m_document = doc;
    m_rebuildDue = false;
    m_structureDue = false;
    m_styleDue = false;
    m_layersDue = false;
    m_groupsDue = true;
    m_dirty.clear();
    m_style = currentStyle();
    m_layers = currentLayers();
    m_font = documentFont();
    m_metrics.emplace(m_font);
    m_measured.clear();
    // Made anew right after the metrics it refers to: widths learnt in the previous font would be
    // wrong now. The measured markup is cleared for the same reason.
    m_widths = std::make_shared<CharacterWidths>(*m_metrics);
    m_room = hookRoom;
    m_entries.clear();
    m_indexOf.clear();
    m_repeated.clear();
    const auto *order = doc->zOrderRefList();
    const int n = order->count();
    m_entries.resize(n);
    m_indexOf.reserve(n);
    for (int i = 0; i < n; ++i) {
        Entry &entry = m_entries[i];
        const ZOrderRef *z = order->at(i);
        // An empty place in the order still gets an entry, so that entry numbers and paint order
        // places stay the same.
        entry.element = z ? z->geRef() : nullptr;
        entry.alive = entry.element;
        compute(&entry);
        learnPlace(entry.element, i);
    }
    fileAll();
}

// Callers go through the order upwards, so m_indexOf holds the lowest place of an element and
// m_repeated the further ones. An element at 2, 5 and 9 has 2 in the first and 5 and 9 in the
// second.
void PaintIndex::learnPlace(const GraphicElement *e, int i)
{
    if (!e)
        return;
    if (m_indexOf.contains(e))
        m_repeated.insert(e, i);
    else
        m_indexOf.insert(e, i);
}

// Compares addresses and does not read the elements of the entries, some of which may be gone.
bool PaintIndex::sameOrder(const SingleDoc *doc) const
{
    const auto *order = doc->zOrderRefList();
    if (order->count() != m_entries.size())
        return false;
    for (int i = 0; i < m_entries.size(); ++i) {
        const ZOrderRef *z = order->at(i);
        if ((z ? z->geRef() : nullptr) != m_entries[i].element)
            return false;
    }
    return true;
}

// Brings the entries in step with a changed paint order, by the cheapest of three ways: cutting
// entries off the top, adding entries on top, or going through all places again. The first two
// leave the filing of the remaining entries untouched.
void PaintIndex::restructure(SingleDoc *doc)
{
    const auto *order = doc->zOrderRefList();
    // With 5 entries and 7 places, kept is 5 and two entries are added; with 7 entries and 5
    // places it is 5 again, equal to n, and two are dropped. A mismatch sets -1, which fails both
    // tests. An entry whose element died is a mismatch even at an equal address.
    const int n = order->count();
    // entries came on top only: the others stay as they are filed
    int kept = std::min(n, int(m_entries.size()));
    for (int i = 0; i < kept; ++i) {
        const ZOrderRef *z = order->at(i);
        if ((z ? z->geRef() : nullptr) != m_entries[i].element || !m_entries[i].alive) {
            kept = -1;
            break;
        }
    }
    if (kept == n && n < m_entries.size()) {
        dropTop(n);
        return;
    }
    if (kept == m_entries.size()) {
        m_entries.resize(n);
        for (int i = kept; i < n; ++i) {
            Entry &entry = m_entries[i];
            const ZOrderRef *z = order->at(i);
            entry.element = z ? z->geRef() : nullptr;
            entry.alive = entry.element;
            compute(&entry);
            if (m_recording)
                damageEntry(entry);
            learnPlace(entry.element, i);
            file(i);
            if (entry.reach == Reach::Nothing && entry.placed.kind != PlacedBox::None)
                m_placedOnly.append(i);
            m_walk.placedBoxes.append(entry.placed);
        }
        // Means not known; antialiasedAt() looks for it again when asked.
        m_firstAntialiased = -1;
        return;
    }
    // Otherwise every entry again, each kept as it was learnt while its element lives and
    // nothing changed it since.
    QHash<const GraphicElement *, Entry> before;
    before.reserve(m_entries.size());
    for (const Entry &entry : qAsConst(m_entries)) {
        if (entry.element && entry.alive && !m_dirty.contains(entry.element))
            before.insert(entry.element, entry);
    }
    // (shared, not copied: what was there, for the damage being recorded)
    const QVector<Entry> entriesBefore = m_entries;
    const QHash<const GraphicElement *, int> placeBefore = m_indexOf;
    // One place for each element is not enough to follow the order of elements painted twice, so
    // the damage is taken as whole.
    if (m_recording && !m_repeated.isEmpty())
        m_damage.whole = true;
    QSet<const GraphicElement *> stayed;
    int lastPlace = -1;
    m_entries.clear();
    m_entries.resize(n);
    m_indexOf.clear();
    m_repeated.clear();
    m_indexOf.reserve(n);
    for (int i = 0; i < n; ++i) {
        Entry &entry = m_entries[i];
        const ZOrderRef *z = order->at(i);
        GraphicElement *e = z ? z->geRef() : nullptr;
        const auto found = e ? before.constFind(e) : before.constEnd();
        if (m_recording && e && placeBefore.contains(e)) {
            // what stays keeps its order, or what lies between is painted over otherwise
            const int place = placeBefore.value(e);
            if (place <= lastPlace || stayed.contains(e))
                m_damage.whole = true;
            lastPlace = place;
            stayed.insert(e);
        }
        if (found != before.constEnd()) {
            // The copied filing belongs to the old place, which does no harm because fileAll()
            // files everything again at the end.
            entry = *found;
        } else {
            entry.element = e;
            entry.alive = e;
            compute(&entry);
            if (m_recording)
                damageEntry(entry);
        }
        learnPlace(e, i);
    }
    if (m_recording) {
        // what went, and what was learnt again, where it was
        for (const Entry &entry : entriesBefore) {
            // The old box is damaged both for elements that left and for those computed anew; the
            // latter had their new box added in the loop above.
            const bool gone = !stayed.contains(entry.element);
            if (gone)
                m_dropped.insert(entry.element);
            if (gone || !before.contains(entry.element))
                damageEntry(entry);
        }
    }
    fileAll();
}

// Removes the entries from n upwards. Each is taken out of the cells while its entry still exists,
// since unfile() reads where it was filed.
void PaintIndex::dropTop(int n)
{
    for (int i = m_entries.size() - 1; i >= n; --i) {
        const Entry &entry = m_entries[i];
        if (m_recording) {
            damageEntry(entry);
            m_dropped.insert(entry.element);
        }
        unfile(i);
        // looked up, not read: the element may be gone
        const GraphicElement *e = entry.element;
        // With an element at places 3 and 6, cutting to 5 removes 6 from the repeated places and
        // leaves 3 as its place; cutting to 2 removes both.
        if (m_indexOf.value(e, -1) == i)
            m_indexOf.remove(e);
        else
            m_repeated.remove(e, i);
    }
    m_entries.resize(n);
    m_placedOnly.erase(std::remove_if(m_placedOnly.begin(), m_placedOnly.end(), [n](int i) { return i >= n; }),
                       m_placedOnly.end());
    if (m_walk.placedBoxes.size() > n)
        m_walk.placedBoxes.resize(n);
    m_firstAntialiased = -1;
}

// Learns one entry again and repairs what was derived from it: its filing, the first antialiased
// entry, the list of placed-only entries and the hit-test view. While recording, the box is
// damaged before and after, so that the place left behind is repainted too.
void PaintIndex::recompute(int index)
{
    Entry &entry = m_entries[index];
    const Reach reach = entry.reach;
    const QRectF box = entry.box;
    const bool antialias = entry.antialias;
    const PlacedBox placed = entry.placed;
    if (m_recording)
        damageEntry(entry);
    compute(&entry);
    if (m_recording)
        damageEntry(entry);
    // a box in the very cells it was filed in (a small move) stays filed as it is
    const bool sameCells = reach == Reach::Box && entry.reach == Reach::Box && !entry.wide && entry.c1 >= 0
                           && finite(entry.box) && m_bounds.contains(entry.box)
                           && columnOf(entry.box.left()) == entry.c0 && columnOf(entry.box.right()) == entry.c1
                           && rowOf(entry.box.top()) == entry.r0 && rowOf(entry.box.bottom()) == entry.r1;
    if ((entry.reach != reach || entry.box != box) && !sameCells) {
        // filed by the old box, then by the new
        const Reach now = entry.reach;
        const QRectF nowBox = entry.box;
        // unfile() picks the list to clean by the entry's reach, so the old values go back in for
        // that call.
        entry.reach = reach;
        entry.box = box;
        unfile(index);
        entry.reach = now;
        entry.box = nowBox;
        file(index);
    }
    if (entry.antialias != antialias)
        m_firstAntialiased = -1;
    const bool placedOnly = entry.reach == Reach::Nothing && entry.placed.kind != PlacedBox::None;
    const bool wasPlacedOnly = reach == Reach::Nothing && placed.kind != PlacedBox::None;
    // Appended out of order; entriesAt() sorts after it has added this list.
    if (placedOnly && !wasPlacedOnly)
        m_placedOnly.append(index);
    else if (!placedOnly && wasPlacedOnly)
        m_placedOnly.removeOne(index);
    if (entry.placed.box != placed.box || entry.placed.kind != placed.kind
        || entry.placed.tolerance != placed.tolerance) {
        if (index < m_walk.placedBoxes.size()) {
            // The new place is stored before the view is told, so that it finds the current one.
            m_walk.placedBoxes[index] = entry.placed;
            m_walk.placedBoxChanged(index);
        }
    }
}

// Lays out a new grid over the present boxes and files everything in it. The first pass finds the
// bounds and average sizes, the second does the filing. The hit-test view is made anew as well,
// because its places go by entry number.
void PaintIndex::fileAll()
{
    m_cells.clear();
    m_wide.clear();
    m_anywhere.clear();
    m_misfits = 0;
    m_firstAntialiased = -1;
    QRectF bounds;
    int boxed = 0;
    double widths = 0;
    double heights = 0;
    for (const Entry &entry : qAsConst(m_entries)) {
        if (entry.reach == Reach::Box && finite(entry.box)) {
            bounds = unite(bounds, entry.box);
            // Capped so that a few enormous boxes cannot run the sum off to infinity.
            widths += std::min(entry.box.width(), 1e12);
            heights += std::min(entry.box.height(), 1e12);
            ++boxed;
        }
    }
    m_bounds = bounds;
    // about as many cells as boxes, no smaller than half a typical box: a box lies on a few
    const int side = std::clamp(int(std::ceil(std::sqrt(double(std::max(boxed, 1))))), 1, maxCellsPerSide);
    const double typicalWidth = boxed ? widths / boxed / 2 : 1;
    const double typicalHeight = boxed ? heights / boxed / 2 : 1;
    m_cellWidth = std::max({bounds.width() / side, typicalWidth, 1e-9});
    m_cellHeight = std::max({bounds.height() / side, typicalHeight, 1e-9});
    m_columns = std::clamp(int(std::ceil(bounds.width() / m_cellWidth)), 1, maxCellsPerSide);
    m_rows = std::clamp(int(std::ceil(bounds.height() / m_cellHeight)), 1, maxCellsPerSide);
    // Fits the cells to the rounded column count, so that together they span the bounds. The lower
    // limit keeps columnOf() and rowOf() from dividing by zero when the bounds have no width or
    // height.
    m_cellWidth = std::max(bounds.width() / m_columns, 1e-9);
    m_cellHeight = std::max(bounds.height() / m_rows, 1e-9);
    m_cells.resize(m_columns * m_rows);
    for (int i = 0; i < m_entries.size(); ++i)
        file(i);
    // the hit-test view starts from the same entries, and finds them by the same filing
    m_placedOnly.clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].reach == Reach::Nothing && m_entries[i].placed.kind != PlacedBox::None)
            m_placedOnly.append(i);
    }
    m_walk = DocumentWalk();
    // The view asks back here for the entries under a point, so its answers follow later
    // recomputations without a new view.
    m_walk.finder = [this](double x, double y) { return entriesAt(x, y); };
    m_walk.known = true;
    m_walk.document = m_document;
    m_walk.scale = ::com::vorlen::utils::currentScale();
    m_walk.placedBoxes.resize(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i)
        m_walk.placedBoxes[i] = m_entries[i].placed;
}

int PaintIndex::columnOf(double x) const
{
    // Places outside the bounds go to the nearest edge column, when filing and when asking alike,
    // so a box out there is still found. With bounds from 0 to 600 and cells of 100, x = 600 gives
    // 6, clamped to 5, and x = -50 gives 0. Clamping in double comes before the cast, which could
    // not hold a huge value.
    return int(std::clamp(std::floor((x - m_bounds.left()) / m_cellWidth), 0.0, double(m_columns - 1)));
}

int PaintIndex::rowOf(double y) const
{
    return int(std::clamp(std::floor((y - m_bounds.top()) / m_cellHeight), 0.0, double(m_rows - 1)));
}

// Puts an entry into one of three homes: the cells its box touches, the wide list, or the anywhere
// list. An entry that reaches nothing goes into none. The entry must not be filed already, or it
// would be listed twice.
void PaintIndex::file(int index)
{
    Entry &entry = m_entries[index];
    entry.wide = false;
    entry.c0 = entry.r0 = 0;
    // An empty cell range, last before first, so that unfile() has no cells to visit unless some
    // are set below.
    entry.c1 = entry.r1 = -1;
    if (entry.reach == Reach::Nothing)
        return;
    if (entry.reach == Reach::Anywhere) {
        m_anywhere.append(index);
        return;
    }
    const QRectF &r = entry.box;
    if (!finite(r)) {
        entry.wide = true;
        m_wide.append(index);
        return;
    }
    const int c0 = columnOf(r.left());
    const int c1 = columnOf(r.right());
    const int r0 = rowOf(r.top());
    const int r1 = rowOf(r.bottom());
    // Such a box crowds the edge cells. unfile() does not lower the count, so it is the number of
    // filings outside the bounds since the last fileAll().
    if (!m_bounds.contains(r))
        ++m_misfits;
    // A box on 8 by 8 cells is still filed in them; one on 9 by 8, or 72, goes to the wide list.
    // The product is taken in 64 bits.
    if (qint64(c1 - c0 + 1) * (r1 - r0 + 1) > maxCellsPerBox) {
        entry.wide = true;
        m_wide.append(index);
        return;
    }
    entry.c0 = c0;
    entry.c1 = c1;
    entry.r0 = r0;
    entry.r1 = r1;
    for (int y = r0; y <= r1; ++y) {
        for (int x = c0; x <= c1; ++x)
            m_cells[y * m_columns + x].append(index);
    }
}

// Goes by the recorded cells and the wide flag, not by the box, so the box may have changed since.
// It must run before the entry is filed again.
void PaintIndex::unfile(int index)
{
    Entry &entry = m_entries[index];
    if (entry.reach == Reach::Anywhere) {
        m_anywhere.removeOne(index);
    } else if (entry.wide) {
        m_wide.removeOne(index);
    } else {
        for (int y = entry.r0; y <= entry.r1; ++y) {
            for (int x = entry.c0; x <= entry.c1; ++x)
                m_cells[y * m_columns + x].removeOne(index);
        }
    }
    entry.wide = false;
    entry.c1 = entry.r1 = -1;
}

// Applies the marks in a fixed order. A rebuild makes the other steps needless; structure comes
// before the dirty elements, since those are looked up by place in the new order; layers come
// before them too, because a layer change marks everything dirty.
void PaintIndex::refresh()
{
    SingleDoc *doc = SingleDocUtil::currentDocument();
    if (m_rebuildDue || !m_document || m_document.data() != doc) {
        build(doc);
        return;
    }
    if (m_styleDue) {
        m_styleDue = false;
        if (!(currentStyle() == m_style)) {
            build(doc);
            return;
        }
    }
    // The count is compared as well, so a change in length is noticed even without a mark.
    if (m_structureDue || m_entries.size() != doc->zOrderRefList()->count()) {
        m_structureDue = false;
        if (!sameOrder(doc))
            restructure(doc);
    }
    if (m_layersDue) {
        m_layersDue = false;
        const QVector<LayerLook> layers = currentLayers();
        if (!(layers == m_layers)) {
            m_layers = layers;
            m_damage.whole = true;
            // links, connectors and connection points follow their layers
            for (int i = 0; i < m_entries.size(); ++i) {
                if (m_entries[i].element)
                    m_dirty.insert(m_entries[i].element);
            }
        }
    }
    if (!m_dirty.isEmpty()) {
        // an element no longer in the paint order is not looked at: it may be gone
        QSet<const GraphicElement *> dirty;
        // Swapped out first, so that a mark set while recomputing waits for the next refresh and
        // does not disturb the loop.
        dirty.swap(m_dirty);
        for (const GraphicElement *e : qAsConst(dirty)) {
            const int index = m_indexOf.value(e, -1);
            if (index < 0)
                continue;
            recompute(index);
            // an element the paint order holds twice is painted twice
            for (auto it = m_repeated.constFind(e); it != m_repeated.constEnd() && it.key() == e; ++it)
                recompute(it.value());
        }
    }
    // Up to 64 misfits are tolerated, or a quarter of the entries if that is more: 250 for 1000
    // entries. Beyond that the grid is laid out again over the new bounds.
    if (m_misfits > std::max(64, int(m_entries.size()) / 4))
        fileAll();
}

// Gives the entries whose boxes meet the area, in paint order and without duplicates. The caller
// must have refreshed, as entry numbers and cells are taken as they stand.
void PaintIndex::entriesIn(const QRectF &area, QVector<int> *found)
{
    found->clear();
    if (m_seen.size() != m_entries.size()) {
        m_seen.fill(0, m_entries.size());
        m_stamp = 0;
    }
    // An entry counts as seen when it carries the current stamp, so no clearing is needed between
    // questions. When the counter wraps to 0, old stamps could match again; they are cleared and
    // counting restarts at 1.
    if (++m_stamp == 0) {
        m_seen.fill(0);
        m_stamp = 1;
    }
    if (!m_cells.isEmpty() && finite(area)) {
        const int c0 = columnOf(area.left());
        const int c1 = columnOf(area.right());
        const int r0 = rowOf(area.top());
        const int r1 = rowOf(area.bottom());
        for (int y = r0; y <= r1; ++y) {
            for (int x = c0; x <= c1; ++x) {
                for (int i : qAsConst(m_cells[y * m_columns + x])) {
                    if (m_seen[i] == m_stamp)
                        continue;
                    m_seen[i] = m_stamp;
                    // Sharing a cell is just a hint; the box itself decides.
                    if (!outside(m_entries[i].box, area))
                        found->append(i);
                }
            }
        }
    } else {
        // Without a grid, or for an area that is not finite, there are no cells to pick, so the
        // entries with ordinary boxes are given untested.
        for (int i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].reach == Reach::Box && !m_entries[i].wide)
                found->append(i);
        }
    }
    for (int i : qAsConst(m_wide)) {
        // A box that is not finite cannot be ruled out, so it is given for any area.
        if (!finite(m_entries[i].box) || !outside(m_entries[i].box, area))
            found->append(i);
    }
    found->append(m_anywhere);
    std::sort(found->begin(), found->end());
}

// Tells whether something painted before this entry leaves antialiasing on. If entry 4 is the
// first to do so, the answer is false for 4 and true from 5 on. The largest int stands for none,
// and a negative value for not yet looked up.
bool PaintIndex::antialiasedAt(int index)
{
    if (m_firstAntialiased < 0) {
        m_firstAntialiased = std::numeric_limits<int>::max();
        for (int i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].antialias) {
                m_firstAntialiased = i;
                break;
            }
        }
    }
    return m_firstAntialiased < index;
}

// Errs towards yes: a node the index does not know is reported as painting, since a wrong no would
// leave it out of the picture. The flag is set for the note's content alone, without the hierarchy
// connectors.
bool PaintIndex::nodeMayPaintIn(const GeNode *node, const QRectF &area, bool *antialias) const
{
    *antialias = false;
    const int i = m_indexOf.value(node, -1);
    // a connection point's pens are the layers': it is painted wherever it is
    if (i < 0 || !node || (node->typeCode() == TypeNoteRef && static_cast<const NoteRef *>(node)->connector()))
        return true;
    const Entry &entry = m_entries[i];
    *antialias = entry.contentAntialias;
    if (entry.reach == Reach::Nothing)
        return false;
    return entry.reach == Reach::Anywhere || !outside(entry.box, area);
}

void PaintIndex::refreshGroups()
{
    const QVector<Group *> groups = SingleDocUtil::currentDocument()->groupList()->list();
    // The sizes are compared too, since the list may have been emptied along with the entries.
    if (!m_groupsDue && m_groupBoxes.size() == groups.size())
        return;
    m_groupsDue = false;
    // Groups without a member that has a bound keep a null box, which groupsIn() passes over.
    m_groupBoxes.fill(QRectF(), groups.size());
    for (int g = 0; g < groups.size(); ++g) {
        if (!groups[g])
            continue;
        // the hull's box is the box of the corners it is made of
        QRectF corners;
        for (const GraphicElement *m : groups[g]->memberList()->list()) {
            const Rect *b = m && isKindOf(m->typeCode(), TypeGeNode) ? static_cast<const GeNode *>(m)->bound() : nullptr;
            // A member from 100 to 200 gives corners from 90 to 210, and one unit more at the end
            // makes the box 89 to 211.
            if (b)
                corners = unite(corners, extent(b).adjusted(-10, -10, 10, 10));
        }
        if (!corners.isNull())
            m_groupBoxes[g] = corners.adjusted(-1, -1, 1, 1);
    }
}

// Finds groups whose border, widened by the pen on each side, meets the area, numbered by the
// group list. It brings the group boxes up to date but not the entries.
void PaintIndex::groupsIn(const QRectF &area, double pen, QVector<int> *found)
{
    found->clear();
    refreshGroups();
    for (int g = 0; g < m_groupBoxes.size(); ++g) {
        const QRectF &box = m_groupBoxes[g];
        if (!box.isNull() && !outside(box.adjusted(-pen, -pen, pen, pen), area))
            found->append(g);
    }
}

// Answers the hit-test view with the entries whose place is under the point, topmost first. It
// asks the grid with the largest tolerance any layer could need, then tests each candidate by its
// own.
QVector<int> PaintIndex::entriesAt(double x, double y)
{
    const double scale = m_walk.scale;
    // a link is under a point within its tolerance in window pixels
    int tolerance = 0;
    for (const LayerLook &look : qAsConst(m_layers))
        tolerance = std::max(tolerance, look.width / 2 + ::com::vorlen::utils::linkPickMargin);
    // A tolerance of 6 pixels at scale 0.5 is 12 document units, and 2 more for rounding. A scale
    // of zero or less gives an infinite area, for which entriesIn() returns the ordinary boxes
    // without testing.
    const double r = scale > 0 ? tolerance / scale + 2 : std::numeric_limits<double>::infinity();
    QVector<int> near;
    entriesIn(QRectF(QPointF(x - r, y - r), QPointF(x + r, y + r)), &near);
    near += m_placedOnly;
    std::sort(near.begin(), near.end());
    QVector<int> found;
    for (auto it = near.crbegin(); it != near.crend(); ++it) {
        // Sorting puts equal numbers side by side, so comparing with the last one found is enough.
        if (!found.isEmpty() && found.last() == *it)
            continue;
        const PlacedBox &placed = m_entries[*it].placed;
        if (placed.kind == PlacedBox::None)
            continue;
        // as the filing by place grows a link's box: its tolerance, and a little for rounding
        const double d = placed.kind == PlacedBox::Link ? placed.tolerance / scale + 2 : 0;
        if (placed.box.left() - d <= x && x <= placed.box.right() + d && placed.box.top() - d <= y
            && y <= placed.box.bottom() + d)
            found.append(*it);
    }
    return found;
}

// Returns a reference to a member that the next refresh may change or replace, so it is for use at
// once. The scale is read at each call, because a refresh that files nothing anew leaves the old
// one.
const DocumentWalk &PaintIndex::walk()
{
    refresh();
    const double scale = ::com::vorlen::utils::currentScale();
    // a link's reach is its tolerance in window pixels
    m_walk.scale = scale;
    return m_walk;
}

// The element is noted even if it paints nothing, because endDamage() asks whether a group's
// member was touched. A box that is not finite cannot be given as an area, so the damage becomes
// whole.
void PaintIndex::damageEntry(const Entry &entry)
{
    m_damaged.insert(entry.element);
    if (entry.reach == Reach::Anywhere || (entry.reach == Reach::Box && !finite(entry.box)))
        m_damage.whole = true;
    else if (entry.reach == Reach::Box)
        m_damage.areas << entry.box;
}

const GraphicElement *PaintIndex::firstAntialiasedElement()
{
    // Called for its effect of finding the first entry; the answer for 0 is of no use. The value
    // for none is beyond the size and gives null.
    antialiasedAt(0);
    return m_firstAntialiased < m_entries.size() ? m_entries[m_firstAntialiased].element : nullptr;
}

void PaintIndex::beginDamage()
{
    // Earlier changes are applied before recording starts, so they do not count as damage of this
    // one. The damage is reset after that, since a build sets it to whole.
    refresh();
    refreshGroups();
    m_recording = true;
    m_damage = Damage();
    m_damaged.clear();
    m_dropped.clear();
    m_groupsTold.clear();
    m_firstBefore = firstAntialiasedElement();
    const QVector<Group *> groups = SingleDocUtil::currentDocument()->groupList()->list();
    // These pointers serve as keys for the comparison in endDamage() and are not read through, as
    // a group may be deleted meanwhile.
    m_groupsBefore = QVector<const Group *>(groups.cbegin(), groups.cend());
    m_groupBoxesBefore = m_groupBoxes;
}

PaintIndex::Damage PaintIndex::endDamage()
{
    // Recording is still on here, because this refresh is what turns the marks since beginDamage()
    // into areas.
    refresh();
    m_recording = false;
    Damage damage;
    damage.areas.swap(m_damage.areas);
    damage.whole = m_damage.whole || m_document.data() != SingleDocUtil::currentDocument();
    m_damage = Damage();
    // the entries after the first that leaves antialiasing on are drawn so: the same first one,
    // unchanged, keeps every other entry as it was drawn
    const GraphicElement *first = firstAntialiasedElement();
    // The same address is not enough: an element dropped during the recording may have come back
    // at another place, which changes what is drawn antialiased.
    if (first != m_firstBefore || (first && m_dropped.contains(first)))
        damage.whole = true;
    // a border moves with its members; one dotted path, it is taken whole
    refreshGroups();
    const QVector<Group *> groups = SingleDocUtil::currentDocument()->groupList()->list();
    QHash<const Group *, QRectF> boxBefore;
    for (int g = 0; g < m_groupsBefore.size() && g < m_groupBoxesBefore.size(); ++g)
        boxBefore.insert(m_groupsBefore[g], m_groupBoxesBefore[g]);
    QSet<const Group *> now;
    for (int g = 0; g < groups.size() && g < m_groupBoxes.size(); ++g) {
        const Group *group = groups[g];
        now.insert(group);
        const auto was = boxBefore.constFind(group);
        // A border needs repainting if its group is new, its box differs, the group was told of,
        // or a member was damaged. The last case matters when the box stays the same but something
        // beside the border is painted again.
        bool moved = was == boxBefore.constEnd() || *was != m_groupBoxes[g] || m_groupsTold.contains(group);
        for (int m = 0; group && !moved && m < group->memberList()->count(); ++m)
            moved = m_damaged.contains(group->memberList()->at(m));
        if (!moved)
            continue;
        if (was != boxBefore.constEnd() && !was->isNull())
            damage.areas << *was;
        if (!m_groupBoxes[g].isNull())
            damage.areas << m_groupBoxes[g];
    }
    // Groups that are gone leave their old border to be painted over.
    for (auto it = boxBefore.cbegin(); it != boxBefore.cend(); ++it) {
        if (!now.contains(it.key()) && !it.value().isNull())
            damage.areas << it.value();
    }
    m_damaged.clear();
    m_dropped.clear();
    m_groupsTold.clear();
    m_groupsBefore.clear();
    m_groupBoxesBefore.clear();
    return damage;
}

// True with a null box means that nothing is painted, or that the element is not in the paint
// order. False means that no single finite box can be named, which includes an element painted at
// several places. It does not refresh.
bool PaintIndex::boxOf(const GraphicElement *e, QRectF *box) const
{
    *box = QRectF();
    const int i = m_indexOf.value(e, -1);
    if (i < 0 || m_entries[i].reach == Reach::Nothing)
        return true;
    if (m_entries[i].reach == Reach::Anywhere || m_repeated.contains(e) || !finite(m_entries[i].box))
        return false;
    *box = m_entries[i].box;
    return true;
}

// Copies the state after bringing it up to date. The first four lists run in step, one item for
// each paint order place, and the group boxes follow the group list; no element pointers are
// handed out.
PaintIndex::Snapshot PaintIndex::snapshot()
{
    refresh();
    refreshGroups();
    Snapshot s;
    for (const Entry &entry : qAsConst(m_entries)) {
        s.reach << int(entry.reach);
        s.boxes << entry.box;
        s.antialiasing << entry.antialias;
        s.placed << entry.placed.box;
    }
    s.groupBoxes = m_groupBoxes;
    return s;
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
