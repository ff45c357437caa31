// The outline's two exports, as files of pictures one after another: an animated GIF of one
// second a picture, and a one-page HTML slide show whose pictures a click steps through (the left
// half of the picture back, the right half on). The pictures come from a source that the outline
// window feeds with its topics' views.
#pragma once

#include <QImage>
#include <QString>

#include <functional>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace impexp {

// Gives the next picture (width x height, RGBA8888) and true, or false when none is left.
using PictureSource = std::function<bool(QImage *picture)>;

// The animation: the first picture shown briefly once and then, like every other picture, for
// one second; looping for ever. No picture gives a file without images. False when the file
// could not be written (an earlier file of that name is left as it was).
bool writeGifAnimation(const QString &path, int width, int height, const PictureSource &next);

// The slide show page. False when the file could not be written.
bool writeSlideShow(const QString &path, int width, int height, const PictureSource &next);

// The parts of the page: one picture's hidden image element, and the page around the elements.
QString slideImageElement(int index, int width, int height, const QImage &picture);
QString slideShowPage(const QString &imageElements, int count, int width, int height);

}}}}} // namespace com::vorlen::pinwell::ui::impexp
