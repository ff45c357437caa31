// Markup painting: what the walk hands to the five callbacks, in which order and where. Every
// expected length comes from the metrics of the font the unit is drawn in.
#include "layoutfixture.h"

using namespace layoutfixture;

namespace {

using namespace diagramtest;

// The callbacks of one painting, each as one line: "text a 0 0", "fill 1 1 9 9 r g b a",
// "line ...", "frame ...", "grid ...".
struct Recorder {
    QStringList calls;
    bool parsed = false;

    static QString corners(int x1, int y1, int x2, int y2) { return QString("%1 %2 %3 %4").arg(x1).arg(y1).arg(x2).arg(y2); }

    void paint(const QString &markup, Note *note = nullptr)
    {
        parsed = OxTextML::instance()->paintText(
            markup, note,
            [this](OxTextFeature *, int x, int y, const QString &s) {
                calls << QString("text %1 %2 %3").arg(s == "\n" ? QString("LF") : s).arg(x).arg(y);
            },
            [this](OxTextFeature *, int x1, int y1, int x2, int y2) { calls << "line " + corners(x1, y1, x2, y2); },
            [this](OxTextFeature *, int x1, int y1, int x2, int y2, QColor *c) {
                calls << "fill " + corners(x1, y1, x2, y2)
                             + QString(" %1 %2 %3 %4").arg(c->red()).arg(c->green()).arg(c->blue()).arg(c->alpha());
            },
            [this](OxTextFeature *, int x1, int y1, int x2, int y2) { calls << "frame " + corners(x1, y1, x2, y2); },
            [this](OxTextFeature *, int x1, int y1, int x2, int y2) { calls << "grid " + corners(x1, y1, x2, y2); });
    }

    // The kinds alone, in order.
    QStringList kinds() const
    {
        QStringList out;
        for (const QString &c : calls)
            out << c.section(' ', 0, 0);
        return out;
    }
};

struct Fresh {
    Doc doc;
    Fresh() { styleDocument(); }
};

} // namespace

class TestMarkupPaint : public QObject {
    Q_OBJECT
private slots:
    // Every character of a run is handed over on its own, at its left edge and its line's
    // top; a line feed too, at the end of its line.
    void charactersOfARun_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QStringList>("lines"); // the characters handed over, line by line
        QTest::newRow("two letters") << "ab" << QStringList{"ab"};
        QTest::newRow("line feed ends its line") << "a\nb" << QStringList{"a\n", "b"};
        QTest::newRow("escaped braces and backslash") << "\\{x\\}\\\\" << QStringList{"{x}\\"};
        QTest::newRow("markers give nothing") << "\\^ab\\$" << QStringList{"ab"};
        QTest::newRow("return and tab") << "a\rb\tc" << QStringList{"a\rb\tc"};
        QTest::newRow("trailing line feed") << "a\n" << QStringList{"a\n"};
        QTest::newRow("CJK") << QString::fromUtf8("你好\n世界") << QStringList{QString::fromUtf8("你好\n"), QString::fromUtf8("世界")};
    }
    void charactersOfARun()
    {
        QFETCH(QString, markup);
        QFETCH(QStringList, lines);
        Fresh f;
        Recorder r;
        r.paint(markup);
        QVERIFY(r.parsed);
        const QFontMetrics m = testMetrics();
        QStringList expected;
        int y = 0;
        for (const QString &line : lines) {
            int x = 0;
            for (QChar c : line) {
                expected << QString("text %1 %2 %3").arg(c == '\n' ? QString("LF") : QString(c)).arg(x).arg(y);
                x += advance(m, QString(c)) * (c != '\r');
            }
            y += m.height();
        }
        QCOMPARE(r.calls, expected);
    }

    void twoLettersAtTheStart()
    {
        Fresh f;
        Recorder r;
        r.paint("ab");
        QCOMPARE(r.calls, (QStringList{"text a 0 0", QString("text b %1 0").arg(testMetrics().horizontalAdvance('a'))}));
    }

    void textThatDoesNotParseCallsNothing_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::newRow("open table") << "\\<table>{a";
        QTest::newRow("stray brace") << "a}";
        QTest::newRow("empty") << "";
    }
    void textThatDoesNotParseCallsNothing()
    {
        QFETCH(QString, markup);
        Fresh f;
        Recorder r;
        r.paint(markup);
        QVERIFY(!r.parsed);
        QVERIFY(r.calls.isEmpty());
    }

    // The placeholder of an include in the text colour; none when the include shows an element.
    void includeWithoutElementIsABox()
    {
        Fresh f;
        Note *note = f.doc.note();
        NoteRef *ref = f.doc.noteRef(note);
        const int wx = testMetrics().horizontalAdvance('x');
        Recorder r;
        r.paint("x\\<inc:\"pic\">", note);
        QCOMPARE(r.calls.mid(1), (QStringList{QString("fill %1 0 %2 100 10 20 30 255").arg(wx).arg(wx + 100)}));

        Container *record = f.doc.util.createContainer(ref);
        record->setId("pic");
        r = Recorder();
        r.paint("x\\<inc:\"pic\">", note);
        QCOMPARE(r.kinds(), (QStringList{"text", "fill"})); // a record without element
        ShapeRef *shown = f.doc.shapeRef(f.doc.shape());
        shown->setBound(new Rect(0, 0, 80, 30));
        record->setNode(shown);
        r = Recorder();
        r.paint("x\\<inc:\"pic\">", note);
        QCOMPARE(r.kinds(), (QStringList{"text"}));
    }

    // One row of two cells: background, first cell, a, next cell, b, one vertical grid line,
    // the frame. margin 0, border 1 and grid 1 give an inset of 1 and a gap of 1.
    void tableOfOneRow()
    {
        Fresh f;
        Recorder r;
        r.paint("\\<table>{a\\<,>b}");
        const QFontMetrics m = testMetrics();
        const int wa = m.horizontalAdvance('a');
        const int wb = m.horizontalAdvance('b');
        const int h = m.height();
        const int right = 1 + wa + 1 + wb + 1;
        const int bottom = 1 + h + 1;
        const QString bg = " 1 2 3 0"; // the document's background, transparent
        QCOMPARE(r.calls, (QStringList{
                              QString("fill 1 1 %1 %2").arg(right - 1).arg(bottom - 1) + bg,
                              QString("fill 1 1 %1 %2").arg(1 + wa).arg(1 + h) + bg,
                              "text a 1 1",
                              QString("fill %1 1 %2 %3").arg(wa + 2).arg(wa + 2 + wb).arg(1 + h) + bg,
                              QString("text b %1 1").arg(wa + 2),
                              QString("grid %1 1 %1 %2").arg(wa + 2).arg(bottom - 1),
                              QString("frame 0 0 %1 %2").arg(right).arg(bottom),
                          }));
    }

    // Order within a table: background, cells with their contents, outline connectors, the
    // horizontal then the vertical grid lines, the frame. A style mark opening a row gets no
    // cell of its own: the row's first cell takes the style of the unit after it.
    void tableCallbackOrder_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("two rows") << "\\<table>{a\\<;>b}"
                                  << QStringList{"fill", "fill", "text", "fill", "text", "grid", "frame"};
        QTest::newRow("two by two") << "\\<table>{a\\<,>b\\<;>c\\<,>d}"
                                    << QStringList{"fill", "fill", "text", "fill", "text", "fill", "text", "fill",
                                                   "text", "grid", "grid", "frame"};
        QTest::newRow("outline") << "\\<table>{a\\<;>\\<*>b}"
                                 << QStringList{"fill", "fill", "text", "fill", "text", "line", "line", "grid", "frame"};
        QTest::newRow("style mark first") << "\\<table>{\\<.bold:true>a}"
                                          << QStringList{"fill", "fill", "text", "frame"};
        QTest::newRow("empty") << "\\<table>{}" << QStringList{"fill", "frame"};
        QTest::newRow("text around") << "x\\<table>{a}y"
                                     << QStringList{"text", "fill", "fill", "text", "frame", "text"};
    }
    void tableCallbackOrder()
    {
        QFETCH(QString, markup);
        QFETCH(QStringList, kinds);
        Fresh f;
        Recorder r;
        r.paint(markup);
        QCOMPARE(r.kinds(), kinds);
    }

    // A row hung under the one before: down the middle of the parent level's indentation from
    // below the parent row to the row's middle, then a stub of 15 to its indented content.
    void outlineConnectors()
    {
        Fresh f;
        LaidOut l = layOut("\\<table>{a\\<;>\\<*>b}");
        const OxTreeNode *parent = l.table()->tree->children->at(0);
        const OxTreeNode *row = parent->children->at(0);
        Recorder r;
        r.paint("\\<table>{a\\<;>\\<*>b}");
        const int xl = row->x + 15;
        const int ym = row->y + row->extent / 2;
        const QStringList lines = r.calls.filter(QRegularExpression("^line "));
        QCOMPARE(lines, (QStringList{"line " + Recorder::corners(xl, parent->y + parent->extent, xl, ym),
                                     "line " + Recorder::corners(xl, ym, xl + 15, ym)}));
    }

    // Structures as deep as the parser takes them paint, every character handed over once.
    void deepStructuresPaint_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("connectors");
        const int blocks = com::vorlen::lang::parser::MyParser::maxNesting / 16;
        QTest::newRow("nested blocks") << QString("{").repeated(blocks) + "xy" + QString("}").repeated(blocks) << 2 << 0;
        QTest::newRow("nested tables") << QString("\\<table>{").repeated(blocks / 2) + "xy" + QString("}").repeated(blocks / 2) << 2 << 0;
        QString outline = "\\<table>{a";
        for (int level = 1; level <= 300; ++level)
            outline += "\\<;>\\<" + QString("*").repeated(level) + ">b";
        QTest::newRow("outline 300 levels deep") << outline + "}" << 301 << 600;
    }
    void deepStructuresPaint()
    {
        QFETCH(QString, markup);
        QFETCH(int, characters);
        QFETCH(int, connectors);
        Fresh f;
        Recorder r;
        r.paint(markup);
        QVERIFY(r.parsed);
        QCOMPARE(r.kinds().count("text"), characters);
        QCOMPARE(r.kinds().count("line"), connectors);
    }

    // A table after text on its line has its frame origin where it starts.
    void tableFrameFollowsTheText()
    {
        Fresh f;
        Recorder r;
        r.paint("xy\\<table>{a}");
        const QFontMetrics m = testMetrics();
        const int left = m.horizontalAdvance('x') + m.horizontalAdvance('y');
        QCOMPARE(r.calls.filter(QRegularExpression("^text a")), (QStringList{QString("text a %1 1").arg(left + 1)}));
        QVERIFY(r.calls.last().startsWith(QString("frame %1 0 ").arg(left)));
    }
};

QTEST_MAIN(TestMarkupPaint)
#include "tst_markuppaint.moc"
