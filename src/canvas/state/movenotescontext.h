// What the canvas needs to know of moving elements by drag: whether a drag runs. The moving
// feature owns the rest of the drag state and sets the flag from the start of a drag to its end.
#pragma once

#include <QObject>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class MoveNotesContext : public QObject {
public:
    bool dragging = false;
};

// Created at load.
MoveNotesContext *moveNotesContext();

}}}}} // namespace com::vorlen::pinwell::ui::basic
