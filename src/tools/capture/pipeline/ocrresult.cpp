/*
 * Ties the life of a marked region to its recognition settings, and strips unwanted blanks and
 * line breaks from recognised text.
 */
#include "tools/capture/pipeline/ocrresult.h"

#include "shell/ui/rect.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

OcrResult::OcrResult(::com::vorlen::graphic::Rect *region, const QString &text) : region(region), text(text) {}

OcrResult::~OcrResult()
{
    delete region;
}

QString cleanOcrText(QString text, bool removeSpaces, bool removeLineBreaks)
{
    // With both flags set, "a b\r\nc" becomes "abc".
    if (removeSpaces)
        text.remove(QLatin1Char(' '));
    if (removeLineBreaks) {
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
    }
    return text;
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
