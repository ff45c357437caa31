// The dotted frames of a group's members on a real (offscreen) main window: a click renders
// again only the places of the marks that came or went, and those include the frames of every
// member of a group whose selection changed, so that the window then shows what a whole render
// shows: after a click or a Ctrl+click on either member, on another note and on empty canvas, at
// 1:1 and zoomed out.
#include "shell/events/docevents.h"
#include "canvas/geometry/selection.h"
#include "canvas/state/movenotescontext.h"
#include "canvas/view/viewtransform.h"
#include "editing/groups.h"
#include "interaction/mouseselect.h"
#include "interaction/selectiontest.h"

using namespace selectiontest;
using namespace windowtest;

namespace {

// Notes A and M in a group (M a markup note), notes N and O in another, a note E alone; the
// group borders shown.
struct Scene : NamedScene {
    Scene()
    {
        layer(2);
        root->props()->setShowGroupBorder(true);
        root->props()->setBorder(1);
        named["A"] = placed(0, 0, 80, 30, QString::fromUtf8("甲乙"));
        auto *m = placed(200, 60, 90, 40, "\\<table>{x\\<;>y}");
        m->setTextMode(int(TextMode::OX_TEXT));
        named["M"] = m;
        named["N"] = placed(0, 200, 60, 30, "N");
        named["O"] = placed(150, 220, 60, 30, "O");
        named["E"] = placed(350, 0, 60, 30, "E");
        group({"A", "M"});
        group({"N", "O"});
        registerElements();
        SingleDocUtil::instance()->discardTransaction();
        SingleDocUtil::instance()->clearHistory();
    }
    void group(const QStringList &names)
    {
        auto *g = attached(new Group());
        root->appendToGroupList(g);
        for (const QString &n : names) {
            g->appendToMemberList(named[n]);
            static_cast<GeNode *>(named[n])->setGrouped(true);
        }
    }
};

} // namespace

class TestGroupFrames : public SelectionWindowTest {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installParts();
        registerPaintMain();
        registerMouseSelect();
        com::vorlen::pinwell::ui::crud::registerDrawGroupBox();
        com::vorlen::pinwell::AppStart::fire();
    }
    void cleanupTestCase() { stopListening(); }
    void init()
    {
        QVERIFY(openCanvas(0));
        moveNotesContext()->dragging = false;
    }
    void cleanup() { closeCanvas(); }

    // Each row: the selection before, the clicks at document points ("c" for Ctrl), the zoom.
    void clickShowsWhatAWholeRenderShows_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<int>("zoom");
        QTest::newRow("a click on a member") << QStringList{} << "10 10" << 100;
        QTest::newRow("a click on the markup member") << QStringList{} << "240 80" << 100;
        QTest::newRow("a Ctrl+click on a member") << QStringList{"E"} << "10 10 c" << 100;
        QTest::newRow("a Ctrl+click takes the only selected member out") << QStringList{"A"} << "10 10 c" << 100;
        QTest::newRow("from one group to the other") << QStringList{"A"} << "170 230" << 100;
        QTest::newRow("from a member to a note alone") << QStringList{"M"} << "370 10" << 100;
        QTest::newRow("a member, then empty canvas") << QStringList{} << "10 10; 300 300" << 100;
        QTest::newRow("zoomed out, a member") << QStringList{} << "10 10" << 40;
        QTest::newRow("zoomed out, Ctrl on the other group") << QStringList{"A"} << "20 210 c" << 40;
    }
    void clickShowsWhatAWholeRenderShows()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, clicks);
        QFETCH(int, zoom);
        Scene scene;
        canvastest::setView(zoom, 20, top + 20);
        scene.select(before);
        updateCanvas(window);
        window->grab();
        const quint64 renders = paintMainCtx()->documentRenders;
        const double s = com::vorlen::utils::currentScale();
        for (const QString &click : clicks.split(';')) {
            const QStringList w = click.simplified().split(' ');
            const Qt::KeyboardModifiers m = w.size() > 2 ? Qt::KeyboardModifiers(Qt::ControlModifier) : Qt::NoModifier;
            const int x = 20 + qRound(w[0].toInt() * s);
            const int y = top + 20 + qRound(w[1].toInt() * s);
            sendMouse(window, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton, m);
            sendMouse(window, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton, m);
            window->grab();
        }
        const QImage shown = window->grab().toImage();
        // only parts were rendered
        QCOMPARE(paintMainCtx()->documentRenders, renders);
        updateCanvas(window);
        const QImage whole = window->grab().toImage();
        QCOMPARE(inkBox(shown, whole), QRect());
    }
};

QTEST_MAIN(TestGroupFrames)
#include "tst_groupframes.moc"
