// Click selection: the selection follows the user's clicks on the canvas (a press replaces it, a
// Ctrl+click adds or removes on the release), the selection commands (select all, invert, select
// what is linked, along links in one direction) run on keys and action events, and the marks of
// selected notes, shapes and links are painted on top of the document. The selection itself is
// the document's selection list with each element's selected flag, changed only through the
// recorded selection operations of the canvas.
#pragma once

#include "shell/modules/featuremodule.h"
#include "docmodel/diagram/diagram.h"

#include <QColor>
#include <QObject>

class MainWindow;
QT_BEGIN_NAMESPACE
class QKeyEvent;
class QMouseEvent;
class QPainter;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class MouseSelectState : public QObject {
public:
    // Document point (rounded) of the last press of any button, or of the last click handled.
    int clickX = 0;
    int clickY = 0;

    // The commands; each ends by firing OnSelectedDocumentElement.
    virtual void selectAll();
    // Every element of the paint order that was not selected, in paint order; nothing else.
    virtual void invertSelection();
    virtual void selectLinkedDirected();
    virtual void selectLinked();
};

// Created at load.
MouseSelectState *mouseSelectState();

class MouseSelect : public FeatureModule {};
extern MouseSelect *mouseSelectModule;

// Built at start; lives for the whole run.
void registerMouseSelect();

// The press stores its point for every button and selects for a plain left press (not exactly
// Ctrl) without a drawing tool; the release selects again only within 4 pixels of the press.
void pressSelect(MainWindow *window, QMouseEvent *event);
void releaseSelect(MainWindow *window, QMouseEvent *event);
// The click rule, on the topmost element under the event's point.
void clickSelect(MainWindow *window, QMouseEvent *event, bool onPress);
// Ctrl+A, Alt+S and Alt+D, each announced as an action; nothing while a note is edited in place.
void selectionKeyPress(MainWindow *window, QKeyEvent *event);

// The marks, on the document painter's hooks (document coordinates); none while a move drag
// runs.
void paintSelectionFrame(MainWindow *window, QPainter *painter, doc::GeNode *node);
void paintLinkSelectionFrame(MainWindow *window, QPainter *painter, doc::LinkRef *link, int x1, int y1, int x2,
                             int y2);

// Beyond this many elements whose selection marks come or go (a click, a drag's start or end),
// the whole picture is rendered again instead of the places of their marks.
constexpr int selectionMarkPlacesLimit = 64;

// Renders again where selection marks came or went between the selection `before` and `after`:
// the places of the marks of the elements selected in one of them only, and of the other members
// of their groups (whose frames show while any member is selected).
void updateSelectionMarks(MainWindow *window, const QVector<doc::GraphicElement *> &before,
                          const QVector<doc::GraphicElement *> &after);

// Where the element's selection mark is drawn while it is selected (document coordinates, with
// room for the pen): a node's frame, a link's squares; null for an element without one.
QRectF selectionMarkArea(const doc::GraphicElement *e);

// What the rubber band shares with the marks: the blend of the current document's text and
// background colours with these weights, the frame colour made from it, and the frame of one
// node.
QColor documentColourBlend(double textWeight, double backgroundWeight);
QColor selectionFrameColour();
void drawSelectionFrame(QPainter *painter, const doc::GeNode *node, const QColor &colour);

}}}}} // namespace com::vorlen::pinwell::ui::basic
