// The text-recognition window headless, over a picture the test paints: its settings panel as
// built, the gestures that draw, add and pick regions, what loading a region into the panel does
// to it, and deleting regions. The gestures with real input, the notes and the capture flow are
// in tst_capturex11.
#include "shell/ui/rect.h"
#include "tools/capture/ocrextraction.h"
#include "tools/capture/pipeline/ocrresult.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QtTest>

using namespace com::vorlen::pinwell::ui::basic;
using com::vorlen::graphic::Rect;

namespace {

// The list of regions and the current one live in this shared context, not in the window, so tests
// can put regions there directly and must empty it again afterwards.
OcrExtractionCtx *ctx() { return ocrExtractionCtx(); }

// The region keeps a width and a height, so a region at left 100 with width 120 has QRect::right()
// 219, while the window's right edge box shows 220. Comparing whole QRects avoids mixing up the
// two.
QRect rectOf(const OcrResult *r) { return QRect(r->region->left, r->region->top, r->region->width, r->region->height); }

QList<QRect> regions()
{
    QList<QRect> out;
    for (OcrResult *r : *ctx()->results)
        out << rectOf(r);
    return out;
}

// Puts a region in the list without any gesture. The Rect and the OcrResult are handed over with
// it: no test deletes them, they go through the window's delete or through clearResults in
// cleanup.
OcrResult *addRegion(const QRect &g)
{
    auto *r = new OcrResult(new Rect(g.left(), g.top(), g.width(), g.height()), QString());
    ctx()->addResult(r);
    return r;
}

// Delivers one mouse event straight to the widget. sendEvent returns only after the handlers have
// run, so checks can follow without waiting. There is no hit testing either: a point over the
// panel still reaches w itself. As in Qt's own events, a move names no button of its own, and
// buttons is the state after the event, which is why a release passes none.
void send(QWidget *w, QEvent::Type type, const QPoint &p, Qt::MouseButtons buttons = Qt::LeftButton)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void press(QWidget *w, const QPoint &p) { send(w, QEvent::MouseButtonPress, p); }
void move(QWidget *w, const QPoint &p, Qt::MouseButtons buttons = Qt::LeftButton) { send(w, QEvent::MouseMove, p, buttons); }
void release(QWidget *w, const QPoint &p) { send(w, QEvent::MouseButtonRelease, p, Qt::NoButton); }
// Sends the double-click event alone. A real double-click also brings presses and releases, and a
// release picks the region under it, so after this call nothing has been picked yet.
void doubleClick(QWidget *w, const QPoint &p) { send(w, QEvent::MouseButtonDblClick, p); }

// A single move goes directly to the end point, so the window decides from this one distance
// whether a rectangle is drawn.
void drag(QWidget *w, const QPoint &from, const QPoint &to)
{
    press(w, from);
    move(w, to);
    release(w, to);
}

} // namespace

// Each test function, and each data row, gets a fresh window from init that is never shown; input
// is sent to it as events or by calling its members. The regions are in the shared context, so
// init and cleanup together keep the tests independent of each other.
class TestOcrExtraction : public QObject {
    Q_OBJECT
    OcrExtractionWin *win = nullptr;
    QRect screen;

    // A window whose panel is folded away, as after the user's first press outside it.
    void collapse()
    {
        // Above the panel.
        press(win, QPoint(700, 10));
        // A release also picks the region under it, and none here covers (700, 10), so this leaves
        // no region current. Tests that need a current region must therefore set it after
        // collapse, not before.
        release(win, QPoint(700, 10));
        // A failing QVERIFY returns from this helper only. The failure is recorded, but the
        // calling test runs on with the panel still open.
        QVERIFY(!win->panel->expanded);
    }

private slots:
    void initTestCase() { screen = QGuiApplication::primaryScreen()->geometry(); }

    void init()
    {
        // The window is on the heap because cleanup deletes it after every test. It starts with
        // its panel open, so tests of the drawing gestures have to call collapse first.
        win = new OcrExtractionWin;
        QImage picture(screen.size(), QImage::Format_RGB32);
        // Plain white makes the blended colours in paintsTheRegions computable.
        picture.fill(Qt::white);
        win->setPicture(new QPixmap(QPixmap::fromImage(picture)));
        // Without a show nothing else gives the window the screen's size, and both the gestures'
        // coordinates and the image rendered in paintsTheRegions count on it.
        win->resize(screen.size());
    }

    void cleanup()
    {
        // The window goes before the regions it works on. Clearing the list matters even after a
        // failed test, since the context outlives the window and the next test would start with
        // leftover regions.
        delete win;
        ctx()->clearResults();
    }

    void windowAsBuilt()
    {
        // The whole value is compared, so one flag too many fails as well as one missing.
        QCOMPARE(int(win->windowFlags()), 0x40000803);
        QVERIFY(win->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(win->testAttribute(Qt::WA_NoSystemBackground));
        QVERIFY(win->deleteOnClose && !win->closeOnEscape);
        // The panel starts open.
        QVERIFY(win->panel->expanded);
        QCOMPARE(win->panel->fullWidth, 1000);
        // The panel is centred on half the screen's height: a height of 800 gives 400 - 250 = 150
        // as its top. The tests that press at y 10 or 20 to be outside it need a screen high
        // enough for that.
        QCOMPARE(win->panel->geometry(), QRect(0, screen.height() / 2 - 250, 1000, 500));
        QVERIFY(win->panel->autoFillBackground());
        // Every control starts enabled, whatever "高级" says.
        QVERIFY(!win->advancedBox->isChecked());
        // The search goes through all levels, so the labels and the inner parts of the spin boxes
        // are checked too.
        for (QWidget *w : win->panel->findChildren<QWidget *>())
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    }

    // The first column is the object name by which the control is found, so renaming an object
    // breaks its row. Positions are relative to the panel, not to the window.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::newRow("preview") << "preview" << QRect(100, 100, 600, 100) << "";
        QTest::newRow("text") << "textBox" << QRect(20, 300, 780, 100) << "";
        QTest::newRow("close") << "closeButton" << QRect(900, 10, 75, 55) << "关闭";
        QTest::newRow("delete") << "deleteButton" << QRect(810, 10, 75, 55) << "删除";
        QTest::newRow("done") << "doneBox" << QRect(710, 80, 90, 55) << "识别完成";
        QTest::newRow("next") << "nextButton" << QRect(810, 80, 75, 55) << "下一个";
        QTest::newRow("generate") << "generateButton" << QRect(900, 80, 75, 55) << "生成";
        QTest::newRow("advanced") << "advancedBox" << QRect(880, 270, 100, 25) << "高级";
        QTest::newRow("remove spaces") << "removeSpacesBox" << QRect(880, 390, 90, 25) << "删除空格";
        QTest::newRow("remove line breaks") << "removeLineBreaksBox" << QRect(880, 430, 100, 25) << "删除换行符";
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        auto *w = win->panel->findChild<QWidget *>(name);
        QVERIFY(w);
        QCOMPARE(w->geometry(), geometry);
        // Check boxes are buttons too and have their text compared. The preview and the text box
        // are not, so their empty text column is never looked at.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            QCOMPARE(b->text(), text);
    }

    void settingBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<QString>("label");
        // right() and bottom() are the last pixel, so on a screen 800 wide starting at 0 the edge
        // boxes end at 799. A region touching the border has its right edge at 800, which is
        // beyond that range.
        const QRect s = QGuiApplication::primaryScreen()->geometry();
        QTest::newRow("left") << "leftEdge" << QRect(20, 150, 80, 25) << s.left() << s.right() << "";
        QTest::newRow("right") << "rightEdge" << QRect(720, 150, 80, 25) << s.left() << s.right() << "";
        QTest::newRow("top") << "topEdge" << QRect(360, 50, 80, 25) << s.top() << s.bottom() << "";
        QTest::newRow("bottom") << "bottomEdge" << QRect(360, 250, 80, 25) << s.top() << s.bottom() << "";
        QTest::newRow("stretch X") << "stretchXBox" << QRect(900, 150, 75, 25) << 1 << 100 << "横向拉伸";
        QTest::newRow("stretch Y") << "stretchYBox" << QRect(900, 190, 75, 25) << 1 << 100 << "纵向拉伸";
        QTest::newRow("radius") << "radiusBox" << QRect(900, 230, 75, 25) << 0 << 10 << "滤波半径";
        QTest::newRow("threshold") << "thresholdBox" << QRect(900, 310, 75, 25) << 0 << 255 << "二值化阈值";
        QTest::newRow("PPI") << "ppiBox" << QRect(900, 350, 75, 25) << 10 << 500 << "PPI";
    }
    void settingBoxes()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(QString, label);
        auto *box = win->panel->findChild<QSpinBox *>(name);
        QVERIFY(box);
        QCOMPARE(box->geometry(), geometry);
        QCOMPARE(box->minimum(), low);
        QCOMPARE(box->maximum(), high);
        // The edge boxes have an empty label column and are finished here.
        if (label.isEmpty())
            return;
        // Its label ends at x 890, as wide as its text, on the box's line.
        QLabel *found = nullptr;
        for (QLabel *l : win->panel->findChildren<QLabel *>())
            if (l->text() == label)
                found = l;
        QVERIFY(found);
        // QRect::right() is x + width - 1, hence the 1 added. The boxes start at x 900, which
        // leaves a gap of 10.
        QCOMPARE(found->geometry().right() + 1, 890);
        QCOMPARE(found->y(), geometry.y());
        QCOMPARE(found->height(), 25);
    }

    void texts()
    {
        QCOMPARE(win->hint->text(), QStringLiteral("按下鼠标左键, 拉动画出矩形区域, 双击区域添加到识别列表"));
        QCOMPARE(win->hint->styleSheet(), QStringLiteral("color:red;font-size:28px;"));
        QCOMPARE(win->hint->pos(), QPoint(20, 409));
        QCOMPARE(win->hint->height(), 30);
        QVERIFY(win->hint->width() >= 780);
        QCOMPARE(win->doneBox->toolTip(), QStringLiteral("识别完成后不会再识别、更新该条目的文字"));
        QVERIFY(win->doneBox->isChecked());
        // Only the beginning of the style sheet is fixed here; whatever follows this rule may
        // change freely.
        QVERIFY(win->doneBox->styleSheet().startsWith(QStringLiteral("QCheckBox:unchecked {border: 5px solid red;}")));
        QCOMPARE(win->nextButton->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
        QVERIFY(win->removeSpacesBox->isChecked() && win->removeLineBreaksBox->isChecked());
    }

    void pressesWhileThePanelIsOpen()
    {
        // The event goes to the window itself although the point lies over the panel, so this
        // exercises the window's own test for presses inside the open panel. Such a press must
        // leave the start point at its initial 0, 0.
        const QPoint inside = win->panel->geometry().center();
        press(win, inside);
        QVERIFY(win->panel->expanded);
        QCOMPARE(QPoint(win->x1, win->y1), QPoint(0, 0));
        // The first press outside folds the panel and starts a drag there.
        press(win, QPoint(600, 20));
        QVERIFY(!win->panel->expanded);
        // The folded panel keeps a strip 5 pixels wide.
        QCOMPARE(win->panel->width(), 5);
        QCOMPARE(QPoint(win->x1, win->y1), QPoint(600, 20));
        move(win, QPoint(660, 80));
        QVERIFY(win->drawn);
        QCOMPARE(win->selection, QRect(QPoint(600, 20), QPoint(660, 80)));
    }

    // Both distances, to the right and downwards, must be more than 2 pixels. From (100, 100) the
    // point (103, 102) fails on its height alone and (102, 150) on its width alone, while (103,
    // 103) passes. Going left gives a negative distance, which never passes.
    void dragsStartBeyondTwoPixels_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("2 and 2") << QPoint(102, 102) << false;
        QTest::newRow("3 right, 2 down") << QPoint(103, 102) << false;
        QTest::newRow("2 right, 50 down") << QPoint(102, 150) << false;
        QTest::newRow("left and down") << QPoint(50, 150) << false;
        QTest::newRow("3 and 3") << QPoint(103, 103) << true;
    }
    void dragsStartBeyondTwoPixels()
    {
        QFETCH(QPoint, to);
        QFETCH(bool, drawn);
        collapse();
        drag(win, QPoint(100, 100), to);
        QCOMPARE(win->drawn, drawn);
        // The point lies within the rectangle from (100, 100) to (103, 103), so a region is added
        // exactly when the drag had drawn something.
        doubleClick(win, QPoint(101, 101));
        QCOMPARE(regions().size(), drawn ? 1 : 0);
    }

    void theEndNeverGoesLeftOrAbove()
    {
        collapse();
        press(win, QPoint(100, 100));
        move(win, QPoint(200, 150));
        // Left of the press in one direction only: ignored.
        move(win, QPoint(90, 180));
        QCOMPARE(win->selection, QRect(QPoint(100, 100), QPoint(200, 150)));
        // The end may come back towards the start, so the rectangle shrinks. Only a point left of
        // or above the press is dropped, and then as a whole: at (90, 180) the larger y was not
        // taken over either.
        move(win, QPoint(150, 120));
        QCOMPARE(win->selection, QRect(QPoint(100, 100), QPoint(150, 120)));
        // Moves without the left button held are no drag.
        move(win, QPoint(300, 300), Qt::NoButton);
        QCOMPARE(win->selection, QRect(QPoint(100, 100), QPoint(150, 120)));
    }

    void doubleClicksAddTheSelection()
    {
        collapse();
        // Both corners belong to the rectangle, so 100 to 199 and 100 to 149 make 100 by 50. The
        // double-click at x 200 is thus the first pixel outside.
        drag(win, QPoint(100, 100), QPoint(199, 149));
        // Outside the drawn rectangle: nothing.
        doubleClick(win, QPoint(200, 120));
        QVERIFY(regions().isEmpty());
        // Its edges count as inside; the region is the rectangle with both corners in it.
        doubleClick(win, QPoint(199, 149));
        QCOMPARE(regions(), QList<QRect>{QRect(100, 100, 100, 50)});
        // Adding uses up the drawn rectangle, so another double-click cannot add the same one
        // twice.
        QVERIFY(!win->drawn);
        QVERIFY(!ctx()->current);
        QCOMPARE(ctx()->results->first()->text, QString());
        // A second rectangle over the first: a double-click on the first's edge adds nothing.
        drag(win, QPoint(150, 120), QPoint(300, 300));
        // The point lies inside the new rectangle, but it is also the first region's far corner,
        // 100 + 100 and 100 + 50. Here that edge counts as part of the region and blocks the
        // adding, whereas picking by a release leaves the edges out.
        doubleClick(win, QPoint(200, 150));
        QCOMPARE(regions().size(), 1);
        doubleClick(win, QPoint(250, 250));
        QCOMPARE(regions().size(), 2);
    }

    // The first region takes points with x and y strictly between 100 and 200, the second strictly
    // between 50 and 300. At (100, 150) the first fails on x, so the second is picked. List order
    // decides when both fit, not size.
    void releasesPickTheFirstRegionStrictlyAround_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("current");
        QTest::newRow("inside both: the first") << QPoint(150, 150) << 0;
        QTest::newRow("only in the second") << QPoint(250, 250) << 1;
        QTest::newRow("on the first's edge") << QPoint(100, 150) << 1;
        QTest::newRow("on the first's far edge") << QPoint(200, 150) << 1;
        // indexOf gives -1 for a null current region, so this row demands that a release beside
        // all regions clears the choice.
        QTest::newRow("in none") << QPoint(500, 500) << -1;
    }
    void releasesPickTheFirstRegionStrictlyAround()
    {
        QFETCH(QPoint, at);
        QFETCH(int, current);
        addRegion(QRect(100, 100, 100, 100));
        addRegion(QRect(50, 50, 250, 250));
        collapse();
        // Starting from the first region shows that the release really changes or clears the
        // choice in the rows that expect 1 or -1. It comes after collapse, whose own release would
        // clear it.
        ctx()->current = ctx()->results->first();
        press(win, at);
        release(win, at);
        QCOMPARE(ctx()->results->indexOf(ctx()->current), current);
    }

    void enteringThePanelLoadsTheCurrentRegion()
    {
        OcrResult *r = addRegion(QRect(100, 110, 120, 40));
        r->stretchX = 30;
        r->ppi = 99;
        r->threshold = 7;
        r->removeSpaces = false;
        r->done = true; // no recognition: the text stays the test's
        r->text = QStringLiteral("a b");
        collapse();
        press(win, QPoint(150, 130));
        release(win, QPoint(150, 130));
        QCOMPARE(ctx()->current, r);
        // Opening the panel is what loads the current region into the controls; picking it with
        // the release did not need the panel.
        win->panel->expand();
        QVERIFY(win->doneBox->isChecked());
        QCOMPARE(win->leftEdge->value(), 100);
        // The right box holds left + width, 100 + 120, and the bottom box top + height, 110 + 40.
        QCOMPARE(win->rightEdge->value(), 220);
        QCOMPARE(win->topEdge->value(), 110);
        QCOMPARE(win->bottomEdge->value(), 150);
        QCOMPARE(win->stretchXBox->value(), 30);
        QCOMPARE(win->ppiBox->value(), 99);
        QCOMPARE(win->thresholdBox->value(), 7);
        QCOMPARE(win->textBox->toPlainText(), QStringLiteral("a b"));
        QVERIFY(!win->removeSpacesBox->isChecked());
        // Loading gave the region nothing new.
        QCOMPARE(rectOf(r), QRect(100, 110, 120, 40));
        QCOMPARE(r->text, QStringLiteral("a b"));
        // The advanced settings follow "高级".
        QVERIFY(!win->radiusBox->isEnabled() && !win->thresholdBox->isEnabled() && !win->ppiBox->isEnabled());
        win->advancedBox->setChecked(true);
        QVERIFY(win->radiusBox->isEnabled() && win->thresholdBox->isEnabled() && win->ppiBox->isEnabled());
    }

    void editsChangeTheCurrentRegion()
    {
        OcrResult *r = addRegion(QRect(100, 100, 100, 50));
        // A finished region is not recognised again, so opening the panel leaves its text to the
        // test.
        r->done = true;
        ctx()->current = r;
        win->panel->expand();
        // The left and top edges move while the right and bottom ones stay.
        win->leftEdge->setValue(90);
        win->topEdge->setValue(120);
        // The region began with its right edge at 200 and its bottom at 150. Left 90 makes the
        // width 110, and top 120 makes the height 30.
        QCOMPARE(rectOf(r), QRect(90, 120, 110, 30));
        win->rightEdge->setValue(300);
        win->bottomEdge->setValue(200);
        // Now left and top stay: 300 - 90 gives 210, and 200 - 120 gives 80.
        QCOMPARE(rectOf(r), QRect(90, 120, 210, 80));
        win->stretchYBox->setValue(5);
        QCOMPARE(r->stretchY, 5);
        win->doneBox->setChecked(false);
        QVERIFY(!r->done);
        // Finished again before the typing, so that no recognition replaces the typed text.
        win->doneBox->setChecked(true);
        // The box shows what was typed; the region keeps it cleaned.
        win->textBox->setPlainText(QStringLiteral("x y\nz"));
        QCOMPARE(win->textBox->toPlainText(), QStringLiteral("x y\nz"));
        QCOMPARE(r->text, QStringLiteral("xyz"));
    }

    // Its right edge lies one beyond the screen's last pixel, which the edge box cannot show.
    void aRegionAtTheScreensEdgeLosesAPixelWhenLoaded()
    {
        OcrResult *r = addRegion(QRect(screen.width() - 100, 10, 100, 50));
        r->done = true;
        ctx()->current = r;
        win->panel->expand();
        // On a screen 800 wide the region runs from 700 to 800. The spin box clamps 800 to its
        // maximum of 799, and this value goes back into the region, leaving a width of 99.
        QCOMPARE(rectOf(r), QRect(screen.width() - 100, 10, 99, 50));
    }

    void nextWrapsAround()
    {
        OcrResult *a = addRegion(QRect(10, 10, 20, 20));
        OcrResult *b = addRegion(QRect(50, 10, 20, 20));
        a->done = b->done = true;
        // With no current region, next starts at the head of the list. The test goes on through
        // both the method and the button, which must step alike.
        win->nextRegion();
        QCOMPARE(ctx()->current, a);
        win->nextButton->click();
        QCOMPARE(ctx()->current, b);
        QCOMPARE(win->leftEdge->value(), 50);
        win->nextRegion();
        QCOMPARE(ctx()->current, a);
        QCOMPARE(win->leftEdge->value(), 10);
    }

    void deletingFreesTheRegion()
    {
        OcrResult *a = addRegion(QRect(10, 10, 20, 20));
        OcrResult *b = addRegion(QRect(50, 10, 20, 20));
        a->done = b->done = true;
        // The QPointer turns null when the object is destroyed. It is checked right after the
        // click, with no event loop in between, so the region has to be freed at once and not by a
        // deferred delete.
        const QPointer<OcrResult> gone(a);
        ctx()->current = a;
        win->deleteButton->click();
        QVERIFY(gone.isNull());
        // The choice moves on to a remaining region, so the context never keeps a pointer to the
        // freed one.
        QCOMPARE(ctx()->current, b);
        QCOMPARE(regions(), QList<QRect>{QRect(50, 10, 20, 20)});
        // The only one left: the list empties, and the next entry disables the region's controls.
        win->deleteRegion();
        QVERIFY(regions().isEmpty());
        QVERIFY(!ctx()->current);
        // The controls are brought up to date on entry into the panel, so it is folded first to
        // make expand a real entry.
        collapse();
        win->panel->expand();
        for (QWidget *w : std::initializer_list<QWidget *>{win->doneBox, win->deleteButton, win->leftEdge, win->rightEdge,
                                                            win->topEdge, win->bottomEdge, win->stretchXBox, win->stretchYBox,
                                                            win->radiusBox, win->thresholdBox, win->ppiBox, win->textBox,
                                                            win->removeSpacesBox, win->removeLineBreaksBox})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        // These four do not act on a single region's values and stay usable with an empty list.
        for (QWidget *w : std::initializer_list<QWidget *>{win->advancedBox, win->closeButton, win->nextButton, win->generateButton})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        // Without a region the settings change nothing.
        win->stretchXBox->setValue(44);
        win->deleteRegion();
        win->nextRegion();
        QVERIFY(regions().isEmpty());
    }

    void paintsTheRegions()
    {
        addRegion(QRect(10, 10, 20, 20));
        OcrResult *current = addRegion(QRect(100, 10, 20, 20));
        collapse();
        drag(win, QPoint(200, 200), QPoint(260, 240));
        // Set after the drag, because the drag's release at (260, 240) hits no region and would
        // clear it.
        ctx()->current = current;
        QImage shown(win->size(), QImage::Format_RGB32);
        shown.fill(Qt::black);
        // render draws child widgets as well; with the panel hidden the image holds only what the
        // window itself paints.
        win->panel->hide();
        win->render(&shown);
        // Regions green over the white picture, the current one then blue over that, the drag's
        // frame red.
        const auto near = [](QColor c, int r, int g, int b) {
            // Blending rounds, so each channel may be off by up to 3.
            return qAbs(c.red() - r) <= 3 && qAbs(c.green() - g) <= 3 && qAbs(c.blue() - b) <= 3;
        };
        // The expected values fit colours laid on with an opacity of 100 in 255. Green over white
        // keeps 155/255 of red and blue, which gives 155, 255, 155. Blue over that gives 155 *
        // 155/255 = 94, 255 * 155/255 = 155 and 94 + 100 = 194.
        QVERIFY2(near(shown.pixelColor(20, 20), 155, 255, 155), qPrintable(shown.pixelColor(20, 20).name()));
        QVERIFY2(near(shown.pixelColor(110, 20), 94, 155, 194), qPrintable(shown.pixelColor(110, 20).name()));
        // The point is on the left side of the dragged rectangle, x 200, where the frame is opaque
        // and can be compared exactly. The next one lies inside it and must still be white, as the
        // rectangle is not filled.
        QCOMPARE(shown.pixelColor(200, 220), QColor(255, 0, 0));
        QCOMPARE(shown.pixelColor(230, 220), QColor(Qt::white));
    }
};

// Supplies main with the application object the widgets need. The moc file has to be included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestOcrExtraction)
#include "tst_ocrextraction.moc"
