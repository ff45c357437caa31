#include "interaction/controlalttool.h"

#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/modules/singletons.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"
#include "canvas/view/cursorutil.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

#include <algorithm>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::ui::CursorUtil;
using namespace ::com::vorlen::utils;

ControlAltTool *controlAltToolModule = nullptr;

ControlAltToolCtx::ControlAltToolCtx() = default;
ControlAltToolCtx::~ControlAltToolCtx() = default;

namespace {

ControlAltToolCtx *controlAltSingleton = nullptr;
[[maybe_unused]] const bool controlAltMade = loadTimeInstance(controlAltSingleton) != nullptr;

// Past this the disc would only grow beyond what a cursor can show (and at the largest zoom ask
// for a picture of gigabytes).
constexpr int largestDisc = 256;

bool ctrlAltWithoutShift(Qt::KeyboardModifiers m)
{
    return m.testFlag(Qt::ControlModifier) && m.testFlag(Qt::AltModifier) && !m.testFlag(Qt::ShiftModifier);
}

void setMode(bool on) { controlAltToolCtx()->linkToolMode = on; }

void showToolCursor()
{
    CursorUtil::instance()->setToolCursor();
    setMode(false);
}

// A press on a note, or on a shape a click would select, is meant for that element (a Ctrl+Alt
// drag from it makes a connection point), never for a link ending there or passing under it.
bool onNode(double x, double y)
{
    const int px = nearestInt(x);
    const int py = nearestInt(y);
    SingleDoc *doc = SingleDocUtil::currentDocument();
    for (NoteRef *n : doc->noteRefList()->list()) {
        if (nodeContainsPoint(n, px, py))
            return true;
    }
    for (ShapeRef *s : doc->shapeRefList()->list()) {
        if (!unselectableBackground(s) && nodeContainsPoint(s, px, py))
            return true;
    }
    return false;
}

// The last link of the document's list under (x, y), picked as a click picks a link: near its
// drawn segment and not beyond its ends (a point merely in line with a link, however far away,
// is not on it). The wheel passes over links that end at a connection point.
LinkRef *linkAt(double x, double y, bool skipConnectionPoints)
{
    if (onNode(x, y))
        return nullptr;
    const QVector<LinkRef *> links = SingleDocUtil::currentDocument()->linkRefList()->list();
    for (auto it = links.crbegin(); it != links.crend(); ++it) {
        LinkRef *link = *it;
        if (!link)
            continue;
        if (skipConnectionPoints && (isConnectionPoint(link->fromNoteRef()) || isConnectionPoint(link->toNoteRef())))
            continue;
        if (hitTestLink(link, x, y))
            return link;
    }
    return nullptr;
}

void pressLink(MainWindow *window, QMouseEvent *event)
{
    clickLink(window, screenToDocumentX(event->x()), screenToDocumentY(event->y()));
}

void wheelLink(MainWindow *window, QWheelEvent *event)
{
    // whole pixels first
    const double x = screenToDocumentX(truncInt(event->position().x()));
    const double y = screenToDocumentY(truncInt(event->position().y()));
    // the single-axis delta: only its sign counts
    const QPoint angle = event->angleDelta();
    wheelLinkOffset(window, x, y, angle.y() != 0 ? angle.y() : angle.x());
}

} // namespace

ControlAltToolCtx *controlAltToolCtx() { return loadTimeInstance(controlAltSingleton); }

void checkLinkToolKey(MainWindow *window, QKeyEvent *event)
{
    if (ConfigUtil::currentConfig()->props()->currentTool() != 0 || !ctrlAltWithoutShift(event->modifiers()))
        return;
    setMode(true);
    setCircleCursor(window);
}

void leaveLinkTool(MainWindow *, QKeyEvent *) { showToolCursor(); }

void checkLinkToolMove(MainWindow *window, QMouseEvent *event)
{
    if (!ctrlAltWithoutShift(event->modifiers())) {
        showToolCursor();
        return;
    }
    setMode(true);
    // the disc follows the zoom
    setCircleCursor(window);
}

void setCircleCursor(MainWindow *)
{
    ControlAltToolCtx *ctx = controlAltToolCtx();
    const double d = 2 * HitTolerance;
    const double across = std::min(currentScale() * d + 1, double(largestDisc));
    ctx->circleCursor.reset();
    const int side = std::max(1, truncInt(across));
    QPixmap disc(side, side);
    disc.fill(Qt::transparent);
    const QColor *text = SingleDocUtil::currentDocument()->props()->textColor();
    QColor colour = text ? *text : QColor(Qt::black);
    colour.setAlpha(100);
    {
        QPainter painter(&disc);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(0, 0, across, across));
    }
    // (-1, -1): the middle of the picture
    ctx->circleCursor = std::make_unique<QCursor>(disc, -1, -1);
    CursorUtil::instance()->setCursor(ctx->circleCursor.get());
}

void wheelLinkOffset(MainWindow *window, double x, double y, int delta)
{
    LinkRef *link = linkAt(x, y, true);
    if (!link)
        return;
    link->modifyOffset(clampToInt(qint64(link->offset()) + (delta < 0 ? -2 : 2)));
    SingleDocUtil::instance()->commit();
    updateCanvas(window);
}

void clickLink(MainWindow *window, double x, double y)
{
    LinkRef *link = linkAt(x, y, false);
    if (!link || !link->link())
        return;
    link->link()->modifyRemoveOnce();
    SingleDocUtil::instance()->commit();
    updateCanvas(window);
}

void registerControlAltTool()
{
    registerModule<AppStart, ControlAltTool>(controlAltToolModule, [](ControlAltTool *) -> GU * {
        ControlAltToolCtx *ctx = controlAltToolCtx();
        const auto on = [ctx] { return ctx->linkToolMode; };
        return makeSequence(
            {AppStart::create([] {}),
             makeLoopSequence(
                 {makeAction([] { setMode(false); }),
                  // off: each key press or release may start the mode
                  makeWhile([ctx] { return !ctx->linkToolMode; },
                            makeParallelSequences({OnMainWinKeyPress::create(&checkLinkToolKey),
                                                   OnMainWinKeyRelease::create(&checkLinkToolKey)})),
                  // on: until a key, or a move without the keys
                  makeParallelSequences({OnMainWinKeyPress::create(&leaveLinkTool),
                                         OnMainWinKeyRelease::create(&leaveLinkTool),
                                         makeWhile(on, OnMainWinMouseMove::create(&checkLinkToolMove)),
                                         makeWhile(on, OnMainWinMouseDown::create(&pressLink)),
                                         makeWhile(on, OnMainWinWheelEvent::create(&wheelLink))})})});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
