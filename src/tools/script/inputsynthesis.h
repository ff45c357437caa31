// Desktop input that scripts synthesise: keys named by Windows virtual-key codes (the numbering
// scripts use; only the low 8 bits count), the left mouse button and the pointer. Under X the
// input goes through the XTest extension, so it reaches whichever window has the focus as if the
// user typed it; elsewhere a recording backend keeps what would have been sent.
#pragma once

#include <QPoint>
#include <QStringList>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace run { namespace script {

class InputBackend {
public:
    virtual ~InputBackend();
    // A key down or up; a code the key table lacks does nothing.
    virtual void key(int virtualKey, bool down) = 0;
    virtual void leftButton(bool down) = 0;
    // Moves the pointer to a point of the screen.
    virtual void moveCursor(int x, int y) = 0;
    virtual QPoint cursorPos() = 0;
};

// Keeps every call as a line: "key 0x11 down", "key 0x56 up", "left down", "left up",
// "move 10 20"; the pointer stays where the last move put it.
class RecordingInput : public InputBackend {
public:
    void key(int virtualKey, bool down) override;
    void leftButton(bool down) override;
    void moveCursor(int x, int y) override;
    QPoint cursorPos() override;

    QStringList events;
    QPoint cursor;
};

// The backend scripts use: the one installed with setInputBackend, else XTest when the program
// runs on an X display that offers it, else one that does nothing.
InputBackend *inputBackend();
// Installs a backend (not owned); null restores the default.
void setInputBackend(InputBackend *backend);

// The X keysym of a virtual key (low 8 bits of the code): digits, letters, space, the modifier
// keys, arrows, function keys, the editing and navigation keys, the keypad and the punctuation
// keys of a US keyboard; 0 for any other code.
quint32 keysymOfVirtualKey(int virtualKey);

}}}}}} // namespace com::vorlen::pinwell::ui::run::script
