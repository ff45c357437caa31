/*
 * Turns key combinations into signals that reach the program whatever window has the focus.
 * Hotkeys register in one shared list, and a backend grabs a combination when its first hotkey
 * registers and gives it up when the last one leaves. On X11 the backend asks the server for key
 * grabs and watches the native events for them; elsewhere the default one refuses. A press goes
 * from the event filter to activateHotkeys, which queues a call on the application object that
 * signals the registered hotkeys with that combination.
 */
#include "tools/script/globalhotkey.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QVector>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace run { namespace script {

namespace {

// Holds bare pointers that it does not own; each hotkey takes itself out in its destructor.
QList<GlobalHotkey *> &activeHotkeys()
{
    static QList<GlobalHotkey *> list;
    return list;
}

bool sameCombination(const GlobalHotkey *h, int key, Qt::KeyboardModifiers modifiers)
{
    return h->key() == key && h->modifiers() == modifiers;
}

bool combinationHeld(int key, Qt::KeyboardModifiers modifiers, const GlobalHotkey *except)
{
    for (const GlobalHotkey *h : activeHotkeys()) {
        if (h != except && sameCombination(h, key, modifiers))
            return true;
    }
    return false;
}

// The keysyms of the Qt keys a hotkey may name.
quint32 keysymOfQtKey(int key)
{
    // Both numberings run without gaps here, so the offset carries over: Qt::Key_F5 is 4 past
    // Key_F1 and gives XK_F1 + 4, which is XK_F5.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + quint32(key - Qt::Key_F1);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + quint32(key - Qt::Key_0);
    // Letters map to the lower-case keysyms; Shift travels separately, as a bit of the modifier
    // mask.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + quint32(key - Qt::Key_A);
    static const QHash<int, quint32> table = {
        {Qt::Key_Escape, XK_Escape}, {Qt::Key_Tab, XK_Tab}, {Qt::Key_Backspace, XK_BackSpace},
        {Qt::Key_Return, XK_Return}, {Qt::Key_Enter, XK_KP_Enter}, {Qt::Key_Insert, XK_Insert},
        {Qt::Key_Delete, XK_Delete}, {Qt::Key_Pause, XK_Pause}, {Qt::Key_Print, XK_Print},
        {Qt::Key_Home, XK_Home}, {Qt::Key_End, XK_End}, {Qt::Key_Left, XK_Left}, {Qt::Key_Up, XK_Up},
        {Qt::Key_Right, XK_Right}, {Qt::Key_Down, XK_Down}, {Qt::Key_PageUp, XK_Prior},
        {Qt::Key_PageDown, XK_Next}, {Qt::Key_Shift, XK_Shift_L}, {Qt::Key_Control, XK_Control_L},
        {Qt::Key_Alt, XK_Alt_L}, {Qt::Key_Meta, XK_Super_L}, {Qt::Key_CapsLock, XK_Caps_Lock},
        {Qt::Key_NumLock, XK_Num_Lock}, {Qt::Key_ScrollLock, XK_Scroll_Lock}, {Qt::Key_Menu, XK_Menu},
        {Qt::Key_Help, XK_Help}, {Qt::Key_Space, XK_space}, {Qt::Key_Exclam, XK_exclam},
        {Qt::Key_Minus, XK_minus}, {Qt::Key_Equal, XK_equal}, {Qt::Key_Slash, XK_slash},
        {Qt::Key_AsciiTilde, XK_asciitilde}, {Qt::Key_BracketLeft, XK_bracketleft},
        {Qt::Key_Backslash, XK_backslash}, {Qt::Key_BracketRight, XK_bracketright},
        {Qt::Key_Comma, XK_comma}, {Qt::Key_Period, XK_period}, {Qt::Key_Semicolon, XK_semicolon},
        {Qt::Key_Apostrophe, XK_apostrophe}, {Qt::Key_QuoteLeft, XK_grave},
    };
    return table.value(key, 0);
}

quint16 modifierMask(Qt::KeyboardModifiers modifiers)
{
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// Caps Lock and Num Lock do not change a hotkey: each combination is grabbed with all four of
// their states.
const quint16 lockStates[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// Strips the lock bits and mouse buttons from an event's state: Ctrl with both locks on arrives as
// 4 + 2 + 16 = 22, and 22 & 77 leaves 4, the mask kept with the grab.
const quint16 consideredMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// Key grabs on the root window. The grabbing requests are checked one by one, so a combination
// another program holds is known as refused at once.
class XGrabHotkeys : public HotkeyBackend, public QAbstractNativeEventFilter {
public:
    XGrabHotkeys(Display *display, xcb_connection_t *connection, xcb_window_t root)
        : m_display(display), m_connection(connection), m_root(root)
    {
    }

    bool grab(int key, Qt::KeyboardModifiers modifiers) override
    {
        const quint32 sym = keysymOfQtKey(key);
        const KeyCode code = sym ? XKeysymToKeycode(m_display, sym) : 0;
        if (!code)
            return false;
        // The filter goes in once, at the first grab that finds an application object; without
        // one, a later grab tries again.
        if (!m_filterInstalled && QCoreApplication::instance()) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            m_filterInstalled = true;
        }
        const quint16 mask = modifierMask(modifiers);
        // The four requests are all sent before the first answer is awaited, so the waits do not
        // add up.
        QVector<xcb_void_cookie_t> cookies;
        for (quint16 lock : lockStates)
            cookies << xcb_grab_key_checked(m_connection, 0, m_root, mask | lock, code, XCB_GRAB_MODE_ASYNC,
                                            XCB_GRAB_MODE_ASYNC);
        bool refused = false;
        for (const xcb_void_cookie_t &cookie : cookies) {
            if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
                refused = true;
                std::free(error);
            }
        }
        if (refused) {
            // Some of the four grabs may have succeeded; they are given back so that a refused
            // hotkey leaves nothing behind.
            ungrab(code, mask);
            return false;
        }
        m_grabs.append(Grab{key, int(modifiers), code, mask});
        return true;
    }

    void release(int key, Qt::KeyboardModifiers modifiers) override
    {
        for (int i = 0; i < m_grabs.size(); ++i) {
            if (m_grabs[i].key == key && m_grabs[i].modifiers == int(modifiers)) {
                // The recorded keycode is used instead of a fresh lookup, so the ungrab matches
                // the grab even if the keyboard mapping changed since.
                ungrab(m_grabs[i].code, m_grabs[i].mask);
                m_grabs.removeAt(i);
                return;
            }
        }
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        if (eventType != "xcb_generic_event_t" || m_grabs.isEmpty())
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        // The top bit only marks an event made with SendEvent: 0x82 is a key press (2) all the
        // same.
        const int type = event->response_type & ~0x80;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        // Not owner events: a grabbed press comes here even while one of the program's own
        // windows has the focus.
        auto *keyEvent = reinterpret_cast<xcb_key_press_event_t *>(event);
        const quint16 state = keyEvent->state & consideredMask;
        for (const Grab &g : m_grabs) {
            if (g.code == keyEvent->detail && g.mask == state) {
                if (type == XCB_KEY_PRESS)
                    activateHotkeys(g.key, Qt::KeyboardModifiers(g.modifiers));
                return true;
            }
        }
        return false;
    }

private:
    // key and modifiers are the request as made, by which release finds the entry; code and mask
    // are what the server knows it by and what events are compared with.
    struct Grab {
        int key;
        int modifiers;
        xcb_keycode_t code;
        quint16 mask;
    };

    void ungrab(xcb_keycode_t code, quint16 mask)
    {
        for (quint16 lock : lockStates)
            xcb_ungrab_key(m_connection, code, m_root, mask | lock);
        // xcb buffers requests; without the flush the combination could stay taken until something
        // else is sent.
        xcb_flush(m_connection);
    }

    Display *m_display;
    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    bool m_filterInstalled = false;
    QList<Grab> m_grabs;
};

class RefusingHotkeys : public HotkeyBackend {
public:
    bool grab(int, Qt::KeyboardModifiers) override { return false; }
    void release(int, Qt::KeyboardModifiers) override {}
};

HotkeyBackend *&installedBackend()
{
    static HotkeyBackend *backend = nullptr;
    return backend;
}

HotkeyBackend *defaultBackend()
{
    // Chosen once, at the first call, and kept; a first call before the X11 application object
    // exists would settle on the refusing backend.
    static HotkeyBackend *backend = []() -> HotkeyBackend * {
        if (QX11Info::isPlatformX11() && QX11Info::display() && QX11Info::connection())
            return new XGrabHotkeys(QX11Info::display(), QX11Info::connection(), QX11Info::appRootWindow());
        return new RefusingHotkeys;
    }();
    return backend;
}

} // namespace

// One number packs both parts: Ctrl+F5 is 0x05000034 and splits into key 0x01000034 and modifier
// 0x04000000. The keypad flag is dropped, as modifierMask has no bit for it, so a key with and
// without it counts as one combination.
GlobalHotkey::GlobalHotkey(int keyAndModifiers, QObject *parent)
    : QObject(parent),
      m_key(keyAndModifiers & ~int(Qt::KeyboardModifierMask)),
      m_modifiers(Qt::KeyboardModifiers(keyAndModifiers & int(Qt::KeyboardModifierMask)) & ~Qt::KeypadModifier)
{
}

GlobalHotkey::~GlobalHotkey() { setRegistered(false); }

bool GlobalHotkey::setRegistered(bool on)
{
    // True means that the hotkey is in the state asked for, not that something changed.
    if (on == m_registered)
        return true;
    if (on) {
        // Only the first hotkey of a combination needs the grab; if it is refused, the list and
        // the flag stay untouched.
        if (!combinationHeld(m_key, m_modifiers, this) && !hotkeyBackend()->grab(m_key, m_modifiers))
            return false;
        activeHotkeys().append(this);
        m_registered = true;
        return true;
    }
    // The hotkey leaves the list first; the grab is then released only if no other one shares the
    // combination.
    activeHotkeys().removeAll(this);
    m_registered = false;
    if (!combinationHeld(m_key, m_modifiers, this))
        hotkeyBackend()->release(m_key, m_modifiers);
    return true;
}

HotkeyBackend::~HotkeyBackend() = default;

void activateHotkeys(int key, Qt::KeyboardModifiers modifiers)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [key, modifiers] {
            // Collected apart because a handler may register, stop or delete hotkeys while the
            // signals go out. Who hears is decided when the queued call runs, not at the press.
            QList<QPointer<GlobalHotkey>> hearing;
            for (GlobalHotkey *h : activeHotkeys()) {
                if (sameCombination(h, key, modifiers))
                    hearing << h;
            }
            // A hotkey that an earlier one's handler stopped or deleted hears nothing.
            for (const QPointer<GlobalHotkey> &h : hearing) {
                if (h && h->isRegistered())
                    emit h->activated();
            }
        },
        Qt::QueuedConnection);
}

HotkeyBackend *hotkeyBackend() { return installedBackend() ? installedBackend() : defaultBackend(); }

// Takes no ownership; null brings the default back. A hotkey is released through the backend in
// use at that time, so switch while none is registered.
void setHotkeyBackend(HotkeyBackend *backend) { installedBackend() = backend; }

bool RecordingHotkeys::grab(int key, Qt::KeyboardModifiers modifiers)
{
    if (refuse)
        return false;
    grabbed.append(qMakePair(key, int(modifiers)));
    return true;
}

void RecordingHotkeys::release(int key, Qt::KeyboardModifiers modifiers) { grabbed.removeOne(qMakePair(key, int(modifiers))); }

void RecordingHotkeys::press(int key, Qt::KeyboardModifiers modifiers)
{
    // Takes the same path as a real press, so the signal arrives only once the event loop has run;
    // a combination not grabbed is ignored.
    if (grabbed.contains(qMakePair(key, int(modifiers))))
        activateHotkeys(key, modifiers);
}

}}}}}} // namespace com::vorlen::pinwell::ui::run::script
