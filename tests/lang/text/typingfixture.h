// Text as the markup editor sees it on every keystroke: each prefix of markup being typed, random
// mixtures of markup pieces, and a few hostile texts.
#pragma once

#include <QRandomGenerator>
#include <QStringList>

namespace typing {

inline const QStringList &samples()
{
    static const QStringList texts{
        "\\<.size:20 bold:true color:(255 0 0 255) font:\"Arial\">Hello {\\<.italic:true>world} // note\n",
        "\\<table> {\\<*>a\\<,>b\\<;>\\<**>c\\<,>{d}}",
        "\\<inc:\"pic\\\"1\"> \\^  x\\$ /* c */ \\<.+> \\<.->",
        "a\\{b\\}c\\\\d\\\n e",
        "\\<.bg-color:(1 2 3 4) underline:false letter-spacing:3 Grid:2>{{x}}",
        "\\<.font:\"A\\\\\" x>\\<tab\\<.>",
    };
    return texts;
}

template <typename Visit> void forEachTypedText(Visit visit)
{
    for (const QString &sample : samples()) {
        for (int i = 0; i <= sample.length(); ++i)
            visit(sample.left(i));
    }
    const QStringList pieces{"{", "}", "\\", "<", ">", ".", "+", "-", "^", "$", ";", ",", "*", "\"", "(",
                             ")", " ", "\n", "/", "a", "0", "7", "size:", "bold:", "font:", "true", "tr",
                             "color:", "\\<.", "\\<table>", "\\<inc:", "\\<*>", "\\<,>", "\\<;>", "\\<.+>", "\\<.->"};
    QRandomGenerator rng(23);
    for (int i = 0; i < 400; ++i) {
        QString text;
        const int n = rng.bounded(1, 30);
        for (int k = 0; k < n; ++k) {
            if (rng.bounded(10) == 0)
                text += QChar(ushort(rng.bounded(0, 0x10000)));
            else
                text += pieces.at(rng.bounded(pieces.size()));
        }
        visit(text);
    }
    // close to the deepest nesting the parser takes, and beyond it
    visit(QString("{").repeated(660) + "a" + QString("}").repeated(660));
    visit(QString("\\<table>{a\\<,>").repeated(300) + QString("}").repeated(300));
    visit(QString("{").repeated(5000));
    visit(QString("{\\<.size:1 ").repeated(300));
    visit(QString("\\<.size:1 ").repeated(500));
    visit(QString("\\<.color:(1 2 3 4) ").repeated(200) + "\\<.font:\"");
    visit(QString("\\<table>{a\\<,>").repeated(300));
}

} // namespace typing
