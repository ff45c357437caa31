// LaTeX layout: the fonts, text measuring, item lists as tables with scripts,
// brackets, environments and groups, and the layout of the commands.
#include "latexfixture.h"

#include <QtTest>

using namespace fixture;

namespace {

// The metrics of the test font, made here rather than taken from the language.
struct Metrics {
    // Half sizes come from integer division, as fontsAndSizes expects of the code under test: 32
    // pixels give 16, and 33 also give 16.
    QFontMetrics normal{font(pixelSize, false)};
    QFontMetrics script{font(pixelSize / 2, false)};
    QFontMetrics italic{font(pixelSize, true)};
    QFontMetrics italicScript{font(pixelSize / 2, true)};

    // Static, since the member initializers above call it while the object is still being built.
    static QFont font(int size, bool italic)
    {
        QFont f(family());
        f.setPixelSize(size);
        f.setItalic(italic);
        return f;
    }
    // Returned as float because the records hold floats and QCOMPARE wants both sides of one type;
    // it also keeps later halves and thirds from being cut to whole pixels.
    float h() const { return normal.height(); }
    float hs() const { return script.height(); }
    float w(const QFontMetrics &m, const QString &s) const { return m.horizontalAdvance(s); }
    // The advance of an italic O is a unit of spacing: a fifth of it separates a base from its
    // scripts, and a whole one is added to the width of a fraction.
    float O() const { return italic.horizontalAdvance('O'); }
};

// Every record of a tree, in document order.
QStringList records(MyNode *n)
{
    QStringList out;
    // A node without a record still adds a "-", so two trees of the same shape give lists of equal
    // length and a record that only one of them has shows up as a difference.
    if (MyLaTeXTag *r = rec(n))
        out << r->debugText();
    else
        out << "-";
    if (QVector<MyNode *> *kids = nodeChildren(n))
        for (MyNode *c : *kids)
            out += records(c);
    return out;
}

// The item of a list whose text holds the given single character text.
MyNode *itemOf(MyNode *text)
{
    // Climbs until the parent is a list, or stops at the topmost node if there is none; null gives
    // null. For the b in x^{a^b} this yields the whole script item ^b, whose record holds the
    // script's placement, not the record of the letter.
    MyNode *n = text;
    while (n && n->parent && n->parent->kind != MyNodeKind::List)
        n = n->parent;
    return n;
}

} // namespace

// Each test lays out a short text and compares the records on its nodes with numbers worked out
// from Metrics. Qt Test runs all test functions on one object, so they share latex and its fonts;
// a test that needs another setup makes its own MyLaTeX and leaves the shared one alone.
class TestLaTeXLayout : public QObject {
    Q_OBJECT
    std::unique_ptr<MyLaTeX> latex = newLaTeX();
    Metrics m;

    // The caller must keep the returned formula while it uses any record: the records are
    // destroyed together with the tree.
    std::unique_ptr<Formula> laid(const QString &text) { return laidOut(latex.get(), text); }

    // Lays out the command item at i on its own, from a fresh record as the list does.
    int layoutCommand(Formula &f, int i)
    {
        latex->layout(f.item(i), 1.0f);
        // Arguments are later items of the same list, not children of the command, so the list and
        // the index are passed along. The result is the index of the first item not consumed: 3
        // for \frac{a}{b} at index 0, 1 for a command without arguments.
        return latex->layoutNode(f.item(i), &f.items(), i);
    }

private slots:
    void fontsAndSizes()
    {
        QCOMPARE(latex->normalFont->pixelSize(), 32);
        QCOMPARE(latex->scriptFont->pixelSize(), 16);
        QVERIFY(latex->italicNormalFont->italic() && latex->italicScriptFont->italic());
        QVERIFY(!latex->normalFont->italic() && !latex->scriptFont->italic());
        QCOMPARE(latex->height(1.0f), m.h());
        QCOMPARE(latex->height(0.9f), m.hs()); // only above 0.9 is the normal size
        QCOMPARE(latex->ascent(0.5f), float(m.script.ascent()));
        // The scale only chooses between two fonts and does not stretch them, so 2.0 gives the
        // plain descent of the normal font.
        QCOMPARE(latex->descent(2.0f), float(m.normal.descent()));
        QCOMPARE(latex->brush->color(), QColor(Qt::black));

        MyLaTeX odd;
        odd.init();
        odd.setFont(family(), 33, Qt::red);
        QCOMPARE(odd.scriptFont->pixelSize(), 16); // half, cut toward zero
        QCOMPARE(odd.brush->color(), QColor(Qt::red));
    }

    void nothingIsLaidOutWithoutAFont()
    {
        MyLaTeX bare;
        bare.init();
        // Declared after bare, so it is destroyed first, while the MyLaTeX it was given still
        // exists.
        Formula f(&bare, "\\frac{a}{b}");
        bare.layout(f.root(), 1);
        QVERIFY(!rec(f.root()));
    }

    void measuring_data()
    {
        QTest::addColumn<QString>("text");
        // The leaf is looked up by its text, because in a row such as a^x the record of interest
        // is not the first one.
        QTest::addColumn<QString>("leaf");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("small");
        QTest::newRow("letter") << "x" << "x" << true << false;
        QTest::newRow("digit upright") << "1" << "1" << false << false;
        QTest::newRow("symbol upright") << "+" << "+" << false << false;
        QTest::newRow("script letter") << "a^x" << "x" << true << true;
        QTest::newRow("script digit") << "a_2" << "2" << false << true;
    }

    void measuring()
    {
        QFETCH(QString, text);
        QFETCH(QString, leaf);
        QFETCH(bool, italic);
        QFETCH(bool, small);
        auto f = laid(text);
        const QFontMetrics &fm = small ? (italic ? m.italicScript : m.script) : (italic ? m.italic : m.normal);
        MyLaTeXTag *r = rec(findText(f->root(), leaf));
        QCOMPARE(r->width, m.w(fm, leaf));
        // Extents are measured from a centre line, half the line height each way, not as ascent
        // and descent from a baseline.
        QCOMPARE(r->above, fm.height() * 0.5f);
        QCOMPARE(r->below, fm.height() * 0.5f);
        QCOMPARE(r->scale, small ? 0.5f : 1.0f);
    }

    void scripts()
    {
        {
            auto f = laid("x^2");
            const float wx = m.w(m.italic, "x");
            MyLaTeXTag *x = rec(f->item(0));
            QCOMPARE(x->dx, 0.0f);
            QCOMPARE(x->mode, int(LaTeXMode::Normal));
            // The mark and its argument form one item, so x^2 has two items and the script's
            // record covers the whole ^2.
            MyLaTeXTag *s = rec(f->item(1));
            QCOMPARE(s->mode, int(LaTeXMode::Superscript));
            QCOMPARE(rec(findText(f->root(), "2"))->scale, 0.5f);
            QCOMPARE(s->width, m.w(m.script, "2"));
            QCOMPARE(s->dx, wx + m.O() / 5);
            QCOMPARE(s->dy, -m.h() * 0.5f); // its own below is smaller
            QCOMPARE(rec(f->root())->width, wx + m.O() / 5 + s->width);
            // the list's extents take in the raised script
            QCOMPARE(rec(f->root())->above, qMax(m.h() * 0.5f, s->above - s->dy));
        }
        {
            // both scripts start at the right edge of x
            auto f = laid("x_1^2");
            const float start = m.w(m.italic, "x") + m.O() / 5;
            MyLaTeXTag *sub = rec(f->item(1));
            MyLaTeXTag *sup = rec(f->item(2));
            QCOMPARE(sub->mode, int(LaTeXMode::Subscript));
            QCOMPARE(sub->dx, start);
            QCOMPARE(sup->dx, start);
            QCOMPARE(sub->dy, m.h() * 0.5f);
            // The scripts share one start, so only the wider one counts towards the width, not
            // their sum.
            QCOMPARE(rec(f->root())->width, start + qMax(sub->width, sup->width));
        }
        {
            // a script inside a script: a quarter of the size, still the script fonts, half the gap
            auto f = laid("x^{a^b}");
            MyNode *b = findText(f->root(), "b");
            QCOMPARE(rec(b)->scale, 0.25f);
            QCOMPARE(rec(b)->width, m.w(m.italicScript, "b"));
            MyLaTeXTag *inner = rec(itemOf(b));
            // Gap and raise follow the scale of the list that holds the script, here 0.5, and not
            // the 0.25 of the script itself. The gap is thus a tenth of an O.
            QCOMPARE(inner->dx, m.w(m.italicScript, "a") + m.O() * 0.5f / 5);
            QCOMPARE(inner->dy, -m.hs() * 0.5f);
        }
    }

    void tables()
    {
        auto f = laid("a&b\\\\c&d");
        const float h = m.italic.height();
        // A column is as wide as its widest cell, and the next one starts right there with no gap
        // between them.
        const float col0 = qMax(m.w(m.italic, "a"), m.w(m.italic, "c"));
        // Separators are items too: a, &, b, \\, c, &, d are items 0 to 6, which puts the cells at
        // the even indexes.
        MyNode *a = f->item(0), *b = f->item(2), *c = f->item(4), *d = f->item(6);
        QCOMPARE(rec(a)->dx, 0.0f);
        QCOMPARE(rec(c)->dx, 0.0f);
        QCOMPARE(rec(b)->dx, col0);
        QCOMPARE(rec(d)->dx, col0);
        QCOMPARE(rec(f->root())->width, col0 + qMax(m.w(m.italic, "b"), m.w(m.italic, "d")));
        // two rows of one line height each, centred on the list's centre line
        QCOMPARE(rec(f->root())->above, h);
        QCOMPARE(rec(f->root())->below, h);
        // offsetY() joins the item's own shift with that of its row. Two rows of height h span -h
        // to h, so their centre lines lie at -h/2 and h/2.
        QCOMPARE(rec(a)->offsetY(), -h * 0.5f);
        QCOMPARE(rec(d)->offsetY(), h * 0.5f);
        // the breaks are laid out but placed nowhere
        QCOMPARE(rec(f->item(1))->dx, 0.0f);
    }

    void columnsPastAnEmptyColumn()
    {
        // the middle column holds nothing: the columns after it take no width
        auto f = laid("a&&b");
        const float wa = m.w(m.italic, "a");
        QCOMPARE(rec(f->item(3))->dx, wa);
        QCOMPARE(rec(f->root())->width, wa);
        auto g = laid("a&&b\\\\c&&d");
        // The second row adds c, & and & at 5 to 7, so d is item 8. The first column is now the
        // wider of a and c, and d starts at its end.
        QCOMPARE(rec(g->item(8))->dx, qMax(wa, m.w(m.italic, "c")));
    }

    void argumentsMoveWithTheirCommand()
    {
        // in the second cell of the second row, a fraction's parts and a root's
        // radicand keep their place at the command
        auto f = laid("\\begin{pmatrix}a&b\\\\c&\\frac{x}{y}\\end{pmatrix}");
        // Child 2 of the environment is the list between \begin and \end. Its items are a, &, b,
        // \\, c, &, \frac, x and y, so the parts of the fraction at 7 and 8 are siblings of the
        // command at 6 and have to be moved along with it into its cell.
        QVector<MyNode *> &items = *nodeChildren(child(child(f->item(0), 0), 2));
        MyLaTeXTag *frac = rec(items.at(6));
        MyLaTeXTag *num = rec(items.at(7));
        MyLaTeXTag *den = rec(items.at(8));
        QCOMPARE(frac->dx, qMax(m.w(m.italic, "a"), m.w(m.italic, "c")));
        QCOMPARE(num->dx, frac->dx + (frac->width - num->width) * 0.5f);
        // The lower edge of the numerator rests on the centre line of the command, and the upper
        // edge of the denominator hangs from it.
        QCOMPARE(num->offsetY(), frac->offsetY() - num->below);
        QCOMPARE(den->offsetY(), frac->offsetY() + den->above);

        auto g = laid("\\begin{pmatrix}a\\\\b&\\sqrt{x}\\end{pmatrix}");
        QVector<MyNode *> &list = *nodeChildren(child(child(g->item(0), 0), 2));
        MyLaTeXTag *root = rec(list.at(4));
        MyLaTeXTag *radicand = rec(list.at(5));
        // Without an index the radicand starts one W to the right of the command, which leaves
        // room for the root sign.
        QCOMPARE(radicand->dx, root->dx + m.w(m.italic, "W"));
        QCOMPARE(radicand->offsetY(), root->offsetY());
    }

    void emptyLists()
    {
        auto f = laid("{}");
        QCOMPARE(rec(f->item(0))->width, 0.0f);
        // The height comes from the font and not from the contents, so an empty list still takes
        // up a full line.
        QCOMPARE(rec(f->item(0))->above, m.h() * 0.5f);
        QCOMPARE(rec(f->item(0))->below, m.h() * 0.5f);
        auto g = laid("\\left(\\right)");
        QCOMPARE(rec(g->item(0))->width, 2.0f * m.w(m.normal, "m"));
    }

    void groups()
    {
        auto f = laid("\\left(x\\right)");
        MyNode *group = child(f->item(0), 0);
        const float wm = m.w(m.normal, "m");
        const float wx = m.w(m.italic, "x");
        QCOMPARE(rec(group)->width, wx + 2 * wm);
        QCOMPARE(rec(child(group, 2))->dx, wm);
        // Children 1 and 4 are the delimiters and child 2 is the content. A delimiter has a fixed
        // width but copies the extents of the group, so it grows with what it encloses.
        for (int k : {1, 4}) {
            MyLaTeXTag *d = rec(child(group, k));
            QCOMPARE(d->scale, 1.0f);
            QCOMPARE(d->width, wm);
            QCOMPARE(d->above, rec(group)->above);
            QCOMPARE(d->below, rec(group)->below);
        }
        QCOMPARE(rec(child(group, 4))->dx, wx + wm);
        // a group in a script keeps delimiters of the normal size
        auto g = laid("a^{\\left[b\\right]}");
        // The steps lead from the script item through its braced argument and the list inside to
        // the first item there, and from that to its group.
        MyNode *inner = child(child(child(child(child(g->item(1), 0), 1), 1), 0), 0);
        QCOMPARE(rec(child(inner, 1))->scale, 1.0f);
        QCOMPARE(rec(child(inner, 1))->width, wm);
    }

    void environmentsLayOutAlike()
    {
        auto cases = laid("\\begin{cases}a&b\\\\\\frac{c}{d}\\end{cases}");
        auto matrix = laid("\\begin{pmatrix}a&b\\\\\\frac{c}{d}\\end{pmatrix}");
        // The compared text holds position, size and mode but not the name of the environment, so
        // the two trees can match exactly.
        QCOMPARE(records(cases->root()), records(matrix->root()));
        // The environment is just as wide as its inner list: its brackets add nothing to the
        // width.
        QCOMPARE(rec(cases->item(0))->width, rec(child(child(cases->item(0), 0), 2))->width);
    }

    void fraction()
    {
        auto f = laid("\\frac{a}{b}");
        QCOMPARE(f->items().size(), 3);
        const float wa = m.w(m.italic, "a");
        const float wb = m.w(m.italic, "b");
        // The command is one O wider than its wider part, so half an O sticks out on each side of
        // that part.
        const float F = qMax(wa, wb) + m.O();
        MyLaTeXTag *r = rec(f->item(0));
        QCOMPARE(r->mode, int(LaTeXMode::Command));
        QCOMPARE(r->width, F);
        // Each part stands wholly on its side of the centre line, so the extent is the part's full
        // line height, not half of it.
        QCOMPARE(r->above, float(m.italic.height()));
        QCOMPARE(r->below, float(m.italic.height()));
        QCOMPARE(rec(f->root())->width, F);
        // centred over the command, a above and b below the centre line
        QCOMPARE(rec(f->item(1))->dx, (F - wa) * 0.5f);
        QCOMPARE(rec(f->item(2))->dx, (F - wb) * 0.5f);
        QCOMPARE(rec(f->item(1))->dy, -m.italic.height() * 0.5f);
        QCOMPARE(rec(f->item(2))->dy, m.italic.height() * 0.5f);
        // called on its own it consumes both parts
        QCOMPARE(layoutCommand(*f, 0), 3);

        // only a numerator at the end of the text
        auto g = laid("\\frac a");
        QCOMPARE(layoutCommand(*g, 0), 2);
        // A missing denominator still reserves a full line below the centre line. With both parts
        // missing, as in the bare \frac below, the same holds above it and the width falls to a
        // single O.
        QCOMPARE(rec(g->item(0))->below, m.h());
        QCOMPARE(rec(g->item(0))->width, m.w(m.italic, "a") + m.O());
        auto bare = laid("\\frac");
        QCOMPARE(rec(bare->item(0))->width, m.O());
        QCOMPARE(rec(bare->item(0))->above, m.h());
    }

    void roots_data()
    {
        QTest::addColumn<QString>("text");
        // The index of the first item after the root and its arguments. In \sqrt[3]{x} the
        // command, [, 3, ] and {x} are items 0 to 4, so it is 5.
        QTest::addColumn<int>("next");
        QTest::addColumn<QString>("radicand"); // its text, or none
        QTest::addColumn<QString>("index");
        QTest::newRow("radicand") << "\\sqrt{x}" << 2 << "x" << "";
        QTest::newRow("index") << "\\sqrt[3]{x}" << 5 << "x" << "3";
        QTest::newRow("index of two") << "\\sqrt[n+1]{x}" << 7 << "x" << "n+1";
        QTest::newRow("index, no radicand") << "\\sqrt[3]" << 4 << "" << "3";
        // Without a closing bracket there is no index: the [ alone becomes the radicand, and the 3
        // stays behind as an ordinary item.
        QTest::newRow("unclosed index") << "\\sqrt[3" << 2 << "[" << "";
        QTest::newRow("nothing") << "\\sqrt" << 1 << "" << "";
    }

    void roots()
    {
        QFETCH(QString, text);
        QFETCH(int, next);
        QFETCH(QString, radicand);
        QFETCH(QString, index);
        auto f = laid(text);
        QCOMPARE(layoutCommand(*f, 0), next);
        MyLaTeXTag *r = rec(f->item(0));
        const float h = m.h();
        const float W = m.w(m.italic, "W");
        // S adds up the widths of the index items. With no index the loop does not run, and both
        // values stay 0.
        float S = 0;
        float indexAbove = 0;
        for (QChar c : index) {
            MyNode *it = itemOf(findText(f->root(), c));
            MyLaTeXTag *t = rec(it);
            QCOMPARE(t->scale, 0.5f);
            QCOMPARE(t->dx, W * 0.5f + S);
            QCOMPARE(t->dy, -h * 0.5f);
            // The index is raised by half a line and then counted with its full height: for h = 40
            // and an item of 10 above and 10 below this gives 40.
            indexAbove = qMax(indexAbove, h * 0.5f + t->above + t->below);
            S += t->width;
        }
        if (!index.isEmpty()) {
            // the brackets are never laid out
            QVERIFY(!rec(f->item(1)));
            // The closing bracket is the last consumed item, or the one before it when a radicand
            // follows: 5 - 2 and 4 - 1 both give item 3.
            QVERIFY(!rec(f->item(next - (radicand.isEmpty() ? 1 : 2))));
        }
        QCOMPARE(r->below, h * 0.5f);
        if (radicand.isEmpty()) {
            QCOMPARE(r->width, S + W * 1.5f);
            QCOMPARE(r->above, indexAbove);
        } else {
            MyLaTeXTag *t = rec(f->item(next - 1));
            QCOMPARE(t->dx, S + W);
            QCOMPARE(r->width, S + W + t->width + W * 0.5f);
            // the upper stroke clears the radicand
            QCOMPARE(r->above, qMax(indexAbove, t->above + 1));
        }
        // the outline spans the box, its top stroke at the top
        QCOMPARE(r->paths.size(), 1);
        const QRectF outline = r->paths.first().boundingRect();
        // The sign starts at S, while the index runs from W/2 to W/2 + S, so the index reaches
        // half a W over the start of the sign.
        QCOMPARE(outline.left(), double(S));
        // without a radicand the sign still spans a gap of W past its box
        QCOMPARE(outline.right(), double(S + W * 1.5f + (radicand.isEmpty() ? W : rec(f->item(next - 1))->width)));
        QCOMPARE(outline.top(), -double(r->above));
        QCOMPARE(outline.bottom(), double(r->below) + 1);
    }

    void romanArguments()
    {
        // the command takes the size of its argument, which sits at its origin
        auto f = laid("y\\mathrm{d}x");
        const float wy = m.w(m.italic, "y");
        // The expected width uses the italic font although the command is \mathrm: the argument is
        // measured as it would be without the command.
        const float wd = m.w(m.italic, "d");
        MyLaTeXTag *r = rec(f->item(1));
        QCOMPARE(r->width, wd);
        QCOMPARE(r->above, m.italic.height() * 0.5f);
        // Command and argument lie on top of each other and their width counts once, so the x that
        // follows starts at wy + wd.
        QCOMPARE(rec(f->item(2))->dx, r->dx);
        QCOMPARE(rec(f->item(3))->dx, wy + wd);
        QCOMPARE(layoutCommand(*f, 1), 3);
        auto g = laid("\\mathbb");
        QCOMPARE(layoutCommand(*g, 0), 1);
        QCOMPARE(rec(g->item(0))->width, 0.0f);
    }

    void negation()
    {
        {
            // a negated command is laid out as a command
            auto f = laid("\\not\\in x");
            MyLaTeXTag *r = rec(f->item(0));
            // U+0338 is Unicode's combining long solidus overlay. The record of \not holds the
            // stroke and takes its width from the item it negates.
            QCOMPARE(r->glyph, QString(QChar(0x0338)));
            QCOMPARE(r->width, m.w(m.italic, "∈"));
            QCOMPARE(rec(f->item(1))->glyph, QString("∈"));
            // The x starts one width of the symbol further on, not two: \not and the command it
            // negates share the same space.
            QCOMPARE(rec(f->item(2))->dx, r->width);
            QCOMPARE(layoutCommand(*f, 0), 2);
        }
        {
            auto f = laid("\\not=");
            QCOMPARE(rec(f->item(0))->width, m.w(m.normal, "="));
            QCOMPARE(rec(f->item(0))->dy, 0.0f);
        }
        {
            // a negated command takes its arguments with it, placed once
            auto f = laid("\\not\\frac{a}{b}c");
            MyLaTeXTag *frac = rec(f->item(1));
            QCOMPARE(rec(f->item(0))->width, frac->width);
            QCOMPARE(rec(f->item(2))->dy, -rec(f->item(2))->below);
            QCOMPARE(rec(f->item(4))->dx, frac->width);
            // \not consumes the command after it along with that command's arguments: \not, \frac,
            // {a} and {b} are items 0 to 3, so c at 4 comes next.
            QCOMPARE(layoutCommand(*f, 0), 4);
        }
        auto g = laid("\\not");
        QCOMPARE(rec(g->item(0))->width, 0.0f);
    }

    void glyphs_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<bool>("italic");
        QTest::newRow("alpha") << "\\alpha" << "α" << true;
        QTest::newRow("varepsilon") << "\\varepsilon" << "ε" << true;
        // Gives the same character as \varepsilon; only the italic flag tells the two apart.
        QTest::newRow("epsilon upright") << "\\epsilon" << "ε" << false;
        QTest::newRow("phi upright") << "\\phi" << "φ" << false;
        QTest::newRow("Omega") << "\\Omega" << "Ω" << true;
        QTest::newRow("Phi upright") << "\\Phi" << "Φ" << false;
        QTest::newRow("word") << "\\arccot" << "arccot" << false;
        QTest::newRow("sum") << "\\sum" << "∑" << false;
        QTest::newRow("gt") << "\\gt" << ">" << false;
        QTest::newRow("oplus") << "\\oplus" << "⊕" << false;
        QTest::newRow("mid") << "\\mid" << QString(QChar(0x2223)) << false;
        QTest::newRow("overline") << "\\overline" << QString(3, QChar(0x00AF)) << false;
        QTest::newRow("supsetneqq") << "\\supsetneqq" << "⫌" << false;
        // An unknown command still gets a record, with an empty glyph and so no width, and the
        // item after it starts at the same place.
        QTest::newRow("unknown") << "\\foo" << "" << false;
        QTest::newRow("case matters") << "\\Sin" << "" << false;
        QTest::newRow("empty name") << "\\" << "" << false;
    }

    void glyphs()
    {
        QFETCH(QString, command);
        QFETCH(QString, glyph);
        QFETCH(bool, italic);
        // The space ends the command name, so that x is not read as part of it. It makes no item
        // of its own, which leaves x at index 1.
        auto f = laid(command + " x");
        MyLaTeXTag *r = rec(f->item(0));
        QCOMPARE(r->glyph, glyph);
        QCOMPARE(r->italic, italic);
        // measured in the italic font whether painted italic or not
        QCOMPARE(r->width, m.w(m.italic, glyph));
        QCOMPARE(r->above, m.h() * 0.5f);
        QCOMPARE(rec(f->item(1))->dx, r->width);
        QCOMPARE(layoutCommand(*f, 0), 1);
    }

    void glyphInAScript()
    {
        auto f = laid("x^{\\alpha}");
        MyLaTeXTag *r = rec(child(child(child(child(f->item(1), 0), 1), 1), 0));
        QCOMPARE(r->scale, 0.5f);
        QCOMPARE(r->width, m.w(m.italicScript, "α"));
    }

    void operators_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("cdot") << "\\cdot";
        QTest::newRow("times") << "\\times";
        QTest::newRow("div") << "\\div";
    }

    void operators()
    {
        QFETCH(QString, command);
        // upright O wide at every size
        auto f = laid("x^{" + command + "}" + command);
        MyLaTeXTag *small = rec(child(child(child(child(f->item(1), 0), 1), 1), 0));
        MyLaTeXTag *big = rec(f->item(2));
        // The width ignores the scale, while the extents follow it: a third of the line height of
        // the font in use, not the usual half.
        QCOMPARE(small->width, m.w(m.normal, "O"));
        QCOMPARE(big->width, m.w(m.normal, "O"));
        QCOMPARE(big->above, m.h() / 3);
        QCOMPARE(small->below, m.hs() / 3);
        QVERIFY(big->glyph.isEmpty());
    }

    void quad()
    {
        auto f = laid("\\quad x^{\\quad}");
        QCOMPARE(rec(f->item(0))->width, m.w(m.normal, "m"));
        // Unlike the operators, \quad shrinks in a script: it is as wide as an m in the font of
        // its scale.
        QCOMPARE(rec(child(child(child(child(f->item(2), 0), 1), 1), 0))->width, m.w(m.script, "m"));
    }

    void debugText()
    {
        MyLaTeXTag r;
        r.dx = 1.5f;
        r.width = 10;
        r.above = 8;
        r.below = 8.25f;
        r.dy = -3;
        r.rowDy = 0.1f;
        r.mode = LaTeXMode::Command;
        // The order is dx, width, above, below, dy, rowDy and mode, where Command is 4. The text
        // starts with a space, and 0.1f must print as 0.1 without the stray digits of its binary
        // value.
        QCOMPARE(r.debugText(), QString(" 1.5, 10, 8, 8.25, -3, 0.1, 4"));
        QCOMPARE(r.offsetY(), -2.9f);
    }

    void recordsGoWithTheirTree()
    {
        int made = 0;
        int freed = 0;
        auto count = [&](MyNode *root) {
            walkParseTree(root, [&](MyNode *n, std::function<void(MyNode *)> go) {
                if (MyLaTeXTag *r = rec(n)) {
                    ++made;
                    // The lambda holds a reference to freed, so the counter is declared outside
                    // the block below and outlives the tree and its records.
                    connect(r, &QObject::destroyed, [&freed] { ++freed; });
                }
                if (QVector<MyNode *> *kids = nodeChildren(n))
                    for (MyNode *c : *kids)
                        go(c);
            });
        };
        {
            auto f = laid("\\sqrt[3]{\\frac{a}{b}}+\\left(x^2\\right)");
            count(f->root());
            // Makes sure that there were records to count; otherwise the comparisons below could
            // pass as 0 == 0.
            QVERIFY(made > 20);
            // laying out again replaces every record
            latex->layout(f->root(), 1);
            // The old records must be gone by the time layout() returns. Deletion put off to the
            // event loop would fail here.
            QCOMPARE(freed, made);
            // The old records are done with, so both counters start again and count() connects to
            // the new ones. Leaving the block frees the formula, which must take exactly these
            // with it.
            made = freed = 0;
            count(f->root());
        }
        QCOMPARE(freed, made);
    }
};

// Creates the application object before the test object, which the font metrics held as members of
// the test class depend on.
QTEST_MAIN(TestLaTeXLayout)
#include "tst_latexlayout.moc"
