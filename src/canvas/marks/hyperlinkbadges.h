// Hyperlink badges: a note or shape whose content carries a hyperlink shows a small arrow badge
// in the 25 units left of its top-left corner; the badge under the pointer is framed, and a
// double click while the pointer is over a badge opens the link with the desktop's handler.
// Leaving the badge, or the canvas, takes the frame away.
#pragma once

#include "shell/modules/featuremodule.h"
#include "docmodel/diagram/diagram.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

class MainWindow;
QT_BEGIN_NAMESPACE
class QMouseEvent;
class QPainter;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class HyperlinkCtx : public QObject {
public:
    // The placement whose badge is under the pointer; null once the element is gone.
    QPointer<doc::GeNode> hoveredElement;
    // Where the document picture may hold a frame (document coordinates; null for none).
    QRectF framedArea;
};

// Created at load.
HyperlinkCtx *hyperlinkCtx();

class Hyperlink : public FeatureModule {};
extern Hyperlink *hyperlinkModule;

void registerHyperlink();

// The square the badge of a placement with that bound is drawn in: (left - 25, top, 20, 20).
QRectF badgeBox(const ::com::vorlen::graphic::Rect &bound);
// The placement's content's hyperlink; empty for none.
QString hyperlinkOf(doc::GeNode *placement);

void hyperlinkHover(MainWindow *window, QMouseEvent *event);
// No badge under the pointer any more (it left the badges or the canvas): the frame goes from
// the screen at once.
void leaveBadges(MainWindow *window);
void paintHyperlinkBadge(MainWindow *window, QPainter *painter, doc::GeNode *placement);
void paintHyperlinkHover(MainWindow *window, QPainter *painter);
void openHoveredHyperlink(MainWindow *window, QMouseEvent *event);

}}}}} // namespace com::vorlen::pinwell::ui::basic
