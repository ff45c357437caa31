/*
 * Makes shapes from a point, from a dropped icon or from the clipboard picture. Empty and SVG
 * shapes share placeShape, which converts the window point, refuses a covered spot and styles the
 * placement; a dropped icon reaches it by way of OnNewSvgShape. Pasting has its own path and
 * writes the picture into the selected shapes, first making and selecting one if nothing is
 * selected. Both paths put a new placement into the z-order before finish commits and repaints.
 * The flows begin to listen after AppStart.
 */
#include "editing/newshape.h"

#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/geometry.h"
#include "canvas/geometry/selection.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/newnodes.h"
#include "docmodel/diagram/singledocutil.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPixmap>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using namespace ::com::vorlen::utils;
using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::pinwell::config::ConfigUtil;

NewShape *newShapeModule = nullptr;
SvgIconOperate *svgIconOperateModule = nullptr;
PasteImageToShape *pasteImageToShapeModule = nullptr;

namespace {

IconLibrary &installedLibrary()
{
    static IconLibrary library;
    return library;
}

SingleDocProps *style() { return SingleDocUtil::currentDocument()->props(); }

// Tests the bounding box of every shape placement in document coordinates, whatever lies on top of
// it.
bool shapeCovers(int px, int py)
{
    for (ShapeRef *s : SingleDocUtil::currentDocument()->shapeRefList()->list()) {
        if (math::rectContainsPoint(s->bound(), px, py))
            return true;
    }
    return false;
}

// A shape and its placement in the current document; the placement is not yet in the z-order.
ShapeRef *newPlacement(Shape **content)
{
    // Content and placement are linked in both directions: the placement is created for the shape,
    // and the shape then lists the placement. The caller still has to set the bounds and the
    // style, and add it to the z-order.
    SingleDocUtil *util = SingleDocUtil::instance();
    Shape *shape = util->createShape(nullptr);
    ShapeRef *placement = util->createShapeRef(nullptr, shape);
    shape->modifyAppendToShapeRefList(placement);
    *content = shape;
    return placement;
}

void finish(MainWindow *window)
{
    SingleDocUtil::instance()->commit();
    updateCanvas(window);
}

void placeShape(MainWindow *window, int x, int y, const QString *svg)
{
    // Fired ahead of the cover test, so the start is announced even when no shape comes of it.
    OnFunctionStart::fire(window, QStringLiteral("new-shape"));
    const int px = screenToDocumentXRounded(x);
    const int py = screenToDocumentYRounded(y);
    if (shapeCovers(px, py))
        return;
    Shape *shape = nullptr;
    ShapeRef *placement = newPlacement(&shape);
    if (svg) {
        shape->modifySvg(*svg);
        // The point less half the size: (300, 200) gives a box with its corner at (250, 150).
        placement->modifyBound(new Rect(px - 50, py - 50, 100, 100));
        placement->modifyBorderColor(copyColor(style()->borderColor()));
        placement->modifyScalable(true);
        placement->modifyUseDefaultStyle(false);
        placement->modifyBorder(0);
        // The alpha is changed on a copy, so the document's own background colour keeps its
        // opacity.
        QColor *transparent = copyColor(style()->backgroundColor());
        transparent->setAlpha(0);
        placement->modifyBackgroundColor(transparent);
        placement->modifyOutline(style()->outline());
    } else {
        placement->modifyBound(new Rect(px - 100, py - 50, 200, 100));
        applyDocumentShapeStyle(placement);
    }
    SingleDocUtil::instance()->createZOrderRef(nullptr, placement);
    finish(window);
}

} // namespace

void newShapeAt(MainWindow *window, int x, int y) { placeShape(window, x, y, nullptr); }

void newSvgShapeAt(MainWindow *window, int x, int y, const QString &svg) { placeShape(window, x, y, &svg); }

void setIconLibrary(IconLibrary library) { installedLibrary() = std::move(library); }

void dropSvgIcon(MainWindow *window, QDropEvent *event)
{
    const IconLibrary &library = installedLibrary();
    // The hooks are tested before they are called, as an empty std::function throws. Qt reports a
    // null source for a drag from another application, which is turned away before the comparison,
    // so it cannot match a null list view.
    if (!library.iconListView || !library.currentSvg || !event->source()
        || event->source() != library.iconListView())
        return;
    // a shape dropped where the canvas does not show would lie hidden
    if (!window || !window->canvasShowsAt(event->pos()))
        return;
    const QString svg = library.currentSvg();
    if (svg.isEmpty())
        return;
    // Goes through the event instead of calling newSvgShapeAt, so the shape is made by the
    // NewShape flow. The position stays in window coordinates, which placeShape expects.
    OnNewSvgShape::fire(window, event->pos().x(), event->pos().y(), svg);
}

void pasteImageToShape(MainWindow *window)
{
    const QPixmap picture = QApplication::clipboard()->pixmap();
    if (picture.isNull())
        return;
    // The buffer writes straight into this array, so the array is declared first and outlives it.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "png");
    SingleDoc *doc = SingleDocUtil::currentDocument();
    // This branch makes an empty shape and selects it; the loop further down then gives it the
    // picture, just as it does for shapes that were selected before.
    if (doc->selectedRefList()->list().isEmpty()) {
        auto *props = ConfigUtil::currentConfig()->props();
        const int cx = screenToDocumentXRounded(props->lastOx());
        const int cy = screenToDocumentYRounded(props->lastOy());
        const int w = picture.width();
        const int h = picture.height();
        Shape *shape = nullptr;
        ShapeRef *placement = newPlacement(&shape);
        // Integer halves: a 101 x 50 picture at (200, 100) gets its corner at (150, 75).
        placement->modifyBound(new Rect(cx - w / 2, cy - h / 2, w, h));
        applyDocumentShapeStyle(placement);
        SingleDocUtil::instance()->createZOrderRef(nullptr, placement);
        selectElement(placement);
    }
    const QString base64 = QString::fromLatin1(png.toBase64());
    // Read again here, since selectElement may just have added the new placement.
    const QVector<GraphicElement *> selected = doc->selectedRefList()->list();
    for (GraphicElement *e : selected) {
        if (e->typeCode() != TypeShapeRef)
            continue;
        // A placement without content is passed over.
        if (Shape *shape = static_cast<ShapeRef *>(e)->shape())
            shape->modifyImage(base64);
    }
    finish(window);
}

void registerNewShape()
{
    // The empty AppStart handler serves as a gate: the loops after it start once the program has
    // started. The two loops run in parallel, so each event is awaited independently of the other.
    registerModule<AppStart, NewShape>(newShapeModule, [](NewShape *) -> GU * {
        return makeSequence({AppStart::create([] {}),
                             makeParallel({makeSequenceOfOne(makeLoop(OnNewShape::create(&newShapeAt))),
                                           makeSequenceOfOne(makeLoop(OnNewSvgShape::create(
                                               [](MainWindow *window, int x, int y, QString svg) {
                                                   newSvgShapeAt(window, x, y, svg);
                                               })))})});
    });
}

void registerSvgIconOperate()
{
    registerModule<AppStart, SvgIconOperate>(svgIconOperateModule, [](SvgIconOperate *) -> GU * {
        // Whichever comes first, a drag entering (accepted, so that its drop is delivered) or a
        // drop, is handled; then both are awaited again.
        return makeSequence(
            {AppStart::create([] {}),
             makeLoop(makeParallelSequences(
                 {OnMainDragEnterEvent::create([](MainWindow *, QDragEnterEvent *event) { event->accept(); }),
                  OnMainDropEvent::create(&dropSvgIcon)}))});
    });
}

void registerPasteImageToShape()
{
    registerModule<AppStart, PasteImageToShape>(pasteImageToShapeModule, [](PasteImageToShape *) -> GU * {
        return makeSequence({AppStart::create([] {}), makeLoop(OnPasteImageToShape::create(&pasteImageToShape))});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
