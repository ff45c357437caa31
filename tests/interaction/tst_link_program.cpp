// Linking, the Ctrl+Alt link tool and the layer chooser key in the real program, under Xvfb and
// driven by xdotool. A document of four notes, two of them linked, is opened: the first note is
// dragged onto the second, which links them (undirected, on the chosen layer), and dragged there
// again, which takes the link away; with Ctrl and Alt held, a wheel step over the other link
// shifts it by 2 and a click removes it, while clicks on a linked note or in line with a link
// far from it leave the link alone. Each time the auto-saved file is read back. Alt+X shows
// the layer chooser, Escape closes it; a layer picked there leaves the notes' sizes as the file
// has them.
#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"
#include "programdocument.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QtTest>

using namespace canvastest;
using namespace programdocument;

namespace {

// "from>to u|d L<layer> o<offset>" per link placement of the saved document, by the notes' texts;
// "unreadable" when the file cannot be read.
QString savedLinks(const QString &path)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return QStringLiteral("unreadable");
    const auto text = [](const GeNode *n) {
        const auto *note = dynamic_cast<const NoteRef *>(n);
        return note && note->note() ? note->note()->text() : QStringLiteral("?");
    };
    QStringList out;
    for (LinkRef *r : SingleDocUtil::currentDocument()->linkRefList()->list()) {
        const Link *l = r->link();
        out << QString("%1>%2 %3 L%4 o%5")
                   .arg(text(r->fromNoteRef()), text(r->toNoteRef()), l && l->direction() ? "d" : "u")
                   .arg(l ? l->layer() : -1)
                   .arg(r->offset());
    }
    return out.join(" | ");
}

} // namespace

class TestLinkProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }
    bool pointTo(const QString &window, int dx, int dy) { return programdocument::pointTo(x, window, dx, dy); }
    // A left drag from one document point to another in eight steps.
    bool drag(const QString &window, const QPoint &from, const QPoint &to)
    {
        if (!pointTo(window, from.x(), from.y()) || !xdo({"mousedown", "1"}))
            return false;
        for (int step = 1; step <= 8; ++step) {
            const QPoint p = from + (to - from) * step / 8;
            if (!pointTo(window, p.x(), p.y()))
                return false;
        }
        return xdo({"mouseup", "1"});
    }
    // With Ctrl and Alt held, the pointer at the document point, one press of the button.
    bool withCtrlAlt(const QString &window, const QPoint &at, const QString &button)
    {
        return xdo({"windowfocus", "--sync", window}) && xdo({"keydown", "ctrl"}) && xdo({"keydown", "alt"})
               && pointTo(window, at.x(), at.y()) && xdo({"click", button}) && xdo({"keyup", "alt"})
               && xdo({"keyup", "ctrl"});
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void linkShiftAndRemove()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("four.draft");
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            c.layer(3)->setColor(new QColor(200, 0, 0));
            c.layer(3)->setColor(new QColor(0, 0, 200));
            c.root->props()->setSelectedLayer(1);
            const char *texts[] = {"甲", "乙", "丙", "丁"};
            const QRect places[] = {QRect(0, 50, 80, 40), QRect(300, 50, 80, 40), QRect(0, 300, 80, 40),
                                    QRect(400, 300, 80, 40)};
            NoteRef *notes[4];
            for (int i = 0; i < 4; ++i) {
                const QRect &r = places[i];
                notes[i] = c.noteAt(r.x(), r.y(), r.width(), r.height(), QString::fromUtf8(texts[i]));
                notes[i]->setUseDefaultStyle(true);
            }
            c.join(notes[2], notes[3], 0);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        const QString before = QString::fromUtf8("丙>丁 u L0 o0");
        QCOMPARE(savedLinks(path), before);

        run.start({path});
        const QString window = run.waitForWindow("four.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        // 甲 dropped on 乙: linked
        QVERIFY(drag(window, QPoint(15, 70), QPoint(318, 70)));
        QVERIFY(pointTo(window, 200, 200));
        x.screenshot(run.path("linked.png"));
        const QString linked = before + QString::fromUtf8(" | 甲>乙 u L1 o0");
        QString links;
        QTRY_VERIFY2_WITH_TIMEOUT((links = savedLinks(path)) == linked, qPrintable("saved: " + links), 60000);
        // back at its place (a placement the drag touched is fitted to its text again)
        QCOMPARE(savedBounds(path).value(QString::fromUtf8("甲")).section(',', 0, 1), QString("0,50"));

        // and again: the link goes
        QVERIFY(drag(window, QPoint(15, 70), QPoint(318, 70)));
        QVERIFY(pointTo(window, 200, 200));
        QTRY_VERIFY2_WITH_TIMEOUT((links = savedLinks(path)) == before, qPrintable("saved: " + links), 60000);

        // Ctrl+Alt: a wheel step away from the user over 丙-丁 shifts it by 2 ...
        QVERIFY(withCtrlAlt(window, QPoint(240, 321), "4"));
        x.screenshot(run.path("shifted.png"));
        const QString shifted = QString::fromUtf8("丙>丁 u L0 o2");
        QTRY_VERIFY2_WITH_TIMEOUT((links = savedLinks(path)) == shifted, qPrintable("saved: " + links), 60000);
        // ... and a click removes it
        QVERIFY(withCtrlAlt(window, QPoint(240, 322), "1"));
        QTRY_VERIFY2_WITH_TIMEOUT((links = savedLinks(path)).isEmpty(), qPrintable("saved: " + links), 60000);

        // Alt+X shows the layer chooser; Escape closes it
        const QString chooserTitle = QString::fromUtf8("连线类别选择");
        QVERIFY(x.windows(chooserTitle).isEmpty());
        QVERIFY(run.keys(window, {"alt+x"}));
        const QString chooser = run.waitForWindow(chooserTitle);
        QVERIFY2(!chooser.isEmpty(), "Alt+X showed no layer chooser");
        x.screenshot(run.path("chooser.png"));
        QVERIFY(run.keys(chooser, {"Escape"}));
        QTRY_VERIFY_WITH_TIMEOUT(x.windows(chooserTitle).isEmpty(), 10000);
        run.stop();
    }

    // A Ctrl+Alt click removes only a link it lands on: not one ending in the clicked note, nor one
    // merely in line with the click, far beyond its ends. The saved file keeps the link (shifted
    // by a wheel step on it, as the mark that every click before has been handled), and a click
    // on the link itself still removes it.
    void ctrlAltClickRemovesOnlyTheClickedLink()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("line.draft");
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            c.layer(3);
            NoteRef *a = c.noteAt(400, 50, 80, 40, QString::fromUtf8("甲"));
            NoteRef *b = c.noteAt(700, 50, 80, 40, QString::fromUtf8("乙"));
            a->setUseDefaultStyle(true);
            b->setUseDefaultStyle(true);
            c.join(a, b, 0);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        QCOMPARE(savedLinks(path), QString::fromUtf8("甲>乙 u L0 o0"));

        run.start({path});
        const QString window = run.waitForWindow("line.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        // the middle of the linked note, then empty canvas in line with the link on either side
        for (const QPoint &at : {QPoint(440, 70), QPoint(100, 70), QPoint(1100, 70)})
            QVERIFY(withCtrlAlt(window, at, "1"));
        QVERIFY(withCtrlAlt(window, QPoint(590, 70), "4"));
        x.screenshot(run.path("kept.png"));
        QString links;
        const QString shifted = QString::fromUtf8("甲>乙 u L0 o2");
        QVERIFY2(ProgramRun::waitUntil([&] { return (links = savedLinks(path)) == shifted; }),
                 qPrintable("saved: " + links));

        QVERIFY(withCtrlAlt(window, QPoint(590, 72), "1"));
        QVERIFY2(ProgramRun::waitUntil([&] { return (links = savedLinks(path)).isEmpty(); }),
                 qPrintable("saved: " + links));
        run.stop();
    }

    // Notes saved at sizes other than a fit would give them (a file from another machine): a
    // layer picked in the chooser with nothing selected is saved, and the notes keep their sizes.
    void choosingALayerKeepsNoteSizes()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("sizes.draft");
        const QColor marker(0, 200, 200);
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            c.layer(1);
            c.layer(1)->setColor(new QColor(marker));
            c.noteAt(0, 50, 52, 37, QString::fromUtf8("一"))->setUseDefaultStyle(true);
            c.noteAt(0, 150, 112, 66, QString::fromUtf8("二三四"))->setUseDefaultStyle(true);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        const QMap<QString, QString> saved = savedBounds(path);
        QCOMPARE(saved.values(), QStringList({"0,50,52,37", "0,150,112,66"}));
        const auto selectedLayer = [&path] {
            SingleDocUtil *util = SingleDocUtil::instance();
            util->newDocument();
            return util->load(path) ? SingleDocUtil::currentDocument()->props()->selectedLayer() : -1;
        };
        QCOMPARE(selectedLayer(), 0);

        run.start({path});
        const QString window = run.waitForWindow("sizes.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        QVERIFY(run.keys(window, {"alt+x"}));
        const QString chooser = run.waitForWindow(QString::fromUtf8("连线类别选择"));
        QVERIFY2(!chooser.isEmpty(), "Alt+X showed no layer chooser");
        // the second layer's colour, where the chooser shows it
        const QRect area = x.windowRect(chooser);
        QPoint colour;
        QTRY_VERIFY_WITH_TIMEOUT(x.screenshot(run.path("chooser.png")) && [&] {
            const QImage shot(run.path("chooser.png"));
            for (int y = area.top(); y <= area.bottom() && colour.isNull(); ++y)
                for (int xx = area.left(); xx <= area.right() && colour.isNull(); ++xx)
                    if (shot.valid(xx, y) && QColor(shot.pixel(xx, y)) == marker)
                        colour = QPoint(xx, y);
            return !colour.isNull();
        }(), 10000);
        QVERIFY(xdo({"mousemove", "--sync", QString::number(colour.x() + 3), QString::number(colour.y() + 3)}));
        QVERIFY(xdo({"click", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT(selectedLayer() == 1, 60000);
        QCOMPARE(savedBounds(path), saved);
        run.stop();
    }
};

QTEST_MAIN(TestLinkProgram)
#include "tst_link_program.moc"
