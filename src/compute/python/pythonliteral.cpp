#include "compute/python/pythonliteral.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

QString pythonStringLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\'':
            out += QLatin1String("\\'");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        default:
            // Python refuses a NUL byte anywhere in a source file; the other control characters
            // are escaped too, so the script shows what it carries.
            if (u < 0x20 || u == 0x7f)
                out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('\'');
    return out;
}

}}}}} // namespace com::vorlen::pinwell::ui::formula
