// The formula renderers with the real interpreter and TeX: a shape script's text lines or figure,
// and LaTeX through latex2svg.py, whose pictures the program's own SVG painter and Qt's draw
// alike.
#include "pythontest.h"
#include "support/xsession.h"

#include "compute/python/formulasvg.h"
#include "docmodel/diagram/singledocutil.h"
#include "docmodel/diagram/diagram.h"
#include "lang/formula/oxsympyml.h"
#include "lang/svg/oxsvgrender.h"
#include "windows/output/logwindow.h"

#include <QDomDocument>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QtTest>

using namespace pythontest;
using com::vorlen::lang::parser::OxSvgRender;
using com::vorlen::lang::parser::OxSymPyML;
using com::vorlen::pinwell::doc::SingleDocUtil;

namespace {

// What the template "图形文本显示" prints.
const char *const textTemplate = "import sys\r\nimport csv\r\nfrom sympy import *\r\nimport numpy as np\r\n"
                                 "import scipy\r\nimport matplotlib.pyplot as __plt\r\nimport ox.fig2svg\r\n\r\n"
                                 "print(parse_expr('显示在日志中'))\r\nprint('showon')\r\n"
                                 "print('显示在图形图元中')\r\nprint('showoff')\r\n";

// The template "初值问题及画图例子": a 3-D figure that ends with plt.show() before it is saved.
const char *const figureTemplate =
    "import sys\nimport csv\nfrom sympy import *\nfrom numpy import *\nimport scipy\n"
    "import matplotlib.pyplot as plt\nimport ox.fig2svg\n\n"
    "__fromdata = linspace(0, 65, 10000)\n__t = []\nfor __i in range(0, int(len(__fromdata) / 1)):\n"
    "    __t.append(__fromdata[__i * 1 + 0])\nt = array(__t)\nR = 10\nr = 8\nv = 1\n"
    "def __fun(__t, __y):\n    t = __t\n    x = __y[0]\n    y = __y[1]\n    z = __y[2]\n    theta = __y[3]\n"
    "    __d_theta__d_t__1 = v*z*sqrt(1/(y**2*cos(theta)**2+z**2))/r\n"
    "    __d_x__d_t__1 = -r*sin(pi+theta)*__d_theta__d_t__1\n"
    "    __d_y__d_t__1 = r*cos(pi+theta)*__d_theta__d_t__1\n"
    "    __d_z__d_t__1 = -y/z*__d_y__d_t__1\n"
    "    return [__d_x__d_t__1, __d_y__d_t__1, __d_z__d_t__1, __d_theta__d_t__1]\n"
    "__r = scipy.integrate.solve_ivp(__fun, (0, 65), [-5, 0, 10, 0], method='Radau', t_eval=t)\n"
    "x = __r.y[0]\ny = __r.y[1]\nz = __r.y[2]\ntheta = __r.y[3]\n"
    "fig = plt.figure()\nax = plt.axes(projection='3d')\nplt.scatter(10, 10, 20, 'g')\n"
    "ax.scatter3D(10, 10, 5, s=20, c='r')\nplt.plot(x, y, 'r')\nax.plot3D(x, y, z, 'r')\n"
    "plt.ioff()\nplt.show()\nox.fig2svg.save(fig)\n";

// The plain text joins the log's blocks with a bare line feed, so expected texts compared with it
// use "\n".
QString logText() { return LogWindow::instance()->log()->toPlainText(); }

// The user's next action: a key pressed.
void userActs() { QTest::keyClick(LogWindow::instance(), Qt::Key_Shift); }

// Gives a test row an output window that is shown and empty. The key press comes before the
// clearing so that the render to follow belongs to a new user action; a reason left by the row
// before would otherwise still count as belonging to the current one.
void clearLog()
{
    showLogWindow();
    userActs();
    LogWindow::instance()->log()->clear();
}

// Collects the double-quoted values of one attribute in document order, by pattern and not by
// parsing, giving at most one value per element. The word boundary before the name keeps "d" from
// matching inside id="...". An element without the attribute adds nothing, so the result may be
// shorter than the number of elements.
QStringList attributes(const QString &svg, const QString &element, const QString &name)
{
    QStringList values;
    QRegularExpression re("<" + element + "\\b[^>]*\\b" + name + "=\"([^\"]*)\"");
    for (auto it = re.globalMatch(svg); it.hasNext();)
        values << it.next().captured(1);
    return values;
}

// The dark pixels of a picture.
QVector<QPoint> darkPixels(const QImage &image)
{
    // On a white ground a black stroke counts once it covers about 61% of a pixel: 255 * (1 -
    // 0.61) is just under 100. Fainter antialiased edges, where two painters may well differ, are
    // left out.
    QVector<QPoint> dark;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                dark << QPoint(x, y);
    return dark;
}

// How many of a's dark pixels have none of b's within 2 pixels.
int strays(const QVector<QPoint> &a, const QImage &b)
{
    // An empty list gives 0, the same as a perfect match, so a caller has to check first that
    // there are dark pixels at all.
    int count = 0;
    for (const QPoint &p : a) {
        bool near = false;
        // Searches the 5 by 5 square around the point and stops both loops at the first hit.
        for (int dy = -2; dy <= 2 && !near; ++dy)
            for (int dx = -2; dx <= 2 && !near; ++dx) {
                const QPoint q = p + QPoint(dx, dy);
                // The bounds test stands first because pixel() may not be asked for a point
                // outside the image. The last term cuts the square down to a disc: offset (2, 0)
                // gives 4 and counts, (2, 1) gives 5 and does not.
                near = b.rect().contains(q) && qGray(b.pixel(q)) < 100 && dx * dx + dy * dy <= 4;
            }
        if (!near)
            ++count;
    }
    return count;
}

} // namespace

// Qt Test runs the private slots in order, and a slot with a "_data" partner once for each row of
// it. The document font set in initTestCase is shared by the whole class; the log is shared too,
// so tests that compare it start with clearLog.
class TestFormulaSvg : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The render functions called later take no font argument. The positions expected in
        // pythonRoute are computed from DejaVu Sans at 12 points, so the document has to carry
        // that same font.
        SingleDocUtil::currentDocument()->props()->setFontName("DejaVu Sans");
        SingleDocUtil::currentDocument()->props()->setFontSize(12);
    }

    // The text picture, byte for byte.
    void textPictureSerialised()
    {
        const QFont font("DejaVu Sans", 12);
        const QFontMetrics m(font);
        QString log;
        // The line before "showon" goes to the log, the one between the markers into the picture,
        // and the markers themselves into neither.
        const QString svg =
            textLinesSvg("显示在日志中\nshowon\n显示在图形图元中\nshowoff\n", font, &log);
        // The width attribute is the advance of the one shown line, while the viewBox takes 0.6 of
        // it: a width of 112 gives "112px" and a viewBox width of 67.2. The height is the same
        // number in both.
        const int width = m.horizontalAdvance("显示在图形图元中");
        const int height = m.height() - m.leading();
        const QString expected =
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
            "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"\r\n"
            "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\r\n"
            "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns=\"http://www.w3.org/2000/svg\" "
            "version=\"1.1\" width=\"" + QString::number(width) + "px\" height=\"" + QString::number(height) +
            "px\" viewBox=\"0 0 " + QString::number(width * 0.6, 'g', 6) + " " + QString::number(height) +
            "\" style=\"text-anchor: top; font-family: '" + font.family() + "'; font-size: 12px; \">"
            "<text x=\"0px\" y=\"" + QString::number(m.ascent() - m.leading()) + "px\">显示在图形图元中</text></svg>";
        // The font size stands in the style as the point size with "px" behind it, so 12 points
        // become "12px". The comparison is exact, down to the "\r\n" after each prolog line and no
        // line break at the end.
        QCOMPARE(svg, expected);
        // The logged text has no line break at its end, although the script's output had one after
        // this line.
        QCOMPARE(log, QString("显示在日志中"));
    }

    void textLines_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("log");

        QTest::newRow("two lines") << "showon\nfirst\nsecond\nshowoff\n" << QStringList{"first", "second"}
                                   << "";
        // "  showon \t" still counts as a marker, but " a line \r" keeps its leading blank and its
        // carriage return, since output is cut at "\n" alone.
        QTest::newRow("markers compared trimmed, lines kept whole")
            << "  showon \t\n a line \r\n showoff\nafter\n" << QStringList{" a line \r"} << "after";
        // Logged lines are joined with "\r\n", and the empty line between "one" and "two" survives
        // because text was logged before it.
        QTest::newRow("no markers: nothing shown, all logged")
            << "one\n\ntwo\nthree" << QStringList() << "one\r\n\r\ntwo\r\nthree";
        QTest::newRow("empty lines before the first logged one are dropped")
            << "\n\none\n" << QStringList() << "one";
        // The last "\n" ends a line and does not begin another: "x\n\n" is the line "x" and one
        // empty line, not two. The empty one still gets its own text element.
        QTest::newRow("shown to the end without showoff") << "log\nshowon\nx\n\n" << QStringList{"x", ""}
                                                          << "log";
        QTest::newRow("markup characters") << "showon\na < b & c > \"d\"\n" << QStringList{"a < b & c > \"d\""}
                                           << "";
        // XML 1.0 does not allow the bell character even as a reference, so the replacement
        // character U+FFFD stands in its place and the picture can still be parsed.
        QTest::newRow("a control character") << QString("showon\nbell\a!\n") << QStringList{"bell\uFFFD!"}
                                             << "";
    }

    // The lines between the markers stand one line height apart from ascent − leading, and the
    // picture is as high as they are less the leading; the text reads back through XML.
    void textLines()
    {
        // Rows without shown lines pass through here too. They must still give well-formed XML,
        // with no text element, a width of "0px" and a height of 0 less the leading.
        QFETCH(QString, output);
        QFETCH(QStringList, shown);
        QFETCH(QString, log);
        const QFont font("DejaVu Sans", 12);
        const QFontMetrics m(font);
        QString logged;
        const QString svg = textLinesSvg(output, font, &logged);
        QCOMPARE(logged, log);

        QDomDocument doc;
        QString error;
        QVERIFY2(doc.setContent(svg, &error), qPrintable(error));
        const QDomNodeList texts = doc.elementsByTagName("text");
        QCOMPARE(texts.size(), shown.size());
        int widest = 0;
        for (int i = 0; i < texts.size(); ++i) {
            const QDomElement e = texts.at(i).toElement();
            // Carriage returns are taken out on both sides, so the row with " a line \r" checks
            // its blanks and leaves open how the "\r" comes back from the parser.
            QCOMPARE(e.text().remove('\r'), QString(shown.at(i)).remove('\r'));
            QCOMPARE(e.attribute("x"), QString("0px"));
            // With an ascent of 12, a leading of 0 and a height of 15, the baselines lie at 12, 27
            // and 42.
            QCOMPARE(e.attribute("y"), QString::number(m.ascent() - m.leading() + i * m.height()) + "px");
            // The width is measured on the line as printed, before any XML escaping: "a < b"
            // counts as five characters, not with "&lt;" in it.
            widest = std::max(widest, m.horizontalAdvance(shown.at(i)));
        }
        const QDomElement root = doc.documentElement();
        QCOMPARE(root.attribute("width"), QString::number(widest) + "px");
        QCOMPARE(root.attribute("height"), QString::number(shown.size() * m.height() - m.leading()) + "px");
    }

    // A quote or backslash in the family name keeps the picture readable and the name whole.
    void fontNameEscaped()
    {
        QFont font;
        font.setFamily("My \"Font's\" <&>");
        font.setPointSize(10);
        QString log;
        const QString svg = textLinesSvg("showon\nx\n", font, &log);
        QDomDocument doc;
        QVERIFY(doc.setContent(svg));
        // The family name stands between single quotes in the style, so an apostrophe in it needs
        // a backslash. The double quote, "<" and "&" are escaped for XML only, and reading the
        // attribute back has already undone that.
        QCOMPARE(doc.documentElement().attribute("style"),
                 "text-anchor: top; font-family: '" + QString(font.family()).replace("'", "\\'") +
                     "'; font-size: 10px; ");
    }

    void pythonRoute_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("texts");    // text elements, or "<?xml" for a figure, or none
        QTest::addColumn<QStringList>("logged");   // parts the output window shows

        // The "%1" is filled in by the test with the first baseline, ascent less leading, because
        // it depends on the font metrics of the machine.
        QTest::newRow("template 图形文本显示")
            << textTemplate << QStringList{"<text x=\"0px\" y=\"%1px\">显示在图形图元中</text>"}
            << QStringList{"显示在日志中"};
        QTest::newRow("a figure saved with ox.fig2svg")
            << "import matplotlib.pyplot as plt\nimport ox.fig2svg\nfig = plt.figure()\nplt.plot([1, 2])\n"
               "plt.show()\nox.fig2svg.save(fig)\n"
            << QStringList{"<?xml"} << QStringList{"<svg"};
        // The extra "note" means the output is no longer just a figure. It contains no "showon"
        // either, so no text element may appear and "note" has to reach the log.
        QTest::newRow("a figure and more text falls back to text lines")
            << "import matplotlib.pyplot as plt\nimport ox.fig2svg\nfig = plt.figure()\nprint('note')\n"
               "ox.fig2svg.save(fig)\n"
            << QStringList() << QStringList{"note"};
        // The lines printed before the exception would make a picture by themselves; the error
        // must discard them. "none" asks for an empty result, unlike an empty list, which only
        // asks for no text elements.
        QTest::newRow("an error shows in the output window, no picture")
            << "print('showon')\nprint('x')\nraise ValueError('bad value')\n" << QStringList{"none"}
            << QStringList{"ValueError: bad value"};
    }

    void pythonRoute()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, logged);
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        Boxes boxes;
        clearLog();

        const QString svg = renderPythonSvg(script);
        const QFontMetrics m(QFont("DejaVu Sans", 12));
        // The first entry of the row picks the check: an empty result, a figure that Qt's renderer
        // can load, or an exact list of text elements in order.
        if (texts == QStringList{"none"}) {
            QCOMPARE(svg, QString());
        } else if (texts == QStringList{"<?xml"}) {
            QVERIFY2(svg.startsWith("<?xml"), qPrintable(svg.left(200)));
            QVERIFY(QSvgRenderer(svg.toUtf8()).isValid());
        } else {
            QStringList found;
            QRegularExpression re("<text[^>]*>[^<]*</text>");
            for (auto it = re.globalMatch(svg); it.hasNext();)
                found << it.next().captured(0);
            // QFETCH made a local copy, so filling in the baseline does not change the row's data.
            for (QString &t : texts)
                t = t.arg(m.ascent() - m.leading());
            QCOMPARE(found, texts);
        }
        for (const QString &part : logged)
            QVERIFY2(logText().contains(part), qPrintable(logText()));
        QCOMPARE(boxes.shown, QStringList());
    }

    // Without a way to run the script, no picture at all (not an empty one).
    void pythonRouteWithoutInterpreter()
    {
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        QTemporaryDir other;
        QVERIFY(writeFile(other.path() + "/python3", "#!/bin/sh\n"));
        // The file exists under the right name but lacks the execute bit, so finding it is not
        // enough to run it.
        QFile::setPermissions(other.path() + "/python3", QFile::ReadOwner | QFile::WriteOwner);
        com::vorlen::pinwell::config::ConfigUtil::currentConfig()->props()->setPythonPath(other.path());
        Boxes boxes;
        // QString() equals any empty string, so this asks for no text at all. A picture without
        // lines would still contain its svg element and fail here.
        QCOMPARE(renderPythonSvg("print('showon')\nprint('x')"), QString());
        QCOMPARE(renderLatexSvg("x", false), QString());
        QCOMPARE(boxes.shown, QStringList());
    }

    // With a display at hand, plt.show() would wait on a window; the figure must come back at
    // once instead.
    void figureTemplateOnADisplay()
    {
        XSession x;
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
        // The old value is kept because the environment belongs to the whole test process and is
        // inherited by the programs it starts. The new one has to be set before the script runs.
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("DISPLAY", x.display().toLocal8Bit());
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        Boxes boxes;
        clearLog();
        const QString svg = renderPythonSvg(figureTemplate);
        // Put back before the checks on the picture, because a failing QVERIFY2 returns from the
        // function at once and the later tests would then run with this session's display.
        qputenv("DISPLAY", display);
        QVERIFY2(svg.startsWith("<?xml"), qPrintable(logText().left(2000)));
        QVERIFY(QSvgRenderer(svg.toUtf8()).isValid());
    }

    void latexPictures_data()
    {
        // "notation" tells which way the text goes: true for the program's own formula notation,
        // which is first turned into LaTeX, false for text that is LaTeX already.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("notation");
        QTest::newRow("fraction") << "\\frac{a}{b}" << false;
        QTest::newRow("notation with a relation list") << "x == 1; y < 2, z" << true;
        QTest::newRow("notation with comparisons and arccot") << "acot(x) > 1; y >= 2" << true;
        QTest::newRow("root, sum and matrix")
            << "\\sqrt{x^2+1} + \\sum_{i=1}^{n} i \\cdot \\begin{pmatrix} 1 & 2 \\\\ 3 & 4 \\end{pmatrix}" << false;
    }

    // The program's painter and Qt's, painting one picture into one rectangle, put their dark
    // pixels within 2 pixels of each other's.
    void latexPictures()
    {
        QFETCH(QString, text);
        QFETCH(bool, notation);
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        Boxes boxes;
        clearLog();
        // Shows first that the notation parses, so a failure further down points at the rendering
        // and not at the parser.
        if (notation)
            QVERIFY(!OxSymPyML::instance()->latexText(text).isEmpty());
        const QString svg = notation ? formulaToSvg(text) : renderLatexSvg(text, false);
        QVERIFY2(svg.startsWith("<?xml"), qPrintable(logText()));
        QCOMPARE(boxes.shown, QStringList());

        // Only what the program's painter reads.
        QVERIFY(!QRegularExpression("<use\\b[^>]*\\s[xy]=").match(svg).hasMatch());
        // No attribute value may end in the unit pt.
        QVERIFY(!svg.contains("pt\""));
        // Path data may use only the absolute commands M, L, Q, T, H, V and Z, with numbers parted
        // by blanks. A cubic "C", an arc or any lower-case relative command fails; the small "e"
        // is allowed for exponents.
        for (const QString &d : attributes(svg, "path", "d"))
            QVERIFY2(QRegularExpression("^[MLQTHVZ0-9 .\\-e]*$").match(d).hasMatch(), qPrintable(d));
        QVERIFY(QRegularExpression("width=\"[0-9.]+ex\" height=\"[0-9.]+ex\"").match(svg).hasMatch());

        // If there is no viewBox, value(0) gives an empty string and the split one part, so the
        // size check stops the test before box[2] is read.
        const QStringList box = attributes(svg, "svg", "viewBox").value(0).split(' ');
        QCOMPARE(box.size(), 4);
        // 60 pixels to the em: strokes of the program's painter stay well below a pixel.
        const QSize size(qRound(box[2].toDouble() * 0.06), qRound(box[3].toDouble() * 0.06));
        QVERIFY(size.width() > 20 && size.height() > 20);
        QImage own(size, QImage::Format_ARGB32);
        QImage qt(size, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, and transparent black would count as dark in
        // darkPixels, so both images need the white ground.
        own.fill(Qt::white);
        qt.fill(Qt::white);
        {
            // Each painter lives in its own block, so that it has finished with its image before
            // the pixels are read.
            OxSvgRender render("DejaVu Sans", 12);
            QVERIFY(render.load(svg));
            QPainter p(&own);
            render.render(&p, QRectF(QPointF(0, 0), QSizeF(size)), Qt::black, true);
        }
        {
            QSvgRenderer render(svg.toUtf8());
            QVERIFY(render.isValid());
            QPainter p(&qt);
            render.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        const QVector<QPoint> ownDark = darkPixels(own);
        const QVector<QPoint> qtDark = darkPixels(qt);
        // Without this, two blank images would pass, since strays finds nothing to count in an
        // empty list.
        QVERIFY2(ownDark.size() > 50 && qtDark.size() > 50,
                 qPrintable(QString("%1 %2").arg(ownDark.size()).arg(qtDark.size())));
        // Both directions are needed: the first finds marks that only the program's painter made,
        // the second finds marks that it left out.
        QCOMPARE(strays(ownDark, qt), 0);
        QCOMPARE(strays(qtDark, own), 0);
    }

    // Line breaks reach latex2svg.py as blanks, on one line; the notation goes through its LaTeX.
    void latexInput()
    {
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        Boxes boxes;
        const QString one = renderLatexSvg("a + b", false);
        QVERIFY(one.startsWith("<?xml"));
        // "\r\n" has to become one blank and not two, as the text sent must equal "a + b".
        // Comparing whole pictures also requires that the same text renders to the same bytes each
        // time.
        QCOMPARE(renderLatexSvg("a\n+\r\nb", false), one);
        QCOMPARE(formulaToSvg("x**2/y"),
                 renderLatexSvg(OxSymPyML::instance()->latexText("x**2/y"), false));
        QCOMPARE(boxes.shown, QStringList());
    }

    void nothingToTypeset_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("notation");
        QTest::addColumn<QString>("logged");
        QTest::newRow("notation that does not parse") << "sqrt(x**2+1/(a+b" << true << "语法错误";
        // A blank text is not an error, so unlike the row above it must leave the output window
        // empty as well.
        QTest::newRow("an empty LaTeX line: a picture of no extent") << " " << false << "";
    }
    // No picture rather than one of nothing, and no picture of nothing in the output window.
    void nothingToTypeset()
    {
        QFETCH(QString, text);
        QFETCH(bool, notation);
        QFETCH(QString, logged);
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        Boxes boxes;
        clearLog();
        QCOMPARE(renderLatexSvg(text, notation), QString());
        // An exact comparison: the syntax message stands alone, without a line break after it, and
        // in the other row not even the svg markup may appear.
        QCOMPARE(logText(), logged);
        QCOMPARE(boxes.shown, QStringList());
    }

    // The output window shows what the latest run printed: a run that prints nothing for it (no
    // picture and no message, or a picture of shown lines only) does not leave the run before's
    // message there as if it were its answer, unless all output is kept ("lastLog" off).
    void eachRunReplacesTheLast_data()
    {
        QTest::addColumn<bool>("python");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("lastLog");
        const QString lines = "print('showon')\nprint('x')\nprint('showoff')\n";
        QTest::newRow("Python pass") << true << "pass" << false << true;
        // This run succeeds with a picture, yet prints nothing outside the markers, so there is no
        // new text that would push out the old message by itself.
        QTest::newRow("Python printing shown lines only") << true << lines << true << true;
        QTest::newRow("an empty LaTeX text") << false << "" << false << true;
        QTest::newRow("Python pass, all output kept") << true << "pass" << false << false;
    }
    void eachRunReplacesTheLast()
    {
        QFETCH(bool, python);
        QFETCH(QString, text);
        QFETCH(bool, picture);
        QFETCH(bool, lastLog);
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        Boxes boxes;
        clearLog();
        auto *props = com::vorlen::pinwell::config::ConfigUtil::currentConfig()->props();
        // The setting lives in the shared configuration, so its value is remembered here and put
        // back before the first comparison that could leave the function.
        const bool kept = props->lastLog();
        props->setLastLog(lastLog);
        const QString earlier = "ZeroDivisionError: division by zero";
        LogWindow::showLog(earlier);
        // The key press separates the earlier message from the render. Without it both would fall
        // into one user action, in which an earlier failure is meant to stay.
        userActs();
        const QString svg = python ? renderPythonSvg(text) : renderLatexSvg(text, false);
        const QString shown = logText();
        props->setLastLog(kept);
        QCOMPARE(svg.isEmpty(), !picture);
        // With "lastLog" on the window must end up empty; with it off exactly the earlier message
        // remains, with nothing added.
        QCOMPARE(shown, lastLog ? QString() : earlier);
        QCOMPARE(boxes.shown, QStringList());
    }

    // A failure's reason stays in the output window for the rest of the action: a picture
    // rendered after it (the next selected shape, a later sink) goes below it; after the user's
    // next key the next picture's output replaces it.
    void aFailureStaysForTheAction_data()
    {
        QTest::addColumn<bool>("python");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("working");
        QTest::addColumn<QString>("output");
        // The two texts differ only in the commas: without them the notation does not parse, with
        // them it gives a picture whose markup shows in the log.
        QTest::newRow("notation, then a LaTeX picture")
            << false << "@param {k c m}" << "语法错误" << "@param {k, c, m}" << "<svg";
        QTest::newRow("a script's error, then its printing")
            << true << "1/0" << "ZeroDivisionError: division by zero"
            << "print('printed')\nprint('showon')\nprint('x')\nprint('showoff')" << "printed";
        // The expected output is empty, and every text contains the empty string, so in this row
        // only the checks on the reason decide.
        QTest::newRow("a script's error, then a run printing nothing else")
            << true << "1/0" << "ZeroDivisionError: division by zero"
            << "print('showon')\nprint('x')\nprint('showoff')" << "";
    }
    void aFailureStaysForTheAction()
    {
        QFETCH(bool, python);
        QFETCH(QString, failing);
        QFETCH(QString, reason);
        QFETCH(QString, working);
        QFETCH(QString, output);
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        Boxes boxes;
        clearLog();
        // The LaTeX branch passes true, so its texts are read as notation and a parse error can
        // serve as the failure.
        const auto render = [python](const QString &text) {
            return python ? renderPythonSvg(text) : renderLatexSvg(text, true);
        };
        QCOMPARE(render(failing), QString());
        QVERIFY2(logText().contains(reason), qPrintable(logText()));
        QVERIFY(!render(working).isEmpty());
        // Still the same action, since no key was pressed after the failure: the reason must
        // survive a render that succeeded.
        QVERIFY2(logText().contains(reason), qPrintable(logText()));
        QVERIFY2(logText().contains(output), qPrintable(logText()));
        // the next action's picture replaces it
        userActs();
        // The same text is rendered once more, so the only difference from the render before is
        // the key press. That alone must make the old reason go.
        QVERIFY(!render(working).isEmpty());
        QVERIFY2(!logText().contains(reason), qPrintable(logText()));
        QVERIFY2(logText().contains(output), qPrintable(logText()));
        QCOMPARE(boxes.shown, QStringList());
    }

    void latexFailures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("texOnPath");
        QTest::addColumn<QString>("line");
        QTest::newRow("no latex on the PATH") << "a" << false << "latex2svg.py: 找不到程序 latex";
        QTest::newRow("a TeX error") << "\\nosuchcommand" << true
                                     << "latex2svg.py: LaTeX 错误: Undefined control sequence.";
        QTest::newRow("reading a file") << "\\input{/etc/hostname}" << true
                                        << "latex2svg.py: 公式中含有不允许的命令 (文件读写或字符码)";
        // TeX reads "^^5c" as the character with hexadecimal code 5c, the backslash, so this is
        // \input in another spelling. It has to be refused with the same message as the plain
        // form.
        QTest::newRow("a command hidden in ^^ codes") << "^^5cinput{/etc/hostname}" << true
                                                      << "latex2svg.py: 公式中含有不允许的命令 (文件读写或字符码)";
    }

    // One line on standard error names the failure; shown in the output window, no picture.
    void latexFailures()
    {
        QFETCH(QString, text);
        QFETCH(bool, texOnPath);
        QFETCH(QString, line);
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        Boxes boxes;
        clearLog();
        // The script inherits this environment, so a PATH naming only a folder that does not exist
        // leaves it no latex to find.
        if (!texOnPath)
            qputenv("PATH", "/no/such/folder");
        QCOMPARE(renderLatexSvg(text, false), QString());
        // One line (the window ends every appended text with a line break).
        QCOMPARE(logText(), line + "\n");
        QCOMPARE(boxes.shown, QStringList());
    }
};

// QTEST_MAIN supplies the main function and the application object that fonts and widgets need. As
// the Q_OBJECT class is declared in a .cpp file, its moc code has to be included below the class.
QTEST_MAIN(TestFormulaSvg)
#include "tst_formulasvg.moc"
