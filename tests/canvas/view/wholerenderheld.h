// Gestures of the program tests of whole renders (wholerendertest.h) that hold a button while the
// picture is compared: a band held after it went over hundreds of elements and shrank, the first
// pan held right after opening with the last click's cross shown, and a pan held with the pointer
// on a link (whose hover mark the pan carries along).
#pragma once

#include "wholerendertest.h"

namespace {

// The drawing beside a field of small notes, each joined to the next in its row: 330 notes and
// 315 links that show, at the zoom, in the window's lower right (from window point (560, 460),
// 40 by 30 pixels apart), so that a band there touches hundreds of elements.
struct Dense : Drawing {
    explicit Dense(int zoom) : Drawing(zoom)
    {
        const double s = std::pow(10.0, (zoom - 100) / 100.0);
        const QPoint origin = originAt(zoom);
        const auto doc = [&](double x, double y) { return QPointF((x - origin.x()) / s, (y - origin.y()) / s); };
        for (int row = 0; row < 15; ++row) {
            GeNode *left = nullptr;
            for (int column = 0; column < 22; ++column) {
                const QPointF at = doc(560 + 40 * column, 460 + 30 * row);
                const QPointF size = doc(origin.x() + 24, origin.y() + 14);
                NoteRef *n = placed(int(std::lround(at.x())), int(std::lround(at.y())), int(std::lround(size.x())),
                                    int(std::lround(size.y())), QString::fromUtf8("点"));
                if (left)
                    join(left, n, column % 2);
                left = n;
            }
        }
    }
};

} // namespace

class WholeRenderHeldTest : public WholeRenderTest {
protected:
    // The window's first row of canvas (below the tool bars): where the document's background
    // begins at the window's right.
    int canvasTop()
    {
        const QImage screen = shot();
        const QRgb background = qRgb(252, 252, 236);
        for (int y = 0; y < screen.height(); ++y) {
            if (screen.pixel(WindowSize.width() - 60, y) == background)
                return y;
        }
        return -1;
    }
    // Whether the window point shows none of the drawing's named elements (with room around
    // them), after the pans so far.
    bool clear(const Drawing &d, const QPoint &p, int room) const
    {
        for (auto n = d.named.cbegin(); n != d.named.cend(); ++n) {
            const Rect *b = n.value()->bound();
            const QRect shown = QRect(at(b->left, b->top), at(double(b->left) + b->width, double(b->top) + b->height))
                                    .translated(panned)
                                    .adjusted(-room, -room, room, room);
            if (shown.contains(p))
                return false;
        }
        return true;
    }
    // A window point on the link, between the centres of its ends, away from every named
    // element and well inside the canvas; a null point when there is none.
    QPoint onLink(const Drawing &d, const QString &link) const
    {
        const LinkRef *l = d.links.value(link);
        const Rect *f = l->fromNoteRef()->bound();
        const Rect *t = l->toNoteRef()->bound();
        const QPointF a(f->left + f->width / 2.0, f->top + f->height / 2.0);
        const QPointF b(t->left + t->width / 2.0, t->top + t->height / 2.0);
        for (int k = 1; k < 100; ++k) {
            const QPointF q = a + (b - a) * (k / 100.0);
            const QPoint p = at(q.x(), q.y()) + panned;
            if (p.x() > 200 && p.x() < WindowSize.width() - 300 && p.y() > 200 && p.y() < WindowSize.height() - 300
                && clear(d, p, 16))
                return p;
        }
        return QPoint();
    }

    // Over the dense field: a band pressed left of its third row, dragged far to the lower
    // right (the band touches hundreds of elements), back to (+250, +180) from the press (more
    // than 64 leave it at once), out to (+500, +350) and held; then released.
    void bandHeldAfterShrinking()
    {
        Dense d(zoom);
        QVERIFY2(open(d), "the program showed no window for the document");
        const QPoint press(540, 527);
        QVERIFY(clear(d, press, 6));
        QVERIFY(drag(press, QPoint(WindowSize.width() - 40, WindowSize.height() - 40), 4, false));
        QVERIFY(moveHeld(QPoint(WindowSize.width() - 40, WindowSize.height() - 40), press + QPoint(250, 180), 3));
        QVERIFY(moveHeld(press + QPoint(250, 180), press + QPoint(500, 350), 3));
        QVERIFY(compare("a band held after it shrank"));
        QVERIFY(xdo({"mouseup", "1"}));
        QVERIFY(compare("a band released after it shrank"));
        finish();
        QVERIFY2(differed.isEmpty(), qPrintable(differed.join("\n")));
    }

    // Right after opening, nothing clicked, the last click's cross shown (where the program
    // starts it, (100, 100) in the window): a pan pressed near (800, 400) and dragged in steps
    // of 25 pixels by (+300, +250), held. The cross keeps its place in the window; the whole
    // render of that view and state: the pan released (which puts the cross where it ends), a
    // click at (100, 100) (which puts it back) and the window's size changed.
    void firstPanHeld()
    {
        Drawing d(zoom);
        QVERIFY2(open(d, true), "the program showed no window for the document");
        // the click that puts the cross back lands on the canvas
        const int top = canvasTop();
        QVERIFY2(top > 0 && top + 4 < 100, qPrintable(QString("the canvas begins at %1").arg(top)));
        const QPoint from = emptyNear(d, QPoint(800, 400));
        const QPoint by(300, 250);
        QVERIFY(drag(from, from + by, 12, false, 3));
        QVERIFY(idle());
        const QImage held = shot();
        QVERIFY(xdo({"mouseup", "3"}));
        panned += by;
        QVERIFY(clear(d, QPoint(100, 100), 20));
        QVERIFY(click(QPoint(100, 100)));
        QVERIFY(idle());
        if (!sized(WindowSize.height() + 40) || !idle() || !sized(WindowSize.height()) || !idle())
            QFAIL("the window did not take its sizes");
        QVERIFY(same(held, shot(), "the first pan held right after opening"));
        finish();
        QVERIFY2(differed.isEmpty(), qPrintable(differed.join("\n")));
    }

    // A pan pressed with the pointer on a link, the long diagonal one where it shows (which it hovers: the press comes
    // at once after the move there, before the program has painted), held with the pointer still
    // on it, against its release there: the hover mark goes along with the link during the pan
    // and stays after it.
    void panHeldOnLink()
    {
        Drawing d(zoom);
        QVERIFY2(open(d, false), "the program showed no window for the document");
        for (const QPoint &by : {QPoint(200, 150), QPoint(-150, -100)}) {
            // the long diagonal link; zoomed in, where it leaves the window, one of the drawing's
            QPoint from;
            for (const QString &link : {"far", "t1G", "At1", "Ot2"}) {
                if (from.isNull())
                    from = onLink(d, link);
            }
            QVERIFY2(!from.isNull(), "no link shows clear of the drawing");
            QVERIFY(xdo({"mousemove", "--window", window, QString::number(from.x()), QString::number(from.y()), "mousedown",
                         "3"}));
            QVERIFY(moveHeld(from, from + by, 4));
            QVERIFY(comparePanRelease(QString("a pan held, ending with the pointer on a link, by %1,%2").arg(by.x()).arg(by.y())));
            panned += by;
        }
        finish();
        QVERIFY2(differed.isEmpty(), qPrintable(differed.join("\n")));
    }
};
