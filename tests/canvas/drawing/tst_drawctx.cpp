// The drawing-tool contexts: their host functions, what they write onto the placement being
// drawn, the free-hand stroke that makes and commits its own shape, and the interpreter reused
// over many drawings.
#include "canvas/canvastest.h"
#include "canvas/drawing/drawctx.h"

#include <QtTest>

using namespace canvastest;
using namespace com::vorlen::pinwell::ui::basic;

namespace {
// Wraps statements as the body of the script's main function. The rows join their statements with
// CRLF as well, so the whole script uses one kind of line break.
QString body(const QString &calls) { return "fun main() {\r\n" + calls + "\r\n}"; }
// Writes points as "x,y" pairs with single spaces between them, the same form as a polyline's
// points attribute; an empty list gives an empty string.
QString pointsText(const DrawPoints &p)
{
    QStringList out;
    for (const QPoint &q : p)
        out << QString("%1,%2").arg(q.x()).arg(q.y());
    return out.join(' ');
}
QString svgOf(ShapeRef *r) { return r->shape()->svg(); }
// Cuts out what stands between the first d=" in the svg and the next quote. It is a plain text
// search, so an earlier attribute whose name ends in d would be picked instead.
QString dOf(ShapeRef *r) { return svgOf(r).section("d=\"", 1).section('"', 0, 0); }
} // namespace

// The context functions hand out shared objects, so points, shapeRef and closed outlast a run and
// a test. Each test's Canvas is local to it, which is why the tests put shapeRef back to null,
// closed to false and the points to empty before they return; a new test has to do the same or it
// leaks into the next one.
class TestDrawCtx : public QObject {
    Q_OBJECT

private slots:
    // goto and lineTo in every context; arguments that are missing or no number count as 0.
    void pointNatives_data()
    {
        QTest::addColumn<QString>("calls");
        QTest::addColumn<QString>("points");
        // goto drops the points gathered so far: 5,5 and 9,7 are gone once goto(1, 1) has run.
        QTest::newRow("goto restarts") << "goto(5, 5)\r\nlineTo(9, 7)\r\ngoto(1, 1)" << "1,1";
        QTest::newRow("signs") << "goto(+5, -5)\r\nlineTo(-9, +7)" << "5,-5 -9,7";
        QTest::newRow("string counts as 0") << "goto(1, 2)\r\nlineTo(\"abc\", 3)" << "1,2 0,3";
        // goto(4) lacks its y and gives 4,0; lineTo() lacks both and gives 0,0.
        QTest::newRow("missing arguments") << "goto(4)\r\nlineTo()" << "4,0 0,0";
        // lineTo simply appends, so with no goto before it the result depends on the list being
        // empty at the start.
        QTest::newRow("lineTo without goto") << "lineTo(2, 3)" << "2,3";
    }
    void pointNatives()
    {
        QFETCH(QString, calls);
        const QList<DrawScriptCtx *> contexts{drawAnywhereCtx(), drawLineSegmentsCtx(), drawRectCtx(), drawEllipseCtx(),
                                              drawBezierCtx()};
        for (DrawScriptCtx *c : contexts) {
            // Needed for the row without goto, where points left by an earlier run would come out
            // in front of 2,3.
            c->points.clear();
            c->run(body(calls));
            QTEST(pointsText(c->points), "points");
            c->points.clear();
        }
    }

    // rect and ellipse write the svg and the box grown by 2 onto the placement, in any corner order.
    void boxNatives_data()
    {
        QTest::addColumn<bool>("ellipse");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QString>("svgPart");
        // The corners are sorted first: x from 10 to 30 and y from 20 to 40 give a 20 by 20 rect
        // at 10,20. The svg keeps that size, while the bound is 20 + 2 = 22 each way.
        QTest::newRow("rect") << false << "rect(30, 40, 10, 20)" << "10,20,22,22" << "<rect x=\"10\" y=\"20\" width=\"20\" height=\"20\"";
        QTest::newRow("rect reversed") << false << "rect(10, 20, 30, 40)" << "10,20,22,22" << "<rect x=\"10\" y=\"20\" width=\"20\" height=\"20\"";
        // Three sizes from one drag: the rect is 80 by 50, the viewBox one larger at 81 by 51, and
        // the bound two larger at 82 by 52.
        QTest::newRow("rect of the drag") << false << "rect(200, 150, 120, 100)" << "120,100,82,52" << "viewBox=\"120 100 81 51\"><rect x=\"120\" y=\"100\" width=\"80\" height=\"50\"";
        // The missing second corner counts as 0,0, so the box runs from 0,0 to 6,4.
        QTest::newRow("rect missing corners") << false << "rect(6, 4)" << "0,0,8,6" << "<rect x=\"0\" y=\"0\" width=\"6\" height=\"4\"";
        // The centre is the middle of the box, 5,3, and each radius is half the side plus 1: 10 /
        // 2 + 1 = 6 and 6 / 2 + 1 = 4.
        QTest::newRow("ellipse") << true << "ellipse(0, 0, 10, 6)" << "0,0,12,8" << "<ellipse cx=\"5\" cy=\"3\" rx=\"6\" ry=\"4\"";
        // A box without extent still gets a bound of 2 by 2 and a viewBox of 1 by 1, so neither is
        // ever empty here.
        QTest::newRow("one point") << true << "ellipse(3, 3, 3, 3)" << "3,3,2,2" << "viewBox=\"3 3 1 1\"";
    }
    void boxNatives()
    {
        QFETCH(bool, ellipse);
        QFETCH(QString, call);
        Canvas c;
        ShapeRef *r = c.shapeAt(0, 0, 1, 1);
        // The two branches have different pointer types; casting one to the common base lets the
        // conditional expression convert the other.
        DrawBoxCtx *ctx = ellipse ? static_cast<DrawBoxCtx *>(drawEllipseCtx()) : drawRectCtx();
        ctx->shapeRef = r;
        // A marker point that the box natives must neither use nor remove; it is compared again
        // after the run.
        ctx->points = {QPoint(1, 1)};
        ctx->run(body(call));
        QTEST(rectText(r->bound()), "bound");
        QFETCH(QString, svgPart);
        QVERIFY2(svgOf(r).contains(svgPart), qPrintable(svgOf(r)));
        QCOMPARE(pointsText(ctx->points), QString("1,1")); // the box natives leave the points alone
        // The changes join the open transaction; nothing is committed.
        QVERIFY(!c.operations().isEmpty() || c.pending().type != com::vorlen::doc::OpNone);
        QCOMPARE(c.util.undoList.size(), 0);
        ctx->shapeRef = nullptr;
        ctx->points.clear();
    }

    // endLine of each placement context writes its own element and empties the points.
    void endLine_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("bound");
        // The points span 50 by 40, which grows to 52 by 42. lineToZ adds only the closing Z and
        // repeats no point.
        QTest::newRow("segments closed") << 2 << "goto(0, 0)\r\nlineTo(50, 0)\r\nlineTo(50, 40)\r\nlineTo(0, 40)\r\nlineToZ()\r\nendLine()"
                                         << "<path d=\"M 0 0 L 50 0 L 50 40 L 0 40 Z\"" << "0,0,52,42";
        QTest::newRow("segments open") << 2 << "goto(0, 0)\r\nlineTo(30, 20)\r\nendLine()" << "<path d=\"M 0 0 L 30 20\"" << "0,0,32,22";
        // The corner points become control points and the curve passes through the midpoints
        // between them. For 0,0 10,0 10,10 the midpoints are 5,0 and 10,5: a line to the first, a
        // curve around 10,0 to the second, then a line to the last point.
        QTest::newRow("bezier open") << 5 << "goto(0, 0)\r\nlineTo(10, 0)\r\nlineTo(10, 10)\r\nendLine()"
                                     << "<path d=\"M 0 0 L 5 0 Q 10 0 10 5 L 10 10\"" << "0,0,12,12";
        // Closed, the path has no end points of its own: it starts at the first midpoint 5,0 and
        // curves around each point in turn. The side from 10,10 back to 0,0 adds the midpoint 5,5.
        QTest::newRow("bezier closed") << 5 << "goto(0, 0)\r\nlineTo(10, 0)\r\nlineTo(10, 10)\r\nlineToZ()\r\nendLine()"
                                       << "<path d=\"M 5 0 Q 10 0 10 5 Q 10 10 5 5 Q 0 0 5 0 Z\"" << "0,0,12,12";
        // In the box contexts endLine writes the gathered points as a plain polyline, not as a
        // rect or an ellipse. The span of 2 by 2 gives a bound of 4 by 4.
        QTest::newRow("rect endLine") << 3 << "goto(1, 2)\r\nlineTo(3, 4)\r\nendLine()"
                                      << "<polyline points=\"1,2 3,4\" style=\"fill:none;stroke:rgb(0,0,0);stroke-width:2\"" << "1,2,4,4";
        QTest::newRow("ellipse endLine") << 4 << "goto(1, 2)\r\nendLine()"
                                         << "<polyline points=\"1,2\" style=\"fill:none;stroke:rgb(0,0,0);stroke-width:2\"" << "1,2,2,2";
    }
    void endLine()
    {
        QFETCH(int, tool);
        QFETCH(QString, calls);
        Canvas c;
        ShapeRef *r = c.shapeAt(0, 0, 1, 1);
        DrawScriptCtx *ctx = context(tool);
        setShapeRef(tool, r);
        ctx->run(body(calls));
        QFETCH(QString, element);
        QVERIFY2(svgOf(r).contains(element), qPrintable(svgOf(r)));
        QTEST(rectText(r->bound()), "bound");
        QVERIFY(ctx->points.isEmpty());
        setShapeRef(tool, nullptr);
        // closed survives the run, so a row with lineToZ would otherwise close the path of the
        // next one. The box contexts have no such flag, and the cast gives null for them.
        if (auto *p = dynamic_cast<DrawPathCtx *>(ctx))
            p->closed = false;
    }

    // Once closed, every later endLine of the drawing writes a closed path.
    void closedStaysClosed()
    {
        Canvas c;
        ShapeRef *r = c.shapeAt(0, 0, 1, 1);
        DrawLineSegmentsCtx *ctx = drawLineSegmentsCtx();
        ctx->shapeRef = r;
        ctx->closed = false;
        ctx->run(body("goto(0, 0)\r\nlineTo(5, 0)\r\nlineTo(5, 5)\r\nlineToZ()\r\nendLine()"));
        // This run never calls lineToZ; the Z expected below comes solely from the flag the first
        // run left set.
        ctx->run(body("goto(0, 0)\r\nlineTo(8, 0)\r\nendLine()"));
        QCOMPARE(dOf(r), QString("M 0 0 L 8 0 Z"));
        ctx->closed = false; // the next press
        ctx->run(body("goto(0, 0)\r\nlineTo(8, 0)\r\nendLine()"));
        QCOMPARE(dOf(r), QString("M 0 0 L 8 0"));
        ctx->shapeRef = nullptr;
    }

    // Without a placement, or without points, the natives change nothing.
    void nothingToDrawOn_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("calls");
        QTest::newRow("rect no placement") << 3 << "rect(0, 0, 5, 5)";
        QTest::newRow("ellipse no placement") << 4 << "ellipse(0, 0, 5, 5)";
        QTest::newRow("rect endLine no placement") << 3 << "goto(0, 0)\r\nendLine()";
        QTest::newRow("segments no placement") << 2 << "goto(0, 0)\r\nlineTo(1, 1)\r\nendLine()";
        QTest::newRow("bezier no placement") << 5 << "goto(0, 0)\r\nlineToZ()\r\nendLine()";
        // A negative number means the tool of that absolute value with a placement set but no
        // points; a positive one means that no placement is set.
        QTest::newRow("segments no points") << -2 << "endLine()";
        QTest::newRow("bezier no points") << -5 << "lineToZ()\r\nendLine()";
        QTest::newRow("ellipse no points") << -4 << "endLine()";
        QTest::newRow("free hand no points") << 1 << "endLine()";
    }
    void nothingToDrawOn()
    {
        QFETCH(int, tool);
        QFETCH(QString, calls);
        Canvas c;
        ShapeRef *r = c.shapeAt(7, 7, 1, 1);
        const int withPlacement = tool < 0;
        tool = qAbs(tool);
        DrawScriptCtx *ctx = context(tool);
        setShapeRef(tool, withPlacement ? r : nullptr);
        ctx->points.clear();
        ctx->run(body(calls));
        QCOMPARE(svgOf(r), QString());
        QCOMPARE(rectText(r->bound()), QString("7,7,1,1"));
        // The setup with shapeAt leaves no recorded operation either, so anything found here would
        // come from the run.
        QVERIFY(c.operations().isEmpty() && c.pending().type == com::vorlen::doc::OpNone);
        QCOMPARE(c.root->shapeRefList()->list().size(), 1);
        // endLine empties the points even when it has nothing to draw on, so a stroke without a
        // placement does not run on into the next.
        QVERIFY(ctx->points.isEmpty());
        setShapeRef(tool, nullptr);
        if (auto *p = dynamic_cast<DrawPathCtx *>(ctx))
            p->closed = false;
    }

    // The free-hand endLine makes shape, placement and z-order entry and commits them as one step.
    void freeHandStroke_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QString>("points");
        // x spans 10 to 31 and y spans 20 to 40, so the bound is 21 + 2 by 20 + 2.
        QTest::newRow("stroke") << false << "goto(10, 20)\r\nlineTo(30, 25)\r\nlineTo(31, 40)\r\nendLine()" << "10,20,23,22" << "10,20 30,25 31,40";
        // One unit wide and flat: 1 + 2 by 0 + 2. It also covers negative coordinates.
        QTest::newRow("short stroke on background") << true << "goto(-3, 4)\r\nlineTo(-2, 4)\r\nendLine()" << "-3,4,3,2"
                                                    << "-3,4 -2,4";
    }
    void freeHandStroke()
    {
        QFETCH(bool, background);
        QFETCH(QString, calls);
        Canvas c;
        // A placement from before the stroke, to show that undo takes away the stroke alone.
        ShapeRef *old = c.shapeAt(0, 0, 5, 5);
        // Set before the run, since the stroke takes both asBackground and fixed from this
        // setting.
        view()->setBackgroundDraw(background);
        drawAnywhereCtx()->run(body(calls));

        QCOMPARE(c.root->shapeRefList()->list().size(), 2);
        auto *r = c.root->shapeRefList()->list().last();
        QVERIFY(r != old);
        QTEST(rectText(r->bound()), "bound");
        QFETCH(QString, points);
        QVERIFY(svgOf(r).contains("<polyline points=\"" + points + "\" style=\"fill:none;stroke:rgb(0,0,0);stroke-width:2;stroke-opacity:1\"/>"));
        QCOMPARE(r->shape()->shapeRefList()->list(), QVector<ShapeRef *>{r});
        QCOMPARE(r->border(), 0);
        QCOMPARE(r->useDefaultStyle(), false);
        QCOMPARE(r->asBackground(), background);
        QCOMPARE(r->fixed(), background);
        QCOMPARE(r->backgroundColor()->alpha(), 0);
        QCOMPARE(c.root->zOrderRefList()->list().last()->geRef(), static_cast<GraphicElement *>(r));
        QVERIFY(drawAnywhereCtx()->points.isEmpty());

        // Committed: one undo takes the whole stroke away.
        QCOMPARE(c.util.undoList.size(), 1);
        QVERIFY(c.operations().isEmpty());
        // Shape, placement and z-order entry have to go together; the three counts below would
        // show one left behind.
        c.util.undo();
        QCOMPARE(c.root->shapeRefList()->list(), QVector<ShapeRef *>{old});
        QCOMPARE(c.root->shapeList()->list().size(), 1);
        QCOMPARE(c.root->zOrderRefList()->list().size(), 1);
    }

    // A run whose points all coincide says so; the free-hand stroke of such points (a click)
    // makes nothing at all.
    void coincidentPoints_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<bool>("coincident");
        QTest::newRow("free-hand click") << 1 << "goto(10, 10)\r\nendLine()" << true;
        QTest::newRow("free hand in place") << 1 << "goto(10, 10)\r\nlineTo(10, 10)\r\nlineTo(10, 10)\r\nendLine()" << true;
        QTest::newRow("free hand one step") << 1 << "goto(10, 10)\r\nlineTo(10, 11)\r\nendLine()" << false;
        QTest::newRow("rect one corner") << 3 << "rect(5, 5, 5, 5)" << true;
        QTest::newRow("rect a line") << 3 << "rect(5, 5, 5, 9)" << false;
        QTest::newRow("ellipse one corner") << 4 << "ellipse(-2, 3, -2, 3)" << true;
        QTest::newRow("polyline closed in place") << 2 << "goto(1, 1)\r\nlineTo(1, 1)\r\nlineToZ()\r\nendLine()" << true;
        QTest::newRow("smoothed path") << 5 << "goto(1, 1)\r\nlineTo(2, 1)\r\nendLine()" << false;
        // goto alone sets no flag, although its single point coincides with itself: only a call
        // that draws reports coincidence.
        QTest::newRow("no drawing call") << 3 << "goto(1, 1)" << false;
    }
    void coincidentPoints()
    {
        QFETCH(int, tool);
        QFETCH(QString, calls);
        Canvas c;
        ShapeRef *r = c.shapeAt(0, 0, 1, 1);
        // The free-hand tool makes its own placement, so r is there only as the one placement that
        // exists beforehand.
        if (tool != 1)
            setShapeRef(tool, r);
        DrawScriptCtx *ctx = context(tool);
        ctx->run(body(calls));
        QTEST(ctx->coincident, "coincident");
        if (tool == 1) {
            // r alone remains after a click and nothing can be undone; a real stroke adds one
            // placement and one undo step.
            QCOMPARE(c.root->shapeRefList()->list().size(), ctx->coincident ? 1 : 2);
            QCOMPARE(c.util.undoList.size(), ctx->coincident ? 0 : 1);
            QVERIFY(ctx->points.isEmpty());
        }
        setShapeRef(tool, nullptr);
        if (auto *p = dynamic_cast<DrawPathCtx *>(ctx))
            p->closed = false;
        // A row without endLine leaves its goto point in the shared context.
        ctx->points.clear();
    }

    // The same interpreter drawing hundreds of times in a row, previews and final runs alike.
    void interpreterReused()
    {
        Canvas c;
        ShapeRef *r = c.shapeAt(0, 0, 1, 1);
        drawRectCtx()->shapeRef = r;
        drawBezierCtx()->shapeRef = r;
        for (int i = 0; i < 300; ++i) {
            drawRectCtx()->run(body(QString("rect(%1, %2, %3, %4)").arg(-i).arg(i).arg(i * 2).arg(-i * 3)));
            drawBezierCtx()->run(body(QString("goto(%1, 0)\r\nlineTo(%2, %3)\r\nlineTo(0, 0)\r\nlineToZ()\r\nendLine()").arg(i).arg(-i).arg(i)));
            // The second x is -1 while i is never negative, so the two points always differ and
            // each round makes a stroke, the first one included.
            drawAnywhereCtx()->run(body(QString("goto(%1, %1)\r\nlineTo(-1, %1)\r\nendLine()").arg(i)));
        }
        // Rect and curve write to the same placement and the curve comes second. For i = 299 its
        // points are 299,0 -299,299 0,0, which span 598 by 299 and grow to 600 by 301.
        QCOMPARE(rectText(r->bound()), QString("-299,0,600,301")); // the last path written
        QCOMPARE(c.root->shapeRefList()->list().size(), 301);
        // One step for each free-hand stroke; the rect and curve runs add no undo steps of their
        // own.
        QCOMPARE(c.util.undoList.size(), 300);
        drawRectCtx()->shapeRef = nullptr;
        drawBezierCtx()->shapeRef = nullptr;
        drawBezierCtx()->closed = false;
    }

private:
    // The tool numbers used in the rows; any number other than 1 to 4 gives the curve context.
    static DrawScriptCtx *context(int tool)
    {
        switch (tool) {
        case 1: return drawAnywhereCtx();
        case 2: return drawLineSegmentsCtx();
        case 3: return drawRectCtx();
        case 4: return drawEllipseCtx();
        default: return drawBezierCtx();
        }
    }
    // Path and box contexts each hold their own shapeRef, so the context's real type decides which
    // one is set; a context of neither type is left as it is.
    static void setShapeRef(int tool, ShapeRef *r)
    {
        if (auto *p = dynamic_cast<DrawPathCtx *>(context(tool)))
            p->shapeRef = r;
        else if (auto *b = dynamic_cast<DrawBoxCtx *>(context(tool)))
            b->shapeRef = r;
    }
};

QTEST_MAIN(TestDrawCtx)
#include "tst_drawctx.moc"
