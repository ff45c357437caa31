// New shapes: the empty shape and the SVG shape at a window point (where no shape lies, a note not
// counting), a drop that does not come from the shape library's icon list, and a picture pasted
// from the clipboard, as a new shape at the last click or into the selected shapes.
#include "editing/newshape.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "editingtest.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QtTest>

using namespace canvastest;
using namespace editingtest;
using namespace com::vorlen::pinwell::ui::crud;

namespace {

// Relies on a new shape being appended to the end of the placement list. The empty check matters
// because QVector::last() must not be called on an empty vector, so callers get null there.
ShapeRef *lastShape(Canvas &c)
{
    const QVector<ShapeRef *> shapes = c.root->shapeRefList()->list();
    return shapes.isEmpty() ? nullptr : shapes.last();
}

// Alpha is part of the string because the SVG case differs from the document's background only in
// that component, "1,2,3,0" against "1,2,3,200".
QString colour(const QColor *c) { return c ? QString("%1,%2,%3,%4").arg(c->red()).arg(c->green()).arg(c->blue()).arg(c->alpha()) : "null"; }

// The uniform opaque fill lets a single pixel stand for the whole picture after the round trip
// through the clipboard and PNG. The fill is also required, since a QImage of a given size starts
// with uninitialised pixels.
QPixmap picture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    return QPixmap::fromImage(image);
}

} // namespace

// Most slots call the editing functions directly on a fresh Canvas. The last one goes through the
// events instead, after registering the modules and firing AppStart. The clipboard is the one
// thing the slots share outside the canvas.
class TestNewShape : public QObject {
    Q_OBJECT

private slots:
    // The clipboard outlives each test function and data row, so a picture left in it could be
    // pasted by the next one.
    void cleanup() { QApplication::clipboard()->clear(); }

    // An empty expected bound means that the request is refused. With the view set below, window
    // (500, 400) is document (570, 350), and a 200 by 100 box centred there starts at (470, 300).
    // The SVG shape is 100 square, so it starts at (520, 300).
    void placedWhereNoShapeLies_data()
    {
        QTest::addColumn<bool>("svg");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("bound");
        QTest::newRow("empty shape on free canvas") << false << QPoint(500, 400) << "470,300,200,100";
        QTest::newRow("empty shape on a note") << false << QPoint(15, 15) << "-15,-85,200,100";
        // Document (370, 250) is the bottom right corner of the shape at (200, 200) sized 170 by
        // 50, so the border belongs to the shape and blocks a new one.
        QTest::newRow("empty shape on a shape's edge") << false << QPoint(300, 300) << "";
        QTest::newRow("svg shape on free canvas") << true << QPoint(500, 400) << "520,300,100,100";
        // Window (250, 250) is document (320, 200), which lies on the top border of the existing
        // shape.
        QTest::newRow("svg shape inside a shape") << true << QPoint(250, 250) << "";
    }
    void placedWhereNoShapeLies()
    {
        QFETCH(bool, svg);
        QFETCH(QPoint, at);
        QFETCH(QString, bound);
        Canvas c;
        setView(100, -70, 50); // window point (x, y) is document point (x + 70, y - 50)
        c.noteAt(50, -50, 100, 50, "n");
        c.shapeAt(200, 200, 170, 50);
        registerElementsOf(c);
        // Both counts are taken after the drawing is built and registered, so the later
        // comparisons measure only what the call under test adds.
        const int steps = c.util.undoList.size();
        const int shapes = c.root->shapeRefList()->count();
        if (svg)
            newSvgShapeAt(nullptr, at.x(), at.y(), "<svg/>");
        else
            newShapeAt(nullptr, at.x(), at.y());
        // A refused request must leave no undo step either, or the user would have an undo that
        // changes nothing.
        if (bound.isEmpty()) {
            QCOMPARE(c.root->shapeRefList()->count(), shapes);
            QCOMPARE(c.util.undoList.size(), steps);
            return;
        }
        QCOMPARE(c.root->shapeRefList()->count(), shapes + 1);
        ShapeRef *s = lastShape(c);
        QCOMPARE(rectText(s->bound()), bound);
        QCOMPARE(c.root->zOrderRefList()->list().last()->geRef(), s);
        // The link between shape and placement has to hold in both directions, with the new
        // placement as the only one of its shape.
        QCOMPARE(s->shape()->shapeRefList()->list(), QVector<ShapeRef *>{s});
        QCOMPARE(s->shape()->svg(), svg ? QString("<svg/>") : QString());
        QVERIFY(!s->selected());
        QCOMPARE(c.util.undoList.size(), steps + 1);
        // The single step has to take back the whole insertion, which the placement count shows.
        c.util.undo();
        QCOMPARE(c.root->shapeRefList()->count(), shapes);
    }

    void styleOfTheNewShape_data()
    {
        QTest::addColumn<bool>("svg");
        QTest::addColumn<bool>("configDefaultStyle");
        QTest::newRow("empty, default style on") << false << true;
        QTest::newRow("empty, default style off") << false << false;
        QTest::newRow("svg, default style on") << true << true;
    }
    // Every style value differs from the others, so a mixed-up property shows. The empty shape
    // takes them as they are, while the SVG shape keeps the background's red, green and blue but
    // gets alpha 0, border 0 and no default style, even with the setting on.
    void styleOfTheNewShape()
    {
        QFETCH(bool, svg);
        QFETCH(bool, configDefaultStyle);
        Canvas c;
        setView(100, 0, 0);
        view()->setUseDefaultStyle(configDefaultStyle);
        SingleDocProps *style = c.root->props();
        style->setBackgroundColor(new QColor(1, 2, 3, 200));
        style->setBorderColor(new QColor(4, 5, 6, 255));
        style->setShapeBorder(7);
        style->setOutline(3);
        if (svg)
            newSvgShapeAt(nullptr, 0, 0, "<svg/>");
        else
            newShapeAt(nullptr, 0, 0);
        ShapeRef *s = lastShape(c);
        QVERIFY(s);
        QCOMPARE(colour(s->backgroundColor()), svg ? QString("1,2,3,0") : QString("1,2,3,200"));
        QCOMPARE(colour(s->borderColor()), QString("4,5,6,255"));
        QCOMPARE(s->useDefaultStyle(), !svg && configDefaultStyle);
        QCOMPARE(s->border(), svg ? 0 : 7);
        QCOMPARE(s->outline(), 3);
        QVERIFY(s->scalable());
    }

    // The library tells which widget its icon drags come from; any other drop makes nothing.
    void dropsFromElsewhereMakeNothing()
    {
        Canvas c;
        setView(100, 0, 0);
        // Stands in for the library's icon list. The drop built below does not come from a running
        // drag, so its source is null and cannot equal this object.
        QObject list;
        int asked = 0;
        // The second function counts its calls, so the test can tell that the icon is not even
        // requested when the source does not match.
        setIconLibrary({[&list]() -> const QObject * { return &list; }, [&asked] {
                            ++asked;
                            return QString("<svg/>");
                        }});
        QMimeData data;
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        dropSvgIcon(nullptr, &drop);
        QCOMPARE(c.root->shapeRefList()->count(), 0);
        QCOMPARE(asked, 0);
        // With no library set there is no list to compare with, and the drop's null source must
        // not pass as a match. Resetting also drops the lambdas, which hold references to locals
        // of this function.
        setIconLibrary({});
        dropSvgIcon(nullptr, &drop);
        QCOMPARE(c.root->shapeRefList()->count(), 0);
    }

    void pastedPicture_data()
    {
        QTest::addColumn<QStringList>("selection"); // "n" note, "s" shape
        QTest::addColumn<QString>("newBound");      // empty: no new shape
        QTest::addColumn<int>("pictured");          // shapes that hold the picture afterwards
        // The last click is document (100, 0) and the picture is 300 by 201, so the new shape
        // starts at 100 - 150 = -50 and 0 - 100 = -100, the halves being whole numbers.
        QTest::newRow("nothing selected") << QStringList() << "-50,-100,300,201" << 1;
        QTest::newRow("two shapes and a note") << QStringList{"s", "n", "s"} << "" << 2;
        // A selection without shapes is still a selection: the paste neither fills anything nor
        // falls back to a new shape.
        QTest::newRow("only a note") << QStringList{"n"} << "" << 0;
    }
    void pastedPicture()
    {
        QFETCH(QStringList, selection);
        QFETCH(QString, newBound);
        QFETCH(int, pictured);
        Canvas c;
        setView(100, 0, 0);
        view()->setLastOx(100);
        view()->setLastOy(0);
        for (int i = 0; i < selection.size(); ++i) {
            // The cast gives both branches of the conditional a common pointer type. The step of
            // 300 keeps the 80 wide elements apart.
            GraphicElement *e = selection[i] == "s" ? static_cast<GraphicElement *>(c.shapeAt(i * 300, 500, 80, 80))
                                                    : c.noteAt(i * 300, 500, 80, 40, "n");
            select(c, e);
        }
        registerElementsOf(c);
        const int shapes = c.root->shapeRefList()->count();
        const int steps = c.util.undoList.size();
        QApplication::clipboard()->setPixmap(picture(300, 201));
        pasteImageToShape(nullptr);

        QCOMPARE(c.root->shapeRefList()->count(), shapes + (newBound.isEmpty() ? 0 : 1));
        if (!newBound.isEmpty()) {
            ShapeRef *s = lastShape(c);
            QCOMPARE(rectText(s->bound()), newBound);
            QVERIFY(s->selected());
            QCOMPARE(c.root->selectedRefList()->list(), QVector<GraphicElement *>{s});
        }
        // Counts over all shapes, so a picture put into the wrong number of shapes is caught as
        // well as a damaged one. The image is held as Base64 text of a PNG, which is lossless, so
        // size and colour can be compared exactly.
        int withPicture = 0;
        for (ShapeRef *s : c.root->shapeRefList()->list()) {
            if (s->shape()->image().isEmpty())
                continue;
            ++withPicture;
            const QImage stored = QImage::fromData(QByteArray::fromBase64(s->shape()->image().toLatin1()), "PNG");
            QCOMPARE(stored.size(), QSize(300, 201));
            QCOMPARE(stored.pixelColor(150, 100), QColor(10, 200, 30));
        }
        QCOMPARE(withPicture, pictured);
        // Filling two shapes is one undo step, the same as making one new shape. With nothing
        // pictured there is no step.
        QCOMPARE(c.util.undoList.size(), steps + (pictured ? 1 : 0));
    }

    void noPictureNoChange()
    {
        // Text on the clipboard is not a picture, so the paste must end before it creates a shape
        // or an undo step.
        Canvas c;
        QApplication::clipboard()->setText("text only");
        const int steps = c.util.undoList.size();
        pasteImageToShape(nullptr);
        QCOMPARE(c.root->shapeRefList()->count(), 0);
        QCOMPARE(c.util.undoList.size(), steps);
    }

    // The modules answer their events once the application has started.
    void modulesAnswerTheirEvents()
    {
        Canvas c;
        setView(100, 0, 0);
        registerNewShape();
        registerPasteImageToShape();
        registerSvgIconOperate();
        // Registration alone is not enough: the modules are checked only after this event, and the
        // events fired below depend on them.
        com::vorlen::pinwell::AppStart::fire();
        QVERIFY(newShapeModule && pasteImageToShapeModule && svgIconOperateModule);
        OnNewShape::fire(nullptr, 0, 0);
        // 500 to the right of the first shape, so the rule against placing on an existing shape
        // does not refuse it.
        OnNewSvgShape::fire(nullptr, 500, 0, "<svg/>");
        QCOMPARE(c.root->shapeRefList()->count(), 2);
        QApplication::clipboard()->setPixmap(picture(4, 4));
        // New shapes are not selected, so the paste adds a third shape instead of filling one of
        // the first two.
        OnPasteImageToShape::fire(nullptr);
        QCOMPARE(c.root->shapeRefList()->count(), 3);
        // a drag entering the window is accepted, so that its drop arrives
        QMimeData data;
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Clears the accepted flag first, so that isAccepted() can become true only through the
        // handler.
        enter.ignore();
        com::vorlen::pinwell::ui::OnMainDragEnterEvent::fire(nullptr, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        com::vorlen::pinwell::ui::OnMainDropEvent::fire(nullptr, &drop);
        // A second drag after a completed drop checks that handling the drop does not stop later
        // drags from being accepted.
        QDragEnterEvent again(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        again.ignore();
        com::vorlen::pinwell::ui::OnMainDragEnterEvent::fire(nullptr, &again);
        QVERIFY(again.isAccepted());
    }
};

QTEST_MAIN(TestNewShape)
#include "tst_newshape.moc"
