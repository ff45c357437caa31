// LaTeX painting, checked on offscreen pictures: texts against the same texts
// drawn directly, and the lines of commands and delimiters by where their ink
// lies compared with the laid-out records.
#include "latexfixture.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace fixture;

namespace {

// where formulas are painted: left edge and centre line
const float ox = 20;
// This is the vertical centre of the formula, not a text baseline: records measure above and below
// from it, and drawCentred derives the baseline.
const float oy = 100;

QImage blank()
{
    // Expected and painted pictures both start here, so their size and format agree and QCOMPARE
    // can compare them whole. Formulas start at (20, 100) and must fit into 480 by 220 pixels,
    // since anything beyond is cut off.
    QImage img(480, 220, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

bool dark(const QImage &img, int x, int y)
{
    // Points outside the picture count as blank, so callers may probe next to an edge without a
    // range check. Half grey is the limit, so the faint rim of smoothed glyphs and strokes is not
    // taken for ink.
    return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 128;
}

// Rows holding ink within columns [left, right], as runs of consecutive rows.
QVector<QPair<int, int>> inkRuns(const QImage &img, int left, int right)
{
    // Rows 10, 11 and 14 with ink give (10, 11) and (14, 14). Runs are ordered from top to bottom
    // with a blank row between them; the list is empty when nothing in the columns is dark.
    QVector<QPair<int, int>> runs;
    for (int y = 0; y < img.height(); ++y) {
        bool ink = false;
        for (int x = left; x <= right && !ink; ++x)
            ink = dark(img, x, y);
        if (!ink)
            continue;
        if (!runs.isEmpty() && runs.last().second == y - 1)
            runs.last().second = y;
        else
            runs.append({y, y});
    }
    return runs;
}

QRect inkBox(const QImage &img)
{
    // Uniting with a null rectangle gives the other one, so the first dark pixel sets the box. A
    // picture without ink returns the null box, which isEmpty() reports.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (dark(img, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

QFont font(bool italic, bool small)
{
    QFont f(family());
    f.setPixelSize(small ? pixelSize / 2 : pixelSize);
    f.setItalic(italic);
    return f;
}

// A node's origin as the painter reaches it: the offsets added from the root down.
QPointF origin(MyNode *node)
{
    // Parents are put in front, so the sum below runs from the root to the node. Float sums depend
    // on their order, and a tiny difference can move a text by a pixel once drawCentred cuts it to
    // int.
    QVector<MyNode *> chain;
    for (MyNode *n = node; n; n = n->parent)
        chain.prepend(n);
    float x = ox;
    float y = oy;
    for (MyNode *n : chain) {
        if (MyLaTeXTag *r = rec(n)) {
            x = x + r->dx;
            y = y + r->offsetY();
        }
    }
    return {x, y};
}

} // namespace

// Tests of texts build the expected picture and compare it pixel by pixel. Tests of strokes and
// paths measure dark rows and columns instead, mostly with a little room for rounding.
class TestLaTeXPaint : public QObject {
    Q_OBJECT
    std::unique_ptr<MyLaTeX> latex = newLaTeX();

    std::unique_ptr<Formula> laid(const QString &text) { return laidOut(latex.get(), text); }

    QImage painted(MyNode *root)
    {
        QImage img = blank();
        QPainter p(&img);
        p.setPen(Qt::black);
        latex->paint(&p, root, ox, oy);
        return img;
    }

    // Draws text as the painter should: left edge at x, centred on the line y.
    void drawCentred(QPainter &p, const QString &text, bool italic, bool small, float x, float y)
    {
        const QFont f = font(italic, small);
        const QFontMetrics fm(f);
        p.setFont(f);
        // drawText wants a baseline. Text reaches ascent above it and descent below it, so its
        // middle lies (ascent - descent) / 2 above the baseline. With y 100, ascent 15 and descent
        // 5 the baseline is 105 and the text spans 90 to 110.
        p.drawText(int(x), int(y + (fm.ascent() - fm.descent()) * 0.5f), text);
    }

private slots:
    void texts_data()
    {
        QTest::addColumn<QString>("text");
        // what is drawn: leaf text (or a command's name ">" its glyph), then "/" and the
        // font: I italic, U upright, lower case for the script size
        QTest::addColumn<QStringList>("drawn");
        QTest::newRow("script") << "x^2" << QStringList{"x/I", "2/i"};
        QTest::newRow("letters, symbols, digits") << "a+1" << QStringList{"a/I", "+/U", "1/I"};
        QTest::newRow("roman") << "\\mathrm{dx}y" << QStringList{"d/U", "x/U", "y/I"};
        QTest::newRow("roman after a letter") << "y\\mathrm{d}" << QStringList{"y/I", "d/U"};
        QTest::newRow("blackboard") << "\\mathbb{R}" << QStringList{"R/U"};
        QTest::newRow("roman symbol") << "\\mathrm{(}" << QStringList{"(/U"};
        QTest::newRow("subscript in roman") << "\\mathrm{x_1}" << QStringList{"x/U", "1/u"};
        QTest::newRow("glyphs") << "\\alpha\\sin\\to" << QStringList{"\\alpha>α/I", "\\sin>sin/U", "\\to>→/U"};
        QTest::newRow("glyph in a script") << "e^{\\pi}" << QStringList{"e/I", "\\pi>π/i"};
        QTest::newRow("fraction parts") << "\\frac{a}{b}" << QStringList{"a/I", "b/I"};
        // Nothing is listed for \foo, so ink drawn for it fails the row, while x is still expected
        // at its laid-out place.
        QTest::newRow("unknown command") << "\\foo x" << QStringList{"x/I"};
        QTest::newRow("matrix") << "\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}"
                                << QStringList{"a/I", "b/I", "c/I", "d/I"};
    }

    void texts()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, drawn);
        auto f = laid(text);
        QImage expected = blank();
        {
            QPainter p(&expected);
            p.setPen(Qt::black);
            if (text.contains("\\frac")) // the bar
                p.drawLine(int(ox), int(oy), int(ox + rec(f->item(0))->width), int(oy));
            for (const QString &d : drawn) {
                // Cuts at the last slash: "\alpha>α/I" leaves "\alpha>α" and the code I. The part
                // before ">" finds the node, the part after it is drawn.
                const QString what = d.section('/', 0, -2);
                const QChar code = d.at(d.size() - 1);
                MyNode *node = nullptr;
                QString shown = what;
                if (what.contains('>')) {
                    shown = what.section('>', 1);
                    // Searches the formula's own items; a command inside a script, like \pi in
                    // e^{\pi}, is not among them and is looked up by its text below.
                    for (MyNode *it : f->items())
                        if (latex->commandName(it) == what.section('>', 0, 0))
                            node = it;
                    if (!node) // inside a script's bracket
                        node = findText(f->root(), what.section('>', 0, 0))->parent->parent;
                } else {
                    node = findText(f->root(), what);
                }
                // For a null node origin() would return the bare start (20, 100) and the text
                // would be drawn there, so the missing entry is reported here.
                QVERIFY2(node, qPrintable(d));
                const QPointF o = origin(node);
                drawCentred(p, shown, code.toLower() == 'i', code.isLower(), o.x(), o.y());
            }
        }
        QCOMPARE(painted(f->root()), expected);
    }

    void negationOverlay()
    {
        auto f = laid("\\not=");
        QImage expected = blank();
        {
            QPainter p(&expected);
            p.setPen(Qt::black);
            // The equals sign is expected at the very start, so \not must take up no width before
            // it.
            drawCentred(p, "=", false, false, ox, oy);
            // the overlay starts at the middle of the negated item
            drawCentred(p, QString(QChar(0x0338)), false, false, ox + rec(f->item(1))->width * 0.5f, oy);
        }
        QCOMPARE(painted(f->root()), expected);
    }

    void fractionBar()
    {
        auto f = laid("\\frac{a}{b}");
        const QImage img = painted(f->root());
        // The end column belongs to the bar: with a width of 12.6 it covers columns 20 to 32, and
        // column 33 must be blank.
        const int right = int(ox + rec(f->item(0))->width);
        for (int x = int(ox); x <= right; ++x)
            QVERIFY(dark(img, x, int(oy)));
        QVERIFY(!dark(img, int(ox) - 1, int(oy)) && !dark(img, right + 1, int(oy)));
        // a over the bar, b under it
        const MyLaTeXTag *a = rec(f->item(1));
        const QVector<QPair<int, int>> runs = inkRuns(img, int(ox + a->dx) + 1, int(ox + a->dx + a->width) - 1);
        // Letter a, bar and letter b. Neither letter has a gap between its rows, so each is one
        // run; an i with its dot would add another.
        QCOMPARE(runs.size(), 3);
        QVERIFY(runs[0].second < int(oy) && runs[2].first > int(oy));
    }

    void commandsDrawInTheirBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("cdot") << "\\cdot";
        QTest::newRow("times") << "\\times";
        QTest::newRow("div") << "\\div";
        QTest::newRow("root") << "\\sqrt{}";
    }

    void commandsDrawInTheirBox()
    {
        QFETCH(QString, text);
        auto f = laid(text);
        const MyLaTeXTag *r = rec(f->item(0));
        const QRect ink = inkBox(painted(f->root()));
        QVERIFY(!ink.isEmpty());
        const QRectF box(ox, oy - r->above, r->width, r->above + r->below);
        // Leaves room for rounding: a box from 20 to 30 accepts ink between 19 and 32. The right
        // and bottom get more, since a pixel covers the unit after its coordinate.
        QVERIFY(box.adjusted(-1, -1, 2, 2).contains(ink));
        // the dots and crossings are centred on the command
        QVERIFY(qAbs((ink.left() + ink.right()) * 0.5 - (ox + r->width * 0.5)) <= 1.5);
    }

    void radicalClearsItsRadicand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("radicandIndex");
        QTest::newRow("root") << "\\sqrt{x}" << 1;
        // The brackets and the index are items of their own: \sqrt, [, 3, ] and then {x} at
        // position 4.
        QTest::newRow("root with index") << "\\sqrt[3]{x}" << 4;
        QTest::newRow("tall radicand") << "\\sqrt{\\frac{a}{b}}" << 1;
        QTest::newRow("tall radicand and index") << "\\sqrt[3]{\\frac{a}{b}}" << 4;
    }

    void radicalClearsItsRadicand()
    {
        QFETCH(QString, text);
        QFETCH(int, radicandIndex);
        auto f = laid(text);
        const MyLaTeXTag *r = rec(f->item(0));
        const MyLaTeXTag *radicand = rec(f->item(radicandIndex));
        const QImage img = painted(f->root());
        // over the radicand: first the upper stroke, then a blank row at least, then the radicand
        const int left = int(ox + radicand->dx) + 1;
        const int right = int(ox + radicand->dx + radicand->width) - 1;
        const QVector<QPair<int, int>> runs = inkRuns(img, left, right);
        QVERIFY2(runs.size() >= 2, qPrintable(text));
        const int stroke = int(oy - r->above);
        QVERIFY(qAbs(runs[0].first - stroke) <= 1);
        // At most three rows thick, as the first and last row both count. A radicand touching the
        // stroke would join this run and make it too tall.
        QVERIFY(runs[0].second - runs[0].first <= 2);
        QVERIFY(runs[1].first >= int(oy - radicand->above));
        QVERIFY(runs.last().second <= int(oy + radicand->below) + 1);
        // the sign's left part reaches down to the command's lower extent
        const QVector<QPair<int, int>> sign = inkRuns(img, int(ox), int(ox + radicand->dx) - 1);
        QVERIFY(!sign.isEmpty());
        QVERIFY(sign.last().second >= int(oy + r->below) - 3); // a sliver of a tip
        QVERIFY(sign.last().second <= int(oy + r->below) + 1);
    }

    void paintingTwiceDrawsTheSame()
    {
        auto f = laid("\\sqrt{x}");
        // This copy keeps the outline as laid out even if painting were to move or scale the path
        // in the record. No layout runs between the two paintings, so such a change would carry
        // over into the second.
        const QPainterPath before = rec(f->item(0))->paths.first();
        const QImage first = painted(f->root());
        QCOMPARE(painted(f->root()), first);
        QCOMPARE(rec(f->item(0))->paths.first(), before);
    }

    void delimitersAtFullHeight_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::addColumn<QString>("content");
        QTest::newRow("parentheses") << "(" << ")" << "x";
        QTest::newRow("brackets") << "[" << "]" << "x";
        QTest::newRow("bars") << "|" << "|" << "x";
        QTest::newRow("double bars") << "\\|" << "\\|" << "x";
        QTest::newRow("braces") << "\\{" << "\\}" << "x";
        QTest::newRow("around a fraction") << "(" << ")" << "\\frac{a}{b}";
        QTest::newRow("around a matrix") << "[" << "]" << "\\begin{pmatrix}a\\\\b\\\\c\\end{pmatrix}";
        QTest::newRow("brace and nothing") << "\\{" << "." << "x";
    }

    void delimitersAtFullHeight()
    {
        QFETCH(QString, open);
        QFETCH(QString, close);
        QFETCH(QString, content);
        auto f = laid("\\left" + open + content + "\\right" + close);
        MyNode *group = child(f->item(0), 0);
        const MyLaTeXTag *g = rec(group);
        const QImage img = painted(f->root());
        // The group's children follow the source: \left, opening, content, \right, closing.
        // Counted from 0, the delimiters are 1 and 4.
        for (int k : {1, 4}) {
            const MyLaTeXTag *d = rec(child(group, k));
            const int left = int(ox + d->dx);
            const QVector<QPair<int, int>> runs = inkRuns(img, left, int(ox + d->dx + d->width) - 1);
            if (k == 4 && close == ".") {
                // the same picture as with no closing delimiter at all
                MyNode *dot = child(group, 4);
                // The pointer is cleared after the delete, so the painter meets a node without a
                // record. d pointed at that record and is not used again, as continue skips the
                // measurements.
                delete dot->tag;
                dot->tag = nullptr;
                QCOMPARE(painted(f->root()), img);
                continue;
            }
            QVERIFY2(!runs.isEmpty(), qPrintable(open));
            // from the group's top to its bottom (arcs may lose a pixel at their ends)
            QVERIFY2(qAbs(runs.first().first - int(oy - g->above)) <= 2, qPrintable(open));
            QVERIFY2(qAbs(runs.last().second - int(oy + g->below)) <= 2, qPrintable(open));
            // For 30 above and 20 below, the first and last dark rows must lie at least 47 apart.
            // Gaps between them do not matter.
            QVERIFY(runs.last().second - runs.first().first >= int(g->above + g->below) - 3);
            // inside its own box
            QVERIFY(inkRuns(img, int(ox + d->dx + d->width) + 1, int(ox + d->dx + d->width) + 1).isEmpty()
                    || k == 1);
        }
    }

    void nodesWithoutRecordsAreNotPainted()
    {
        {
            Formula f(latex.get(), "x+\\sqrt{y}");
            QCOMPARE(painted(f.root()), blank());
        }
        auto f = laid("ab");
        MyNode *b = f->item(1);
        // Only b loses its record; a must still be painted exactly as before.
        delete b->tag;
        b->tag = nullptr;
        QImage expected = blank();
        {
            QPainter p(&expected);
            p.setPen(Qt::black);
            drawCentred(p, "a", true, false, ox, oy);
        }
        QCOMPARE(painted(f->root()), expected);
    }
};

// Fonts and text painting need a GUI application object, which this main creates. The moc output
// is included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestLaTeXPaint)
#include "tst_latexpaint.moc"
