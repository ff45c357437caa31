// The property viewer in the real program, under Xvfb and driven by xdotool: a document of three
// notes, a shape and ten relation layers is opened; a click on a note and Alt+Z show the viewer
// at the size of a note's rows, a click on the shape and on empty canvas change it to the
// shape's and the document's; with the note selected again, a click on its "固定" check box where
// the layout puts it fixes that placement, and the auto-saved file differs from the opened one
// in nothing else. A size typed into the property strip's "大小" is one undo step once the
// typing ends (Return, or a click on the canvas).
#include "canvas/canvastest.h"
#include "canvas/paint/notepainter.h"
#include "docmodel/diagram/diagramtest.h"
#include "docmodel/diagram/singledocutil.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QtTest>

using namespace canvastest;
using com::vorlen::pinwell::ui::basic::measureNoteText;

namespace {

// The document's view: origin at window (100, 200), 1:1.
const int OriginX = 100;
const int OriginY = 200;

// Where the viewer lays out the "固定" check box of a selected note: the tenth row a note shows,
// rows 34 high under the window's top margin of 10, the editor 10 + 2 + 70 to the right of the
// window's left edge; the box itself sits at the editor's left end.
const QPoint FixedBox(2 + 10 + 70 + 8, 10 + 9 * 34 + 2 + 15);

// The text part of the property strip's "大小" field, in the main window's coordinates: on the
// second tool bar, after the 95-pixel check box row and the 150-pixel "字体" row and the label.
const QPoint SizeField(312, 65);
// The top of the screen, down to the canvas: the maximised window's title and tool bars.
const QRect ToolBarsOnScreen(0, 0, 1600, 100);

// The saved placements by their note's text ("shape" for the shape), each as its saved
// properties.
QMap<QString, QStringList> savedPlacements(const QString &path)
{
    QMap<QString, QStringList> placements;
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return placements;
    const auto saved = [](NewDeOwner *e) {
        QStringList out;
        for (const QString &p : describeProperties(e)) {
            if (!p.endsWith('!'))
                out << p;
        }
        return out;
    };
    SingleDoc *doc = SingleDocUtil::currentDocument();
    for (NoteRef *n : doc->noteRefList()->list())
        placements[n->note() ? n->note()->text() : QString()] = saved(n);
    for (ShapeRef *s : doc->shapeRefList()->list())
        placements["shape"] = saved(s);
    return placements;
}

QString valueOf(const QStringList &properties, const QString &key)
{
    for (const QString &p : properties) {
        if (p.startsWith(key + ":"))
            return p.section('=', 1);
    }
    return QString();
}

} // namespace

class TestPanelsProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }
    bool clickAt(const QString &window, int wx, int wy)
    {
        return xdo({"mousemove", "--window", window, "--sync", QString::number(wx), QString::number(wy)})
               && xdo({"click", "1"});
    }
    // A click on document point (dx, dy).
    bool clickDocument(const QString &window, int dx, int dy) { return clickAt(window, OriginX + dx, OriginY + dy); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void viewerFollowsClicksAndFixesANote()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("panels.draft");
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            for (int i = 0; i < 10; ++i) {
                Layer *l = c.layer(2);
                l->setDescription(QString::fromUtf8("层%1").arg(i));
                l->setVisible(true);
                l->setColor(new QColor(QColor::fromHsv(i * 36, 255, 255)));
            }
            // Right of where the viewer opens, so that it covers none of them; fitted to their
            // texts as the program fits them, since any change of a placement fits it again.
            const char *texts[] = {"一", "二", "三"};
            for (int i = 0; i < 3; ++i)
                measureNoteText(c.noteAt(700 + 150 * i, 50, 80, 40, QString::fromUtf8(texts[i])));
            ShapeRef *shape = c.shapeAt(700, 200, 40, 40);
            shape->shape()->setSvg("<svg width=\"40\" height=\"40\"><rect x=\"0\" y=\"0\" width=\"40\" "
                                   "height=\"40\" fill=\"#8080ff\"/></svg>");
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        const QMap<QString, QStringList> original = savedPlacements(path);
        QCOMPARE(original.size(), 4);
        QCOMPARE(valueOf(original.value("二"), "fixed"), QString("false"));

        run.start({path});
        const QString window = run.waitForWindow("panels.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        // a note, then Alt+Z: the viewer with a note's 14 rows
        QVERIFY(clickDocument(window, 710, 70));
        QVERIFY(run.keys(window, {"alt+z"}));
        const QString viewer = run.waitForWindow(QString::fromUtf8("属性查看器"));
        QVERIFY2(!viewer.isEmpty(), "Alt+Z showed no property viewer");
        QTRY_COMPARE_WITH_TIMEOUT(x.windowSize(viewer), QSize(294, 486), 30000);
        // the shape: its 12 rows
        QVERIFY(clickDocument(window, 720, 220));
        QTRY_COMPARE_WITH_TIMEOUT(x.windowSize(viewer), QSize(294, 418), 30000);
        // empty canvas: the document's style and its ten layers
        QVERIFY(clickDocument(window, 600, 300));
        QTRY_COMPARE_WITH_TIMEOUT(x.windowSize(viewer), QSize(620, 653), 30000);
        // the second note
        QVERIFY(clickDocument(window, 860, 70));
        QTRY_COMPARE_WITH_TIMEOUT(x.windowSize(viewer), QSize(294, 486), 30000);
        x.screenshot(run.path("viewer.png"));

        QVERIFY(clickAt(viewer, FixedBox.x(), FixedBox.y()));
        // auto-saved five seconds after the change
        QMap<QString, QStringList> after;
        QTRY_COMPARE_WITH_TIMEOUT(valueOf((after = savedPlacements(path)).value("二"), "fixed"), QString("true"),
                                  60000);
        QMap<QString, QStringList> expected = original;
        for (QString &property : expected["二"]) {
            if (property.startsWith("fixed:"))
                property.replace("=false", "=true");
        }
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(after.value(it.key()), it.value());
        QCOMPARE(after.size(), expected.size());
        run.stop();
    }

    // A size typed into the strip's "大小" is one undo step, written when the typing ends: typing
    // "30" over 24 and one undo give 24 back, and redo 30.
    void typedSizeIsOneStep_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("Return") << "Return";
        QTest::newRow("a click on the canvas") << "click";
    }
    void typedSizeIsOneStep()
    {
        QFETCH(QString, end);
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("size.draft");
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            NoteRef *note = c.noteAt(700, 50, 80, 40, QString::fromUtf8("一"));
            note->setUseDefaultStyle(false);
            note->setFontSize(24);
            measureNoteText(note);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        const auto savedSize = [&path] { return valueOf(savedPlacements(path).value("一"), "fontSize"); };
        QCOMPARE(savedSize(), QString("24"));

        run.start({path});
        const QString window = run.waitForWindow("size.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        const QRect strip = ToolBarsOnScreen;
        QVERIFY(ProgramRun::waitUntil([&] { return !x.grab().isNull(); }, 30000));
        const QImage documentStrip = x.grab().copy(strip);

        // the note selected: the strip shows its rows
        QVERIFY(clickDocument(window, 710, 70));
        const bool followed = ProgramRun::waitUntil([&] { return x.grab().copy(strip) != documentStrip; }, 30000);
        QVERIFY2(followed, "the strip did not follow the selected note");
        QVERIFY(clickAt(window, SizeField.x(), SizeField.y()));
        QVERIFY(x.pressKeys({"ctrl+a"}));
        QVERIFY(run.type("30"));
        if (end == "Return")
            QVERIFY(x.pressKeys({"Return"}));
        // the canvas takes the keyboard back (and ends the typing when Return did not)
        QVERIFY(clickDocument(window, 600, 300));
        x.screenshot(run.path("typed.png"));

        QVERIFY(run.keys(window, {"ctrl+z"}));
        QVERIFY(run.keys(window, {"ctrl+s"}));
        QString size;
        QVERIFY2(ProgramRun::waitUntil([&] { return (size = savedSize()) == "24"; }, 30000),
                 qPrintable("one undo left the size " + size));
        QVERIFY(run.keys(window, {"ctrl+y"}));
        QVERIFY(run.keys(window, {"ctrl+s"}));
        QVERIFY2(ProgramRun::waitUntil([&] { return (size = savedSize()) == "30"; }, 30000),
                 qPrintable("redo left the size " + size));
        run.stop();
    }
};

QTEST_MAIN(TestPanelsProgram)
#include "tst_panels_program.moc"
