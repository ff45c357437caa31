// One region of a captured screen picture marked for text recognition, with the settings it is
// recognised with. Each region is tuned on its own.
#pragma once

#include <QObject>
#include <QString>

namespace com { namespace vorlen { namespace graphic {
class Rect;
}}} // namespace com::vorlen::graphic

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class OcrResult : public QObject {
public:
    // Takes the region over.
    OcrResult(::com::vorlen::graphic::Rect *region, const QString &text);
    ~OcrResult() override;

    // In picture pixels.
    ::com::vorlen::graphic::Rect *region = nullptr;
    // The recognised text after clean-up.
    QString text;
    // Scales in tenths: 20 doubles.
    int stretchX = 20;
    int stretchY = 20;
    // Box-blur radius; 0 leaves the picture sharp.
    int blurRadius = 0;
    // The resolution the engine is told the picture has.
    int ppi = 70;
    // 0 leaves the grey picture as it is.
    int threshold = 0;
    bool removeSpaces = true;
    bool removeLineBreaks = true;
    // Finished by the user: never recognised again.
    bool done = false;
};

// The text as it is kept: without the ASCII blanks (U+0020 only; the full-width blank stays) and
// without "\r" and "\n", as asked.
QString cleanOcrText(QString text, bool removeSpaces, bool removeLineBreaks);

}}}}} // namespace com::vorlen::pinwell::ui::basic
