// What the document paint fuzz target and its replay test do with one input: load it as a
// document file and, when it loads, paint the whole document at three views (1:1 at the
// origin, far out, close in on its first node), measure every note as editing does (layout,
// include records) and paint it again. Faults show as sanitizer reports.
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include "canvas/paint/documentpainter.h"
#include "canvas/paint/notepainter.h"
#include "canvas/paint/shapepainter.h"
#include "docmodel/diagram/singledocutil.h"

namespace paintcheck {

using namespace com::vorlen::pinwell::doc;

struct View {
    double scale;
    double dx;
    double dy;
};

inline void paintAt(QImage *image, const View &v)
{
    QPainter p(image);
    p.translate(v.dx, v.dy);
    p.scale(v.scale, v.scale);
    com::vorlen::pinwell::ui::basic::paintWholeDocument(nullptr, &p, true);
}

// Sets `loaded` to whether the document took the bytes. Returns an empty text, or what went
// wrong before painting.
inline QString check(const QByteArray &bytes, const QString &dir, bool *loaded)
{
    using namespace com::vorlen::pinwell::ui::basic;
    SingleDocUtil *util = SingleDocUtil::instance();
    const QString input = QDir(dir).filePath(QStringLiteral("input.draft"));
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return QStringLiteral("cannot write the input file");
    }
    *loaded = util->load(input);
    if (!*loaded)
        return QString();
    SingleDoc *doc = SingleDocUtil::currentDocument();
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    View close{4, 48, 48};
    for (ZOrderRef *z : doc->zOrderRefList()->list()) {
        auto *node = z ? dynamic_cast<GeNode *>(z->geRef()) : nullptr;
        if (const Rect *b = node ? node->bound() : nullptr) {
            close.dx = 48 - 4 * (b->left + b->width / 2.0);
            close.dy = 48 - 4 * (b->top + b->height / 2.0);
            break;
        }
    }
    for (const View &v : {View{1, 0, 0}, View{0.02, 48, 48}, close})
        paintAt(&image, v);
    for (NoteRef *note : doc->noteRefList()->list())
        measureNoteText(note);
    paintAt(&image, View{1, 0, 0});
    ShapePictures::instance().clear();
    return QString();
}

} // namespace paintcheck
