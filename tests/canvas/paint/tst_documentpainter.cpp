// The element outline and the z-order number shared by the note and shape painters.
#include "canvas/paint/documentpainter.h"
#include "canvas/painttest.h"

using namespace painttest;

namespace {

// Points become "x,y" joined by spaces, in the order given, so a closed polygon shows its first
// point twice. The pointer must not be null.
QString polygonText(const QPolygonF *p)
{
    QStringList out;
    for (const QPointF &q : *p)
        out << QString("%1,%2").arg(q.x()).arg(q.y());
    return out.join(' ');
}

// The list is created on the first call and shared by reference, so what the handlers append is
// what outlines() reads.
QStringList &drawnOutlines()
{
    static QStringList seen;
    return seen;
}

} // namespace

// Outlines are checked through the numbers handed to the outline hooks, the z-order number through
// the ink it leaves in a picture.
class TestDocumentPainter : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests. Appending the handlers again for each row would record every
    // outline twice.
    void initTestCase()
    {
        // The returned handler keeps a copy of the name pointer, which stays valid because only
        // string literals are passed.
        const auto box = [](const char *name) {
            return [name](GeNode *, int x, int y, int w, int h, QColor *, int pen) {
                drawnOutlines() << QString("%1 %2 %3 %4 %5 w%6").arg(name).arg(x).arg(y).arg(w).arg(h).arg(pen);
            };
        };
        const auto polygon = [](const char *name) {
            return [name](GeNode *, QPolygonF *p, QColor *, int pen) {
                drawnOutlines() << QString("%1 %2 w%3").arg(name, polygonText(p)).arg(pen);
            };
        };
        OnAfterDrawRectOutline::handlers().append(box("rect"));
        OnAfterDrawRoundRectOutline::handlers().append(box("round"));
        OnAfterDrawEllipseOutline::handlers().append(box("ellipse"));
        OnAfterDrawHexagonOutline::handlers().append(polygon("hexagon"));
        OnAfterDrawDiamondOutline::handlers().append(polygon("diamond"));
    }

    // The node (0, 0, 100, 40): its outline, grown by a margin of the border width plus 10
    // (10 without a border), or through the corners for the ellipse and the diamond.
    void outlines_data()
    {
        QTest::addColumn<int>("outline");
        QTest::addColumn<int>("border");
        QTest::addColumn<bool>("byDocument");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("rect without border") << int(NoteOutline::Rect) << 0 << false << "rect -5 -5 110 50 w1";
        // The margin is 3 + 10 = 13: the size grows to 113 by 53, and the corner moves out by 13 /
        // 2, cut to 6.
        QTest::newRow("rect with border 3") << int(NoteOutline::Rect) << 3 << false << "rect -6 -6 113 53 w3";
        QTest::newRow("document's style") << int(NoteOutline::Rect) << 2 << true << "rect -6 -6 112 52 w2";
        QTest::newRow("round rect") << int(NoteOutline::RoundRect) << 0 << false << "round -5 -5 110 50 w1";
        QTest::newRow("ellipse through the corners") << int(NoteOutline::Ellipse) << 0 << false << "ellipse -10 -14 121 69 w1";
        QTest::newRow("hexagon") << int(NoteOutline::Hexagon) << 0 << false
                                 << "hexagon -5,-5 105,-5 115,20 105,45 -5,45 -15,20 -5,-5 w1";
        // No margin here: the half axes are 100 and 40, twice the node's, so corner (0, 0) lies on
        // the edge: 50/100 + 20/40 = 1.
        QTest::newRow("diamond through the corners") << int(NoteOutline::Diamond) << 0 << false
                                                     << "diamond 50,-20 150,20 50,60 -50,20 50,-20 w1";
        QTest::newRow("none") << int(NoteOutline::None) << 3 << false << "";
        QTest::newRow("unknown") << 9 << 3 << false << "";
    }
    void outlines()
    {
        QFETCH(int, outline);
        QFETCH(int, border);
        QFETCH(bool, byDocument);
        QFETCH(QString, drawn);
        Styled s;
        NoteRef *n = s.placed(0, 0, 100, 40, QString());
        n->setUseDefaultStyle(byDocument);
        // The values go only to the side that should be read, so a painter reading the other one
        // would miss them.
        if (byDocument) {
            s.root->props()->setOutline(outline);
            s.root->props()->setBorder(border);
        } else {
            n->setOutline(outline);
            n->setBorder(border);
        }
        // The list outlives each row, so entries of the row before must go first.
        drawnOutlines().clear();
        picture([n](QPainter *p, const QFontMetrics *) {
            p->translate(50, 50);
            paintElementFrame(nullptr, p, n);
        });
        // An empty expectation means no hook call at all; comparing whole lists also catches a
        // second outline.
        QCOMPARE(drawnOutlines(), drawn.isEmpty() ? QStringList() : QStringList{drawn});
    }

    // Printed with its baseline at the point while numbers are shown; nothing otherwise.
    void zOrderNumber()
    {
        Styled s;
        const auto paint = [] {
            return picture([](QPainter *p, const QFontMetrics *) { paintZOrderNumber(60, 70, 12, p); });
        };
        view()->setShowZOrder(false);
        QVERIFY(inkBox(paint()).isNull());
        view()->setShowZOrder(true);
        // tightBoundingRect is relative to the baseline origin, so moving it by (60, 70) gives the
        // expected place of the ink.
        QVERIFY(near(inkBox(paint()), QFontMetrics(documentFont()).tightBoundingRect("12").translated(60, 70), 2));
    }
};

QTEST_MAIN(TestDocumentPainter)
#include "tst_documentpainter.moc"
