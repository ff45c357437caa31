// The menu bar as the window's creation builds it: six menus on the tool bar's menu bar, their
// entries and separators, the shortcuts as plain text (no entry carries a key sequence), what each
// entry fires after its announcement, the keys of the file and edit menus (exactly Ctrl), the
// selection action lists following the selection when a title is highlighted, the edit entry,
// the key/value dialog on the first selected element, a second program and quitting.
#include "menutest.h"

#include "editingtest.h"
#include "windows/dialogs/extradialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace menutest;
using namespace canvastest;
using namespace editingtest;

namespace {

// A title, `blanks` blanks and the shortcut, as the entries write them.
QString spaced(const char *title, int blanks, const char *key)
{
    // The titles are Chinese, so the bytes are decoded as UTF-8. The count is part of the text:
    // spaced("删除", 14, "Del") gives the title, fourteen blanks and "Del". Because
    // entriesAndSeparators compares whole texts, one blank more or less fails there.
    return QString::fromUtf8(title) + QString(blanks, ' ') + QString::fromUtf8(key);
}

} // namespace

// All tests share one window and one fixture, built once. Qt Test runs the slots in the order they
// are declared, so a test that leaves the window changed affects those after it, and the one that
// closes the window has to stay at the end. Most checks compare f.log as a whole: "start:" is the
// announcement, and the lines after it are the work that followed.
class TestMenuBar : public QObject {
    Q_OBJECT
    MenuFixture f;

    // Press of a key on the window, as the window publishes it.
    void press(int key, Qt::KeyboardModifiers modifiers)
    {
        // Fires the window's key event directly instead of sending a key through Qt, so focus
        // plays no part. The event lives on the stack and is gone when press() returns, so a
        // handler may use it only during the fire.
        QKeyEvent e(QEvent::KeyPress, key, modifiers);
        OnMainWinKeyPress::fire(f.window, &e);
    }

private slots:
    void initTestCase()
    {
        // Has to come before the build. The module pointers are globals, and the checks after the
        // build prove something only if the pointers started out null.
        QVERIFY(!buildMainMenuModule && !buildFileMenuModule && !buildEditMenuModule);
        f.build();
        // The bar's module and the four menus' modules ended with their one firing; the file and
        // edit modules stay for their keys; nothing announces a shapes or run menu.
        QVERIFY(!buildMainMenuModule);
        // The file list module is held to the same rule as the other two: its pointer must still
        // be set once the build is over.
        QVERIFY(buildFileMenuModule && buildEditMenuModule && buildFileListMenuModule);
        QVERIFY(!buildViewMenuModule && !buildNotesMenuModule && !buildFormatMenuModule && !buildHelpMenuModule);
        QVERIFY(!buildShapesMenuModule && !buildRunMenuModule);
    }
    void cleanupTestCase() { f.tearDown(); }
    // Qt Test calls this before each test function and, where there is a data table, before each
    // row. That is why the tests can compare the whole log and not just its tail.
    void init() { f.log.clear(); }

    void sixMenusOnTheToolBarsMenuBar()
    {
        QStringList titles;
        for (QAction *a : f.window->mainMenuBar()->actions()) {
            QVERIFY(a->menu());
            titles << a->text();
        }
        // The order is checked as well as the names. selectionListsFollowTheSelection relies on
        // it, since it picks "操作" by its index 3.
        QCOMPARE(titles, QStringList({"文件", "编辑", "视图", "操作", "设置", "帮助"}));
        // Not the form's own bar.
        QVERIFY(f.window->menuBar()->actions().isEmpty());
    }

    // Each row lists one menu from top to bottom, with "—" standing where a separator is expected.
    // A new entry, a moved one or a missing separator therefore fails the row of its menu.
    void entriesAndSeparators_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("文件") << "文件"
                            << QStringList({"新建", "—", "新开窗口", "—", "打开", spaced("保存", 20, "Ctrl+S"), "另存",
                                            "设为模板", "—", "打开模板>", "打开最近文件>", "—", "导出 png", "导出 jpg",
                                            "导出 bmp", "—", "退出"});
        // In this menu a two-character title mostly takes 14 blanks, one of four characters 10 and
        // one of six characters 6. Two entries break the pattern: "附加属性" has four characters but 7
        // blanks, and "编辑" has two but 10, followed by a hint instead of a key. Copy the counts
        // from here when another test looks up an entry.
        QTest::newRow("编辑") << "编辑"
                            << QStringList({"新建(记录)",
                                            "新建(图形)",
                                            "—",
                                            "新建(连接点)",
                                            "—",
                                            "创建组合",
                                            "解除x组合",
                                            "分离<-组合",
                                            "加入->组合",
                                            "选中(组合)",
                                            "—",
                                            spaced("分割记录", 10, "Ctrl+K"),
                                            spaced("二分记录", 10, "Ctrl+B"),
                                            "—",
                                            spaced("重做", 14, "Ctrl+Y"),
                                            spaced("撤销", 14, "Ctrl+Z"),
                                            "—",
                                            spaced("编辑", 10, "(选中双击)"),
                                            spaced("附加属性", 7, "Ctrl+E"),
                                            "—",
                                            spaced("查找", 14, "Ctrl+F"),
                                            "—",
                                            spaced("全选", 14, "Ctrl+A"),
                                            spaced("关联选择", 10, "Alt+S"),
                                            spaced("定向关联选择", 6, "Alt+D"),
                                            "反向选择",
                                            spaced("复制", 14, "Ctrl+C"),
                                            spaced("剪切", 14, "Ctrl+X"),
                                            spaced("粘贴", 14, "Ctrl+V"),
                                            "—",
                                            spaced("删除", 14, "Del"),
                                            "—",
                                            "移到前面",
                                            "移到后面"});
        QTest::newRow("视图") << "视图"
                            << QStringList({"当前点击位置", "—", "输出", "—", "放大(滚轮向上)", "缩小(滚轮向下)", "看全图",
                                            "恢复正常"});
        QTest::newRow("操作") << "操作"
                            << QStringList({"创建联动托盘", "—", "靠左堆叠", "靠中堆叠", "靠右堆叠", "—", "最小宽度", "—",
                                            "水平边沿等距排列", "垂直边沿等距排列", "水平中心等距排列", "垂直中心等距排列",
                                            "—", "对齐(靠上)", "对齐(垂直方向靠中)", "对齐(靠下)", "对齐(靠左)",
                                            "对齐(水平方向靠中)", "对齐(靠右)", "—", "同宽", "同高", "—", "合并"});
        QTest::newRow("设置") << "设置"
                            << QStringList({spaced("属性", 25, "Alt+Z"), spaced("选择层", 21, "Alt+X"), "—",
                                            "Python 路径", "Python 计算库检测", "Python 机器学习库检测", "高级"});
        QTest::newRow("帮助") << "帮助" << QStringList({"帮助", "软件升级", "关于"});
    }
    void entriesAndSeparators()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, texts);
        QMenu *menu = f.menu(title);
        // Ends the row here if no menu has that title, before the null pointer is used.
        QVERIFY(menu);
        QCOMPARE(MenuFixture::texts(menu), texts);
    }

    // Shortcuts are handlers of the modules, never key sequences of the entries.
    void noEntryHasAShortcut()
    {
        // Walks the bar level by level: an action is taken from the front, and the entries of its
        // menu, if it has one, go to the back. Submenus are reached in the same way, however deep
        // they are.
        QList<QAction *> pending = f.window->mainMenuBar()->actions();
        int seen = 0;
        while (!pending.isEmpty()) {
            QAction *a = pending.takeFirst();
            ++seen;
            QVERIFY2(a->shortcuts().isEmpty(), qPrintable(a->text()));
            if (a->menu())
                pending << a->menu()->actions();
        }
        // Guards against a pass on an empty or half-built bar, where the loop would find nothing
        // to object to. Separators are actions too, so the lists in entriesAndSeparators give 17 +
        // 34 + 8 + 24 + 7 + 3 = 93, and the six titles make 99. Removing a handful of entries can
        // bring the count down to this limit.
        QVERIFY(seen > 90);
    }

    // One row per entry that can simply be triggered and judged by the log. "新开窗口" and "退出" have
    // tests of their own further down, because one needs a replaced launcher and the other closes
    // the shared window.
    void entryFiresItsEvent_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fired");
        // Puts "start:" in front of the given work, so a row names only what follows the
        // announcement, and {} means that nothing follows. The row's name uses the simplified
        // text, where a run of blanks shrinks to one ("保存 Ctrl+S"), while the column keeps the
        // exact text for the lookup.
        const auto row = [](const char *title, const QString &text, const QStringList &work) {
            QTest::addRow("%s %s", title, qPrintable(text.simplified())) << QString::fromUtf8(title) << text
                                                                         << QStringList({"start:"}) + work;
        };
        row("文件", "新建", {"OnNewDocAction"});
        // an empty path: the open action asks for the file
        row("文件", "打开", {"OnOpenDocAction()"});
        row("文件", spaced("保存", 20, "Ctrl+S"), {"OnSaveDocAction"});
        row("文件", "另存", {"OnSaveAsDocAction"});
        row("文件", "导出 png", {"OnExportPngAction"});
        row("文件", "导出 jpg", {"OnExportJpgAction"});
        row("文件", "导出 bmp", {"OnExportBmpAction"});
        // new elements at the last click point
        row("编辑", "新建(记录)", {"OnNewNote(12,34,note,,keep)"});
        row("编辑", "新建(图形)", {"OnNewShape(12,34)"});
        // Fires the same event as "新建(记录)"; only the arguments tell the two apart, "point" in
        // place of "note" and no "keep" at the end.
        row("编辑", "新建(连接点)", {"OnNewNote(12,34,point,,)"});
        row("编辑", "创建组合", {"OnNewGroup"});
        row("编辑", "解除x组合", {"OnRemoveGroup"});
        row("编辑", "分离<-组合", {"OnDetachFromGroup"});
        row("编辑", "加入->组合", {"OnAttachToGroup"});
        row("编辑", "选中(组合)", {"OnSelectGroup"});
        row("编辑", spaced("分割记录", 10, "Ctrl+K"), {"OnSplitNoteAction"});
        // Written out without the helper because this entry's announcement carries a name,
        // "start:BisectionNote", where the helper would put a bare "start:".
        QTest::addRow("编辑 bisect") << "编辑" << spaced("二分记录", 10, "Ctrl+B")
                                   << QStringList({"start:BisectionNote", "OnBisectionNoteAction"});
        row("编辑", spaced("重做", 14, "Ctrl+Y"), {"OnRedoAction"});
        row("编辑", spaced("撤销", 14, "Ctrl+Z"), {"OnUndoAction"});
        // nothing selected: announced, nothing else
        row("编辑", spaced("编辑", 10, "(选中双击)"), {});
        row("编辑", spaced("附加属性", 7, "Ctrl+E"), {});
        row("编辑", spaced("查找", 14, "Ctrl+F"), {"OnSearchAction"});
        row("编辑", spaced("全选", 14, "Ctrl+A"), {"OnSelectAllAction"});
        row("编辑", spaced("关联选择", 10, "Alt+S"), {"OnSelectLinkedAllAction"});
        row("编辑", spaced("定向关联选择", 6, "Alt+D"), {"OnSelectLinkedDirectionAllAction"});
        row("编辑", "反向选择", {"OnDeselectAllAction"});
        row("编辑", spaced("复制", 14, "Ctrl+C"), {"OnCopyAction"});
        row("编辑", spaced("剪切", 14, "Ctrl+X"), {"OnCutAction"});
        row("编辑", spaced("粘贴", 14, "Ctrl+V"), {"OnPasteAction"});
        row("编辑", spaced("删除", 14, "Del"), {"OnDeleteAction"});
        row("编辑", "移到前面", {"OnBringToFrontAction"});
        row("编辑", "移到后面", {"OnBringToBackAction"});
        row("视图", "当前点击位置", {"OnLastClickedAction"});
        row("操作", "创建联动托盘", {"OnCreateBackgroundAction"});
        row("操作", "靠左堆叠", {"OnStackLeftAction"});
        row("操作", "靠中堆叠", {"OnStackCenterAction"});
        row("操作", "靠右堆叠", {"OnStackRightAction"});
        row("操作", "最小宽度", {"OnFitToMinWidthAction"});
        row("操作", "水平边沿等距排列", {"OnHorzDistArrangeAction"});
        row("操作", "垂直边沿等距排列", {"OnVertDistArrangeAction"});
        row("操作", "水平中心等距排列", {"OnHorzCenterArrangeAction"});
        row("操作", "垂直中心等距排列", {"OnVertCenterArrangeAction"});
        row("操作", "对齐(靠上)", {"OnAlignTopAction"});
        row("操作", "对齐(垂直方向靠中)", {"OnAlignVertCenterAction"});
        row("操作", "对齐(靠下)", {"OnAlignBottomAction"});
        row("操作", "对齐(靠左)", {"OnAlignLeftAction"});
        row("操作", "对齐(水平方向靠中)", {"OnAlignHorzCenterAction"});
        row("操作", "对齐(靠右)", {"OnAlignRightAction"});
        row("操作", "同宽", {"OnMakeSameWidthAction"});
        row("操作", "同高", {"OnMakeSameHeightAction"});
        row("操作", "合并", {"OnMergeAction"});
        // From here on the expected lines are "parts:" calls, not the On… events of the menus
        // above.
        row("设置", spaced("属性", 25, "Alt+Z"), {"parts:showPropertiesWindow(activate)"});
        row("设置", spaced("选择层", 21, "Alt+X"), {"parts:showLayerSelect"});
        row("设置", "Python 计算库检测", {"parts:checkMathLibraries"});
        row("设置", "Python 机器学习库检测", {"parts:checkTorchLibraries"});
        row("设置", "高级", {"parts:showConfigWindow"});
        row("帮助", "软件升级", {"parts:showUpgrade"});
        row("帮助", "关于", {"parts:showAbout"});
    }
    void entryFiresItsEvent()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QStringList, fired);
        // A new canvas for each row, with nothing selected on it. The rows for "编辑" and "附加属性"
        // depend on that: with a note selected, both would do more than announce.
        Canvas c;
        // These values come back in the log as "12,34" for the entries that make new elements.
        // They differ from each other so that swapped coordinates would show.
        view()->setLastOx(12);
        view()->setLastOy(34);
        QAction *a = f.entry(title, text);
        // A text that matches no entry, for instance through a wrong number of blanks, fails here
        // instead of crashing on the trigger.
        QVERIFY(a);
        a->trigger();
        // The comparison covers the whole log, so a second event, a missing announcement or a
        // wrong order fails as surely as a wrong event.
        QCOMPARE(f.log, fired);
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("fired");
        // The modifiers travel through the table as a plain int, the type of the column, and
        // keys() turns them back into Qt's flags.
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << QStringList({"start:", "OnSaveDocAction"});
        QTest::newRow("Ctrl+K") << int(Qt::Key_K) << ctrl << QStringList({"start:", "OnSplitNoteAction"});
        QTest::newRow("Ctrl+B") << int(Qt::Key_B) << ctrl
                                << QStringList({"start:BisectionNote", "OnBisectionNoteAction"});
        QTest::newRow("Ctrl+F") << int(Qt::Key_F) << ctrl << QStringList({"start:", "OnSearchAction"});
        // This key and Ctrl+- fire the one-unit moves, which no row of entryFiresItsEvent expects:
        // "移到前面" and "移到后面" fire other events, without "OneUnit" in the name.
        QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << ctrl
                                << QStringList({"start:", "OnBringToFrontOneUnitAction"});
        QTest::newRow("Ctrl+-") << int(Qt::Key_Minus) << ctrl << QStringList({"start:", "OnBringToBackOneUnitAction"});
        // nothing selected: the key/value dialog does not open
        QTest::newRow("Ctrl+E") << int(Qt::Key_E) << ctrl << QStringList({"start:"});
        // exactly Ctrl
        QTest::newRow("Ctrl+Shift+=") << int(Qt::Key_Equal) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                      << QStringList();
        // On many layouts Shift turns the "=" key into "+", so the same key press can arrive with
        // either code. Both must be ignored while Shift is held.
        QTest::newRow("Ctrl+Shift++") << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                      << QStringList();
        QTest::newRow("Ctrl+Alt+K") << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::AltModifier) << QStringList();
        QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                      << QStringList();
        // Without Ctrl not even the announcement may appear, since these are keys of ordinary
        // typing.
        QTest::newRow("S") << int(Qt::Key_S) << 0 << QStringList();
        QTest::newRow("=") << int(Qt::Key_Equal) << 0 << QStringList();
        // keys of other modules
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << QStringList();
        // The edit menu shows Ctrl+Z and Ctrl+C beside its entries, and triggering those entries
        // does log events. The keys themselves must leave this log empty, without even a "start:",
        // so adding them to the edit module's key handler would break these rows.
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << QStringList();
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, fired);
        Canvas c;
        press(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.log, fired);
    }

    // A title highlighted on the bar sets the lists from the selection; entries outside the lists
    // stay on.
    void selectionListsFollowTheSelection_data()
    {
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("shapes");
        QTest::addColumn<QString>("enabled"); // 同宽 同高 最小宽度 合并 复制 | 编辑 粘贴 新建(记录)
        // Read the digits in the order of the column's comment. Here "10001" means "同宽" and "复制"
        // are on, while "同高", "最小宽度" and "合并" are off. Taken together, the rows say that "同高"
        // needs shapes alone, "最小宽度" and "合并" need notes alone, and "同宽" and "复制" accept either
        // kind or a mix.
        QTest::newRow("a note and a shape") << 1 << 1 << "10001|111";
        QTest::newRow("notes") << 2 << 0 << "10111|111";
        QTest::newRow("shapes") << 0 << 2 << "11001|111";
        QTest::newRow("nothing") << 0 << 0 << "00000|111";
    }
    void selectionListsFollowTheSelection()
    {
        QFETCH(int, notes);
        QFETCH(int, shapes);
        QFETCH(QString, enabled);
        Canvas c;
        for (int i = 0; i < notes; ++i)
            select(c, c.noteAt(i * 50, 0, 40, 20));
        for (int i = 0; i < shapes; ++i)
            select(c, c.shapeAt(i * 50, 100, 40, 20));
        QMenuBar *bar = f.window->mainMenuBar();
        // The signal is emitted by hand, in place of a mouse moving over the bar. The highlighted
        // title is "操作", yet "复制" in the edit menu is checked as well: one highlight has to bring
        // the entries of both menus up to date.
        emit bar->hovered(bar->actions().at(3));
        QString states;
        for (const QString &text : {QString("同宽"), QString("同高"), QString("最小宽度"), QString("合并")})
            states += f.entry("操作", text)->isEnabled() ? '1' : '0';
        states += f.entry("编辑", spaced("复制", 14, "Ctrl+C"))->isEnabled() ? "1|" : "0|";
        for (const QString &text : {spaced("编辑", 10, "(选中双击)"), spaced("粘贴", 14, "Ctrl+V"), QString("新建(记录)")})
            states += f.entry("编辑", text)->isEnabled() ? '1' : '0';
        QCOMPARE(states, enabled);
        // Highlighting a title is not a use of an entry, so nothing is announced.
        QVERIFY(f.log.isEmpty());
    }

    // "编辑          (选中双击)": the plain editor on a note first in the selection, also a markup
    // note; nothing for a shape first.
    void editEntryOpensThePlainEditor_data()
    {
        QTest::addColumn<bool>("shapeFirst");
        QTest::addColumn<int>("textMode");
        QTest::addColumn<QStringList>("fired");
        QTest::newRow("note") << false << 0 << QStringList({"start:", "OnStartEditNote()"});
        QTest::newRow("markup note") << false << 1 << QStringList({"start:", "OnStartEditNote()"});
        QTest::newRow("shape first") << true << 0 << QStringList({"start:"});
    }
    void editEntryOpensThePlainEditor()
    {
        QFETCH(bool, shapeFirst);
        QFETCH(int, textMode);
        QFETCH(QStringList, fired);
        Canvas c;
        NoteRef *note = c.noteAt(0, 0, 40, 20, "一");
        note->setTextMode(textMode);
        ShapeRef *shape = c.shapeAt(100, 0, 40, 20);
        if (shapeFirst)
            select(c, shape);
        // The note is selected in each row, but after the shape in "shape first". That row shows
        // that the entry looks only at the first element and does not search on for a note.
        select(c, note);
        NoteRef *edited = nullptr;
        // The log shows that the event was fired but not for which note, so a second listener
        // catches the pointer. It has to be started before the trigger, and "edited" stays null if
        // the event never comes.
        auto *unit = com::vorlen::utils::makeLoop(
            crud::OnStartEditNote::create([&edited](MainWindow *, NoteRef *n, bool) { edited = n; }));
        unit->start();
        f.entry("编辑", spaced("编辑", 10, "(选中双击)"))->trigger();
        // The listener writes to a local variable through a reference. It is removed before the
        // comparisons because a failing QCOMPARE returns at once and would leave it running with a
        // dangling reference.
        com::vorlen::utils::deleteFlow(unit);
        QCOMPARE(f.log, fired);
        QCOMPARE(edited, shapeFirst ? nullptr : note);
    }

    // The key/value dialog on the first selected element, from the entry and from Ctrl+E: a note
    // or shape placement's content only; a changed text is one undo step, an unchanged one none.
    void extraProperties_data()
    {
        QTest::addColumn<QString>("first");   // note, shape, link
        QTest::addColumn<bool>("byKey");
        // An empty answer makes the driver press Cancel, so a row cannot use it to test typing an
        // empty value.
        QTest::addColumn<QString>("answer"); // the value typed for "k", or empty for 取消
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("stored");
        QTest::newRow("note, entry") << "note" << false << "v2" << true << "v2";
        QTest::newRow("shape, Ctrl+E") << "shape" << true << "v2" << true << "v2";
        QTest::newRow("note, cancelled") << "note" << true << "" << true << "v1";
        // A note is selected behind the link here, and still no dialog opens. The typed "v2" is
        // never used, and the note must keep "v1".
        QTest::newRow("link first") << "link" << true << "v2" << false << "v1";
        QTest::newRow("link first, entry") << "link" << false << "v2" << false << "v1";
    }
    void extraProperties()
    {
        QFETCH(QString, first);
        QFETCH(bool, byKey);
        QFETCH(QString, answer);
        QFETCH(bool, opens);
        QFETCH(QString, stored);
        Canvas c;
        c.layer(2);
        NoteRef *note = c.noteAt(0, 0, 40, 20);
        ShapeRef *shape = c.shapeAt(100, 0, 40, 20);
        LinkRef *link = c.join(note, shape);
        registerElementsOf(c);
        const QString before = "{\"k\": \"v1\"}";
        // Both elements start with the same text, so the checks at the end are the same whichever
        // of them is the target.
        Canvas::contentOf(note)->setExtra(before);
        Canvas::contentOf(shape)->setExtra(before);
        // The cast gives both branches a common type. With "link" the target is the note, which is
        // selected second and must stay unchanged.
        GeNode *target = first == "shape" ? static_cast<GeNode *>(shape) : note;
        if (first == "link")
            select(c, link);
        select(c, target);
        // Counted after the setup, so steps that the setup may have left on the list do not
        // matter.
        const int steps = c.util.undoList.size();

        int dialogs = 0;
        QTimer driver;
        driver.setSingleShot(true);
        // The dialog is modal and holds up the call that opens it, so the test cannot answer it in
        // the lines that follow. The timer fires inside the dialog's own event loop, fills in the
        // table there and presses a button, and that lets the call return.
        connect(&driver, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<ExtraDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++dialogs;
            QCOMPARE(dialog->table()->item(0, 0)->text(), QString("k"));
            if (answer.isEmpty()) {
                dialog->buttons()->button(QDialogButtonBox::Cancel)->click();
                return;
            }
            dialog->table()->item(0, 1)->setText(answer);
            dialog->buttons()->button(QDialogButtonBox::Ok)->click();
        });
        // Has to be started before the entry or key is used, since that call comes back only once
        // the dialog is closed.
        driver.start(0);
        if (byKey)
            press(Qt::Key_E, Qt::ControlModifier);
        else
            f.entry("编辑", spaced("附加属性", 7, "Ctrl+E"))->trigger();
        // When no dialog opens, the timer may still be waiting. Stopping it keeps a late firing
        // out of the checks below.
        driver.stop();

        QCOMPARE(dialogs, opens ? 1 : 0);
        QCOMPARE(f.log, QStringList({"start:"}));
        // Compares the value under "k" and not the raw text, so the dialog may write its JSON with
        // other spacing.
        const QJsonObject now = QJsonDocument::fromJson(Canvas::contentOf(target)->extra().toUtf8()).object();
        QCOMPARE(now.value("k").toString(), stored);
        const bool changed = stored != "v1";
        // With "v2" stored the list must grow by exactly one step; after Cancel, or with a link
        // first, it must keep its length.
        QCOMPARE(c.util.undoList.size(), steps + (changed ? 1 : 0));
        if (changed) {
            c.util.undo();
            // Here the raw text is compared: undo has to bring back the old string exactly,
            // spacing included, not just an equal value.
            QCOMPARE(Canvas::contentOf(target)->extra(), before);
        }
    }

    void newWindowStartsTheProgramAgain()
    {
        QStringList started;
        // The replacement only notes the path, so no second process starts during the test.
        setProgramLauncher([&started](const QString &program) { started << program; });
        f.entry("文件", "新开窗口")->trigger();
        // Cleared before the checks, because the lambda refers to the local list and a failing
        // check would return with it still installed.
        setProgramLauncher(nullptr);
        // The program to start is the running one, which in this test is the test executable
        // itself.
        QCOMPARE(started, QStringList({QCoreApplication::applicationFilePath()}));
        QCOMPARE(f.log, QStringList({"start:"}));
    }

    // Nothing announces the run menu; were it announced, its one entry would run the first note.
    void runMenuIfEverAnnounced()
    {
        QMenu menu;
        // Fires the creation event by hand with a local menu, which shows that the builder reacts
        // although the module pointer is null.
        OnRunMenuCreated::fire(f.window, "运行", &menu);
        QCOMPARE(MenuFixture::texts(&menu), QStringList({"运行脚本"}));
        // The entry must also join the list of actions meant for notes only, or the selection
        // would not switch it on and off.
        QVERIFY(notesOnlyActions()->contains(menu.actions().first()));
        menu.actions().first()->trigger();
        QCOMPARE(f.log, QStringList({"start:", "OnRunScript"}));
        QMenu shapes;
        OnShapeMenuCreated::fire(f.window, "图形", &shapes);
        // The shapes menu stays empty even when it is announced.
        QVERIFY(shapes.actions().isEmpty());
        QVERIFY(!buildRunMenuModule && !buildShapesMenuModule);
    }

    // Last: the window closes.
    void quitClosesTheWindow()
    {
        // The window has to be visible first, otherwise the check after the trigger would pass
        // without anything having closed.
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window));
        f.entry("文件", "退出")->trigger();
        QVERIFY(!f.window->isVisible());
        // Quitting is announced like the other entries, and no further event may follow it in the
        // log.
        QCOMPARE(f.log, QStringList({"start:"}));
    }
};

// Supplies a main() with a QApplication, which widgets need. The include below it is required
// because the class with Q_OBJECT is declared in a .cpp file, so its generated code has to be
// compiled in here.
QTEST_MAIN(TestMenuBar)
#include "tst_menubar.moc"
