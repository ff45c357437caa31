// Arranging in the real program, under Xvfb and driven by xdotool: a document of three notes at
// different lefts is opened; a rubber band selects all three, the tool bar's tray button lays a
// tray under them, a click on empty canvas clears the selection and one note is dragged 100 units
// right. The document auto-saves five seconds after the last change: the file then has the tray
// at the notes' old place, under them in the paint order, and only the dragged note moved.
// Then two notes are selected by a click and a Ctrl click, "操作 ▸ 对齐(靠左)" and "编辑 ▸ 创建组合"
// are chosen from the menu bar: the file has the two at one left and a group of just them.
// Two notes that fit their texts, one short and one long, selected the same way and given
// "操作 ▸ 同宽" once: the file has both at the long one's width, also when the short one is a
// markup note.
#include "canvas/canvastest.h"
#include "canvas/paint/notepainter.h"
#include "docmodel/diagram/singledocutil.h"
#include "programdocument.h"
#include "support/programrun.h"
#include "support/screenpicture.h"
#include "support/xsession.h"

#include <QImage>
#include <QtTest>

using namespace canvastest;
using namespace programdocument;

namespace {

// The menu titles on the menu bar at the left of the tool bar, in window coordinates, and how
// many Down presses reach an entry of the opened menu (separators are skipped).
const QPoint EditMenuTitle(67, 15);
const QPoint OperationsMenuTitle(146, 15);
const int DownToAlignLeft = 13;
const int DownToSameWidth = 16;
const int DownToNewGroup = 4;

// What the saved document holds besides the notes: its groups' members by text and each shape
// placement's bound with its place in the paint order.
struct Saved {
    QMap<QString, QString> notes;
    QStringList groups;
    QStringList shapes;
};

Saved readSaved(const QString &path)
{
    Saved saved;
    saved.notes = savedBounds(path);
    SingleDoc *root = SingleDocUtil::currentDocument();
    for (Group *g : root->groupList()->list()) {
        QStringList members;
        for (GraphicElement *e : g->memberList()->list()) {
            const NoteRef *n = e && e->typeCode() == TypeNoteRef ? static_cast<NoteRef *>(e) : nullptr;
            members << (n && n->note() ? n->note()->text() : QString("?"));
        }
        members.sort();
        saved.groups << members.join(' ');
    }
    const auto order = root->zOrderRefList()->list();
    for (ShapeRef *s : root->shapeRefList()->list()) {
        int at = -1;
        for (int i = 0; i < order.size(); ++i) {
            if (order[i]->geRef() == s)
                at = i;
        }
        saved.shapes << QString("%1 at %2%3").arg(rectText(s->bound())).arg(at).arg(s->magnetic() ? " magnetic" : "");
    }
    return saved;
}

// "width autofit" of each saved note placement by its note's text.
QMap<QString, QString> savedWidths(const QString &path)
{
    QMap<QString, QString> widths;
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return widths;
    for (NoteRef *n : SingleDocUtil::currentDocument()->noteRefList()->list())
        widths[n->note()->text()] = QString("%1 %2").arg(n->bound()->width).arg(n->autofit() ? "autofit" : "fixed");
    return widths;
}

} // namespace

class TestArrangeProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }
    bool pointTo(const QString &window, int dx, int dy) { return programdocument::pointTo(x, window, dx, dy); }
    // Opens a menu by a click on its title and chooses an entry with the arrow keys and Return;
    // an open menu holds the keyboard.
    bool choose(const QString &window, const QPoint &title, int downs)
    {
        QStringList keys({"key", "--delay", "100"});
        for (int i = 0; i < downs; ++i)
            keys << "Down";
        return xdo({"mousemove", "--window", window, "--sync", QString::number(title.x()), QString::number(title.y())})
               && xdo({"click", "1"}) && xdo(keys << "Return");
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void trayUnderABandSelection()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("three.draft");
        QVERIFY(saveNotes(path, {QRect(30, 50, 80, 40), QRect(10, 150, 80, 40), QRect(20, 250, 80, 40)}));
        QCOMPARE(savedBounds(path).value("一"), QString("30,50,80,40"));

        run.start({path});
        const QString window = run.waitForWindow("three.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        // the band from empty canvas above left of the first note to beyond the third
        QVERIFY(pointTo(window, -40, 20));
        QVERIFY(xdo({"mousedown", "1"}));
        for (int step = 1; step <= 4; ++step)
            QVERIFY(pointTo(window, -40 + step * 40, 20 + step * 75));
        QVERIFY(xdo({"mouseup", "1"}));

        // the tray button of the tool bar
        const QImage button(QStringLiteral(":/cursor/icon/tray.png"));
        QVERIFY(!button.isNull());
        const QPoint at = waitForPicture(x, button, QRect(0, 0, 1600, 120));
        QVERIFY2(at.x() >= 0, "no tray button on the screen");
        QVERIFY(xdo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}));
        QVERIFY(xdo({"click", "1"}));

        // a click on empty canvas, then the second note carried 100 units right in steps
        QVERIFY(pointTo(window, 400, 300));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(pointTo(window, 50, 170));
        QVERIFY(xdo({"mousedown", "1"}));
        for (int step = 1; step <= 5; ++step)
            QVERIFY(pointTo(window, 50 + step * 20, 170));
        QVERIFY(xdo({"mouseup", "1"}));
        QVERIFY(pointTo(window, 500, 300));

        x.screenshot(run.path("arranged.png"));
        // a moved placement is fitted to its text again: only its place is the drag's
        const auto place = [](const QString &bound) { return bound.section(',', 0, 1); };
        Saved saved;
        QTRY_VERIFY2_WITH_TIMEOUT(((saved = readSaved(path)), place(saved.notes.value("二")) == "110,150"),
                                  qPrintable("the drag was not saved: " + saved.notes.value("二")), 60000);
        QCOMPARE(saved.notes.value("一"), QString("30,50,80,40"));
        QCOMPARE(saved.notes.value("三"), QString("20,250,80,40"));
        QCOMPARE(saved.shapes, QStringList{"0,40,121,261 at 0 magnetic"});
        QVERIFY(saved.groups.isEmpty());

        // "一" clicked, "二" added by a Ctrl click; both aligned on the left, then grouped
        QVERIFY(pointTo(window, 40, 60));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(pointTo(window, 115, 158));
        QVERIFY(xdo({"keydown", "ctrl"}));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(xdo({"keyup", "ctrl"}));
        QVERIFY(choose(window, OperationsMenuTitle, DownToAlignLeft));
        QTRY_VERIFY2_WITH_TIMEOUT(((saved = readSaved(path)), place(saved.notes.value("二")) == "30,150"),
                                  qPrintable("the alignment was not saved: " + saved.notes.value("二")), 60000);
        QCOMPARE(place(saved.notes.value("一")), QString("30,50"));
        QCOMPARE(saved.notes.value("三"), QString("20,250,80,40"));
        QVERIFY(saved.groups.isEmpty());

        QVERIFY(choose(window, EditMenuTitle, DownToNewGroup));
        x.screenshot(run.path("grouped.png"));
        QTRY_VERIFY2_WITH_TIMEOUT(!(saved = readSaved(path)).groups.isEmpty(), "the group was not saved", 60000);
        QCOMPARE(saved.groups, QStringList{"一 二"});
        QCOMPARE(place(saved.notes.value("二")), QString("30,150"));
        run.stop();
    }

    void sameWidthOfFittedNotes_data()
    {
        QTest::addColumn<QString>("shortText");
        QTest::addColumn<bool>("markup");
        QTest::newRow("plain notes") << "ab" << false;
        QTest::newRow("a markup note") << "{b ab}" << true;
    }
    void sameWidthOfFittedNotes()
    {
        QFETCH(QString, shortText);
        QFETCH(bool, markup);
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("fitted.draft");
        const QString longText("a much longer note text");
        QVERIFY(saveNotes(path, {QRect(0, 0, 10, 10), QRect(0, 100, 10, 10)}, {shortText, longText}));
        {
            // fitted to their texts as the program fits them
            SingleDocUtil::instance()->newDocument();
            QVERIFY(SingleDocUtil::instance()->load(path));
            for (NoteRef *n : SingleDocUtil::currentDocument()->noteRefList()->list()) {
                if (markup && n->note()->text() == shortText)
                    n->setTextMode(1);
                com::vorlen::pinwell::ui::basic::measureNoteText(n);
            }
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        const QMap<QString, QString> before = savedWidths(path);
        const QString wide = before.value(longText);
        QVERIFY2(before.value(shortText).section(' ', 0, 0).toInt() < wide.section(' ', 0, 0).toInt(),
                 qPrintable(before.value(shortText) + " / " + wide));
        QVERIFY(wide.endsWith("autofit"));

        run.start({path});
        const QString window = run.waitForWindow("fitted.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        // each in its middle, away from the bands that resize it
        QVERIFY(pointTo(window, before.value(shortText).section(' ', 0, 0).toInt() / 2, 10));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(pointTo(window, wide.section(' ', 0, 0).toInt() / 2, 110));
        QVERIFY(xdo({"keydown", "ctrl"}));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(xdo({"keyup", "ctrl"}));
        QVERIFY(choose(window, OperationsMenuTitle, DownToSameWidth));
        x.screenshot(run.path("samewidth.png"));

        // the narrow note no longer fits its text once the command ran
        QMap<QString, QString> saved;
        QTRY_VERIFY2_WITH_TIMEOUT((saved = savedWidths(path)).value(shortText).endsWith("fixed"),
                                  qPrintable("no change was saved: " + saved.value(shortText)), 60000);
        QCOMPARE(saved.value(shortText).section(' ', 0, 0), wide.section(' ', 0, 0));
        QCOMPARE(saved.value(longText), wide);
        run.stop();
    }
};

QTEST_MAIN(TestArrangeProgram)
#include "tst_arrange_program.moc"
