// Link and annotation placement: annotations centred on the drawn link at their ratio, a new
// link placement entered into every reference list once, annotations detached, and typed
// properties copied by key and type.
#include "canvas/geometry/linkoperations.h"

#include <QtTest>
#include <limits>

#include "canvas/canvastest.h"

using namespace canvastest;
using namespace com::vorlen::utils;
using com::vorlen::doc::OpDelete;
using com::vorlen::pinwell::config::ConfigProps;

namespace {

// Compares pointers, not contents, and counts rather than asking whether the element is contained,
// so a reference entered twice gives 2 and fails a comparison with 1.
template <class List>
int occurrences(List *list, NewDeOwner *e)
{
    return int(std::count(list->items->cbegin(), list->items->cend(), e));
}

} // namespace

// Several slots carry the name of the function they test. Inside the class the plain name finds
// the slot, which is why those calls are written with a leading ::.
class TestLinkOperations : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() before every test function and again before every data row, so each row
    // starts with its own configuration.
    void init() { configtest::freshConfig(); }

    // Link to the node at (100, 0) unless the row moves it; the annotation's size and ratio.
    void layoutLinkAnnotations_data()
    {
        QTest::addColumn<QPoint>("toNode");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("bound");
        // The link is drawn from (10, 5) to (100, 5). Ratio 0.5 gives the point (55, 5); less half
        // the size, (10, 5), the corner is (45, 0).
        QTest::newRow("half way") << QPoint(100, 0) << QSize(20, 10) << 0.5 << "45,0,20,10";
        // The ratio is measured from the to-end: 0 gives x = 100, less 10 is 90. Ratio 1 in the
        // next row gives x = 10, less 10 is 0.
        QTest::newRow("at the to-end") << QPoint(100, 0) << QSize(20, 10) << 0.0 << "90,0,20,10";
        QTest::newRow("at the from-end") << QPoint(100, 0) << QSize(20, 10) << 1.0 << "0,0,20,10";
        // The point lies at 100 - 0.55 * 90 = 50.5. Half of 21 is taken as 10, leaving 40.5, which
        // is cut to 40.
        QTest::newRow("odd width halves down") << QPoint(100, 0) << QSize(21, 11) << 0.55 << "40,0,21,11";
        // The link rises from (10, 5.05) to (100, 5.95): half way y is 5.5, minus 6 is -0.5.
        QTest::newRow("negative positions truncate toward zero") << QPoint(100, 1) << QSize(20, 12) << 0.5
                                                                 << "45,0,20,12";
        // With both nodes on the same place there is no line to measure along, so the annotation
        // keeps its starting position.
        QTest::newRow("coinciding centres leave it") << QPoint(0, 0) << QSize(20, 10) << 0.5 << "300,300,20,10";
        // NaN would pass through all the arithmetic, and converting it to int is undefined in C++,
        // so no position may be derived from it.
        QTest::newRow("a ratio that is no number leaves it")
            << QPoint(100, 0) << QSize(20, 10) << std::numeric_limits<double>::quiet_NaN() << "300,300,20,10";
    }
    void layoutLinkAnnotations()
    {
        QFETCH(QPoint, toNode);
        QFETCH(QSize, size);
        QFETCH(double, ratio);
        QFETCH(QString, bound);
        LinkedPair c(toNode.x(), toNode.y());
        // The start at (300, 300) is far from every computed result, so a row that expects 300,300
        // proves the annotation was not moved.
        NoteRef *note = c.noteAt(300, 300, size.width(), size.height());
        c.annotate(c.link, note)->setAnnotationRatio(ratio);
        ShapeRef *shape = c.shapeAt(300, 300, size.width(), size.height());
        // A note and a shape annotate the same link at the same ratio: both must be placed, and by
        // the same rule.
        c.annotate(c.link, shape)->setAnnotationRatio(ratio);
        ::layoutLinkAnnotations(c.link);
        QCOMPARE(rectText(note->bound()), bound);
        QCOMPARE(rectText(shape->bound()), bound);
    }

    void offsetLinksPlaceOnTheShiftedLine()
    {
        LinkedPair c(100, 0);
        // The offset moves the drawn line from y = 5 to y = -5. Its middle is then (55, -5), and
        // less (10, 5) the corner is (45, -10).
        c.link->setOffset(-10);
        NoteRef *note = c.noteAt(300, 300, 20, 10);
        c.annotate(c.link, note)->setAnnotationRatio(0.5);
        ::layoutLinkAnnotations(c.link);
        QCOMPARE(rectText(note->bound()), QString("45,-10,20,10"));
    }

    void attachLinkRefTwice()
    {
        Canvas c;
        NoteRef *from = c.noteAt(0, 0, 10, 10);
        ShapeRef *to = c.shapeAt(100, 0, 10, 10);
        Link *link = c.util.createLink(c.root, from->note(), to->shape());
        LinkRef *placement = c.util.createLinkRef(c.root, link, from, to);
        // The second call must find each entry already there. The counts of exactly 1 below cover
        // both a missing entry and a doubled one.
        for (int i = 0; i < 2; ++i)
            attachLinkRef(placement);
        QCOMPARE(occurrences(from->outGeList(), placement), 1);
        QCOMPARE(occurrences(to->inGeList(), placement), 1);
        QCOMPARE(occurrences(link->linkRefList(), placement), 1);
        // The lists exist on two levels: the placements refer to the placed link, while the note
        // and the shape behind them refer to the link itself.
        QCOMPARE(occurrences(from->note()->outDeList(), link), 1);
        QCOMPARE(occurrences(to->shape()->inDeList(), link), 1);
        // The opposite directions stay empty, so the link was not entered as incoming at its start
        // or as outgoing at its end.
        QCOMPARE(from->inGeList()->count(), 0);
        QCOMPARE(to->outGeList()->count(), 0);
        // Nothing is compared afterwards; the call only has to return.
        attachLinkRef(nullptr);
    }

    void detachAnnotation()
    {
        LinkedPair c(100, 0);
        LinkRef *other = c.join(c.to, c.noteAt(200, 0, 10, 10));
        NoteRef *note = c.noteAt(300, 300, 20, 10);
        NoteRef *elsewhere = c.noteAt(300, 300, 20, 10);
        c.annotate(c.link, note);
        c.annotate(other, elsewhere);
        // Drops the operations recorded while building the drawing, so that the isEmpty() check
        // below speaks of the detach call alone.
        c.util.discardTransaction();

        ::detachAnnotation(c.link, elsewhere);
        // The note belongs to the other link, so asking this link to detach it changes neither
        // list nor back reference and records no operation.
        QCOMPARE(c.link->annotationList()->count(), 1);
        QCOMPARE(elsewhere->linkToAnnotation(), other);
        QVERIFY(c.operations().isEmpty());

        ::detachAnnotation(c.link, note);
        QCOMPARE(c.link->annotationList()->count(), 0);
        // Both directions must be cleared together: the link's list entry and the note's reference
        // back to the link.
        QCOMPARE(note->linkToAnnotation(), static_cast<LinkRef *>(nullptr));
        QCOMPARE(other->annotationList()->count(), 1);
        // Pending changes are flushed first, so the operations searched next include those of the
        // detach. Other operations may stand beside the delete.
        c.util.flushPendingUpdate();
        QVERIFY(std::any_of(c.operations().cbegin(), c.operations().cend(),
                            [](const com::vorlen::doc::Operation *o) { return o->type == OpDelete; }));
    }

    void copyMatchingPropertiesBetweenPlacements()
    {
        Canvas c;
        NoteRef *source = c.noteAt(10, 20, 30, 40, "old");
        source->setFontName("DejaVu Serif");
        source->setBorder(3);
        source->setAlignment(int(Alignment::AlignCenter));
        NoteRef *target = c.noteAt(0, 0, 1, 1, "new");
        copyMatchingProperties(target, source);
        QCOMPARE(rectText(target->bound()), QString("10,20,30,40"));
        // The rectangles are equal in value but are separate objects, so changing one placement's
        // bound later cannot move the other.
        QVERIFY(target->bound() != source->bound());
        QCOMPARE(target->fontName(), QString("DejaVu Serif"));
        QCOMPARE(target->border(), 3);
        QCOMPARE(target->alignment(), int(Alignment::AlignCenter));
        // The text belongs to the note behind the placement, not to the placement's own
        // properties, so it is not copied.
        QCOMPARE(target->note()->text(), QString("new"));
    }

    // Keys the source lacks, or has with another type name, keep the target's value.
    void copyMatchingPropertiesByKeyAndType()
    {
        Canvas c;
        NoteRef *target = c.noteAt(1, 2, 3, 4);
        target->setTextMode(int(TextMode::OX_TEXT));
        target->setUseDefaultStyle(true);
        // The source is a configuration object, not a placement, so the two share only some keys.
        ConfigProps *source = view();
        source->setTextMode(0);       // another enumeration under the same key
        source->setUseDefaultStyle(false); // the same key and type
        copyMatchingProperties(target, source);
        QCOMPARE(target->textMode(), int(TextMode::OX_TEXT));
        QCOMPARE(target->useDefaultStyle(), false);
        QCOMPARE(rectText(target->bound()), QString("1,2,3,4"));
    }

    // One cached picture is never shared by two placements.
    void pictureCacheIsNotCopied()
    {
        Canvas c;
        ShapeRef *source = c.shapeAt(0, 0, 10, 10);
        source->setPixmap(1234);
        source->setPainted(true);
        ShapeRef *target = c.shapeAt(5, 5, 10, 10);
        copyMatchingProperties(target, source);
        QCOMPARE(target->pixmap(), quint64(0));
        QCOMPARE(target->painted(), false);
        // The bound did come across, which shows that the copy ran and left out just the picture
        // and its painted flag.
        QCOMPARE(rectText(target->bound()), QString("0,0,10,10"));
        // The value 1234 is made up, so it is taken back before the canvas and its elements go
        // away.
        source->setPixmap(0);
    }
};

QTEST_MAIN(TestLinkOperations)
#include "tst_linkoperations.moc"
