// The canvas context menu: it opens on the release of a right click whose pointer stayed within
// 3 pixels of the press along each axis, never for a drag, a left click or while a note is edited;
// it is built once, with its entries, separators and two submenus; its entries create where the
// right button was released, and it enables its entries from the selection before it opens.
#include "menutest.h"

#include "editing/contextmenu.h"
#include "editingtest.h"
#include "shell/ui/helpers.h"
#include "canvas/view/viewtransform.h"

#include <QMouseEvent>
#include <QtTest>

using namespace menutest;
using namespace canvastest;
using namespace editingtest;

namespace {

// The key is only part of the entry's text, parted from the title by blanks: spaced("重做", 14,
// "Ctrl+Y") is the title, 14 blanks and "Ctrl+Y". builtOnceWithItsEntries checks that no top-level
// entry has a real shortcut.
QString spaced(const char *title, int blanks, const char *key)
{
    return QString::fromUtf8(title) + QString(blanks, ' ') + QString::fromUtf8(key);
}

// A mouse event of the window at window point p, as the window publishes it.
void mouse(MainWindow *w, QEvent::Type type, QPoint p, Qt::MouseButton button)
{
    // As in Qt, buttons() counts the pressed button at a press and no longer counts it at its
    // release. Moves report nothing held either, so a drag can be told only from the press that
    // went before.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, Qt::NoModifier);
    if (type == QEvent::MouseButtonPress)
        OnMainWinMouseDown::fire(w, &e);
    else if (type == QEvent::MouseButtonRelease)
        OnMainWinMouseUp::fire(w, &e);
    else
        OnMainWinMouseMove::fire(w, &e);
}

} // namespace

// One window and one menu serve every test, while each test makes its own Canvas. A test drives
// the menu through click() and then reads what the hook set in initTestCase recorded.
class TestContextMenu : public QObject {
    Q_OBJECT
    MenuFixture f;
    // What the menu runner saw: each menu it ran and where.
    QVector<QMenu *> shown;
    // Filled in step with shown, so the same index belongs to the same showing.
    QVector<QPoint> shownAt;
    // The entry the runner triggers, by its text; none when empty.
    QString choose;

    // A right (or other) click from `press`, over the moves, released at the last point; the
    // posted showing is let run.
    void click(Qt::MouseButton button, QPoint press, const QVector<QPoint> &moves = {})
    {
        mouse(f.window, QEvent::MouseButtonPress, press, button);
        // Follows the moves, so that without any the release is exactly at the press.
        QPoint at = press;
        for (const QPoint &m : moves) {
            at = m;
            mouse(f.window, QEvent::MouseMove, at, Qt::NoButton);
        }
        mouse(f.window, QEvent::MouseButtonRelease, at, button);
        // No event loop runs between the steps of a test, so the posted showing has to be
        // delivered here. The null receiver means the events of this type for all objects. The
        // hook runs inside this call, so shown and the log can be checked as soon as click()
        // returns.
        QCoreApplication::sendPostedEvents(nullptr, ToInvokeEvent::TypeId);
    }

private slots:
    void initTestCase()
    {
        f.build();
        registerRightMouseKeyMenu();
        // Stands in for running the menu, which would otherwise wait for a user. It notes the menu
        // and the point, triggers the entry named by choose and returns it, or returns null when
        // nothing is to be chosen.
        setExecMenuHook([this](QMenu *menu, const QPoint &at) -> QAction * {
            shown << menu;
            shownAt << at;
            QAction *chosen = choose.isEmpty() ? nullptr : MenuFixture::entryIn(menu, choose);
            if (chosen)
                chosen->trigger();
            return chosen;
        });
    }
    void cleanupTestCase()
    {
        // The hook captures this test object, so it is taken out before the fixture is torn down.
        setExecMenuHook({});
        f.tearDown();
    }
    // QtTest runs this before each data row too, so the counts of shown menus start at zero in
    // every row, though the menu itself lives on.
    void init()
    {
        f.log.clear();
        shown.clear();
        shownAt.clear();
        choose.clear();
    }

    void opensOnlyForAStillRightClick_data()
    {
        // The button travels as an int and is cast back to Qt::MouseButton in the test.
        QTest::addColumn<int>("button");
        QTest::addColumn<QVector<QPoint>>("moves");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("opens");
        const QPoint p(200, 150);
        QTest::newRow("still") << int(Qt::RightButton) << QVector<QPoint>() << false << true;
        // Ends at (203,147), more than 4 pixels away in a straight line, and still opens: the
        // limit holds for each axis by itself.
        QTest::newRow("3 px along each axis") << int(Qt::RightButton) << QVector<QPoint>({p + QPoint(3, -3)}) << false << true;
        QTest::newRow("4 px to the side") << int(Qt::RightButton) << QVector<QPoint>({p + QPoint(4, 0)}) << false << false;
        // The release is exactly at the press, yet nothing opens: having once been 4 pixels away
        // is enough, so comparing press and release alone would not pass.
        QTest::newRow("4 px up and back") << int(Qt::RightButton) << QVector<QPoint>({p + QPoint(0, -4), p}) << false << false;
        QTest::newRow("left click") << int(Qt::LeftButton) << QVector<QPoint>() << false << false;
        QTest::newRow("middle click") << int(Qt::MiddleButton) << QVector<QPoint>() << false << false;
        QTest::newRow("while a note is edited") << int(Qt::RightButton) << QVector<QPoint>() << true << false;
    }
    void opensOnlyForAStillRightClick()
    {
        QFETCH(int, button);
        QFETCH(QVector<QPoint>, moves);
        QFETCH(bool, editing);
        QFETCH(bool, opens);
        Canvas c;
        if (editing)
            c.root->setEditingNoteRef(c.noteAt(0, 0, 50, 20, "n"));
        click(Qt::MouseButton(button), QPoint(200, 150), moves);
        QCOMPARE(shown.size(), opens ? 1 : 0);
        if (opens) {
            // The menu belongs at the release, not the press: for the move by (3,-3) that is
            // (203,147). The runner gets it in screen coordinates, the context keeps it in window
            // coordinates.
            const QPoint release = moves.isEmpty() ? QPoint(200, 150) : moves.last();
            QCOMPARE(shownAt.first(), f.window->mapToGlobal(release));
            QCOMPARE(rightMouseKeyMenuCtx()->rightMenuPoint, release);
        }
        // An ignored click leaves the module waiting for the next press.
        c.root->setEditingNoteRef(nullptr);
        // With the edit ended, a still right click has to open the menu whatever came before,
        // hence one showing more than the row's own. The log stays empty because opening without
        // choosing an entry fires nothing.
        click(Qt::RightButton, QPoint(20, 30));
        QCOMPARE(shown.size(), opens ? 2 : 1);
        QVERIFY(f.log.isEmpty());
    }

    void builtOnceWithItsEntries()
    {
        Canvas c;
        click(Qt::RightButton, QPoint(10, 10));
        click(Qt::RightButton, QPoint(40, 10));
        QCOMPARE(shown.size(), 2);
        // The same pointer twice means the second click reused the menu instead of building
        // another.
        QCOMPARE(shown.at(0), shown.at(1));
        QMenu *menu = shown.first();
        QCOMPARE(menu->parentWidget(), f.window);
        // In these lists "—" is a separator and a trailing ">" marks a submenu; the lookups below
        // name the submenus without it.
        QCOMPARE(MenuFixture::texts(menu),
                 QStringList({"新建(连接点)", "—", "新建(记录)", "新建(图形)", "—", "编辑图形(公式)", "—", "分割(记录)",
                              "二分(记录)", "—", "组合>", "—", "操作>", "—", spaced("重做", 14, "Ctrl+Y"),
                              spaced("撤销", 14, "Ctrl+Z"), "—", spaced("全选", 14, "Ctrl+A"),
                              spaced("复制", 14, "Ctrl+C"), spaced("粘贴", 14, "Ctrl+V"), spaced("删除", 14, "Del"),
                              "—", "移到前面", "移到前面(微调) Ctrl+ +", "移到后面", "移到后面(微调) Ctrl+ -", "—",
                              spaced("编辑", 10, "(选中双击)"), "—", "最小宽度", "—", "放大(滚轮向上)",
                              "缩小(滚轮向下)", "看全图", "恢复正常", "—", spaced("属性", 14, "Alt+Z")}));
        QMenu *groups = MenuFixture::entryIn(menu, "组合")->menu();
        QCOMPARE(MenuFixture::texts(groups), QStringList({"创建组合", "解除x组合", "分离<-组合", "加入->组合", "选中(组合)"}));
        QMenu *operations = MenuFixture::entryIn(menu, "操作")->menu();
        QCOMPARE(MenuFixture::texts(operations),
                 QStringList({"靠左堆叠", "靠中堆叠", "靠右堆叠", "—", "水平边沿等距排列", "垂直边沿等距排列",
                              "水平中心等距排列", "垂直中心等距排列", "—", "对齐(靠上)", "对齐(垂直方向靠中)",
                              "对齐(靠下)", "对齐(靠左)", "对齐(水平方向靠中)", "对齐(靠右)", "—", "同宽", "同高", "—",
                              "合并"}));
        for (QAction *a : menu->actions())
            QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->text()));
    }

    // Each entry announces itself and fires its event; the creating ones at the release point of
    // the right click (not at the last left click), the zoom about it.
    void entriesFire_data()
    {
        // The entry is the full text, blanks and key included. The announcement "start:" has to be
        // logged before the event, since the log is compared in order.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("fired");
        QTest::newRow("新建(记录)") << "新建(记录)" << QStringList({"start:", "OnNewNote(302,198,note,,keep)"});
        QTest::newRow("新建(连接点)") << "新建(连接点)" << QStringList({"start:", "OnNewNote(302,198,point,,)"});
        QTest::newRow("新建(图形)") << "新建(图形)" << QStringList({"start:", "OnNewShape(302,198)"});
        QTest::newRow("编辑图形(公式)") << "编辑图形(公式)" << QStringList({"start:", "OnOpenShapeEditor"});
        QTest::newRow("分割(记录)") << "分割(记录)" << QStringList({"start:", "OnSplitNoteAction"});
        QTest::newRow("二分(记录)") << "二分(记录)" << QStringList({"start:", "OnBisectionNoteAction"});
        QTest::newRow("合并") << "合并" << QStringList({"start:", "OnMergeAction"});
        QTest::newRow("创建组合") << "创建组合" << QStringList({"start:", "OnNewGroup"});
        QTest::newRow("撤销") << spaced("撤销", 14, "Ctrl+Z") << QStringList({"start:", "OnUndoAction"});
        QTest::newRow("粘贴") << spaced("粘贴", 14, "Ctrl+V") << QStringList({"start:", "OnPasteAction"});
        QTest::newRow("移到后面(微调)") << "移到后面(微调) Ctrl+ -" << QStringList({"start:", "OnBringToBackOneUnitAction"});
        QTest::newRow("最小宽度") << "最小宽度" << QStringList({"start:", "OnFitToMinWidthAction"});
        QTest::newRow("属性") << spaced("属性", 14, "Alt+Z") << QStringList({"start:", "parts:showPropertiesWindow()"});
        QTest::newRow("放大") << "放大(滚轮向上)" << QStringList({"start:", "parts:requestFullRedraw"});
    }
    void entriesFire()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, fired);
        Canvas c;
        // Two selected notes are the "notes" case of entriesFollowTheSelection, where 合并, 最小宽度 and
        // 创建组合 are enabled.
        select(c, c.noteAt(0, 0, 50, 20, "一"));
        select(c, c.noteAt(0, 40, 50, 20, "二"));
        setView(100, 0, 0);
        // A last click at (5,6), far from the right click, so that an entry creating there would
        // show in the logged coordinates.
        view()->setLastOx(5);
        view()->setLastOy(6);
        GU *editorOpens = com::vorlen::utils::makeLoop(
            crud::OnOpenShapeEditor::create([this](MainWindow *) { f.log << "OnOpenShapeEditor"; }));
        // Listens for this row only. It is deleted before the first comparison, because a failing
        // QCOMPARE returns at once and would leave it running for later rows.
        editorOpens->start();
        choose = entry;
        // Pressed at (300,200) and released at (302,198): within the 3 pixels, so the menu opens,
        // but different enough to tell which of the two points an entry uses.
        click(Qt::RightButton, QPoint(300, 200), {QPoint(302, 198)});
        com::vorlen::utils::deleteFlow(editorOpens);
        QCOMPARE(f.log.join(" "), fired.join(" "));
        // The result is kept, the view reset and the same step made directly about the release
        // point; both must agree. The last check rules out that they agree only because neither
        // changed the view.
        if (entry.startsWith("放大")) {
            const QString zoomed = viewText();
            setView(100, 0, 0);
            com::vorlen::utils::zoomStepAt(302, 198, 1);
            QCOMPARE(zoomed, viewText());
            QVERIFY(zoomed != "100 0 0");
        }
    }

    void entriesFollowTheSelection_data()
    {
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("shapes");
        // One digit for each entry named below, 1 for enabled. With nothing selected, "000100011"
        // leaves 最小宽度, 全选 and 粘贴 enabled.
        QTest::addColumn<QString>("enabled");
        // 编辑 (选中双击), 同高, 合并, 最小宽度, 复制, 创建组合, 移到前面, 全选, 粘贴
        QTest::newRow("nothing") << 0 << 0 << "000100011";
        QTest::newRow("notes") << 2 << 0 << "101111111";
        QTest::newRow("shapes") << 0 << 2 << "010111111";
        // One of each kind turns off 编辑, 同高 and 合并, the entries that depend on the kind of element
        // selected.
        QTest::newRow("notes and shapes") << 1 << 1 << "000111111";
    }
    void entriesFollowTheSelection()
    {
        QFETCH(int, notes);
        QFETCH(int, shapes);
        QFETCH(QString, enabled);
        Canvas c;
        for (int i = 0; i < notes; ++i)
            select(c, c.noteAt(i * 50, 0, 40, 20));
        for (int i = 0; i < shapes; ++i)
            select(c, c.shapeAt(i * 50, 100, 40, 20));
        // The selection is complete before this click. The menu is the one earlier rows used, so
        // its states have to be worked out anew at each opening.
        click(Qt::RightButton, QPoint(100, 100));
        QCOMPARE(shown.size(), 1);
        QString states;
        // The order has to match the digits in the data rows; comparing one string shows all nine
        // states when a row fails.
        for (const QString &text : {spaced("编辑", 10, "(选中双击)"), QString("同高"), QString("合并"), QString("最小宽度"),
                                    spaced("复制", 14, "Ctrl+C"), QString("创建组合"), QString("移到前面"),
                                    spaced("全选", 14, "Ctrl+A"), spaced("粘贴", 14, "Ctrl+V")})
            states += MenuFixture::entryIn(shown.first(), text)->isEnabled() ? '1' : '0';
        QCOMPARE(states, enabled);
    }
};

// Supplies main() with an application object, which the window and menus need. The moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestContextMenu)
#include "tst_contextmenu.moc"
