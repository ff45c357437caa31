// What the canvas needs to know of in-place note editing: whether an edit runs. The editing
// modules own the rest of the edit state and set the flag from the start of an edit to its end.
#pragma once

#include <QObject>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

class EditNoteState : public QObject {
public:
    bool editing = false;
};

// Created at load.
EditNoteState *editNoteState();

}}}}} // namespace com::vorlen::pinwell::ui::crud
