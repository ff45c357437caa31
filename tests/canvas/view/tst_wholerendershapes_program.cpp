// The program test of whole renders (wholerendertest.h) of shapes' pictures, drawn stretched
// when zoomed in: a red circle in a markup note's box and a column of red circles after clicks,
// hovers, drops, undos and redos around them at the zoom 150; held pans upwards and back at
// 400 % past a red circle beside a markup note.
#include "wholerendertest.h"

namespace {

const QString Circle = QStringLiteral("<svg width=\"40\" height=\"30\"><circle cx=\"20\" cy=\"15\" r=\"12\" "
                                      "fill=\"#e02020\"/></svg>");

// The drawing with both its SVG shapes red circles (the one the markup note's box shows and the
// one beside the markup group member), and with `column` a column of red circles of other
// sizes beside it, each of which lands otherwise between the device's pixels (zoomed in far, it
// would reach the empty canvas the tests click on).
struct Circles : Drawing {
    Circles(int zoom, bool column) : Drawing(zoom)
    {
        for (const char *name : {"S", "G"})
            static_cast<ShapeRef *>(named[name])->shape()->setSvg(Circle);
        for (int i = 0; column && i < 6; ++i) {
            ShapeRef *c = shapeAt(364 + i % 2 * 3, 4 + 42 * i, 38 + i, 29 + i % 3);
            c->shape()->setSvg(Circle);
            named[QString("c%1").arg(i)] = c;
        }
    }
};

} // namespace

class TestWholeRenderShapesProgram : public WholeRenderTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTestCase(); }
    void init() { startRun(); }
    void cleanup() { endRun(); }

    // Clicks and hovers on the circle in the box and on the notes beside it, hovers on the column
    // of circles, drops of notes nearby with their undos and redos, at the zoom 150 (a scale of
    // about 3.16, where the circles' pictures are drawn stretched over about three pixels a
    // pixel of theirs).
    void circleInTheBoxAtZoom150()
    {
        zoom = 150;
        Circles d(zoom, true);
        QVERIFY2(open(d), "the program showed no window for the document");
        QVERIFY(click(in(d, "S")));
        QVERIFY(compare("a click on the circle in the box"));
        QVERIFY(pointTo(in(d, "K", 0.2, 0.2)));
        QVERIFY(compare("hover on the boxed markup note"));
        QVERIFY(pointTo(in(d, "S")));
        QVERIFY(compare("hover on the circle in the box"));
        QVERIFY(click(in(d, "K", 0.2, 0.2)));
        QVERIFY(compare("a click on the boxed markup note"));
        QVERIFY(click(in(d, "M", 0.5, 0.8)));
        QVERIFY(compare("a click on the markup note beside it"));
        QVERIFY(pointTo(in(d, "G")));
        QVERIFY(compare("hover on the circle below"));
        for (int i = 0; i < 6; ++i) {
            const QString c = QString("c%1").arg(i);
            QVERIFY(pointTo(in(d, c)));
            QVERIFY(compare("hover on circle " + c));
        }
        QVERIFY(click(in(d, "O")));
        QVERIFY(carry(in(d, "O"), in(d, "O") + QPoint(30, 20)));
        undoAndRedo("a note beside the circles dropped");
        QVERIFY(click(in(d, "A")));
        QVERIFY(carry(in(d, "A"), in(d, "A") + QPoint(20, 30)));
        undoAndRedo("a group member above the box dropped");
        finish();
        QVERIFY2(differed.isEmpty(), qPrintable(differed.join("\n")));
    }

    // Pans held still upwards and on past a circle beside a markup note.
    void panPastTheCircleAt400()
    {
        zoom = 160;
        Circles d(zoom, false);
        QVERIFY2(open(d, false), "the program showed no window for the document");
        pan(d, {{QPoint(0, -300), "up"}, {QPoint(0, -150), "up again"}, {QPoint(0, 450), "down"}});
        finish();
        QVERIFY2(differed.isEmpty(), qPrintable(differed.join("\n")));
    }

};

PW_XCB_TEST_MAIN(TestWholeRenderShapesProgram)
#include "tst_wholerendershapes_program.moc"
