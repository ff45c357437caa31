// Shared by the formula editor tests: a work area whose "latex2svg.py" is a stand-in that records
// every line it is given (in "received.txt" beside it) and answers with a small SVG naming that
// line, so a test sees what reached the local LaTeX route and which picture came back.
#pragma once

#include "../python/latexservice.h"
#include "compute/python/pythontest.h"
#include "windows/output/logwindow.h"

#include <QPlainTextEdit>

namespace editortest {

using namespace pythontest;

// The SVG the stand-in prints for a line (the line's UTF-8 bytes in hexadecimal).
inline QString standInSvg(const QString &line)
{
    return QStringLiteral("<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" "
                          "height=\"8\"><desc>%1</desc></svg>\n")
        .arg(QString::fromLatin1(line.toUtf8().toHex()));
}

class StandInArea : public WorkArea {
public:
    StandInArea()
    {
        m_standIn = writeFile(workFolder() + QStringLiteral("/latex2svg.py"),
                              "import sys\n"
                              "line = sys.stdin.buffer.readline().decode('utf-8').rstrip('\\n')\n"
                              "with open('received.txt', 'a', encoding='utf-8') as f:\n"
                              "    f.write(line + '\\n')\n"
                              "sys.stdout.write('<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" "
                              "width=\"8\" height=\"8\"><desc>%s</desc></svg>\\n' % line.encode('utf-8').hex())\n");
    }
    bool ok() const { return m_standIn && WorkArea::ok(); }

    // The lines the stand-in was given, in order.
    QStringList received() const
    {
        QStringList lines = QString::fromUtf8(readFile(workFolder() + QStringLiteral("/received.txt")))
                                .split(QLatin1Char('\n'));
        lines.removeLast();
        return lines;
    }

private:
    bool m_standIn = false;
};

// Both renderers at hand, "pythonRender" choosing: the stand-in above and a web renderer on
// 127.0.0.1, under a fresh configuration.
struct BothRenderers {
    Scope scope;
    StandInArea area;
    latextest::LatexService web;
    bool ok() const { return area.ok() && web.listening(); }
};

// The rows of a test run with each renderer.
inline void pythonRenderRows()
{
    QTest::addColumn<bool>("pythonRender");
    QTest::newRow("pythonRender: latex2svg.py") << true;
    QTest::newRow("web renderer on 127.0.0.1") << false;
}

inline QString logText() { return LogWindow::instance()->log()->toPlainText(); }

inline void hideAndClearLog()
{
    LogWindow::instance()->hide();
    LogWindow::instance()->log()->clear();
}

} // namespace editortest
