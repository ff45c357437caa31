/*
 * Formats a geometry record as one indented line of text.
 */
#include "lang/text/oxtextfeature.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula { namespace text {

void OxTextFeature::dump(int depth, QString name)
{
    // Depth 2 indents four spaces, a negative depth none; arg() applies only to the last literal,
    // so %1 in name stays untouched.
    const QString line = QStringLiteral("  ").repeated(qMax(depth, 0)) + name + QStringLiteral(": ")
        + QStringLiteral("%1 %2 %3 %4 %5 %6").arg(x0).arg(y0).arg(left).arg(top).arg(right).arg(bottom);
    Q_UNUSED(line);
}

}}}}}} // namespace com::vorlen::pinwell::ui::formula::text
