// The pictures the exports make of the drawing, and how they reach their files: written under a
// temporary name that takes the file's own only when every byte is there, so a failed export
// leaves an earlier file of that name whole.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class MainWindow;
QT_BEGIN_NAMESPACE
class QSaveFile;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace impexp {

// The canvas as the main window shows it at the current view, without what hooks draw on top
// (selection frames, hover and other marks): width x height pixels of the document's background
// with the whole document painted as the canvas paints it, in RGBA8888. Null when no picture of
// that size can be made.
QImage canvasPicture(MainWindow *window, int width, int height);

// The drawing at scale 1 with a margin of 100 on every side: the selected elements when there
// are any, else all of them, on the document's background. Its pixel (0, 0) is the document
// point (left - 100, top - 100) of those elements' bounds. Null when it is too large for one
// picture (fitsOnePicture).
QImage drawingPicture(MainWindow *window);

// The largest picture the exports make: the painter draws reliably up to 32767 pixels a side,
// and a picture of more than 2 GiB is not made at all.
constexpr int LargestSide = 32767;
constexpr qint64 LargestBytes = 0x7fffffff;
bool fitsOnePicture(qint64 width, qint64 height);

// Closes a file written under a temporary name and gives it its own: false, and the file left
// as it was, when any byte could not be written (a write error may show only when the last
// bytes are handed on here).
bool commitWhole(QSaveFile *file);
// Writes the bytes to `path`; false when any of them could not be written.
bool saveWhole(const QString &path, const QByteArray &bytes);
// Writes the picture in the given format ("png", "jpg", "bmp"), whatever the name's extension.
bool savePicture(const QImage &picture, const QString &path, const char *format);

}}}}} // namespace com::vorlen::pinwell::ui::impexp
