// Global hotkeys: a key combination that calls back whichever window has the focus. Under X a
// combination is grabbed on the root window through Qt's own display connection; elsewhere no
// grab can be had, and a hotkey simply stays inactive. Several hotkeys of one combination share
// one grab, which goes with the last of them.
#pragma once

#include <QList>
#include <QObject>
#include <QPair>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace run { namespace script {

class GlobalHotkey : public QObject {
    Q_OBJECT
public:
    // `keyAndModifiers`: a Qt key code, with Qt::SHIFT, Qt::CTRL, Qt::ALT or Qt::META added.
    explicit GlobalHotkey(int keyAndModifiers, QObject *parent = nullptr);
    // Releases the combination when it still holds it.
    ~GlobalHotkey() override;

    // Starts or stops listening; true when the hotkey is active afterwards as asked. A
    // combination the system refuses leaves the hotkey inactive.
    bool setRegistered(bool on);
    bool isRegistered() const { return m_registered; }
    int key() const { return m_key; }
    Qt::KeyboardModifiers modifiers() const { return m_modifiers; }

signals:
    void activated();

private:
    int m_key;
    Qt::KeyboardModifiers m_modifiers;
    bool m_registered = false;
};

// What grabs combinations for the hotkeys. A backend calls activateHotkeys when a grabbed
// combination is pressed.
class HotkeyBackend {
public:
    virtual ~HotkeyBackend();
    // Starts catching the combination; false when it cannot be had.
    virtual bool grab(int key, Qt::KeyboardModifiers modifiers) = 0;
    virtual void release(int key, Qt::KeyboardModifiers modifiers) = 0;
};

// Emits `activated` of every active hotkey of the combination, later, from the event loop.
void activateHotkeys(int key, Qt::KeyboardModifiers modifiers);

// The backend in use: the one installed with setHotkeyBackend, else X key grabs on an X
// display, else one that refuses every combination.
HotkeyBackend *hotkeyBackend();
// Installs a backend (not owned) while no hotkey is active; null restores the default.
void setHotkeyBackend(HotkeyBackend *backend);

// A backend for tests: grants every combination unless told to refuse, and presses them.
class RecordingHotkeys : public HotkeyBackend {
public:
    bool grab(int key, Qt::KeyboardModifiers modifiers) override;
    void release(int key, Qt::KeyboardModifiers modifiers) override;
    // A press of the combination: hotkeys hear it only while it is grabbed.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    bool refuse = false;
    QList<QPair<int, int>> grabbed; // key, modifiers
};

}}}}}} // namespace com::vorlen::pinwell::ui::run::script
