// The state of moving the selected notes and shapes by dragging. The canvas reads `dragging`
// (selection marks, hover and badge frames are not painted while it is set); the moving feature
// writes everything, and the features that may take the drop instead read what is carried.
#pragma once

#include "docmodel/diagram/diagram.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVector>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class MoveNotesContext : public QObject {
public:
    // Document point (rounded) of the press that began the drag, and of the latest drag position.
    int startX = 0;
    int startY = 0;
    int currentX = 0;
    int currentY = 0;
    // The last press was made with the left button.
    bool leftPressed = false;
    // A move drag is under way.
    bool dragging = false;
    // What the drag carries, each once, in the order collected: the selected notes and shapes,
    // the other members of their groups, and what rests on magnetic shapes. Kept until the next
    // drag starts or another document replaces this one; an element removed meanwhile reads as
    // null.
    QVector<QPointer<doc::GeNode>> draggedElements;
    // The magnetic shapes that carry what lies above them, with the paint-order index from which
    // on they do. Only the collection reads them; afterwards the keys are identities only.
    QMap<doc::ShapeRef *, int> magneticAnchors;
    // The groups whose members come along, each once.
    QVector<QPointer<doc::Group>> draggedGroups;
};

// Created at load.
MoveNotesContext *moveNotesContext();

}}}}} // namespace com::vorlen::pinwell::ui::basic
