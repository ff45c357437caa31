// What the LaTeX fuzz target and its replay test do with one input: parse, layout, paint, the
// caret and rectangle hit tests, and freeing. Faults show as sanitizer reports.
#pragma once

#include <QImage>
#include <QPainter>
#include <memory>

#include "lang/latex/mylatex.h"

namespace latexcheck {

using namespace com::vorlen::lang::parser;

inline MyLaTeX *language()
{
    static MyLaTeX *latex = [] {
        auto *l = new MyLaTeX;
        l->init();
        l->setFont(QStringLiteral("Noto Sans CJK SC"), 24, Qt::black);
        return l;
    }();
    return latex;
}

inline void check(const QByteArray &bytes)
{
    MyLaTeX *latex = language();
    std::unique_ptr<ParseResult> parsed(latex->parseText(QString::fromUtf8(bytes)));
    if (parsed->ok && parsed->node) {
        MyNode *root = parsed->node;
        latex->layout(root, 1.0f);
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        latex->paint(&p, root, 4, 32);
        p.end();
        std::unique_ptr<CaretSize> caret(latex->caretAt(root, 4, 32, 20, 30));
        std::unique_ptr<QVector<MyNode *>> hits(latex->nodesInRect(root, 4, 32, 0, 0, 64, 64));
    }
    deleteNode(parsed->node);
}

} // namespace latexcheck
