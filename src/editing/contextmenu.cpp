/*
 * Turns a right click on the canvas into a popup menu whose entries fire the program's events. A
 * press stores its point and arms a flag in a shared context object, a move too far from that
 * point disarms it, and the release stores the click position, fetches the menu and posts its
 * showing to the main window. The menu is kept and used again for the same window, so its entries
 * hold the context and read the click points from it when they are triggered, not when they are
 * built.
 */
#include "editing/contextmenu.h"

#include "editing/menubar.h"
#include "editing/menuentry.h"
#include "editing/viewmenus.h"
#include "shell/events/actionevents.h"
#include "shell/events/arrangeevents.h"
#include "shell/events/crudevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/modules/singletons.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "docmodel/diagram/singledocutil.h"

#include <QMenu>
#include <QMouseEvent>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

using namespace ::com::vorlen::utils;
namespace crud = ::com::vorlen::pinwell::ui::crud;
namespace basic = ::com::vorlen::pinwell::ui::basic;
using ::com::vorlen::pinwell::doc::SingleDocUtil;

RightMouseKeyMenu *rightMouseKeyMenuModule = nullptr;

namespace {

// Set to null by constant initialization, which comes before any dynamic initializer runs. An
// initializer elsewhere that asks for the context early therefore finds a defined pointer here.
RightMouseKeyMenuCtx *ctxSingleton = nullptr;
// The comma expression is there for its left side: it makes the call during static initialization,
// then gives the constant its value, true.
[[maybe_unused]] const bool ctxMade = (loadTimeInstance(ctxSingleton), true);

// The farthest a pointer may move along either axis between press and release of a click.
constexpr int clickSlack = 3;

// The condition under which the flow keeps listening to moves; checkRightDrag turns it false.
bool pending() { return rightMouseKeyMenuCtx()->rightMenuPending; }

// The closures capture the context pointer and not the point. The menu outlives the click it was
// built for, so a captured point would make later notes appear where the first click was.
void addCreationEntries(QMenu *menu, MainWindow *window)
{
    RightMouseKeyMenuCtx *ctx = rightMouseKeyMenuCtx();
    addMenuEntry(menu, QStringLiteral("新建(连接点)"), [window, ctx] {
        crud::OnNewNote::fire(window, ctx->rightMenuPoint.x(), ctx->rightMenuPoint.y(), true, QString(), false);
    });
    menu->addSeparator();
    // The same event as the entry above with its two flags exchanged: false then true here, true
    // then false there.
    addMenuEntry(menu, QStringLiteral("新建(记录)"), [window, ctx] {
        crud::OnNewNote::fire(window, ctx->rightMenuPoint.x(), ctx->rightMenuPoint.y(), false, QString(), true);
    });
    addMenuEntry(menu, QStringLiteral("新建(图形)"), [window, ctx] {
        crud::OnNewShape::fire(window, ctx->rightMenuPoint.x(), ctx->rightMenuPoint.y());
    });
    menu->addSeparator();
    addWindowEventEntries(menu, window,
                          {
                              {"编辑图形(公式)", &crud::OnOpenShapeEditor::fire},
                              {nullptr, nullptr},
                              {"分割(记录)", &OnSplitNoteAction::fire},
                              {"二分(记录)", &OnBisectionNoteAction::fire},
                              {nullptr, nullptr},
                          });
}

void addGroupAndArrangeMenus(QMenu *menu, MainWindow *window)
{
    const SelectionActionGroup any = SelectionActionGroup::AnySelection;
    // Children of the menu, so that they go with it.
    auto *groups = new QMenu(QStringLiteral("组合"), menu);
    addWindowEventEntries(groups, window,
                          {
                              {"创建组合", &crud::OnNewGroup::fire, true, any},
                              {"解除x组合", &crud::OnRemoveGroup::fire, true, any},
                              {"分离<-组合", &crud::OnDetachFromGroup::fire, true, any},
                              {"加入->组合", &crud::OnAttachToGroup::fire, true, any},
                              {"选中(组合)", &basic::OnSelectGroup::fire, true, any},
                          });
    menu->addMenu(groups);
    menu->addSeparator();
    auto *operations = new QMenu(QStringLiteral("操作"), menu);
    addWindowEventEntries(operations, window,
                          {
                              {"靠左堆叠", &basic::OnStackLeftAction::fire, true, any},
                              {"靠中堆叠", &basic::OnStackCenterAction::fire, true, any},
                              {"靠右堆叠", &basic::OnStackRightAction::fire, true, any},
                              {nullptr, nullptr},
                          });
    addArrangeEntries(operations, window);
    menu->addMenu(operations);
    menu->addSeparator();
}

// The key names are only part of the label text. Ctrl+C and Del, for instance, are handled by
// copyNotesKeys and deleteKey, so changing a key means changing both places.
void addCommandEntries(QMenu *menu, MainWindow *window)
{
    const SelectionActionGroup any = SelectionActionGroup::AnySelection;
    addWindowEventEntries(menu, window,
                          {
                              {"重做              Ctrl+Y", &OnRedoAction::fire},
                              {"撤销              Ctrl+Z", &OnUndoAction::fire},
                              {nullptr, nullptr},
                              {"全选              Ctrl+A", &OnSelectAllAction::fire},
                              {"复制              Ctrl+C", &OnCopyAction::fire, true, any},
                              {"粘贴              Ctrl+V", &OnPasteAction::fire},
                              {"删除              Del", &OnDeleteAction::fire, true, any},
                              {nullptr, nullptr},
                              {"移到前面", &OnBringToFrontAction::fire, true, any},
                              {"移到前面(微调) Ctrl+ +", &OnBringToFrontOneUnitAction::fire, true, any},
                              {"移到后面", &OnBringToBackAction::fire, true, any},
                              {"移到后面(微调) Ctrl+ -", &OnBringToBackOneUnitAction::fire, true, any},
                              {nullptr, nullptr},
                              {"编辑          (选中双击)", &editFirstSelectedNote, true, SelectionActionGroup::NotesOnly},
                              {nullptr, nullptr},
                              {"最小宽度", &basic::OnFitToMinWidthAction::fire},
                              {nullptr, nullptr},
                          });
    RightMouseKeyMenuCtx *ctx = rightMouseKeyMenuCtx();
    // A function that fetches the point, not the point itself: rightPressPoint changes with each
    // click while the menu stays, and zooming has to be about the latest one.
    addZoomEntries(menu, window, [ctx] { return ctx->rightPressPoint; });
    menu->addSeparator();
    addMenuEntry(menu, QStringLiteral("属性              Alt+Z"),
                 [window] { MainWindow::parts()->showPropertiesWindow(window, false); });
}

} // namespace

RightMouseKeyMenuCtx *rightMouseKeyMenuCtx() { return loadTimeInstance(ctxSingleton); }

// A left press arms the flag as well; the button is looked at on the release, in
// showCanvasContextMenu.
void trackRightPress(MainWindow *, QMouseEvent *event)
{
    RightMouseKeyMenuCtx *ctx = rightMouseKeyMenuCtx();
    ctx->rightMenuPending = true;
    ctx->rightPressPoint = QPoint(event->x(), event->y());
}

void checkRightDrag(MainWindow *, QMouseEvent *event)
{
    RightMouseKeyMenuCtx *ctx = rightMouseKeyMenuCtx();
    // Each axis is compared by itself. After a press at x = 100, a move to 103 still counts as a
    // click and a move to 104 does not, while 3 along both axes at once passes. The flag stays
    // false until the next press, so coming back to the press point does not arm it again.
    if (qAbs(ctx->rightPressPoint.x() - event->x()) > clickSlack || qAbs(ctx->rightPressPoint.y() - event->y()) > clickSlack)
        ctx->rightMenuPending = false;
}

// The pending flag is not read here; the flow in registerRightMouseKeyMenu decides whether a
// release after a drag still arrives.
void showCanvasContextMenu(MainWindow *window, QMouseEvent *event)
{
    // While a note is edited, the right click belongs to the editor, which shows its own menu from
    // EditNote::rightRelease.
    if (event->button() != Qt::RightButton || SingleDocUtil::currentDocument()->editingNoteRef())
        return;
    RightMouseKeyMenuCtx *ctx = rightMouseKeyMenuCtx();
    const QPoint global = event->globalPos();
    ctx->rightMenuPoint = window ? window->mapFromGlobal(global) : global;
    ctx->rightPressPoint = QPoint(event->x(), event->y());
    // Held weakly because the posted call runs later: the menu is a child of the window and may
    // have been deleted with it by then.
    QPointer<QMenu> menu = buildCanvasContextMenu(window);
    postToMainWindow([menu, global] {
        if (!menu)
            return;
        // Done right before the showing and not at the release, because handlers that run in
        // between may still change the selection.
        updateSelectionActions();
        execMenu(menu, global);
    });
}

QMenu *buildCanvasContextMenu(MainWindow *window)
{
    RightMouseKeyMenuCtx *ctx = rightMouseKeyMenuCtx();
    // A menu made for a window that has gone went with it.
    if (ctx->menu && ctx->menu->parentWidget() == window)
        return ctx->menu;
    auto *menu = new QMenu(window);
    addCreationEntries(menu, window);
    addGroupAndArrangeMenus(menu, window);
    addCommandEntries(menu, window);
    // The context only remembers the menu; the parent window owns and deletes it, which also sets
    // this pointer to null.
    ctx->menu = menu;
    return menu;
}

void registerRightMouseKeyMenu()
{
    // After a press two branches run side by side, one checking moves while the menu is pending,
    // the other waiting for the release. The end of the move branch is what keeps a drag from
    // opening the menu. The loop then waits for the next press.
    registerModule<OnMainWinMouseDown, RightMouseKeyMenu>(rightMouseKeyMenuModule, [](RightMouseKeyMenu *) -> GU * {
        return makeLoopSequence(
            {OnMainWinMouseDown::create(&trackRightPress),
             makeParallel({makeSequenceOfOne(makeWhile(&pending, OnMainWinMouseMove::create(&checkRightDrag))),
                           makeSequenceOfOne(OnMainWinMouseUp::create(&showCanvasContextMenu))})});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::framework
