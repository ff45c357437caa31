#include "canvas/paint/shapepainter.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <algorithm>
#include <limits>

#include "shell/events/drawevents.h"
#include "canvas/paint/documentpainter.h"
#include "canvas/paint/svgfilerefs.h"
#include "docmodel/diagram/singledocutil.h"
#include "lang/svg/oxsvgrender.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::lang::parser::OxSvgRender;

namespace {

int costInKiB(const QImage &picture) { return int((picture.sizeInBytes() + 1023) / 1024); }

QColor colourOf(const QColor *c) { return c ? *c : QColor(); }

// Renders the SVG over the whole picture, on a painter of its own.
void renderSvgOver(QPixmap *picture, const QString &svg)
{
    QSvgRenderer renderer(svgWithoutFileReads(svg));
    QPainter painter(picture);
    renderer.render(&painter);
}

} // namespace

ShapePictures &ShapePictures::instance()
{
    static ShapePictures pictures;
    return pictures;
}

ShapePictures::ShapePictures() { setLimit(defaultLimit); }

const QImage *ShapePictures::find(quint64 key) const { return key ? m_pictures.object(key) : nullptr; }

quint64 ShapePictures::keep(const QImage &picture)
{
    const int cost = costInKiB(picture);
    if (picture.isNull() || cost > m_pictures.maxCost())
        return 0;
    const quint64 key = m_next++;
    m_pictures.insert(key, new QImage(picture), cost);
    return key;
}

void ShapePictures::remove(quint64 key)
{
    if (key)
        m_pictures.remove(key);
}

void ShapePictures::clear() { m_pictures.clear(); }
qint64 ShapePictures::size() const { return qint64(m_pictures.totalCost()) * 1024; }
qint64 ShapePictures::limit() const { return qint64(m_pictures.maxCost()) * 1024; }

void ShapePictures::setLimit(qint64 bytes)
{
    m_pictures.setMaxCost(int(std::clamp<qint64>(bytes / 1024, 0, std::numeric_limits<int>::max())));
}

int ShapePictures::count() const { return m_pictures.count(); }

QImage shapePixmap(ShapeRef *shapeRef)
{
    if (!shapeRef)
        return QImage();
    ShapePictures::instance().remove(shapeRef->pixmap());
    shapeRef->setPixmap(0);
    shapeRef->setPainted(true);
    const Rect *bound = shapeRef->bound();
    if (!bound || bound->width <= 0 || bound->height <= 0)
        return QImage();
    const int W = bound->width;
    const int H = bound->height;
    // beyond what one image can address Qt makes no picture; said here before 3W overflows
    if (3.0 * W * 4 * 3.0 * H > std::numeric_limits<int>::max())
        return QImage();
    QImage picture(3 * W, 3 * H, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return QImage();
    picture.fill(Qt::transparent);

    const SingleDocProps *props = SingleDocUtil::currentDocument()->props();
    const bool byDocument = shapeRef->useDefaultStyle();
    QPainter painter(&picture);
    int b;
    QColor colour;
    if (byDocument) {
        b = props->shapeBorder();
        colour = colourOf(props->borderColor());
    } else {
        if (const QColor *background = shapeRef->backgroundColor())
            painter.fillRect(W, H, W, H, *background);
        b = shapeRef->border();
        colour = colourOf(shapeRef->borderColor());
    }
    painter.setPen(QPen(colour, std::max(b, 0)));
    // the other outline kinds are the frame's to draw
    const int outline = byDocument ? props->outline() : shapeRef->outline();
    if (b > 0 && outline == int(NoteOutline::None))
        painter.drawRect(W - b / 2, H - b / 2, W + b, H + b);

    const Shape *shape = shapeRef->shape();
    const QString svg = shape ? shape->svg() : QString();
    const QString image = shape ? shape->image() : QString();
    if (image.isEmpty()) {
        // the area inset by one pixel on its top and left edges
        const QRectF target(W + 1, H + 1, W - 1, H - 1);
        if (!svg.isEmpty() && shapeRef->oxsvg()) {
            OxSvgRender render(props->fontName(), props->fontSize());
            render.load(svg);
            render.render(&painter, target, colour, shapeRef->scalable());
        } else if (!svg.isEmpty()) {
            QSvgRenderer renderer(svgWithoutFileReads(svg));
            renderer.render(&painter, target);
        }
    } else {
        QPixmap loaded;
        if (loaded.loadFromData(QByteArray::fromBase64(image.toLocal8Bit()), "png")) {
            if (!svg.isEmpty())
                renderSvgOver(&loaded, svg);
            if (shapeRef->scalable())
                painter.drawPixmap(W + 1, H + 1, W - 1, H - 1, loaded);
            else
                painter.drawPixmap(W + 1, H + 1, loaded);
        }
    }
    painter.end();
    shapeRef->setPixmap(ShapePictures::instance().keep(picture));
    return picture;
}

void paintShape(MainWindow *window, QPainter *painter, ShapeRef *shapeRef, bool fireHooks)
{
    if (!painter || !shapeRef)
        return;
    if (fireHooks)
        OnBeforeDrawOneShape::fire(window, painter, shapeRef);
    paintElementFrame(window, painter, shapeRef);
    const QImage *kept = shapeRef->painted() ? ShapePictures::instance().find(shapeRef->pixmap()) : nullptr;
    const QImage fresh = kept ? QImage() : shapePixmap(shapeRef);
    const QImage &picture = kept ? *kept : fresh;
    if (const Rect *bound = shapeRef->bound(); bound && !picture.isNull())
        painter->drawImage(QPointF(double(bound->left) - bound->width, double(bound->top) - bound->height), picture);
    if (fireHooks) {
        OnAfterDrawOneShape::fire(window, painter, shapeRef);
        OnAfterDrawOneGeNode::fire(window, painter, shapeRef);
    }
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
