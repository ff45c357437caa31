// Note painting and measuring: plain text wrapped, aligned and handed to the line hooks, markup
// text through the markup walk, frames, hooks, and bounds fitted to the painted lines. Expected
// pictures and positions come from the metrics of the fonts in use.
#include "canvas/geometry/elementgeometry.h"
#include "canvas/painttest.h"

using namespace painttest;
using com::vorlen::utils::characterWidth;

namespace {

struct Layout {
    int x0;
    int baseline0;
    int lineHeight;
};

Layout layoutOf(const NoteRef *n, const QFontMetrics &m)
{
    const Rect *b = n->bound();
    return {b->left + Edge, b->top + Edge + (qAbs(m.ascent()) - m.descent()) / 2 + m.height() / 2, m.height() + 1};
}

// The width a painted line counts: its characters without a final line feed, plus the width of
// the line feed that ended the line before.
int paintedWidth(const QStringList &lines, int k, const QFontMetrics &m)
{
    QString t = lines.at(k);
    if (t.endsWith('\n'))
        t.chop(1);
    int w = com::vorlen::utils::textWidth(&m, t);
    if (k > 0 && lines.at(k - 1).endsWith('\n'))
        w += characterWidth(m, '\n');
    return w;
}

// The texts of the lines the line hooks received.
QStringList hookedLines(const QString &text)
{
    QStringList out;
    for (const QString &e : hooks().events) {
        if (!e.startsWith("afterLine "))
            continue;
        const int first = e.section(' ', 1, 1).toInt();
        const int last = e.section(' ', 2, 2).toInt();
        out << text.mid(first, last - first + 1);
    }
    return out;
}

QFont ownFont()
{
    QFont f("DejaVu Sans");
    f.setPixelSize(20);
    return f;
}

// The note's own style: DejaVu Sans at 20 pixels, dark red on light grey, no frame.
void giveOwnStyle(NoteRef *n)
{
    n->setUseDefaultStyle(false);
    n->setFontName("DejaVu Sans");
    n->setFontSize(20);
    n->setTextColor(new QColor(128, 0, 0, 255));
    n->setBackgroundColor(new QColor(240, 240, 240, 255));
    n->setBorder(0);
    n->setOutline(int(NoteOutline::None));
}

} // namespace

class TestNotePainter : public QObject {
    Q_OBJECT
    HookRecorder *m_recorder = nullptr;

private slots:
    void initTestCase() { m_recorder = new HookRecorder; }
    void cleanupTestCase() { delete m_recorder; }

    // "ab", line feed, "cd": two lines, the line feed ending the first.
    void plainTwoLines()
    {
        Styled s;
        NoteRef *n = s.placed(20, 30, 200, 80, "ab\ncd");
        const QImage image = notePicture(n);
        const QFontMetrics m(documentFont());
        const Layout l = layoutOf(n, m);
        const int second = l.baseline0 + l.lineHeight;
        const QString lf = QString("w%1").arg(characterWidth(m, '\n') + m.horizontalAdvance('c') + m.horizontalAdvance('d'));
        QCOMPARE(hooks().events.filter("afterLine"),
                 (QStringList{QString("afterLine 0 2 x%1 b%2 w%3 h%4").arg(l.x0).arg(l.baseline0).arg(m.horizontalAdvance("a") + m.horizontalAdvance("b")).arg(l.lineHeight - 3),
                              QString("afterLine 3 4 x%1 b%2 %3 h%4").arg(l.x0).arg(second).arg(lf).arg(l.lineHeight - 3)}));

        // the ink of each line where its font puts it, in the text colour
        const int split = l.baseline0 + m.descent();
        const QRect top = inkBox(image.copy(0, 0, image.width(), split));
        const QRect bottom = inkBox(image.copy(0, split, image.width(), image.height() - split)).translated(0, split);
        const auto show = [](const QRect &r) { return QString("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
        QVERIFY2(near(top, m.tightBoundingRect("ab").translated(l.x0, l.baseline0), 2),
                 qPrintable(show(top) + " / " + show(m.tightBoundingRect("ab").translated(l.x0, l.baseline0))));
        QVERIFY(near(bottom, m.tightBoundingRect("cd").translated(l.x0, second), 2));
        bool solid = false;
        for (int y = top.top(); y <= bottom.bottom(); ++y) {
            for (int x = top.left(); x <= qMax(top.right(), bottom.right()); ++x) {
                const QColor c = image.pixelColor(x, y);
                QVERIFY(c.blue() >= c.red() && c.red() == c.green());
                solid = solid || c == QColor(0, 0, 160);
            }
        }
        QVERIFY(solid);
    }

    // A style mark of size 30 in red: the letters in that font, each at its own advance.
    void markupLargeRed()
    {
        Styled s;
        NoteRef *n = s.placed(20, 30, 200, 80, "\\<.size:30 color:(255 0 0 255)>Hi");
        n->setTextMode(int(TextMode::OX_TEXT));
        const QImage image = notePicture(n);
        QFont big(TestFamily);
        big.setPixelSize(30);
        const QFontMetrics m(big);
        const int x = 20 + Edge;
        const int baseline = 30 + Edge + (qAbs(m.ascent()) - m.descent()) / 2 + m.height() / 2;
        const QRect expected = m.boundingRect(QChar('H')).translated(x, baseline)
                               | m.boundingRect(QChar('i')).translated(x + m.horizontalAdvance('H'), baseline);
        const QRect ink = inkBox(image);
        QVERIFY2(near(ink, expected, 2), qPrintable(QString("%1 %2 %3 %4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
        QVERIFY(ink.height() > QFontMetrics(documentFont()).tightBoundingRect("Hi").height() * 3 / 2);
        int red = 0;
        for (int yy = ink.top(); yy <= ink.bottom(); ++yy) {
            for (int xx = ink.left(); xx <= ink.right(); ++xx) {
                const QColor c = image.pixelColor(xx, yy);
                QVERIFY(c.green() == c.blue() && c.red() >= c.green());
                red += c == QColor(255, 0, 0);
            }
        }
        QVERIFY(red > 20);
    }

    // Plain notes of every kind against a picture of the lines they must paint, drawn at the
    // positions the rules give; the hooks see the same lines, and measuring counts them.
    void plainNotesPaintTheirLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fit"); // the inner width is the width of this text
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QStringList>("lines");
        const int left = int(Alignment::AlignLeft);
        const int centre = int(Alignment::AlignCenter);
        const int right = int(Alignment::AlignRight);
        QTest::newRow("wraps at the inner width") << "abcdef" << "abc" << left << false << QStringList{"abc", "def"};
        QTest::newRow("wraps a word anywhere") << "ab cd" << "ab c" << left << false << QStringList{"ab c", "d"};
        QTest::newRow("line feed ends its line") << "ab\ncd" << "abcdefgh" << left << false << QStringList{"ab\n", "cd"};
        QTest::newRow("trailing line feed opens an empty line")
            << "ab\n" << "abcdefgh" << left << false << QStringList{"ab\n", ""};
        QTest::newRow("two line feeds") << "a\n\nb" << "abcdefgh" << left << false << QStringList{"a\n", "\n", "b"};
        QTest::newRow("centred") << "ab" << "abcdefgh" << centre << false << QStringList{"ab"};
        QTest::newRow("right, after a line feed") << "ab\ncd" << "abcdefgh" << right << false << QStringList{"ab\n", "cd"};
        QTest::newRow("centred and wrapped") << "abcdef" << "abcd" << centre << false << QStringList{"abcd", "ef"};
        QTest::newRow("CJK wraps by character") << QString::fromUtf8("你好世界") << QString::fromUtf8("你好") << left << false
                                                << QStringList{QString::fromUtf8("你好"), QString::fromUtf8("世界")};
        QTest::newRow("CJK right") << QString::fromUtf8("中文\n字") << QString::fromUtf8("中文字体") << right << false
                                   << QStringList{QString::fromUtf8("中文\n"), QString::fromUtf8("字")};
        QTest::newRow("tab counts four spaces") << "a\tb" << "a    bc" << left << false << QStringList{"a\tb"};
        QTest::newRow("narrower than a character") << "ab" << "" << left << false << QStringList{"", "a", "b"};
        QTest::newRow("empty") << "" << "abc" << left << false << QStringList{};
        QTest::newRow("own style") << "abcd\ne" << "abc" << right << true << QStringList{"abc", "d\n", "e"};
    }
    void plainNotesPaintTheirLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, fit);
        QFETCH(int, alignment);
        QFETCH(bool, own);
        QFETCH(QStringList, lines);
        Styled s;
        const QFont font = own ? ownFont() : documentFont();
        const QFontMetrics m(font);
        const int inner = com::vorlen::utils::textWidth(&m, fit);
        NoteRef *n = s.placed(10, 10, inner + 2 * Edge, 150, text);
        QColor colour(0, 0, 160);
        if (own) {
            giveOwnStyle(n);
            n->setAlignment(alignment);
            colour = QColor(128, 0, 0);
        } else {
            s.root->props()->setAlignment(alignment);
        }
        const QImage actual = notePicture(n, true, QSize(300, 180));
        QCOMPARE(hookedLines(text), lines);

        QImage expected = blank(QSize(300, 180));
        QPainter p(&expected);
        if (own)
            p.fillRect(10, 10, inner + 2 * Edge, 150, QColor(240, 240, 240));
        p.setFont(font);
        p.setPen(QPen(colour, 1));
        const Layout l = layoutOf(n, m);
        for (int k = 0; k < lines.size(); ++k) {
            const int w = paintedWidth(lines, k, m);
            const int offset = alignment == int(Alignment::AlignRight)    ? inner - w
                               : alignment == int(Alignment::AlignCenter) ? (inner - w) / 2
                                                                          : 0;
            QString t = lines.at(k);
            t.replace('\t', "    ");
            p.drawText(l.x0 + offset, l.baseline0 + k * l.lineHeight, t);
        }
        p.end();
        QCOMPARE(actual, expected);

        com::vorlen::pinwell::ui::basic::measureNoteText(n);
        QCOMPARE(n->bound()->height, int(qMax(1, lines.size())) * l.lineHeight + 2 * Edge);
    }

    // Hooks: background, each line, then the note; none without fireHooks. A connection point
    // goes to the link painter and fires no node hook.
    void hooksInOrder_data()
    {
        QTest::addColumn<int>("mode"); // 0 plain, 1 markup, 2 connection point
        QTest::addColumn<bool>("fireHooks");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("plain") << 0 << true
                               << QStringList{"beforeBackground", "afterBackground", "beforeLine", "afterLine",
                                              "beforeLine", "afterLine", "afterNote", "afterGeNode"};
        QTest::newRow("plain without hooks") << 0 << false << QStringList{};
        QTest::newRow("markup") << 1 << true
                                << QStringList{"beforeBackground", "afterBackground", "afterNote", "afterGeNode"};
        QTest::newRow("markup without hooks") << 1 << false << QStringList{};
        QTest::newRow("connection point") << 2 << true
                                          << QStringList{"beforeBackground", "afterBackground", "ellipse", "ellipse",
                                                         "afterNote"};
        QTest::newRow("connection point without hooks") << 2 << false << QStringList{"ellipse", "ellipse"};
    }
    void hooksInOrder()
    {
        QFETCH(int, mode);
        QFETCH(bool, fireHooks);
        QFETCH(QStringList, events);
        Styled s;
        NoteRef *n = s.placed(20, 30, 200, 80, "ab\ncd");
        n->setTextMode(mode == 1 ? int(TextMode::OX_TEXT) : int(TextMode::PURE_TEXT));
        n->setConnector(mode == 2);
        notePicture(n, fireHooks);
        QStringList kinds;
        for (const QString &e : hooks().events)
            kinds << e.section(' ', 0, 0);
        QCOMPARE(kinds, events);
    }

    // The border is drawn around a plain note unless it is edited in place; a markup note being
    // edited gets a frame of width 3 two pixels outside its bound, in the text colour blended
    // into the background.
    void framesOfEditedNotes_data()
    {
        QTest::addColumn<bool>("markup");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QColor>("left"); // the pixel two to the left of the bound's middle
        const QColor white(255, 255, 255);
        const QColor border(0, 128, 0);
        const QColor blend(178, 178, 226); // 0.3 of (0, 0, 160) and 0.7 of white, truncated
        QTest::newRow("plain") << false << false << border;
        QTest::newRow("plain, edited") << false << true << white;
        QTest::newRow("markup") << true << false << white;
        QTest::newRow("markup, edited") << true << true << blend;
    }
    void framesOfEditedNotes()
    {
        QFETCH(bool, markup);
        QFETCH(bool, edited);
        QFETCH(QColor, left);
        Styled s;
        s.root->props()->setBorder(4);
        NoteRef *n = s.placed(40, 40, 100, 60, "ab");
        n->setTextMode(markup ? int(TextMode::OX_TEXT) : int(TextMode::PURE_TEXT));
        if (edited)
            s.root->setEditingNoteRef(n);
        const QImage image = notePicture(n);
        QCOMPARE(image.pixelColor(38, 70), left);
        QVERIFY(hooks().events.contains("afterNote"));
    }

    // Only a note of its own style fills its background; a markup text that does not parse
    // leaves the note with its background alone.
    void backgrounds_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("textShows");
        QTest::newRow("default style") << false << 0 << "" << false << false;
        QTest::newRow("own style") << true << 0 << "" << true << false;
        QTest::newRow("markup, default style") << false << 1 << "a" << false << true;
        QTest::newRow("markup, own style") << true << 1 << "a" << true << true;
        QTest::newRow("markup that does not parse") << true << 1 << "a}" << true << false;
    }
    void backgrounds()
    {
        QFETCH(bool, own);
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(bool, filled);
        QFETCH(bool, textShows);
        Styled s;
        NoteRef *n = s.placed(40, 40, 100, 60, text);
        n->setTextMode(mode);
        n->setBackgroundColor(new QColor(240, 240, 240));
        if (own) {
            giveOwnStyle(n);
        }
        const QImage image = notePicture(n);
        QCOMPARE(image.pixelColor(139, 99), filled ? QColor(240, 240, 240) : QColor(255, 255, 255));
        QImage ground = blank();
        if (filled)
            QPainter(&ground).fillRect(40, 40, 100, 60, QColor(240, 240, 240));
        QCOMPARE(!inkBox(image, ground).isNull(), textShows);
    }

    // Measuring: the bound fits the painted lines; a connection point is a square of at least
    // 20; markup takes the laid-out size.
    void measuring_data()
    {
        QTest::addColumn<int>("mode"); // 0 plain, 1 markup, 2 connection point
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("before");
        QTest::addColumn<QSize>("after"); // -1 stands for one line of the document font
        QTest::newRow("empty plain text") << 0 << "" << QSize(100, 7) << QSize(100, -1);
        QTest::newRow("connection point, small") << 2 << "" << QSize(12, 12) << QSize(20, 20);
        QTest::newRow("connection point, square") << 2 << "" << QSize(30, 30) << QSize(30, 30);
        QTest::newRow("connection point, tall") << 2 << "" << QSize(30, 40) << QSize(30, 30);
        QTest::newRow("markup that does not parse") << 1 << "a}" << QSize(77, 33) << QSize(77, 33);
        QTest::newRow("markup include") << 1 << "\\<inc:\"x\">" << QSize(10, 10) << QSize(100 + 2 * Edge, 100 + 2 * Edge);
    }
    void measuring()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(QSize, before);
        QFETCH(QSize, after);
        Styled s;
        NoteRef *n = s.placed(5, 6, before.width(), before.height(), text);
        n->setTextMode(mode == 1 ? int(TextMode::OX_TEXT) : int(TextMode::PURE_TEXT));
        n->setConnector(mode == 2);
        com::vorlen::pinwell::ui::basic::measureNoteText(n);
        if (after.height() == -1)
            after.setHeight(QFontMetrics(documentFont()).height() + 1 + 2 * Edge);
        QCOMPARE(rectText(n->bound()), QString("5,6,%1,%2").arg(after.width()).arg(after.height()));
    }

    // A markup note that no longer fits automatically keeps a width wider than its text and
    // widens to its text when narrower; fitting automatically, it takes its text's width. The
    // height is always its text's.
    void markupWidth_data()
    {
        QTest::addColumn<bool>("autofit");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("expected"); // -1: the text's width
        QTest::newRow("given, wider") << false << 300 << 300;
        QTest::newRow("given, narrower") << false << 3 << -1;
        QTest::newRow("fitting") << true << 300 << -1;
    }
    void markupWidth()
    {
        QFETCH(bool, autofit);
        QFETCH(int, width);
        QFETCH(int, expected);
        Styled s;
        NoteRef *n = s.placed(5, 6, 10, 10, "{b ab}");
        n->setTextMode(int(TextMode::OX_TEXT));
        com::vorlen::pinwell::ui::basic::measureNoteText(n);
        const QSize natural(n->bound()->width, n->bound()->height);
        QVERIFY(natural.width() > 3 && natural.width() < 300);
        n->setAutofit(autofit);
        n->setBound(new Rect(5, 6, width, 99));
        com::vorlen::pinwell::ui::basic::measureNoteText(n);
        QCOMPARE(rectText(n->bound()),
                 QString("5,6,%1,%2").arg(expected < 0 ? natural.width() : expected).arg(natural.height()));
    }

    // One fit is one recorded change of the bound; an unchanged fit records nothing.
    void measuringRecordsTheBound()
    {
        Styled s;
        NoteRef *n = s.placed(5, 6, 100, 10, "ab");
        s.util.discardTransaction();
        com::vorlen::pinwell::ui::basic::measureNoteText(n);
        QCOMPARE(s.pending().type, com::vorlen::doc::OpUpdate);
        s.util.commit();
        com::vorlen::pinwell::ui::basic::measureNoteText(n);
        QCOMPARE(s.pending().type, com::vorlen::doc::OpNone);
        QVERIFY(s.operations().isEmpty());
    }
};

QTEST_MAIN(TestNotePainter)
#include "tst_notepainter.moc"
