// What the markup fuzz target and its replay test do with one input: the text as a markup note
// of a fresh document, measured (layout, include records) and painted, and the same text as a
// plain note. Faults show as sanitizer reports; nothing is compared.
#pragma once

#include <QImage>
#include <QPainter>

#include "canvas/canvastest.h"
#include "canvas/paint/notepainter.h"

namespace markupcheck {

using namespace canvastest;

inline void paintOn(QImage *image, NoteRef *note)
{
    QPainter p(image);
    const SingleDocProps *props = SingleDocUtil::currentDocument()->props();
    QFont font(props->fontName());
    font.setPixelSize(props->fontSize());
    p.setFont(font);
    const QFontMetrics metrics(font);
    com::vorlen::pinwell::ui::basic::paintNote(nullptr, &p, &metrics, note, true);
}

inline void check(const QByteArray &bytes)
{
    using com::vorlen::pinwell::ui::basic::measureNoteText;
    const QString text = QString::fromUtf8(bytes);
    Canvas canvas;
    SingleDocProps *props = canvas.root->props();
    props->setFontName(QStringLiteral("Noto Sans CJK SC"));
    props->setFontSize(16);
    props->setEdgeWidth(5);
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);

    NoteRef *markup = canvas.noteAt(4, 4, 40, 20, text);
    markup->setUseDefaultStyle(true);
    markup->setTextMode(int(TextMode::OX_TEXT));
    measureNoteText(markup);
    paintOn(&image, markup);

    NoteRef *plain = canvas.noteAt(4, 4, 40, 20, text);
    plain->setUseDefaultStyle(false);
    plain->setAutofit(false);
    measureNoteText(plain);
    paintOn(&image, plain);
}

} // namespace markupcheck
