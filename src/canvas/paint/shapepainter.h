// Painting one placed shape: its outline, then a picture of the shape (background, border, SVG
// drawing or PNG image) that is rendered once and reused until the shape, its placement or the
// document style changes. The picture is 3W x 3H with the shape's area in its middle, drawn in
// document units. A shape whose whole picture would be larger than a bound gets no whole
// picture: only the part a painter can show is rendered, at no finer a scale than the painter
// shows it, so that one paint takes bounded memory whatever the shape's size.
#pragma once

#include <QCache>
#include <QImage>
#include <QRectF>

#include "docmodel/diagram/diagram.h"

class MainWindow;
QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// The rendered pictures of shape placements. A placement's `pixmap` holds the number its
// picture is kept under (0: none) and `painted` tells that the picture is current. The pictures
// together stay within a size limit: the least recently drawn ones are let go and rendered again
// when they are next needed, which draws the same pixels. Pictures are kept as raster images:
// the same pixels as a pixmap on the canvas, and nothing of the window system to let go at exit.
class ShapePictures {
public:
    static ShapePictures &instance();

    // A kept picture: a whole one (null area), at `scale` below 1 when it is drawn zoomed out
    // (rendered at that scale, so that thin lines stay), or the part of a large shape's picture
    // that covers `area` (document coordinates) at `scale` pixels per document unit.
    struct Picture {
        QImage image;
        QRectF area;
        double scale = 1;
    };

    // The picture kept under the number, now the most recently used; null when none is kept.
    const QImage *find(quint64 key) const;
    const Picture *findPicture(quint64 key) const;
    // Keeps the picture under a new number (never 0), letting older pictures go as needed; 0
    // when the picture alone is larger than the limit (it is then not kept).
    quint64 keep(const QImage &picture, const QRectF &area = QRectF(), double scale = 1);
    void remove(quint64 key);
    void clear();

    // Sizes in bytes of pixel data, each picture rounded up to whole KiB.
    qint64 size() const;
    qint64 limit() const;
    // Lets the least recently used pictures go until the rest fit.
    void setLimit(qint64 bytes);
    int count() const;

    static constexpr qint64 defaultLimit = qint64(256) << 20;
    // No one picture, whole or part, is larger than this many bytes.
    static constexpr qint64 pictureBound = qint64(64) << 20;

private:
    ShapePictures();
    // Costs are counted in KiB, which keeps the largest picture Qt makes within an int.
    mutable QCache<quint64, Picture> m_pictures;
    quint64 m_next = 1;
};

// Fires the shape hooks (with fireHooks), draws the outline (paintElementFrame) and the shape's
// picture with its top-left corner at (L - W, T - H), rendering the picture first when it is not
// current or no longer kept. For a large shape (wholePictureFits false) it draws the part of the
// picture inside the painter's clip or device, kept while later paints fall inside it at the
// same scale.
void paintShape(MainWindow *window, QPainter *painter, doc::ShapeRef *shapeRef, bool fireHooks);

// Whether the whole 3W x 3H picture of a shape with this bound stays within the picture bound.
bool wholePictureFits(const doc::Rect &bound);

// Renders the placement's picture, keeps it (the stale one goes) and returns it; a null
// image for a placement without bound or area, or whose whole picture would exceed the bound
// (paintShape then renders parts). SVG text goes to the system's own painter when the
// placement's `oxsvg` is set (in the document font, in the border colour), otherwise to the Qt
// renderer, which is not let read files the text names.
QImage shapePixmap(doc::ShapeRef *shapeRef);

}}}}} // namespace com::vorlen::pinwell::ui::basic
