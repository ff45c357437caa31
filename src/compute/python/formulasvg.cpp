/*
 * Turns shape scripts, LaTeX and formula notation into SVG text, with the empty string standing
 * for no picture. Notation enters at notationSvg, which passes it to the web request code or to
 * formulaToSvg; the local way parses it in notationLatex and feeds the LaTeX to a Python child.
 * Script output goes another way: a Base64 figure is returned as decoded, other text is laid out
 * by textLinesSvg. Laid-out text and typeset formulas must pass hasExtent before they are
 * returned; a decoded figure is not measured.
 */
#include "compute/python/formulasvg.h"

#include "compute/python/latexrequest.h"
#include "compute/python/pythonrunner.h"
#include "docmodel/diagram/singledocutil.h"
#include "docmodel/diagram/diagram.h"
#include "lang/formula/oxsympyml.h"
#include "windows/output/logwindow.h"

#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

using com::vorlen::lang::parser::OxSymPyML;
using com::vorlen::lang::parser::OxSymPyText;
using com::vorlen::pinwell::doc::SingleDocProps;
using com::vorlen::pinwell::doc::SingleDocUtil;

namespace {

// Text for XML content or a double-quoted attribute. Characters XML cannot hold at all become
// U+FFFD, so one stray control character does not cost the whole picture.
QString xmlText(const QString &text)
{
    // A single pass, one UTF-16 unit at a time: the ampersands written here are not escaped again,
    // and surrogate pairs come through intact, half by half.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '&': out += QLatin1String("&amp;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default:
            // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
            // admits.
            if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
                out += QChar(QChar::ReplacementCharacter);
            else
                out += c;
        }
    }
    return out;
}

// A font family inside the style's single-quoted CSS string.
QString cssString(QString text)
{
    // Backslashes go first. The other way round, the backslash put before a quote would itself be
    // doubled and the quote would end the CSS string.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return text;
}

// Needs a current document. The size goes in as points, and textLinesSvg reads it back with
// pointSize().
QFont documentFont()
{
    const SingleDocProps *props = SingleDocUtil::currentDocument()->props();
    return QFont(props->fontName(), props->fontSize());
}

// The number a length begins with ("0ex", "12px", "3"); 0 when there is none.
double leadingNumber(const QString &text)
{
    // The exponent counts only when digits follow the "e", so "2ex" gives 2 while "1e2px" gives
    // 100.
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

} // namespace

bool notationLatex(const QString &notation, QString *latex)
{
    bool parsed = false;
    // The parser's result is owned here and freed on return, hence the copy of its LaTeX. After a
    // syntax error *latex keeps what it held; a successful parse without a result object gives
    // empty LaTeX.
    std::unique_ptr<OxSymPyText> r(OxSymPyML::instance()->parseResult(notation, &parsed));
    if (!parsed) {
        LogWindow::showLog(QStringLiteral("语法错误"));
        return false;
    }
    *latex = r ? r->latex : QString();
    return true;
}

bool hasExtent(const QString &svg)
{
    // Reads no further than the root's start tag, passing over the declaration, DOCTYPE and
    // comments. Text that is not XML ends the loop with a reader error, so an error message in
    // place of a picture is refused.
    QXmlStreamReader reader(svg);
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
    }
    if (reader.tokenType() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("svg"))
        return false;
    const QXmlStreamAttributes attributes = reader.attributes();
    for (const char *side : {"width", "height"}) {
        const QLatin1String name(side);
        // A missing side passes, but one given without a number counts as 0 and fails: "120px"
        // passes, "0ex" and "auto" do not.
        if (attributes.hasAttribute(name) && !(leadingNumber(attributes.value(name).toString()) > 0))
            return false;
    }
    if (attributes.hasAttribute(QLatin1String("viewBox"))) {
        static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
        const QStringList box =
            attributes.value(QLatin1String("viewBox")).toString().trimmed().split(separators, Qt::SkipEmptyParts);
        // The last two numbers are width and height, so "0 0 0 12" is refused. The negated test
        // refuses NaN as well. A box without exactly four parts is not judged.
        if (box.size() == 4 && !(box.at(2).toDouble() > 0 && box.at(3).toDouble() > 0))
            return false;
    }
    return true;
}

QString textLinesSvg(const QString &output, const QFont &font, QString *log)
{
    // Blank lines are kept because a shown one takes up a line's height; only the empty piece
    // after the final line break goes.
    QStringList lines = output.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QFontMetrics metrics(font);
    // The baseline of the next shown line. With ascent 12, leading 0 and line height 15, two lines
    // sit at 12 and 27, y ends at 42, and the picture's height is 42 - 12 = 30.
    int y = metrics.ascent() - metrics.leading();
    int maxWidth = 0;
    bool showing = false;
    QString texts;
    log->clear();
    for (const QString &line : lines) {
        // Marker lines reach neither the picture nor the log. A "showon" without a "showoff" shows
        // everything to the end, and several sections stack up in one picture.
        const QString marker = line.trimmed();
        if (marker == QLatin1String("showon")) {
            showing = true;
        } else if (marker == QLatin1String("showoff")) {
            showing = false;
        } else if (showing) {
            texts += QStringLiteral("<text x=\"0px\" y=\"") + QString::number(y) + QStringLiteral("px\">") +
                     xmlText(line) + QStringLiteral("</text>");
            y += metrics.height();
            maxWidth = std::max(maxWidth, metrics.horizontalAdvance(line));
        } else {
            if (!log->isEmpty())
                *log += QLatin1String("\r\n");
            *log += line;
        }
    }
    const int height = y - metrics.ascent();
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
                                 "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"\r\n"
                                 "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\r\n"
                                 "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                 "xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"");
    // When no text was shown, maxWidth is still 0 and the width reads "0px", which hasExtent
    // refuses. The font family is escaped for CSS first and for XML second, as the CSS string lies
    // inside an XML attribute.
    svg += QString::number(maxWidth) + QStringLiteral("px\" height=\"") + QString::number(height) +
           QStringLiteral("px\" viewBox=\"0 0 ") + QString::number(maxWidth * 0.6, 'g', 6) + QLatin1Char(' ') +
           QString::number(height) + QStringLiteral("\" style=\"text-anchor: top; font-family: '") +
           xmlText(cssString(font.family())) + QStringLiteral("'; font-size: ") +
           QString::number(font.pointSize()) + QStringLiteral("px; \">");
    svg += texts;
    svg += QLatin1String("</svg>");
    return svg;
}

QString renderPythonSvg(const QString &script)
{
    QString out;
    QString err;
    // A failed start gives no picture, rather than a picture of nothing.
    if (!runScript(script, &out, &err))
        return QString();
    // Any text on standard error counts, even a warning printed beside a finished figure.
    if (!err.isEmpty()) {
        LogWindow::showLog(err);
        return QString();
    }
    // Qt's default decoding skips characters outside the Base64 alphabet, so line breaks do no
    // harm. Plain text decodes to bytes without the XML start, and the undecoded output is laid
    // out instead.
    const QString decoded = fromPythonOutput(QByteArray::fromBase64(out.toUtf8()));
    if (decoded.startsWith(QLatin1String("<?xml"))) {
        LogWindow::appendLog(decoded);
        return decoded;
    }
    QString log;
    const QString svg = textLinesSvg(out, documentFont(), &log);
    if (!hasExtent(svg)) {
        // Nothing to show: what the script printed is the reason.
        if (!log.isEmpty())
            LogWindow::showLog(log);
        else
            LogWindow::appendRunLog(log);
        return QString();
    }
    LogWindow::appendRunLog(log);
    return svg;
}

QString renderLatexSvg(const QString &text, bool fromNotation)
{
    QString latex = text;
    // Parsing comes before the search for Python, so a syntax error is reported without starting a
    // process.
    if (fromNotation && !notationLatex(text, &latex))
        return QString();
    PythonSetup setup;
    if (!locatePython(&setup))
        return QString();
    latex.replace(QLatin1Char('\n'), QLatin1Char(' '));
    latex.replace(QLatin1Char('\r'), QLatin1Char(' '));
    PythonChild child(setup, setup.workFolder);
    if (!child.start({QStringLiteral("latex2svg.py")}))
        return QString();
    // The formula goes only through standard input, never into a command line.
    child.process.write((latex + QLatin1Char('\n')).toUtf8());
    // Gives the script its end of input once the bytes are written. This must come before
    // finish(): a script reading to the end would otherwise keep waiting.
    child.process.closeWriteChannel();
    child.finish();
    const QString out = fromPythonOutput(child.process.readAllStandardOutput());
    const QString err = fromPythonOutput(child.process.readAllStandardError());
    // The reason, not a picture of nothing, is what the output window gets.
    if (!hasExtent(out)) {
        if (!err.isEmpty())
            LogWindow::showLog(err);
        else
            LogWindow::appendRunLog(QString());
        return QString();
    }
    LogWindow::appendLog(out);
    return out;
}

QString formulaToSvg(const QString &notation) { return renderLatexSvg(notation, true); }

QString notationSvg(const QString &notation)
{
    // A failed web request is not tried again locally.
    return renderOnWeb() ? formulaToSvgRequest(notation) : formulaToSvg(notation);
}

}}}}} // namespace com::vorlen::pinwell::ui::formula
