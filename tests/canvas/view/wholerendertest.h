// Shared ground of the program tests of whole renders. What the canvas shows in the real program, under Xvfb and driven by xdotool, after each kind of
// gesture, against a whole render of the same view: a document of groups (one of them with a
// markup note), links with arrows and labels, an annotated link, a tray with notes on it, a
// markup note whose box shows a shape and notes of their own style (shadow, outlines, shapes), in
// a field of plain notes and long links reaching far beyond the first screen, at about 20 %,
// 100 % and 400 %.
//
// Gestures: clicks and Ctrl+clicks on group members and others, a band, hovering on and off;
// drops of one note, of several, of a group member and of a label, a drop back where it started
// and one over the tool bars, each with its undo and redo; a border drag held at each step and
// released, arrow keys, Ctrl+= and Ctrl+-, the Ctrl+Alt link tool's wheel and click, a property
// change (a hyperlink), each with undo and redo; pans held still in every direction and far
// away, and wheel zooms.
//
// A whole render of the same view without moving the pointer: the window is made 40 pixels
// higher and back (each size renders everything again; an expose alone would only copy the kept
// picture). While a pan is held, its release at the same point renders the whole picture at the
// view it reached. Before each picture is taken the program has handled everything sent to it:
// a key it ignores is pressed twice, each time until the window's user time (set as the program
// takes the key) has changed.
#pragma once

#include "canvas/painttest.h"
#include "docmodel/diagram/singledocutil.h"
#include "support/programrun.h"
#include "support/screenpicture.h"
#include "support/xsession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace painttest;

namespace {

// The window fills the screen.
const QSize WindowSize(1600, 1000);
// The document's origin in the window at a zoom: the drawing shows whole.
QPoint originAt(int zoom) { return zoom > 130 ? QPoint(60, 110) : QPoint(120, 200); }

// How far a channel of a pixel may differ for the pixel to count as antialiased otherwise only:
// the rasteriser's coverage of an edge can come out a step apart where a picture is cut
// differently (by its device's or a clip's edge), which no eye sees; those pixels are counted
// and reported, not failed.
const int AntialiasingStep = 3;
// How long the program may take to handle what was sent to it.
const int IdleTimeout = 30000;

const QString Svg = QStringLiteral("<svg width=\"40\" height=\"30\"><rect x=\"2\" y=\"2\" width=\"36\" height=\"26\" "
                                   "fill=\"#80c0ff\" stroke=\"#204080\"/></svg>");

// The drawing, by name; every element lies within (0, 0) to (360, 210), which shows whole at
// every zoom; around it a field of plain notes and long links.
struct Drawing : Styled {
    QMap<QString, GeNode *> named;
    QMap<QString, LinkRef *> links;

    explicit Drawing(int zoom)
    {
        root->props()->setCX(originAt(zoom).x());
        root->props()->setCY(originAt(zoom).y());
        root->props()->setZm(zoom);
        root->props()->setShowGroupBorder(true);
        root->props()->setBorder(1);
        root->props()->setBackgroundColor(new QColor(252, 252, 236));
        Layer *red = layer(3);
        red->setColor(new QColor(200, 40, 40));
        red->setVisible(true);
        Layer *blue = layer(2);
        blue->setColor(new QColor(40, 60, 200));
        blue->setVisible(true);

        // the field first, so that the drawing lies above it; zoomed out it is spread wider, so
        // that it fills the window and the pans' margins
        const int f = zoom < 60 ? 3 : 1;
        for (int row = -12; row <= 12; ++row) {
            for (int column = -10; column <= 10; ++column) {
                const int x = f * (column * 430 + 15 * (row % 3));
                const int y = f * row * 260;
                if (x > -120 - 90 * f && x < 420 && y > -60 - 36 * f && y < 260)
                    continue;
                NoteRef *n = placed(x, y, 90 * f, 36 * f, QString::fromUtf8("田%1,%2").arg(row).arg(column));
                named[QString("f%1,%2").arg(row).arg(column)] = n;
            }
        }
        for (int k = -10; k <= 10; k += 4) {
            GeNode *a = named.value(QString("f%1,%2").arg(-12).arg(k));
            GeNode *b = named.value(QString("f%1,%2").arg(12).arg(-k));
            if (a && b)
                join(a, b, k % 8 == 2 ? 1 : 0)->link()->setDirection(k % 8 != 2);
        }

        ShapeRef *tray = shapeAt(10, 128, 150, 78);
        tray->shape()->setSvg(QString());
        tray->setMagnetic(true);
        named["T"] = tray;
        named["t1"] = placed(20, 150, 50, 26, QString::fromUtf8("托一"));
        named["t2"] = placed(95, 150, 50, 26, QString::fromUtf8("托二"));

        named["A"] = placed(10, 10, 64, 30, QString::fromUtf8("甲乙"));
        NoteRef *m = placed(100, 10, 62, 44, "\\<table>{x\\<;>y}");
        m->setTextMode(int(TextMode::OX_TEXT));
        named["M"] = m;

        NoteRef *k = placed(190, 10, 60, 56, QString::fromUtf8("盒\\<inc:\"m\">"));
        k->setTextMode(int(TextMode::OX_TEXT));
        named["K"] = k;
        ShapeRef *inside = shapeAt(300, 16, 40, 30);
        inside->shape()->setSvg(Svg);
        named["S"] = inside;
        auto *box = attached(new Container());
        k->appendToIncContainerList(box);
        box->setId("m");
        box->setNode(inside);
        inside->setContainer(box);

        ShapeRef *g = shapeAt(190, 88, 40, 30);
        g->shape()->setSvg(Svg);
        named["G"] = g;
        named["O"] = own(262, 86, 70, 34, QString::fromUtf8("椭圆"), NoteOutline::Ellipse, true);
        named["H"] = own(180, 150, 56, 28, QString::fromUtf8("六边"), NoteOutline::Hexagon, false);
        named["D"] = own(250, 150, 46, 28, QString::fromUtf8("菱形"), NoteOutline::Diamond, true);
        named["R"] = own(300, 176, 54, 26, QString::fromUtf8("圆角"), NoteOutline::RoundRect, false);
        named["L"] = placed(60, 88, 40, 24, QString::fromUtf8("注"));

        group({"A", "M"});
        group({"G", "O"});

        links["AM"] = join(named["A"], named["M"], 0);
        links["AM"]->link()->setDirection(true);
        links["Ot2"] = join(named["O"], named["t2"], 0);
        links["Ot2"]->link()->setDirection(true);
        links["t1G"] = join(named["t1"], named["G"], 1);
        links["At1"] = join(named["A"], named["t1"], 1);
        links["At1"]->link()->setDirection(true);
        annotate(links["At1"], named["L"])->setAnnotationRatio(0.5);
        named["L"]->setUseDefaultStyle(false);
        named["L"]->setBackgroundColor(new QColor(255, 255, 255));
        named["L"]->setBorder(1);
        named["L"]->setBorderColor(new QColor(200, 40, 40));
        // a long diagonal link out to the field
        links["far"] = join(named["R"], named.value("f9,7"), 0);
        links["far"]->link()->setDirection(true);
    }

    NoteRef *own(int x, int y, int w, int h, const QString &text, NoteOutline outline, bool shadow)
    {
        NoteRef *n = placed(x, y, w, h, text);
        n->setUseDefaultStyle(false);
        n->setOutline(int(outline));
        n->setShadow(shadow);
        n->setBorder(2);
        n->setBorderColor(new QColor(30, 110, 30));
        n->setBackgroundColor(new QColor(255, 236, 210));
        n->setTextColor(new QColor(120, 0, 60));
        n->setFontName(TestFamily);
        n->setFontSize(14);
        return n;
    }
    void group(const QStringList &names)
    {
        auto *g = attached(new Group());
        root->appendToGroupList(g);
        for (const QString &n : names) {
            g->appendToMemberList(named[n]);
            named[n]->setGrouped(true);
        }
    }
};

struct Place {
    double x;
    double y;
};

} // namespace

class WholeRenderTest : public QObject {
protected:
    // the server the test itself runs on (its pictures are taken in-process)
    XSession &x = *xSession();

    // the program of the test function under way
    ProgramRun *run = nullptr;
    QString window;
    int zoom = 100;
    QString xprop;
    // how far the pans so far moved the document in the window
    QPoint panned;
    // comparisons made, and those whose pictures differed
    int compared = 0;
    QStringList differed;
    QElapsedTimer clock;

    bool xdo(const QStringList &args) { return x.run(args); }

    double scale() const { return std::pow(10.0, (zoom - 100) / 100.0); }
    // The view's scale as a percentage, and the zoom that gives it.
    QString zoomText() const { return QString("%1 % (zoom %2)").arg(std::lround(100 * scale())).arg(zoom); }
    // The window point of a document point, at the opening view.
    QPoint at(double dx, double dy) const
    {
        const QPoint origin = originAt(zoom);
        return QPoint(int(std::lround(origin.x() + scale() * dx)), int(std::lround(origin.y() + scale() * dy)));
    }
    // The window point of a document point inside an element, a fraction of its size from its
    // corner.
    QPoint in(const Drawing &d, const QString &name, double fx = 0.5, double fy = 0.5) const
    {
        const Rect *b = d.named.value(name)->bound();
        return at(b->left + fx * b->width, b->top + fy * b->height);
    }
    QPoint middleOf(const Drawing &d, const QString &link) const
    {
        const LinkRef *l = d.links.value(link);
        const Rect *f = l->fromNoteRef()->bound();
        const Rect *t = l->toNoteRef()->bound();
        return at((f->left + f->width / 2.0 + t->left + t->width / 2.0) / 2,
                  (f->top + f->height / 2.0 + t->top + t->height / 2.0) / 2);
    }

    bool pointTo(const QPoint &p)
    {
        return xdo({"mousemove", "--window", window, "--sync", QString::number(p.x()), QString::number(p.y())});
    }
    bool click(const QPoint &p, const QString &modifier = QString())
    {
        if (!pointTo(p))
            return false;
        if (modifier.isEmpty())
            return xdo({"click", "1"});
        return xdo({"keydown", modifier}) && xdo({"click", "1"}) && xdo({"keyup", modifier});
    }
    // A left-button drag from one point to another in steps, the button held at the end unless
    // `release`.
    bool drag(const QPoint &from, const QPoint &to, int steps = 6, bool release = true, int button = 1)
    {
        if (!pointTo(from) || !xdo({"mousedown", QString::number(button)}) || !moveHeld(from, to, steps))
            return false;
        return !release || xdo({"mouseup", QString::number(button)});
    }
    // Moves in steps with a button held, each taken before the next is sent.
    bool moveHeld(const QPoint &from, const QPoint &to, int steps)
    {
        for (int i = 1; i <= steps; ++i) {
            const QPoint p = from + (to - from) * i / steps;
            if (!xdo({"mousemove", "--window", window, QString::number(p.x()), QString::number(p.y())}) || !idle())
                return false;
        }
        return true;
    }
    // A move drag of the selection from one point to another, dropped there (or held). While
    // it runs the drag has the keyboard, so the moves after the one that starts it are paced,
    // and the drop is waited for afterwards.
    bool carry(const QPoint &from, const QPoint &to, bool release = true)
    {
        const QPoint start = from + QPoint(to.x() >= from.x() ? 3 : -3, 0);
        if (!pointTo(from) || !xdo({"mousedown", "1"}) || !moveHeld(from, start, 1))
            return false;
        for (int i = 1; i <= 4; ++i) {
            const QPoint p = start + (to - start) * i / 4;
            if (!xdo({"mousemove", "--window", window, QString::number(p.x()), QString::number(p.y())}))
                return false;
            QTest::qWait(150);
        }
        return !release || (xdo({"mouseup", "1"}) && idle());
    }
    bool keys(const QStringList &names) { return xdo(QStringList{"key", "--clearmodifiers"} + names); }

    // The time of the last key or button the program took in the window.
    QString userTime()
    {
        QProcess p;
        p.setProcessEnvironment(x.environment());
        p.start(xprop, {"-id", window, "_NET_WM_USER_TIME"});
        p.waitForFinished(30000);
        return QString::fromLatin1(p.readAllStandardOutput()).section('=', 1).trimmed();
    }
    // Everything sent to the program so far has been handled, and what it posted meanwhile: a
    // key it ignores, twice, each taken once the window's user time changed.
    bool idle()
    {
        for (int i = 0; i < 2; ++i) {
            const QString before = userTime();
            if (!xdo({"key", "F12"}))
                return false;
            QElapsedTimer waited;
            waited.start();
            while (userTime() == before) {
                // the program takes a key within moments unless something else holds the keyboard
                if (waited.elapsed() > IdleTimeout) {
                    qWarning("the program took no key for %d ms", IdleTimeout);
                    return false;
                }
                QTest::qWait(10);
            }
        }
        return true;
    }
    // What the screen shows where the window is.
    QImage shot()
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, 0, 0, WindowSize.width(), WindowSize.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    bool sized(int height)
    {
        return xdo({"windowsize", "--sync", window, QString::number(WindowSize.width()), QString::number(height)});
    }

    // Compares what the window shows now with a whole render of the same view; a difference is
    // noted under `what` (the test fails at its end, naming them all).
    bool compare(const QString &what)
    {
        if (!idle())
            return false;
        const QImage shown = shot();
        if (!sized(WindowSize.height() + 40) || !idle() || !sized(WindowSize.height()) || !idle())
            return false;
        return same(shown, shot(), what);
    }
    // While a pan is held: what the window shows, against the window after the release at the
    // same point (which renders the whole picture at the view the pan reached).
    bool comparePanRelease(const QString &what, int button = 3)
    {
        if (!idle())
            return false;
        const QImage shown = shot();
        if (!xdo({"mouseup", QString::number(button)}) || !idle())
            return false;
        return same(shown, shot(), what);
    }
    bool same(const QImage &shown, const QImage &whole, const QString &what)
    {
        if (shown.isNull() || whole.isNull() || shown.size() != whole.size())
            return false;
        ++compared;
        // pixels that differ, and those of them by more than an antialiasing step
        int pixels = 0;
        int strong = 0;
        QRect box;
        for (int y = 0; y < shown.height(); ++y) {
            const QRgb *a = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
            const QRgb *b = reinterpret_cast<const QRgb *>(whole.constScanLine(y));
            for (int x0 = 0; x0 < shown.width(); ++x0) {
                if (a[x0] == b[x0])
                    continue;
                ++pixels;
                const int d = std::max({std::abs(qRed(a[x0]) - qRed(b[x0])), std::abs(qGreen(a[x0]) - qGreen(b[x0])),
                                        std::abs(qBlue(a[x0]) - qBlue(b[x0]))});
                if (d > AntialiasingStep) {
                    ++strong;
                    box |= QRect(x0, y, 1, 1);
                }
            }
        }
        qInfo("%s: %d pixels differ, %d by more than %d (%lld ms)", qPrintable(what), pixels, strong, AntialiasingStep,
              clock.elapsed());
        if (pixels > 0) {
            const QString keep = qEnvironmentVariable("PINWELL_KEEP_PICTURES");
            if (!keep.isEmpty()) {
                const QString name = QString("%1/%2-%3").arg(keep).arg(zoom).arg(QString(what).replace(' ', '_'));
                shown.save(name + "-shown.png");
                whole.save(name + "-whole.png");
            }
        }
        if (strong > 0)
            differed << QString("%1 at %2: %3 pixels in %4,%5 %6 x %7")
                            .arg(what)
                            .arg(zoomText())
                            .arg(strong)
                            .arg(box.x())
                            .arg(box.y())
                            .arg(box.width())
                            .arg(box.height());
        return true;
    }

    // Starts the program on the drawing at the zoom; false when no window came.
    bool open(Drawing &drawing, bool lastClick = true)
    {
        const QString name = QString("whole%1.draft").arg(zoom);
        if (!run->install([lastClick](com::vorlen::pinwell::config::Config *c) { c->options()->setShowLastClick(lastClick); }))
            return false;
        registerElementsOf(drawing);
        if (!SingleDocUtil::instance()->save(run->path(name)))
            return false;
        run->start({run->path(name)});
        // a program of another build than the test's asks once whether to look for updates
        QElapsedTimer asked;
        asked.start();
        while ((window = x.windows(name).value(0)).isEmpty() && run->running() && asked.elapsed() < ProgramRun::Timeout) {
            const QString question = x.windows(QString::fromUtf8("提示")).value(0);
            if (!question.isEmpty())
                run->keys(question, {"Escape"});
            QTest::qWait(100);
        }
        if (window.isEmpty() || !sized(WindowSize.height()) || !xdo({"windowfocus", "--sync", window}))
            return false;
        compared = 0;
        differed.clear();
        panned = QPoint();
        clock.start();
        // the pointer rests on empty canvas of the window, where the keys go
        return pointTo(empty()) && idle();
    }
    static void registerElementsOf(Drawing &d)
    {
        // ids for everything, as a read document has them
        d.util.singleDocToJson(d.root);
        d.util.discardTransaction();
        d.util.clearHistory();
    }
    // A place of empty canvas that shows in the window at every zoom.
    QPoint empty() const { return QPoint(WindowSize.width() - 60, WindowSize.height() - 120); }
    // The comparison after a change, after its undo and after its redo.
    void undoAndRedo(const QString &what)
    {
        QVERIFY(compare(what));
        QVERIFY(keys({"ctrl+z"}));
        QVERIFY(compare(what + ", undone"));
        QVERIFY(keys({"ctrl+y"}));
        QVERIFY(compare(what + ", redone"));
    }
    // A point of empty canvas near `p`, after the pans so far: a press there takes no element's
    // border (a press of any button on one starts a resize, which a pan would carry on with) and
    // picks up nothing.
    QPoint emptyNear(const Drawing &d, const QPoint &p) const
    {
        for (int r = 0; r <= 240; r += 12) {
            for (int dy = -r; dy <= r; dy += 12) {
                for (int dx = -r; dx <= r; dx += 12) {
                    if (std::max(std::abs(dx), std::abs(dy)) != r)
                        continue;
                    const QPoint c = p + QPoint(dx, dy);
                    bool free = c.y() > 120 && c.y() < WindowSize.height() - 20 && c.x() > 20 && c.x() < WindowSize.width() - 20;
                    for (auto n = d.named.cbegin(); free && n != d.named.cend(); ++n) {
                        const Rect *b = n.value()->bound();
                        const QRect shown = QRect(at(b->left, b->top), at(double(b->left) + b->width, double(b->top) + b->height))
                                                .translated(panned)
                                                .adjusted(-10, -10, 10, 10);
                        free = !shown.contains(c);
                    }
                    if (free)
                        return c;
                }
            }
        }
        return p;
    }
    // Right-button drags from about the window's middle, from empty canvas, each held still and
    // compared.
    void pan(const Drawing &d, const QVector<QPair<QPoint, QString>> &pans)
    {
        const QPoint middle(WindowSize.width() / 2, WindowSize.height() / 2);
        for (const auto &p : pans) {
            const QPoint from = emptyNear(d, middle - p.first / 2);
            QVERIFY(drag(from, from + p.first, 2, false, 3));
            QVERIFY(comparePanRelease("a pan held, " + p.second));
            panned += p.first;
        }
    }
    void finish()
    {
        qInfo("%d comparisons at %s", compared, qPrintable(zoomText()));
        run->stop();
    }

protected:
    void startTestCase()
    {
        xprop = QStandardPaths::findExecutable("xprop");
        QVERIFY2(!xprop.isEmpty(), "xprop is missing (scripts/packages.txt)");
        QCOMPARE(QGuiApplication::primaryScreen()->size(), WindowSize);
    }

    void startRun() { run = new ProgramRun(x); }
    void endRun()
    {
        delete run;
        run = nullptr;
    }

    // Each group of gestures, at the zoom of the test function that runs it (a function each,
    // so that each stays well within Qt Test's limit for one).
    // Clicks and Ctrl+clicks on group members and others.
    void clicks()
    {
        Drawing d(zoom);
        QVERIFY2(open(d), "the program showed no window for the document");
        QVERIFY(click(in(d, "A")));
        QVERIFY(compare("a click on a group member"));
        QVERIFY(click(in(d, "M", 0.5, 0.8)));
        QVERIFY(compare("a click on the markup member"));
        QVERIFY(click(in(d, "O"), "ctrl"));
        QVERIFY(compare("a Ctrl+click on another group's member"));
        QVERIFY(click(in(d, "M", 0.5, 0.8), "ctrl"));
        QVERIFY(compare("a Ctrl+click taking a member out"));
        QVERIFY(click(in(d, "t1"), "ctrl"));
        QVERIFY(compare("a Ctrl+click on a note on the tray"));
        QVERIFY(click(middleOf(d, "AM")));
        QVERIFY(compare("a click on a link"));
        QVERIFY(click(in(d, "K", 0.1, 0.2)));
        QVERIFY(compare("a click on the boxed markup note"));
        QVERIFY(click(empty()));
        QVERIFY(compare("a click on empty canvas"));
        finish();
        QVERIFY2(differed.isEmpty(), qPrintable(differed.join("\n")));
    }

    // A band, hovering on and off.
    void bandAndHover()
    {
        Drawing d(zoom);
        QVERIFY2(open(d), "the program showed no window for the document");
        QVERIFY(drag(at(175, 135), at(260, 200)));
        QVERIFY(compare("a band"));
        QVERIFY(pointTo(in(d, "H")));
        QVERIFY(compare("hover on a note"));
        QVERIFY(pointTo(middleOf(d, "t1G")));
        QVERIFY(compare("hover on a link"));
        QVERIFY(pointTo(in(d, "G")));
        QVERIFY(compare("hover on a group member"));
        QVERIFY(pointTo(empty()));
        QVERIFY(compare("hover off"));
        finish();
        QVERIFY2(differed.isEmpty(), qPrintable(differed.join("\n")));
    }

    // Drops of one note, of two and of a group member, each with its undo and redo.
    void dropsUndoAndRedo()
    {
        Drawing d(zoom);
        QVERIFY2(open(d), "the program showed no window for the document");
        const QPoint by(40, 28);
        QVERIFY(click(in(d, "H")));
        QVERIFY(carry(in(d, "H"), in(d, "H") + by));
        undoAndRedo("a note dropped");
        QVERIFY(click(in(d, "D")));
        QVERIFY(click(in(d, "R"), "ctrl"));
        QVERIFY(carry(in(d, "D"), in(d, "D") + by));
        undoAndRedo("two notes dropped");
        QVERIFY(click(in(d, "A")));
        QVERIFY(carry(in(d, "A"), in(d, "A") - by));
        undoAndRedo("a group member dropped");
        finish();
        QVERIFY2(differed.isEmpty(), qPrintable(differed.join("\n")));
    }

    // A label dropped along its link with its undo and redo, a group member dropped back where it
    // started and one dropped over the tool bars.
    void dropsAlongBackAndAway()
    {
        Drawing d(zoom);
        QVERIFY2(open(d), "the program showed no window for the document");
        QVERIFY(click(in(d, "L")));
        QVERIFY(carry(in(d, "L"), in(d, "L") + QPoint(0, 30)));
        undoAndRedo("a label dropped along");
        QVERIFY(click(in(d, "O")));
        QVERIFY(carry(in(d, "O"), in(d, "O") + QPoint(80, 60), false));
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(xdo({"mousemove", "--window", window, QString::number(in(d, "O").x() + 80 - 80 * i / 3),
                         QString::number(in(d, "O").y() + 60 - 60 * i / 3)}));
            QTest::qWait(150);
        }
        QVERIFY(xdo({"mouseup", "1"}));
        QVERIFY(compare("a group member dropped back at the start"));
        QVERIFY(click(in(d, "A")));
        QVERIFY(carry(in(d, "A"), QPoint(in(d, "A").x(), 20), false));
        QVERIFY(xdo({"mouseup", "1"}));
        // back over the canvas, which has the keyboard again
        QVERIFY(pointTo(empty()));
        QVERIFY(xdo({"windowfocus", "--sync", window}));
        QVERIFY(compare("a group member dropped over the tool bars"));
        finish();
        QVERIFY2(differed.isEmpty(), qPrintable(differed.join("\n")));
    }

    // A border drag held at each step and released, arrow keys; undo and redo.
    void resizeAndArrowKeys()
    {
        Drawing d(zoom);
        QVERIFY2(open(d), "the program showed no window for the document");
        QVERIFY(click(in(d, "R")));
        // the right border of a note, a step out and one back in
        const Rect *r = d.named["R"]->bound();
        // the middle of the four units wide band inside the right border: a pixel is five units
        // at 20 %, and one just off the note starts a band instead
        const QPoint border = at(r->left + r->width - 2, r->top + r->height / 2.0);
        QVERIFY(drag(border, border + (at(20, 0) - at(0, 0)), 3, false));
        QVERIFY(compare("a border drag, first step held"));
        QVERIFY(moveHeld(border + (at(20, 0) - at(0, 0)), border + (at(8, 0) - at(0, 0)), 2));
        QVERIFY(compare("a border drag, second step held"));
        QVERIFY(xdo({"mouseup", "1"}));
        QVERIFY(compare("a border drag released"));
        QVERIFY(keys({"ctrl+z"}));
        QVERIFY(compare("a border drag undone"));
        QVERIFY(keys({"ctrl+y"}));
        QVERIFY(compare("a border drag redone"));

        QVERIFY(click(in(d, "O")));
        QVERIFY(keys({"Right"}));
        QVERIFY(compare("an arrow key"));
        QVERIFY(keys({"ctrl+Down"}));
        QVERIFY(compare("Ctrl and an arrow key"));
        QVERIFY(keys({"ctrl+z"}));
        QVERIFY(compare("an arrow key undone"));
        QVERIFY(keys({"ctrl+y"}));
        QVERIFY(compare("an arrow key redone"));
        finish();
        QVERIFY2(differed.isEmpty(), qPrintable(differed.join("\n")));
    }

    // Ctrl+= and Ctrl+-, the Ctrl+Alt link tool's wheel and click, a hyperlink given; undo and
    // redo.
    void orderLinkToolAndProperty()
    {
        Drawing d(zoom);
        QVERIFY2(open(d), "the program showed no window for the document");

        // the paint order's numbers show for three seconds: compared once they went (the
        // program's timer is due once the key was taken and as long again passed)
        const auto numbersGone = [&](const QStringList &key, const QString &what) {
            QVERIFY(keys(key));
            QVERIFY(idle());
            QTest::qWait(3500);
            QVERIFY(compare(what));
        };
        QVERIFY(click(in(d, "t2")));
        numbersGone({"ctrl+minus"}, "Ctrl+- on a note");
        numbersGone({"ctrl+equal"}, "Ctrl+= on a note");

        // the link tool: the wheel over a link, a click on another
        QVERIFY(click(empty()));
        QVERIFY(xdo({"keydown", "ctrl+alt"}));
        QVERIFY(pointTo(middleOf(d, "Ot2")));
        QVERIFY(pointTo(middleOf(d, "Ot2") + QPoint(1, 0)));
        QVERIFY(xdo({"click", "4"}));
        QVERIFY(xdo({"keyup", "ctrl+alt"}));
        QVERIFY(compare("the link tool's wheel"));
        QVERIFY(xdo({"keydown", "ctrl+alt"}));
        QVERIFY(pointTo(middleOf(d, "t1G")));
        QVERIFY(pointTo(middleOf(d, "t1G") + QPoint(1, 0)));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(xdo({"keyup", "ctrl+alt"}));
        QVERIFY(compare("the link tool's click"));
        QVERIFY(keys({"ctrl+z"}));
        QVERIFY(compare("the link tool's click undone"));
        QVERIFY(keys({"ctrl+y"}));
        QVERIFY(compare("the link tool's click redone"));

        // a property: a hyperlink given to a selected note through its dialog
        QVERIFY(click(in(d, "D")));
        const QImage picture(QStringLiteral(":/cursor/icon/pwHyperlink.png"));
        QVERIFY(!picture.isNull());
        const QPoint button = findPicture(shot(), picture, QRect(0, 0, WindowSize.width(), 120));
        QVERIFY2(button.x() >= 0, "no hyperlink button on the screen");
        QVERIFY(click(button));
        const QString dialog = run->waitForWindow(QString::fromUtf8("输入链接"));
        QVERIFY2(!dialog.isEmpty(), "no hyperlink dialog");
        QVERIFY(xdo({"windowfocus", "--sync", dialog}));
        QVERIFY(run->type("https://example.org/"));
        QVERIFY(xdo({"key", "Return"}));
        QVERIFY(run->waitForNoWindow(QString::fromUtf8("输入链接")));
        QVERIFY(pointTo(empty()));
        QVERIFY(compare("a hyperlink given"));
        QVERIFY(keys({"ctrl+z"}));
        QVERIFY(compare("a hyperlink given, undone"));
        finish();
        QVERIFY2(differed.isEmpty(), qPrintable(differed.join("\n")));
    }

    // Pans held still in every direction. (The last click's cross is off in the pans: a pan's
    // release moves it.)
    void pans()
    {
        Drawing d(zoom);
        QVERIFY2(open(d, false), "the program showed no window for the document");
        pan(d, {{QPoint(0, -300), "up"},
             {QPoint(0, 300), "down"},
             {QPoint(-500, 0), "left"},
             {QPoint(500, 0), "right"},
             {QPoint(-400, -250), "up left"},
             {QPoint(400, -250), "up right"},
             {QPoint(400, 250), "down right"},
             {QPoint(-400, 250), "down left"}});
        finish();
        QVERIFY2(differed.isEmpty(), qPrintable(differed.join("\n")));
    }

    // Pans held still on and on far beyond the first screen and back, then wheel zooms in and
    // out.
    void farPansAndWheel()
    {
        Drawing d(zoom);
        QVERIFY2(open(d, false), "the program showed no window for the document");
        pan(d, {{QPoint(-700, -350), "far, 1"},
             {QPoint(-700, -350), "far, 2"},
             {QPoint(-700, -350), "far, 3"},
             {QPoint(-700, -350), "far, 4"},
             {QPoint(600, 0), "back a little"}});
        const QPoint middle(WindowSize.width() / 2, WindowSize.height() / 2);
        QVERIFY(pointTo(middle));
        QVERIFY(xdo({"click", "4"}));
        QVERIFY(compare("the wheel, in"));
        QVERIFY(xdo({"click", "5"}));
        QVERIFY(xdo({"click", "5"}));
        QVERIFY(compare("the wheel, out"));
        finish();
        QVERIFY2(differed.isEmpty(), qPrintable(differed.join("\n")));
    }
};
