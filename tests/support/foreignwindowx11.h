// The definitions of "support/foreignwindow.h", with X's headers: included once, at the very end
// of a test, away from Qt's names.
#pragma once

#include "support/foreignwindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

inline ForeignWindow::ForeignWindow(const QString &display, const QRect &place, unsigned colour)
{
    Display *d = XOpenDisplay(display.toLocal8Bit().constData());
    if (!d)
        return;
    m_display = d;
    m_window = XCreateSimpleWindow(d, DefaultRootWindow(d), place.x(), place.y(), unsigned(place.width()),
                                   unsigned(place.height()), 0, 0, colour);
    // where it was asked for, and above the other windows
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = place.x();
    hints.y = place.y();
    hints.width = place.width();
    hints.height = place.height();
    XSetWMNormalHints(d, m_window, &hints);
    Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
    XChangeProperty(d, m_window, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&above), 1);
    XStoreName(d, m_window, "foreign");
    XMapWindow(d, m_window);
    XSync(d, False);
}

inline ForeignWindow::~ForeignWindow()
{
    if (!m_display)
        return;
    Display *d = static_cast<Display *>(m_display);
    XDestroyWindow(d, m_window);
    XCloseDisplay(d);
}

inline QString ForeignWindow::id() const { return m_window ? QString::number(m_window) : QString(); }
