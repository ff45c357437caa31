// Drawing a dashed outline (the dotted group borders) with the pixels QPainter::drawPath gives,
// faster on the raster engine at a scale where the engine strokes the dashes into an outline and
// fills it: that fill sorts each pixel row's cells from the left, so a long row of dashes
// rasterised from left to right costs the square of their number, and a tall outline is walked
// again for every band of rows. Here the same outline is cut into parts that share no pixel and
// each is filled on its own, its dashes from right to left: every pixel gets the coverage the one
// fill gives it. Under a clip (a render of a part of the picture) the dashes that cannot reach it
// are not stroked at all.
#pragma once

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QPainter;
class QPainterPath;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// painter->drawPath(path) with the painter's pen and brush, as that draws it.
void drawDashedPath(QPainter *painter, const QPainterPath &path);

// A dashed path of lines (a link, a group border) drawn so that its pixels depend on where it
// lies in the document only, not on where the picture lies: where the pen is a pixel wide or
// less, the engine's thin-line stroker starts the dashes where the device's edge cuts a line, and
// a line cut elsewhere (the picture of another view, a pan's margins) gets its dashes shifted all
// along it. Here the dashes' phase runs from the path's start, and each line is handed over in
// pieces at whole-pixel steps along it, within the device: the stroker cuts nothing. Other pens
// and curves: drawDashedPath.
void drawAnchoredDashedPath(QPainter *painter, const QPainterPath &path);

}}}}} // namespace com::vorlen::pinwell::ui::basic
