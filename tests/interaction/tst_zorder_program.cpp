// The paint order in the real program, under Xvfb and driven by xdotool: a document of a shape
// under a note is opened and the shape clicked. "编辑 ▸ 移到前面" puts it on top, Ctrl+Z puts it
// back, Ctrl+= steps it up again and the context menu's "移到后面(微调)" steps it down: each change
// reaches the auto-saved file, whose "zOrderRefList" is read back after each.
#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"
#include "programdocument.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QtTest>

using namespace canvastest;
using namespace programdocument;

namespace {

const QPoint EditMenuTitle(67, 15);
// "移到前面", the edit menu's 24th entry (separators are skipped).
const int DownToBringToFront = 24;
// "移到后面(微调) Ctrl+ -", the context menu's 18th entry.
const int DownToStepBack = 18;

// The saved paint order, bottom first: "shape" or the note's text; empty when unreadable.
QString savedOrder(const QString &path)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return QString();
    QStringList names;
    for (ZOrderRef *z : SingleDocUtil::currentDocument()->zOrderRefList()->list()) {
        const GraphicElement *e = z->geRef();
        if (e && e->typeCode() == TypeNoteRef)
            names << static_cast<const NoteRef *>(e)->note()->text();
        else
            names << (e && e->typeCode() == TypeShapeRef ? "shape" : "?");
    }
    return names.join(' ');
}

} // namespace

class TestZOrderProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }
    bool pointTo(const QString &window, int dx, int dy) { return programdocument::pointTo(x, window, dx, dy); }
    bool press(const QStringList &keys) { return x.pressKeys(keys); }
    QStringList downs(int n) const
    {
        QStringList keys;
        for (int i = 0; i < n; ++i)
            keys << "Down";
        return keys;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void paintOrderReachesTheFile()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("zorder.draft");
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            ShapeRef *shape = c.shapeAt(0, 0, 100, 100);
            shape->shape()->setSvg("<svg width=\"100\" height=\"100\"><rect x=\"0\" y=\"0\" width=\"100\" "
                                   "height=\"100\" fill=\"#8080ff\"/></svg>");
            c.noteAt(60, 60, 80, 40, "一")->setUseDefaultStyle(true);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        QCOMPARE(savedOrder(path), QString("shape 一"));

        run.start({path});
        const QString window = run.waitForWindow("zorder.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        // the shape where the note does not cover it, then the edit menu's entry
        QVERIFY(pointTo(window, 20, 20));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", QString::number(EditMenuTitle.x()),
                     QString::number(EditMenuTitle.y())}));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(press(downs(DownToBringToFront) << "Return"));
        x.screenshot(run.path("front.png"));
        QTRY_COMPARE_WITH_TIMEOUT(savedOrder(path), QString("一 shape"), 60000);

        // undo takes the order back (and clears the selection)
        QVERIFY(run.keys(window, {"ctrl+z"}));
        QTRY_COMPARE_WITH_TIMEOUT(savedOrder(path), QString("shape 一"), 60000);

        // one step up by the key
        QVERIFY(pointTo(window, 20, 20));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(run.keys(window, {"ctrl+equal"}));
        QTRY_COMPARE_WITH_TIMEOUT(savedOrder(path), QString("一 shape"), 60000);

        // one step down from the context menu, opened on the selected shape
        QVERIFY(pointTo(window, 20, 20));
        const int windowsBefore = run.visibleWindows().size();
        QVERIFY(xdo({"click", "3"}));
        QTRY_VERIFY_WITH_TIMEOUT(run.visibleWindows().size() > windowsBefore, ProgramRun::Timeout);
        QVERIFY(press(downs(DownToStepBack)));
        x.screenshot(run.path("menu.png"));
        QVERIFY(press({"Return"}));
        QTRY_COMPARE_WITH_TIMEOUT(savedOrder(path), QString("shape 一"), 60000);
        QVERIFY(run.running());
        run.stop();
    }
};

QTEST_MAIN(TestZOrderProgram)
#include "tst_zorder_program.moc"
