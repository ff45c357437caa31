// A window of another program lying over the others and kept there, as a window manager keeps a
// window marked "always on top": a plain X window on a connection of its own, which, like most
// programs' windows, takes no drops. X's headers stay out of the tests' sight: the definitions
// are in "support/foreignwindowx11.h", which a test includes once, at its very end (the test
// links X11).
#pragma once

#include <QRect>
#include <QString>

class ForeignWindow {
public:
    // Asks for the window at `place` (screen coordinates), filled with `colour` (0xRRGGBB), on the
    // display; it shows once the server and the window manager have placed it.
    ForeignWindow(const QString &display, const QRect &place, unsigned colour);
    ~ForeignWindow();
    ForeignWindow(const ForeignWindow &) = delete;
    ForeignWindow &operator=(const ForeignWindow &) = delete;

    // The window's id as xdotool takes it; empty when no window could be made.
    QString id() const;

private:
    void *m_display = nullptr;
    unsigned long m_window = 0;
};
