// Hostile LaTeX input through the whole pipeline (parse, layout, paint, walk,
// hit tests, freeing): random texts, the deepest nesting the parser takes and
// beyond, and long chains of commands that hand on their arguments.
#include "latexfixture.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

using namespace fixture;

namespace {

// Every node of a tree, parents first.
QVector<MyNode *> allNodes(MyNode *root)
{
    QVector<MyNode *> out;
    QVector<MyNode *> todo{root};
    while (!todo.isEmpty()) {
        MyNode *n = todo.takeLast();
        out.append(n);
        if (QVector<MyNode *> *kids = nodeChildren(n))
            todo += *kids;
    }
    return out;
}

QString repeated(const QString &s, int n)
{
    QString out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

class TestLaTeXHostile : public QObject {
    Q_OBJECT
    std::unique_ptr<MyLaTeX> latex = newLaTeX();
    QImage canvas{200, 120, QImage::Format_ARGB32};

    // Runs a parsed tree through layout, painting and the hit tests; a small
    // tree is laid out twice, the second time replacing every record.
    void exercise(MyNode *root, QRandomGenerator &random, bool small = false)
    {
        if (small)
            latex->layout(root, 0.5f);
        latex->layout(root, 1.0f);
        QPainter p(&canvas);
        latex->paint(&p, root, 10, 60);
        p.end();
        const float w = rec(root) ? rec(root)->width + 20 : 20;
        std::unique_ptr<CaretSize> caret(
            latex->caretAt(root, 10, 60, float(random.bounded(w)), float(random.bounded(120))));
        QVERIFY(caret->height >= 0);
        std::unique_ptr<QVector<MyNode *>> hits(latex->nodesInRect(root, 10, 60, 0, 0, w, 120));
        for (MyNode *n : allNodes(root)) {
            latexNodeX(n);
            latexNodeY(n);
        }
        QCOMPARE(latex->romanDepth, 0);
        QCOMPARE(latex->blackboardDepth, 0);
    }

    // The largest n for which the nested text parses.
    int deepestNesting(const QString &open, const QString &inner, const QString &close)
    {
        // every level takes several nesting steps of the parser
        int lo = MyParser::maxNesting / 16;
        int hi = MyParser::maxNesting / 8;
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            Formula f(latex.get(), repeated(open, mid) + inner + repeated(close, mid));
            if (f.ok() && f.result->end == mid * (open.size() + close.size()) + inner.size())
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    }

private slots:
    void randomTexts()
    {
        const QStringList pieces{
            "x",      "2",      "+",         "=",      "^",          "_",        "{",           "}",
            "&",      "\\\\",   "\\frac",    "\\sqrt", "[",          "]",        "\\left(",     "\\right)",
            "\\left\\{", "\\right.", "\\left|", "\\right\\|", "\\begin{pmatrix}", "\\end{pmatrix}",
            "\\begin{array}{c*}", "\\end{array}", "\\not", "\\mathrm", "\\mathbb", "\\alpha", "\\quad",
            "\\cdot", "\\times", "\\div", "\\foo", "\\", " ", "(", ")", "|", "\\begin", "\\end", "{cases}",
            "\\right", "//", "/*", "."};
        QRandomGenerator random(2025);
        int parsed = 0;
        for (int round = 0; round < 300; ++round) {
            QString text;
            const int count = random.bounded(1, 40);
            for (int k = 0; k < count; ++k)
                text += pieces.at(random.bounded(pieces.size()));
            Formula f(latex.get(), text);
            // a parse fails with no tree or ends inside the text
            if (!f.ok()) {
                QVERIFY2(!f.root(), qPrintable(text));
                continue;
            }
            QVERIFY2(!f.items().isEmpty() && f.result->end <= text.size(), qPrintable(text));
            ++parsed;
            exercise(f.root(), random, true);
            if (QTest::currentTestFailed())
                qWarning() << "failed on" << text;
        }
        QVERIFY(parsed > 150); // the pieces make mostly valid texts
    }

    void randomCharacters()
    {
        QRandomGenerator random(7);
        for (int round = 0; round < 200; ++round) {
            QString text;
            const int count = random.bounded(1, 60);
            for (int k = 0; k < count; ++k)
                text += QChar(random.bounded(2) ? random.bounded(0x20, 0x7F) : random.bounded(0x80, 0x3000));
            Formula f(latex.get(), text);
            if (f.ok())
                exercise(f.root(), random, true);
            else
                QVERIFY(!f.root());
        }
    }

    void deepestNesting_data()
    {
        // the shape whose levels take the most layout steps
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("close");
        QTest::newRow("fractions") << "\\frac{" << "y" << "}{z}";
    }

    void deepestNesting()
    {
        QFETCH(QString, open);
        QFETCH(QString, inner);
        QFETCH(QString, close);
        const int n = deepestNesting(open, inner, close);
        QVERIFY(n > 100);
        {
            // the deepest tree the parser takes is laid out, painted and hit whole
            Formula f(latex.get(), repeated(open, n) + inner + repeated(close, n));
            QVERIFY(f.ok());
            QRandomGenerator random(1);
            exercise(f.root(), random);
            MyNode *innermost = findText(f.root(), inner);
            QVERIFY(rec(innermost));
            const float x = 10 + latexNodeX(innermost) + rec(innermost)->width * 0.75f;
            const float y = 60 + latexNodeY(innermost);
            std::unique_ptr<CaretSize> caret(latex->caretAt(f.root(), 10, 60, x, y));
            QCOMPARE(caret->x, 10 + latexNodeX(innermost) + rec(innermost)->width);
        }
        // one more level is refused whole
        Formula g(latex.get(), repeated(open, n + 1) + inner + repeated(close, n + 1));
        QVERIFY(!g.ok());
        QVERIFY(!g.root());
    }

    void longCommandChains_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("negations") << repeated("\\not", 1000) + "x";
        QTest::newRow("romans") << repeated("\\mathrm", 1000) + "x";
        QTest::newRow("negated romans") << repeated("\\not\\mathrm", 500) + "x";
        QTest::newRow("open roots") << repeated("\\sqrt[", 300) + "x";
        QTest::newRow("fractions") << repeated("\\frac", 1000) + "x";
        // commands whose arguments are commands with arguments, nested: each level once
        QTest::newRow("nested negated romans") << repeated("\\not\\mathrm{", 100) + "x" + repeated("}", 100);
        QTest::newRow("nested double romans") << repeated("\\mathrm\\mathrm{", 100) + "x" + repeated("}", 100);
        QTest::newRow("flat") << repeated("x^2", 600);
        QTest::newRow("columns") << repeated("a&", 500);
        QTest::newRow("rows") << repeated("a\\\\", 500);
    }

    void longCommandChains()
    {
        QFETCH(QString, text);
        Formula f(latex.get(), text);
        QVERIFY(f.ok());
        QCOMPARE(f.result->end, text.size());
        QRandomGenerator random(3);
        exercise(f.root(), random);
        QVERIFY(rec(f.root()));
    }

    void chainsAtEveryLevel()
    {
        // each level's chain stays on the stack below the next level: the levels
        // past the depth bound are left without records, and nothing else happens
        const int levels = MyLaTeX::maxDepth / MyLaTeX::maxCommandChain + 10;
        const QString text = repeated(repeated("\\not", MyLaTeX::maxCommandChain - 2) + "\\mathrm{", levels) + "x"
            + repeated("}", levels);
        Formula f(latex.get(), text);
        QVERIFY(f.ok());
        QRandomGenerator random(4);
        exercise(f.root(), random);
        QVERIFY(rec(f.item(0)));
        QVERIFY(!rec(findText(f.root(), "x")));
    }
};

QTEST_MAIN(TestLaTeXHostile)
#include "tst_latexhostile.moc"
