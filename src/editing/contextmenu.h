// The canvas context menu: a right click on the canvas opens it at the pointer, on the release
// and only when the pointer stayed within 3 pixels of the press (a drag opens nothing) and no note
// is being edited. It is built once; before each showing the selection lists enable its entries.
#pragma once

#include "shell/modules/featuremodule.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

class MainWindow;
QT_BEGIN_NAMESPACE
class QMenu;
class QMouseEvent;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

class RightMouseKeyMenu : public FeatureModule {};
extern RightMouseKeyMenu *rightMouseKeyMenuModule;

// Created at load; one window, so one of each.
class RightMouseKeyMenuCtx : public QObject {
public:
    // Armed by every press, disarmed by a move of more than 3 pixels along either axis.
    bool rightMenuPending = false;
    // Window coordinates of the last press; the release that opens the menu overwrites it. The
    // zoom entries zoom about it.
    QPoint rightPressPoint;
    // Window coordinates of the release that opened the menu; the creating entries create there.
    QPoint rightMenuPoint;
    // The menu, a child of the main window.
    QPointer<QMenu> menu;
};
RightMouseKeyMenuCtx *rightMouseKeyMenuCtx();

// Built by the first mouse press, which it hears; stays.
void registerRightMouseKeyMenu();

// Any button arms the menu at the press point.
void trackRightPress(MainWindow *window, QMouseEvent *event);
void checkRightDrag(MainWindow *window, QMouseEvent *event);
// A right release while armed and not editing: the points stored, then the menu posted, so that
// it opens after every module has handled the release.
void showCanvasContextMenu(MainWindow *window, QMouseEvent *event);
// The window's menu, built on the first call.
QMenu *buildCanvasContextMenu(MainWindow *window);

}}}}} // namespace com::vorlen::pinwell::ui::framework
