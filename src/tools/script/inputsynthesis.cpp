/*
 * Turns a script's key, mouse button and pointer requests into X input events, or into recorded
 * lines for tests. inputBackend() is asked for the target at the time of a request: an installed
 * backend wins, else a default chosen once. For a key, the X backend goes from virtual-key code
 * through the key table to an X keysym, then to the keycode of the current keyboard mapping, and
 * sends a fake event for that keycode. A miss at either lookup sends nothing.
 */
#include "tools/script/inputsynthesis.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace run { namespace script {

namespace {

// Built on the first call and shared afterwards. Keys are codes of at most 8 bits, so callers mask
// before looking up.
const QHash<int, quint32> &virtualKeyTable()
{
    static const QHash<int, quint32> table = [] {
        QHash<int, quint32> t;
        for (int i = 0; i < 10; ++i)
            t.insert(0x30 + i, XK_0 + i);
        // Letters map to the lower-case keysyms because a keysym here selects a key, not a
        // character: 0x56 is 0x41 + 21 and gives XK_v. An upper-case letter takes a separate Shift
        // event.
        for (int i = 0; i < 26; ++i)
            t.insert(0x41 + i, XK_a + i);
        for (int i = 0; i < 24; ++i)
            t.insert(0x70 + i, XK_F1 + i);
        // Keypad digits have keysyms of their own, so 0x65 gives XK_KP_5 while 0x35 gives XK_5.
        for (int i = 0; i < 10; ++i)
            t.insert(0x60 + i, XK_KP_0 + i);
        // The side-neutral modifier codes 0x10, 0x11 and 0x12 share the left-hand keys with 0xA0,
        // 0xA2 and 0xA4, so a key pressed by one code can be released by the other.
        const std::pair<int, quint32> keys[] = {
            {0x08, XK_BackSpace}, {0x09, XK_Tab}, {0x0C, XK_Clear}, {0x0D, XK_Return},
            {0x10, XK_Shift_L}, {0x11, XK_Control_L}, {0x12, XK_Alt_L}, {0x13, XK_Pause},
            {0x14, XK_Caps_Lock}, {0x1B, XK_Escape}, {0x20, XK_space},
            {0x21, XK_Prior}, {0x22, XK_Next}, {0x23, XK_End}, {0x24, XK_Home},
            {0x25, XK_Left}, {0x26, XK_Up}, {0x27, XK_Right}, {0x28, XK_Down},
            {0x2C, XK_Print}, {0x2D, XK_Insert}, {0x2E, XK_Delete}, {0x2F, XK_Help},
            {0x5B, XK_Super_L}, {0x5C, XK_Super_R}, {0x5D, XK_Menu},
            {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add}, {0x6D, XK_KP_Subtract}, {0x6E, XK_KP_Decimal},
            {0x6F, XK_KP_Divide}, {0x90, XK_Num_Lock}, {0x91, XK_Scroll_Lock},
            {0xA0, XK_Shift_L}, {0xA1, XK_Shift_R}, {0xA2, XK_Control_L}, {0xA3, XK_Control_R},
            {0xA4, XK_Alt_L}, {0xA5, XK_Alt_R},
            {0xBA, XK_semicolon}, {0xBB, XK_equal}, {0xBC, XK_comma}, {0xBD, XK_minus},
            {0xBE, XK_period}, {0xBF, XK_slash}, {0xC0, XK_grave}, {0xDB, XK_bracketleft},
            {0xDC, XK_backslash}, {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
        };
        for (const auto &k : keys)
            t.insert(k.first, k.second);
        return t;
    }();
    return table;
}

// Input through the XTest extension on Qt's own display connection; every request is flushed
// at once, so the server orders it before whatever the program does next.
class XTestInput : public InputBackend {
public:
    // The display belongs to Qt; it is borrowed here and must not be closed.
    explicit XTestInput(Display *display) : m_display(display) {}

    void key(int virtualKey, bool down) override
    {
        const quint32 sym = keysymOfVirtualKey(virtualKey);
        if (!sym)
            return;
        // The keycode depends on the keyboard mapping in force; 0 means that no key carries the
        // keysym, and then nothing is sent.
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (!code)
            return;
        XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime);
        XFlush(m_display);
    }
    void leftButton(bool down) override
    {
        XTestFakeButtonEvent(m_display, Button1, down ? True : False, CurrentTime);
        XFlush(m_display);
    }
    void moveCursor(int x, int y) override
    {
        XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
        XFlush(m_display);
    }
    QPoint cursorPos() override { return QCursor::pos(); }

private:
    Display *m_display;
};

// Away from an X display with XTest nothing can be typed or clicked: scripts' input goes nowhere
// (and is not kept, so a long-running script does not pile it up).
class NullInput : public InputBackend {
public:
    void key(int, bool) override {}
    void leftButton(bool) override {}
    void moveCursor(int, int) override {}
    QPoint cursorPos() override { return QCursor::pos(); }
};

// Returns a reference so that setInputBackend can assign through it; null means that nothing is
// installed.
InputBackend *&installedBackend()
{
    static InputBackend *backend = nullptr;
    return backend;
}

// The choice is made at the first call and kept for the rest of the process, so the Qt application
// must exist by then.
InputBackend *defaultBackend()
{
    static InputBackend *backend = [] () -> InputBackend * {
        if (QX11Info::isPlatformX11()) {
            Display *display = QX11Info::display();
            int eventBase = 0, errorBase = 0, major = 0, minor = 0;
            // Having a display is not enough: the server must also offer XTest. The four numbers
            // are filled in because the call requires them; only its yes or no counts.
            if (display && XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
                return new XTestInput(display);
        }
        return new NullInput;
    }();
    return backend;
}

} // namespace

InputBackend::~InputBackend() = default;

void RecordingInput::key(int virtualKey, bool down)
{
    // Masks like the key table does and pads to two hex digits: 0x108 is recorded as "key 0x08
    // down".
    events << QStringLiteral("key 0x%1 %2")
                  .arg(virtualKey & 0xFF, 2, 16, QLatin1Char('0'))
                  .arg(down ? QStringLiteral("down") : QStringLiteral("up"));
}

void RecordingInput::leftButton(bool down) { events << (down ? QStringLiteral("left down") : QStringLiteral("left up")); }

void RecordingInput::moveCursor(int x, int y)
{
    cursor = QPoint(x, y);
    events << QStringLiteral("move %1 %2").arg(x).arg(y);
}

QPoint RecordingInput::cursorPos() { return cursor; }

InputBackend *inputBackend() { return installedBackend() ? installedBackend() : defaultBackend(); }

void setInputBackend(InputBackend *backend) { installedBackend() = backend; }

// Bits above the low 8 are dropped, so 0x141 is looked up as 0x41 and gives XK_a. The 0 for an
// absent code is what XTestInput::key tests for.
quint32 keysymOfVirtualKey(int virtualKey) { return virtualKeyTable().value(virtualKey & 0xFF, 0); }

}}}}}} // namespace com::vorlen::pinwell::ui::run::script
