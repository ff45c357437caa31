// The canvas frame: every paint of the main window draws the background, the document picture
// and the drawing tools' overlay. The document is rendered into a picture three window sizes wide
// and high, only when something marked it out of date, so that overlay repaints and pans cost a
// few blits. A render draws the window's part of it; a pan renders the margins as it shows them.
// A render that would keep the window busy long (the whole of a large document in view) goes in
// slices between events, the last picture standing in, moved and scaled, where it has not come.
#pragma once

#include "shell/modules/featuremodule.h"
#include "canvas/paint/documentpainter.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QTransform>
#include <QVector>

#include <functional>
#include <memory>

class MainWindow;
QT_BEGIN_NAMESPACE
class QPainter;
class QPaintEvent;
class QResizeEvent;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class PaintMainCtx : public QObject {
public:
    ~PaintMainCtx() override;
    // The document at the view of the last render, the whole picture, 3(w + 1) x 3(h + 1), drawn
    // at (-(w + 1), B - (h + 1)). Its memory is taken as it is first drawn into (the system hands
    // pages out zeroed, which is transparent): a render costs the window part's pixels, and the
    // margins cost what the pans show of them. Kept for later renders while the window keeps its
    // size.
    QPixmap *documentCache = nullptr;
    // The whole picture's size at the last render.
    QSize pictureSize;
    // A copy of the whole picture's window part that the paints outside a pan show: read out of
    // the whole picture's long rows, the same pixels take about twice as long. It is brought up to
    // date at each such paint from `shownStale`, the whole-picture pixels written since (all of it
    // when `shownCopyCurrent` is false).
    QPixmap *shownCopy = nullptr;
    bool shownCopyCurrent = false;
    QRegion shownStale;
    // The drawing tools' and the band's picture over the document, of the whole picture's size
    // and place, transparent but for what was drawn into it. Only a part of it is held, at
    // overlayOrigin in the whole picture, around what was drawn (null while nothing is), so that
    // drawing and clearing cost what is drawn, not the window's size.
    QPixmap *toolOverlay = nullptr;
    QPoint overlayOrigin;
    QRect overlayPart() const { return toolOverlay ? QRect(overlayOrigin, toolOverlay->size()) : QRect(); }
    // Whole-picture pixels drawn into since the overlay was last cleared: it is transparent
    // elsewhere. While it is empty the overlay goes at the next paint.
    QRect overlayInk;
    // The whole picture's size that the overlay was drawn for.
    QSize overlaySize;
    // The last overlay that went emptied, kept for the next one when small (the system's first
    // touch of a page costs more than drawing it): transparent all over.
    QPixmap *overlaySpare = nullptr;
    bool documentDirty = true;
    bool toolDirty = true;

    // How often the document has been rendered into documentCache, the render under way
    // included.
    quint64 documentRenders = 0;
    // That render is under way (not one of a part or of the margins; of a render in slices, any
    // of its slices): what the document holds now is what the picture shows once it is done.
    bool renderingDocument = false;
    // The whole-picture pixels that hold the last render: its window part, and what a pan has
    // shown of the margins since (rendered when it first shows them, at that render's view).
    QRegion renderedPart;
    // The window part while a render in slices is under way (empty otherwise): the picture does
    // not hold a render there yet. The window shows `standIn` meanwhile, the last picture that was
    // done, moved and scaled from its view (`standInDx`, `standInDy`, `standInScale`) to the
    // picture's, where that held a render (`standInPart`), and the background elsewhere.
    QRegion pendingPart;
    QPixmap *standIn = nullptr;
    QRegion standInPart;
    // The last stand-in, kept while it has the picture's size: the next render in slices draws
    // into it (the system's first touch of a page costs more than drawing it).
    QPixmap *spare = nullptr;
    double standInDx = 0;
    double standInDy = 0;
    double standInScale = 1;
    // A render that would hold the window long goes in slices of the paint order (the same pixels
    // as a render at once), painted between events: when more than `above` entries paint in the
    // window part. A slice takes about `nanos` (one entry at least), and holds at most
    // `mostEntries` entries when that is above 0. `entries`: what the render under way paints, in
    // paint order, of which `painted` are done; `orderCount`: the paint order's length it was made
    // for.
    struct Slicing {
        int above = 1500;
        qint64 nanos = 12000000;
        int mostEntries = 0;
        QVector<int> entries;
        int painted = 0;
        int orderCount = 0;
        // The picture it paints into was made for it: blank, nothing to clear.
        bool blank = false;
        // The window's work between events is asked for, for that window.
        bool posted = false;
        QPointer<MainWindow> postedFor;
    };
    Slicing slicing;
    // How often a slice has been painted.
    quint64 sliceRenders = 0;
    // Once the picture is done and the window idles, the margins this many pixels around the
    // window part are rendered ahead, a piece at a time, so that a pan's first steps find them;
    // how often a piece was.
    int aheadMargin = 128;
    quint64 aheadRenders = 0;
    // How often parts of the margins have been rendered for a pan.
    quint64 marginRenders = 0;
    // Parts of documentCache (picture pixels) out of date while the rest is current: the next
    // paint renders them again, each alone, unless a full render is due anyway.
    QVector<QRect> staleParts;
    // How often such parts have been rendered.
    quint64 partRenders = 0;
    // The pixels kept around a part while it is rendered again, held from one part render to
    // the next: a picture made afresh each time costs its memory's first touch again.
    QPixmap *partRing = nullptr;
    double renderedDx = 0;
    double renderedDy = 0;
    double renderedScale = 1;
    // Counts what may change the picture or what it should show: every render into it and every
    // part marked out of date (a full render due ends a preparation too). A preparation holds
    // while it stays.
    quint64 canvasChanges = 0;
    // Parts rendered ahead (prepareCanvasAreas): the areas they show, the parts, their pixels,
    // and canvasChanges once they were made. Armed: updatePreparedCanvasAreas marked exactly
    // those parts out of date, canvasChanges being `armedChanges` then.
    struct PreparedParts {
        quint64 serial = 0;
        quint64 changes = 0;
        QVector<QRectF> areas;
        QVector<QRect> parts;
        QVector<QPixmap> pixels;
        bool armed = false;
        quint64 armedChanges = 0;
    };
    PreparedParts prepared;
    // The background of the last paint when its colour is not opaque, kept while its size and
    // colour stay. (Made at load, the
    // context can hold no picture itself: pictures need the application object.)
    QPixmap *background = nullptr;
    QColor backgroundColour;
};

// Created at load.
PaintMainCtx *paintMainCtx();

class PaintMain : public FeatureModule {};
extern PaintMain *paintMainModule;

void registerPaintMain();

void paintCanvas(MainWindow *window, QPaintEvent *event);
void resizeCanvas(MainWindow *window, QResizeEvent *event);
// Marks the part of the document picture that shows `area` (document coordinates) out of date,
// for marks that change in a small area of a large document (hover, badges, the last-click
// cross): the next paint renders that part again, with the same pixels a full render gives
// there. With a window, that part of the window is repainted; without one, the part waits for
// whatever paint comes next. Nothing to do when a full render is due anyway.
void updateCanvasArea(MainWindow *window, const QRectF &area);

// Renders now, while the window idles, the parts of the picture that show `areas` (document
// coordinates) as they will be once `enter` has changed what those parts show (and nothing
// else), and puts the picture back as it was; `leave` undoes the change. Nothing is prepared
// unless the picture is current. A serial for the preparation, 0 when none was made.
quint64 prepareCanvasAreas(MainWindow *window, const QVector<QRectF> &areas, const std::function<void()> &enter,
                           const std::function<void()> &leave);
// Whether nothing that may change the picture has happened since the preparation `serial` was
// made, but for its own areas marked out of date by updatePreparedCanvasAreas.
bool canvasPreparationHolds(quint64 serial);
// updateCanvasArea for each of `areas`, after the change the preparation `serial` was made for:
// when it holds and names the same areas, the next paint takes its pixels for those parts
// instead of rendering them again (the same pixels).
void updatePreparedCanvasAreas(MainWindow *window, const QVector<QRectF> &areas, quint64 serial);

// After a change of a placed node's bound or content, `before` its footprint taken just before
// the change: marks the old and the new footprint out of date (updateCanvasArea). The whole
// document is rendered again when a footprint cannot be bounded or the change alters what the
// entries leave on the painter for the ones after them.
void updateCanvasNode(MainWindow *window, doc::GeNode *node, const NodeFootprint &before);

// Runs `change`, which changes the given placed nodes and nothing else the document paints (their
// bounds, say), and then marks out of date what they painted before and paint after
// (updateCanvasNode for each). Many nodes, or no picture to keep: the whole document is
// rendered again.
void updateCanvasNodes(MainWindow *window, const QVector<doc::GeNode *> &nodes, const std::function<void()> &change);

// Runs `change`, a change of the document that the paint index follows in full (what placed
// nodes and links paint, their contents, the paint order, the groups; not the document's style
// or layers), and marks out of date where the entries it changed, made or took away painted
// before and paint after, as the index learns them, and where the elements `marked` (alive
// before the change: elements whose marks the change takes away, such as a selection's) paint
// before and after. Everything is rendered again when the index cannot tell where, or when that
// would be many parts.
void updateCanvasChange(MainWindow *window, const QVector<doc::GraphicElement *> &marked,
                        const std::function<void()> &change);

// The placed boxes of the current document's paint order at the current scale, kept in step
// with the document by the paint index (PaintIndex): the hit tests pass over what is far from a
// point with them.
const DocumentWalk *paintedWalk();

// Keeps `record` (where a mark may be in the document picture) up to date after a paint hook
// drew the mark at `drawn` (null: drew nothing). A render of a part keeps the pixels outside it,
// so there drawing nothing leaves the record as it was.
void recordMarkArea(QRectF *record, const QRectF &drawn, const QPainter *painter);

// The transform with which the canvas frame renders the document into its picture: document
// coordinates to whole-picture pixels (those of the overlay).
QTransform overlayTransform(MainWindow *window);
// The whole-picture pixels that a drawing within `area` (document coordinates) may touch, with
// `reach` document units around it (half a pen, say) and a margin for rounding; only those
// within the whole picture.
QRect overlayArea(MainWindow *window, const QRectF &area, double reach = 0);
// The whole-picture pixels that `paint` touches when it paints into the overlay (with the
// document transform), found by painting where nothing is kept.
QRect overlayAreaOf(MainWindow *window, const std::function<void(QPainter *)> &paint);
// A painter on the overlay with the document transform set, for drawing within `area`
// (whole-picture pixels, see overlayArea); it cannot draw outside it. The overlay is made or
// grown to hold the area. Null when the area lies outside the whole picture: nothing drawn there
// could be seen.
std::unique_ptr<QPainter> overlayPainter(MainWindow *window, const QRect &area);
// Empties the overlay, clearing only what was drawn since it was last cleared; unless something
// is drawn again, it goes at the next paint.
void clearToolOverlay();
// Asks for a repaint of the window where the overlay changed: `before`, what was drawn into it
// before the change (overlayInk then), and what is drawn now.
void updateToolOverlay(MainWindow *window, const QRect &before);
// The overlay as a picture of the whole picture's size.
QImage toolOverlayImage(MainWindow *window);

// Renders what of `needed` (whole-picture pixels) the picture does not hold yet, at the view of
// the last render; nothing while a render in slices is under way (its slices paint over the
// margins too). A pan shows the margins this way, a part when it first comes into the window;
// null: all of the margins.
void completeDocumentCache(MainWindow *window, const QRect &needed = QRect());

}}}}} // namespace com::vorlen::pinwell::ui::basic
