// Hierarchy connectors: from a placed node to each node of its lower list, routed by the node's
// arrangement and corner style, with a short tick on each side of the node that connectors
// leave from; in the colour and width of its content's layer.
#pragma once

#include <QLine>
#include <QPainterPath>
#include <QString>
#include <QVector>

#include "docmodel/diagram/diagram.h"

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

struct ArrangementTick {
    QString side; // "Top", "Bottom", "Left" or "Right"
    QLine line;
};

// What paintArrangementLines draws: one path per lower node, in list order, then the ticks
// ("Top" before "Bottom", "Left" before "Right"; none for a connection point). Nothing when the
// content's layer is hidden or not in the document, or the arrangement is unknown.
struct ArrangementLines {
    QVector<QPainterPath> connectors;
    QVector<ArrangementTick> ticks;
};
ArrangementLines arrangementLines(const doc::GeNode *element);

// Draws them: connectors with a solid pen of the layer's colour and width, ticks in the layer
// colour with width 1, each tick followed by its hook. Antialiasing is switched on.
void paintArrangementLines(QPainter *painter, doc::GeNode *element);

}}}}} // namespace com::vorlen::pinwell::ui::basic
