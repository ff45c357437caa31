// The document painter's walk: hooks around it, z-order numbers, only the selection, links on
// hidden layers and the dotted group borders.
#include <memory>

#include "canvas/paint/documentpainter.h"
#include "canvas/paint/shapepainter.h"
#include "canvas/painttest.h"

using namespace painttest;

namespace {

struct Border {
    QPolygonF polygon;
    int width = 0;
};
QVector<Border> &borders()
{
    static QVector<Border> seen;
    return seen;
}

// Shapes without content in the document style (no border, no outline), or filled with a
// colour of their own; frames and numbers in black.
struct Document : Styled {
    Document() { root->props()->setBorderColor(new QColor(Qt::black)); }
    ShapeRef *box(int left, int top, int width, int height, const QColor &fill = QColor())
    {
        ShapeRef *r = shapeAt(left, top, width, height);
        r->setUseDefaultStyle(!fill.isValid());
        if (fill.isValid()) {
            r->setBackgroundColor(new QColor(fill));
            r->setBorderColor(new QColor(Qt::black));
        }
        return r;
    }
    void select(GraphicElement *e)
    {
        e->setSelected(true);
        root->appendToSelectedRefList(e);
    }
};

QImage documentPicture(bool fireHooks, bool onlySelected, QSize size = QSize(400, 200))
{
    return picture([=](QPainter *p, const QFontMetrics *) { paintDocument(nullptr, p, fireHooks, onlySelected); }, size);
}

// The number as the painter prints it above a node: in black, one font height over its top.
void number(QPainter *p, const Rect *bound, int n)
{
    p->setPen(QPen(Qt::black, 1));
    paintZOrderNumber(bound->left, bound->top - QFontMetrics(documentFont()).height(), n, p);
}

} // namespace

class TestPaintDocument : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_recorder.reset(new HookRecorder);
        OnBeforeDrawAllNote::handlers().append([](MainWindow *, QPainter *) { hooks().events << "beforeAll"; });
        OnAfterDrawGroupBorder::handlers().append([](Group *, QPolygonF *polygon, QColor *, int width) {
            borders() << Border{*polygon, width};
        });
        m_flows << makeLoop(OnAfterDrawAllNote::create([](MainWindow *, QPainter *) { hooks().events << "afterAllNote"; }))
                << makeLoop(OnAfterDrawAll::create([](MainWindow *, QPainter *) { hooks().events << "afterAll"; }));
        for (auto *f : m_flows)
            f->start();
    }
    void cleanupTestCase()
    {
        for (auto *f : m_flows)
            com::vorlen::utils::deleteFlow(f);
        OnBeforeDrawAllNote::handlers().clear();
        OnAfterDrawGroupBorder::handlers().clear();
        m_recorder.reset();
        ShapePictures::instance().clear();
    }
    void init() { borders().clear(); }

    // The frame hooks fire around the walk even for an empty document; without fireHooks only
    // OnBeforeDrawAllNote does: the marks drawn on the others are the canvas's, not the picture's.
    void frameHooks_data()
    {
        QTest::addColumn<bool>("withShape");
        QTest::addColumn<bool>("fireHooks");
        QTest::addColumn<QStringList>("fired");
        QTest::newRow("empty") << false << true << QStringList{"beforeAll", "afterAllNote", "afterAll"};
        QTest::newRow("empty, no hooks") << false << false << QStringList{"beforeAll"};
        QTest::newRow("a shape") << true << true << QStringList{"beforeAll", "afterGeNode", "afterAllNote", "afterAll"};
        QTest::newRow("a shape, no hooks") << true << false << QStringList{"beforeAll"};
    }
    void frameHooks()
    {
        QFETCH(bool, withShape);
        QFETCH(bool, fireHooks);
        QFETCH(QStringList, fired);
        Document d;
        if (withShape)
            d.box(10, 10, 20, 20);
        documentPicture(fireHooks, false);
        QCOMPARE(hooks().events, fired);
    }

    // Entries are numbered from n - 1 at the bottom to 0 at the top; only the selection is
    // painted when asked and there is one, and it keeps its number.
    void numbersAndSelection_data()
    {
        QTest::addColumn<bool>("selectTop");
        QTest::addColumn<bool>("onlySelected");
        QTest::addColumn<bool>("allPainted");
        QTest::newRow("whole document") << false << false << true;
        QTest::newRow("only selected, nothing selected") << false << true << true;
        QTest::newRow("only selected") << true << true << false;
        QTest::newRow("whole document with a selection") << true << false << true;
    }
    void numbersAndSelection()
    {
        QFETCH(bool, selectTop);
        QFETCH(bool, onlySelected);
        QFETCH(bool, allPainted);
        Document d;
        view()->setShowZOrder(true);
        const QVector<QColor> fills{QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 160, 0)};
        QVector<ShapeRef *> shapes;
        for (int i = 0; i < 3; ++i)
            shapes << d.box(20 + 100 * i, 60 + 20 * i, 50, 40, fills[i]);
        if (selectTop)
            d.select(shapes[2]);

        const QImage expected = picture([&](QPainter *p, const QFontMetrics *) {
            for (int i = allPainted ? 0 : 2; i < 3; ++i) {
                const Rect *b = shapes[i]->bound();
                p->fillRect(b->left, b->top, b->width, b->height, fills[i]);
                number(p, b, 2 - i);
            }
        });
        QVERIFY(documentPicture(false, onlySelected) == expected);
        view()->setShowZOrder(false);
    }

    // A link on a hidden layer draws nothing at all and fires no hook.
    void hiddenLayer_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::newRow("visible") << true;
        QTest::newRow("hidden") << false;
    }
    void hiddenLayer()
    {
        QFETCH(bool, visible);
        Document d;
        view()->setShowZOrder(true);
        Layer *layer = d.layer(2);
        layer->setColor(new QColor(Qt::red));
        layer->setVisible(visible);
        ShapeRef *a = d.box(20, 80, 20, 20);
        ShapeRef *b = d.box(300, 80, 20, 20);
        d.join(a, b, 0);
        const QImage image = documentPicture(true, false);
        const QRect between(60, 0, 220, 200);
        QCOMPARE(!inkBox(image.copy(between)).isNull(), visible);
        QCOMPARE(hooks().events.filter(QRegularExpression("^link ")).size(), visible ? 1 : 0);
        view()->setShowZOrder(false);
    }

    // The hull of the node members grown by 10, closed, in a dotted pen of the document's
    // border width (1 for none); links are passed over, and a group of links has no border.
    void groupBorders_data()
    {
        QTest::addColumn<bool>("show");
        QTest::addColumn<int>("border");
        QTest::addColumn<int>("nodes");
        QTest::addColumn<QRectF>("hull");
        const QRectF one(QPointF(-10, -10), QPointF(110, 60));
        QTest::newRow("one node") << true << 0 << 1 << one;
        QTest::newRow("two nodes, border 3") << true << 3 << 2 << QRectF(QPointF(-10, -10), QPointF(230, 130));
        QTest::newRow("only links") << true << 0 << 0 << QRectF();
        QTest::newRow("not shown") << false << 0 << 1 << QRectF();
    }
    void groupBorders()
    {
        QFETCH(bool, show);
        QFETCH(int, border);
        QFETCH(int, nodes);
        QFETCH(QRectF, hull);
        Document d;
        d.root->props()->setShowGroupBorder(show);
        d.root->props()->setBorder(border);
        ShapeRef *a = d.box(0, 0, 100, 50);
        NoteRef *b = d.placed(200, 100, 20, 20, QString());
        d.layer(1);
        LinkRef *link = d.join(a, b, 0);
        auto *group = d.attached(new Group());
        d.root->appendToGroupList(group);
        group->appendToMemberList(link);
        if (nodes > 0)
            group->appendToMemberList(a);
        if (nodes > 1)
            group->appendToMemberList(b);

        const QImage image = picture([](QPainter *p, const QFontMetrics *) {
            p->translate(50, 50);
            paintDocument(nullptr, p, false, false);
        }, QSize(300, 200));
        if (hull.isNull()) {
            QCOMPARE(borders().size(), 0);
            return;
        }
        QCOMPARE(borders().size(), 1);
        const QPolygonF &polygon = borders().first().polygon;
        QCOMPARE(polygon.boundingRect(), hull);
        QCOMPARE(polygon.first(), polygon.last());
        QCOMPARE(borders().first().width, border == 0 ? 1 : border);
        // dotted: the top edge has ink and gaps
        int ink = 0;
        for (int x = 45; x < 155; ++x)
            ink += image.pixel(x, 40) != qRgb(255, 255, 255);
        QVERIFY2(ink > 20 && ink < 90, qPrintable(QString::number(ink)));
    }

private:
    std::unique_ptr<HookRecorder> m_recorder;
    QVector<com::vorlen::utils::GU *> m_flows;
};

QTEST_MAIN(TestPaintDocument)
#include "tst_paintdocument.moc"
