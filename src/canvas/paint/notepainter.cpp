/*
 * Draws one placed note on a painter and, separately, fits a note's bound to its text. Drawing
 * enters at paintNote, which picks the connection-point, markup or plain path. The plain path
 * walks wrapped lines itself, while the markup path hands callbacks to OxTextML that end in a
 * small painter class holding the current font and metrics. Measuring enters at measureNoteText
 * and writes its result to the bound; painting takes the bound as it stands, so a text change
 * needs measuring before the next paint. Both sides read the current document's properties, and
 * markup sizes are shared between notes through a table that is emptied with the document.
 */
#include "canvas/paint/notepainter.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <memory>
#include <optional>

#include "shell/events/drawevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/offthread.h"
#include "canvas/paint/documentpainter.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/paint/linkpainter.h"
#include "canvas/geometry/numeric.h"
#include "docmodel/diagram/singledocutil.h"
#include "lang/text/oxtextml.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::lang::parser::OxTextML;
using ::com::vorlen::lang::parser::OxTextParse;
using ::com::vorlen::pinwell::ui::formula::text::OxBlock;
using ::com::vorlen::pinwell::ui::formula::text::OxStyle;
using ::com::vorlen::pinwell::ui::formula::text::OxTable;
using ::com::vorlen::pinwell::ui::formula::text::OxText;
using ::com::vorlen::pinwell::ui::formula::text::OxTextBaseUnit;
using ::com::vorlen::pinwell::ui::formula::text::OxTextFeature;
using ::com::vorlen::pinwell::ui::formula::text::OxTextUnitTypeCode;
using ::com::vorlen::utils::characterWidth;
using ::com::vorlen::utils::clampCoordinate;
using ::com::vorlen::utils::clampedRect;
using ::com::vorlen::utils::clampToInt;
using ::com::vorlen::utils::noteFont;
using ::com::vorlen::utils::noteLineGap;
using ::com::vorlen::utils::walkPlainLines;

namespace {

// Needs a current document: the result of currentDocument() is used without a check, so painting
// and measuring may only run while one is open.
SingleDocProps *documentProps() { return SingleDocUtil::currentDocument()->props(); }

// Unset colours are null pointers in the model; they become an invalid QColor here, so callers
// need no check of their own.
QColor colourOf(const QColor *c) { return c ? *c : QColor(); }

// Compares the placement, not the note: a second placement of the same note still counts as not
// edited.
bool isEdited(const NoteRef *noteRef) { return SingleDocUtil::currentDocument()->editingNoteRef() == noteRef; }

// Plain text: background and frame, every line with its hooks, the border.
void paintPlainNote(MainWindow *window, QPainter *painter, const QFontMetrics *documentMetrics, NoteRef *noteRef,
                    bool fireHooks)
{
    if (fireHooks)
        OnBeforeDrawOneNoteBackground::fire(window, painter, noteRef);
    paintElementFrame(window, painter, noteRef);
    const SingleDocProps *props = documentProps();
    const Rect &b = *noteRef->bound();
    const bool own = !noteRef->useDefaultStyle();
    std::optional<QFontMetrics> ownMetrics;
    // Points either to the caller's metrics or into ownMetrics. The hooks receive this pointer in
    // their line info, and it is good only until this function returns.
    const QFontMetrics *M = documentMetrics;
    int alignment = 0;
    if (!own) {
        alignment = props->alignment();
        if (fireHooks)
            OnAfterDrawOneNoteBackground::fire(window, painter, noteRef);
    } else {
        // The note's own background goes over the frame, and the after-background hook fires only
        // once that fill is done. The own font is set after the hook, so a font the hook leaves on
        // the painter does not reach the text.
        alignment = noteRef->alignment();
        painter->fillRect(clampedRect(b.left, b.top, b.width, b.height), colourOf(noteRef->backgroundColor()));
        if (fireHooks)
            OnAfterDrawOneNoteBackground::fire(window, painter, noteRef);
        const QFont font = noteFont(noteRef);
        painter->setFont(font);
        ownMetrics.emplace(font);
        M = &*ownMetrics;
    }
    // A default-style note painted without document metrics is measured with the font the painter
    // already has, which is also the font its text is drawn in.
    if (!M) {
        ownMetrics.emplace(painter->font());
        M = &*ownMetrics;
    }

    // bounds and the edge can be anything an int holds: positions are summed wide
    const qint64 edge = props->edgeWidth();
    const int lineHeight = M->height() + noteLineGap;
    const qint64 x0 = b.left + edge;
    // With ascent 12, descent 4 and height 16 the baseline is (12 - 4) / 2 + 16 / 2 = 12 below the
    // line's top. Both halves round down: ascent 11, descent 4 and height 15 give 3 + 7 = 10.
    // MarkupNotePainter uses the same formula, so both kinds of note place their text alike.
    const qint64 baseline0 = b.top + edge + (std::abs(M->ascent()) - M->descent()) / 2 + M->height() / 2;
    // Width left for text between the two edges: a bound 120 wide with an edge of 10 leaves 100.
    // It goes negative when the edges are wider than the note.
    const qint64 inner = qint64(b.width) - 2 * qint64(edge);
    const QColor textColour = colourOf(own ? noteRef->textColor() : props->textColor());
    const QString text = noteRef->note() ? noteRef->note()->text() : QString();
    qint64 lineY = 0;

    walkPlainLines(text, *M, inner, [&](int first, int last, qint64 width, bool) {
        qint64 offset = 0;
        if (alignment == int(Alignment::AlignRight))
            offset = inner - width;
        else if (alignment == int(Alignment::AlignCenter))
            offset = (inner - width) / 2;
        PaintLineSelectedInfo info;
        info.x = clampToInt(x0 + offset);
        info.baseline = clampToInt(baseline0 + lineY);
        info.width = clampToInt(width);
        info.height = lineHeight - 3;
        info.firstIndex = first;
        info.lastIndex = last;
        info.metrics = M;
        if (fireHooks)
            OnBeforeDrawOneNoteLine::fire(window, painter, noteRef, &info);
        // Set again for each line and after the hook, so a pen that a hook leaves behind does not
        // colour the text.
        painter->setPen(QPen(textColour, 1, Qt::SolidLine));
        // `last` is inclusive, so 4 to 9 takes six characters. Tabs are replaced in this copy
        // only: the indices given to the hooks still count characters of the stored text.
        QString line = text.mid(first, last - first + 1);
        if (line.contains(QLatin1Char('\t')))
            line.replace(QLatin1Char('\t'), QStringLiteral("    "));
        painter->drawText(info.x, info.baseline, line);
        if (fireHooks)
            OnAfterDrawOneNoteLine::fire(window, painter, noteRef, &info);
        lineY += lineHeight;
    });

    // The in-place editor draws its own frame around the note being edited.
    if (!isEdited(noteRef)) {
        const int border = own ? noteRef->border() : props->border();
        const int outline = own ? noteRef->outline() : props->outline();
        if (border >= 1 && outline == int(NoteOutline::None)) {
            painter->setPen(QPen(colourOf(own ? noteRef->borderColor() : props->borderColor()), border));
            // Moved out by half the pen so that the stroke lies around the bound, not over it:
            // border 4 on left 100 and width 50 draws from 98 to 152, covering 96 to 100 on the
            // left and 150 to 154 on the right.
            painter->drawRect(clampedRect(qint64(b.left) - border / 2, qint64(b.top) - border / 2,
                                          qint64(b.width) + border, qint64(b.height) + border));
        }
    }
    if (fireHooks) {
        OnAfterDrawOneNote::fire(window, painter, noteRef);
        OnAfterDrawOneGeNode::fire(window, painter, noteRef);
    }
}

// The drawing side of a markup note: the five callbacks of the markup walk, offset by the
// note's content origin. The painter switches pen and font only when the style's font changes.
// The origin and the numbers of the text's styles can be anything an int holds: positions are
// summed wide.
class MarkupNotePainter {
public:
    MarkupNotePainter(QPainter *painter, qint64 originX, qint64 originY) : p(painter), X(originX), Y(originY) {}

    // `y` is the top of the text, and A takes it down to the baseline. switchStyle must come
    // first, because it sets both the metrics used for the background and A.
    void text(OxTextFeature *f, int x, int y, const QString &s)
    {
        switchStyle(f);
        const OxStyle *style = f->owner;
        if (style && style->bkColor) {
            const QColor &bk = *style->bkColor;
            // a transparent fill over the picture changes nothing
            if (bk.alpha() != 0 || p->compositionMode() != QPainter::CompositionMode_SourceOver)
                p->fillRect(clampedRect(X + x, Y + y, metrics->horizontalAdvance(s), metrics->height()), bk);
        }
        p->drawText(QPointF(clampCoordinate(X + x), clampCoordinate(Y + y + A)), s);
    }

    // The fixed dotted pen replaces the one switchStyle has just set, so the style's colour plays
    // no part in this line.
    void line(OxTextFeature *f, int x1, int y1, int x2, int y2)
    {
        switchStyle(f);
        currentFont = nullptr; // the next character sets its pen again
        p->setPen(outlinePen);
        p->drawLine(linePoints(x1, y1, x2, y2));
    }

    // Grows the area by one on each side: 10 to 30 is filled from 9 to 31. A null colour fills
    // nothing, but the style is switched all the same.
    void fill(OxTextFeature *f, int x1, int y1, int x2, int y2, QColor *c)
    {
        switchStyle(f);
        if (c)
            p->fillRect(clampedRect(X + x1 - 1, Y + y1 - 1, qint64(x2) - x1 + 2, qint64(y2) - y1 + 2), *c);
    }

    // Keeps the stroke inside the margin. For 0 to 100 with margin 4 and border 2, the rectangle
    // starts at 4 + 1 = 5 and is 100 - 8 - 2 + 1 = 91 wide, so its stroke covers 4 to 97.
    void frame(OxTextFeature *f, int x1, int y1, int x2, int y2)
    {
        // The pen is about to change without switchStyle; forgetting the font makes the next text
        // set its pen again, even in the same style.
        currentFont = nullptr;
        const OxStyle *style = f->owner;
        const qint64 m = style ? style->margin : 0;
        const qint64 b = style ? style->border : 0;
        p->setPen(QPen(colourOf(style ? style->bdColor : nullptr), b));
        // Stays on after the frame is drawn, for whatever the painter draws next. Footprint::area
        // reads this hint back after painting an element and records it in the footprint.
        p->setRenderHint(QPainter::Antialiasing, true);
        const qint64 g = m + b / 2;
        p->drawRect(clampedRect(X + x1 + g, Y + y1 + g, x2 - x1 - 2 * m - b + 1, y2 - y1 - 2 * m - b + 1));
    }

    void gridLine(OxTextFeature *f, int x1, int y1, int x2, int y2)
    {
        currentFont = nullptr;
        const OxStyle *style = f->owner;
        p->setPen(QPen(colourOf(style ? style->bdColor : nullptr), style ? style->grid : 0));
        p->drawLine(linePoints(x1, y1, x2, y2));
    }

private:
    QPainter *p;
    const qint64 X;
    const qint64 Y;
    const QFont *currentFont = nullptr; // compared by identity: each style owns its font
    // Empty until the first switchStyle; the callbacks that read it call that first.
    std::optional<QFontMetrics> metrics;
    int A = 0; // from a line's top to its baseline
    const QPen outlinePen{QColor(0, 0, 0, 255), 3, Qt::DotLine};

    QLine linePoints(int x1, int y1, int x2, int y2) const
    {
        return QLine(clampCoordinate(X + x1), clampCoordinate(Y + y1), clampCoordinate(X + x2), clampCoordinate(Y + y2));
    }

    // Makes the style's font, pen, metrics and baseline offset current. An unchanged font is taken
    // to mean an unchanged style, pen colour included, so any method here that sets another pen
    // has to clear currentFont.
    void switchStyle(const OxTextFeature *f)
    {
        const OxStyle *style = f->owner;
        const QFont *font = style ? style->fontCache : nullptr;
        // A null font never matches, so text without a cached font goes through the whole switch
        // each time and is measured with the font the painter has at that moment.
        if (font && font == currentFont)
            return;
        currentFont = font;
        metrics.emplace(font ? *font : p->font());
        if (font)
            p->setFont(*font);
        p->setPen(QPen(colourOf(style ? style->color : nullptr), 1, Qt::SolidLine));
        A = (std::abs(metrics->ascent()) - metrics->descent()) / 2 + metrics->height() / 2;
    }
};

void paintMarkupNote(MainWindow *window, QPainter *painter, NoteRef *noteRef, bool fireHooks)
{
    if (fireHooks)
        OnBeforeDrawOneNoteBackground::fire(window, painter, noteRef);
    paintElementFrame(window, painter, noteRef);
    const Rect &b = *noteRef->bound();
    if (!noteRef->useDefaultStyle()) {
        painter->fillRect(clampedRect(b.left, b.top, b.width, b.height), colourOf(noteRef->backgroundColor()));
        if (fireHooks)
            OnAfterDrawOneNoteBackground::fire(window, painter, noteRef);
        // The starting font for text whose style has no cached font.
        painter->setFont(noteFont(noteRef));
    } else if (fireHooks) {
        OnAfterDrawOneNoteBackground::fire(window, painter, noteRef);
    }

    SingleDocProps *props = documentProps();
    const qint64 edge = props->edgeWidth();
    MarkupNotePainter draw(painter, b.left + edge, b.top + edge);
    Note *note = noteRef->note();
    // The callbacks hold `draw` by reference and share its current font, so the order in which the
    // walk calls them decides when pen and font are set again. A placement without a note is
    // walked as empty text.
    OxTextML::instance()->paintText(
        note ? note->text() : QString(), note,
        [&](OxTextFeature *f, int x, int y, const QString &s) { draw.text(f, x, y, s); },
        [&](OxTextFeature *f, int x1, int y1, int x2, int y2) { draw.line(f, x1, y1, x2, y2); },
        [&](OxTextFeature *f, int x1, int y1, int x2, int y2, QColor *c) { draw.fill(f, x1, y1, x2, y2, c); },
        [&](OxTextFeature *f, int x1, int y1, int x2, int y2) { draw.frame(f, x1, y1, x2, y2); },
        [&](OxTextFeature *f, int x1, int y1, int x2, int y2) { draw.gridLine(f, x1, y1, x2, y2); });

    if (fireHooks) {
        OnAfterDrawOneNote::fire(window, painter, noteRef);
        OnAfterDrawOneGeNode::fire(window, painter, noteRef);
    }
    // Drawn after the last hooks, so it lies on top of what they paint. Two outside the bound with
    // a pen of 3, the stroke runs from 3.5 to 0.5 outside it and leaves the content uncovered.
    if (isEdited(noteRef)) {
        // blendColors hands over a heap-allocated colour, which is released here.
        const std::unique_ptr<QColor> frame(
            blendColors(colourOf(props->textColor()), 0.3, colourOf(props->backgroundColor()), 0.7));
        painter->setPen(QPen(*frame, 3));
        painter->drawRect(clampedRect(qint64(b.left) - 2, qint64(b.top) - 2, qint64(b.width) + 4, qint64(b.height) + 4));
    }
}

// The layout size of a markup text in the document's font. Without includes the text and the
// font decide it alone (an include takes the size of what it shows), and measuring it again
// would change nothing else while the note keeps no include records: a step that moves
// thousands of notes laid each text out again.
struct MarkupKey {
    QString text;
    QString family;
    int size = 0;
    // Size and family are compared first, so the text, which can be long, is compared only when
    // the font already agrees.
    bool operator==(const MarkupKey &o) const { return size == o.size && family == o.family && text == o.text; }
};

// Has to draw on the same fields as operator==: a field added to only one of them would make
// lookups miss or mix up entries.
uint qHash(const MarkupKey &key, uint salt = 0) { return ::qHash(key.text, salt) ^ ::qHash(key.family, salt) ^ uint(key.size); }

struct MarkupSize {
    // false: the text does not parse, and measuring leaves the note as it is
    bool laidOut = false;
    // Both extents leave out the note's edges. measureNoteText adds them on each use, so entries
    // stay right when the document's edge width changes.
    qint64 right = 0;
    qint64 bottom = 0;
};

// The first call creates the table and registers the watcher; later calls only return the table.
QHash<MarkupKey, MarkupSize> &markupSizes()
{
    static QHash<MarkupKey, MarkupSize> sizes;
    // Emptied when the document goes: the texts it shares are that document's, and would keep
    // its memory (scattered through what it took) from going back to the system.
    static const int watching = SingleDocUtil::instance()->addWatcher([](::com::vorlen::doc::NewDocumentElement *e, ::com::vorlen::doc::OperationType type) {
        // once the window has shown the new document, as the document itself
        if (type == ::com::vorlen::doc::OpDelete && isDocumentRoot(e))
            freeOffWindowThread(sizes, 200);
    });
    // Only the initialiser matters: being static, it registers the watcher once and not on each
    // call.
    Q_UNUSED(watching);
    return sizes;
}

void keepMarkupSize(const MarkupKey &key, const MarkupSize &size)
{
    // At 16384 entries the whole table is dropped and filled anew. That costs a new layout for
    // each text still in use, but needs no record of which entries are old.
    constexpr int limit = 1 << 14;
    if (markupSizes().size() >= limit)
        markupSizes().clear();
    markupSizes().insert(key, size);
}

// Searches the unit tree depth first and stops at the first include. Units of other types count as
// leaves, so a new type that can hold units needs its own case, or includes inside it would go
// unseen and their sizes be kept in the table.
bool hasInclude(const OxTextBaseUnit *unit)
{
    if (!unit)
        return false;
    const QVector<OxTextBaseUnit *> *units = nullptr;
    switch (unit->OxTextUnitType()) {
    case OxTextUnitTypeCode::Container:
        return true;
    case OxTextUnitTypeCode::Text:
        units = static_cast<const OxText *>(unit)->units;
        break;
    case OxTextUnitTypeCode::Block:
        units = static_cast<const OxBlock *>(unit)->units;
        break;
    case OxTextUnitTypeCode::Table:
        units = static_cast<const OxTable *>(unit)->units;
        break;
    default:
        return false;
    }
    for (const OxTextBaseUnit *u : *units) {
        if (hasInclude(u))
            return true;
    }
    return false;
}

// Keeps the top left corner and changes only the size; a note without a bound is put at 0, 0. An
// unchanged result does not reach modifyBound, so measuring a note again that already fits leaves
// the model alone.
void setSize(NoteRef *noteRef, qint64 width, qint64 height)
{
    const Rect *b = noteRef->bound();
    const Rect fitted(b ? b->left : 0, b ? b->top : 0, clampToInt(width), clampToInt(height));
    if (!fitted.equals(b))
        noteRef->modifyBound(fitted.clone());
}

} // namespace

void paintNote(MainWindow *window, QPainter *painter, const QFontMetrics *documentMetrics, NoteRef *noteRef,
               bool fireHooks)
{
    // The painting functions below use the bound without a check and rely on this one.
    if (!painter || !noteRef || !noteRef->bound())
        return;
    // Being a connector wins over the text mode: the text of such a note is not drawn by this
    // file. Only the plain path uses documentMetrics.
    if (noteRef->connector())
        paintConnectionPoint(window, painter, noteRef, fireHooks);
    else if (noteRef->textMode() == int(TextMode::OX_TEXT))
        paintMarkupNote(window, painter, noteRef, fireHooks);
    else
        paintPlainNote(window, painter, documentMetrics, noteRef, fireHooks);
}

// Fits the bound to the content: a square for a connector, the laid-out extent for markup, the
// wrapped line count for plain text. Markup that does not parse leaves the bound as it was.
void measureNoteText(NoteRef *noteRef)
{
    if (!noteRef)
        return;
    const Rect *b = noteRef->bound();
    const int width = b ? b->width : 0;
    const int height = b ? b->height : 0;
    if (noteRef->connector()) {
        // A square of at least 20 stays. Otherwise the width decides and the height follows: 30 by
        // 50 becomes 30 by 30, and 10 by 40 becomes 20 by 20.
        if (width >= 20 && width == height)
            return;
        const int side = std::max(width, 20);
        setSize(noteRef, side, side);
        return;
    }
    const qint64 edges = 2 * qint64(documentProps()->edgeWidth());
    const QString text = noteRef->note() ? noteRef->note()->text() : QString();
    if (noteRef->textMode() == int(TextMode::OX_TEXT)) {
        // A width given to the note ("同宽", an edge drag) stays, as long as the text fits it.
        const auto fit = [&](qint64 right, qint64 bottom) {
            // With edges 10 and a text extent of 90, a note 150 wide stays at 150 and one 80 wide
            // grows to 100; with autofit both become 100. The height follows the text in either
            // case.
            setSize(noteRef, noteRef->autofit() ? edges + right : std::max<qint64>(width, edges + right), edges + bottom);
        };
        const MarkupKey key{text, documentProps()->fontName(), documentProps()->fontSize()};
        // A note that still has include records goes through measureText even if its text is
        // known, since the table holds sizes only and cannot bring those records up to date.
        if (noteRef->incContainerList()->count() == 0) {
            const auto known = markupSizes().constFind(key);
            if (known != markupSizes().constEnd()) {
                if (known->laidOut)
                    fit(known->right, known->bottom);
                return;
            }
        }
        const std::unique_ptr<OxTextParse> parsed = OxTextML::instance()->parseUnits(text);
        if (!parsed->root) {
            // Failures are kept as well, so the same broken text is not parsed again for each note
            // or each step.
            keepMarkupSize(key, MarkupSize());
            return;
        }
        OxTextML::instance()->measureText(parsed->root, noteRef);
        const OxTextFeature *f = parsed->root->feature;
        // The size of an include depends on what it shows, which is not part of the key, so such a
        // text is measured anew each time.
        if (!hasInclude(parsed->root))
            keepMarkupSize(key, f ? MarkupSize{true, f->right, f->bottom} : MarkupSize());
        if (f)
            fit(f->right, f->bottom);
        return;
    }
    if (noteRef->autofit()) {
        ::com::vorlen::utils::autofitNoteBound(noteRef);
        return;
    }
    const QFontMetrics m(noteFont(noteRef));
    qint64 lines = 0;
    // the wrap follows the width the bound has now, as the painter does
    walkPlainLines(text, m, qint64(width) - edges, [&lines](int, int, qint64, bool) { ++lines; });
    const qint64 lineHeight = m.height() + noteLineGap;
    // The width is only ever raised, to the note's minimum. Three lines of 18 with edges 10 give a
    // height of 64, and a text without lines still gets the height of one, 28.
    setSize(noteRef, std::max(width, ::com::vorlen::utils::minimumNoteWidth(noteRef)),
            std::max<qint64>(lines, 1) * lineHeight + edges);
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
