// What the SVG fuzz target and its replay test do with one input: the system's own painter
// loads and paints the text, stretched and at its own size; and the text as the Qt renderer
// would get it must be clean, that is, pass the filter unchanged. Returns what went wrong, or
// an empty text.
#pragma once

#include <QImage>
#include <QPainter>

#include "canvas/paint/svgfilerefs.h"
#include "lang/svg/oxsvgrender.h"

namespace svgcheck {

inline QString check(const QByteArray &bytes)
{
    using com::vorlen::lang::parser::OxSvgRender;
    using com::vorlen::pinwell::ui::basic::svgWithoutFileReads;
    const QString text = QString::fromUtf8(bytes);
    OxSvgRender render(QStringLiteral("Noto Sans CJK SC"), 16);
    if (render.load(text)) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        for (bool scalable : {true, false})
            render.render(&p, QRectF(2, 2, 60, 60), Qt::red, scalable);
    }
    const QByteArray filtered = svgWithoutFileReads(text);
    if (!filtered.isEmpty() && svgWithoutFileReads(QString::fromUtf8(filtered)) != filtered)
        return QStringLiteral("the filtered text still names a file");
    return QString();
}

} // namespace svgcheck
