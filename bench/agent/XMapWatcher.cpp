/*
 * Holds one Xlib connection that selects substructure notifications on the root window, so every
 * top-level map reaches its event queue. WaitForMapped reads that queue for a map whose window
 * title matches, and Drain empties it so that later waits see only new maps. Keys go to a window
 * through XSendEvent rather than through the input focus. Focus changes use XSetInputFocus.
 */
#include "XMapWatcher.h"

#include "Clock.h"

#include <X11/Xlib.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <stdexcept>

XMapWatcher::XMapWatcher()
    : display_(XOpenDisplay(nullptr))
{
    if (!display_)
        throw std::runtime_error("cannot open the X display (is DISPLAY set?)");
    root_ = DefaultRootWindow(display_);
    XSelectInput(display_, root_, SubstructureNotifyMask);
    // The round trip makes the server apply the selection before the constructor returns, so maps
    // after construction are reported.
    XSync(display_, False);
}

XMapWatcher::~XMapWatcher()
{
    XCloseDisplay(display_);
}

void XMapWatcher::Drain()
{
    // Syncing first brings events the server has already generated into the queue before it is
    // emptied.
    XSync(display_, False);
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
    }
}

std::string XMapWatcher::Title(XWindow window)
{
    // Prefers the UTF-8 _NET_WM_NAME property and falls back to XFetchName when that call fails or
    // gives no data; with neither, the title is empty.
    Atom netWmName = XInternAtom(display_, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length is counted in 32-bit units, so at most 4096 bytes of title are read.
    if (XGetWindowProperty(display_, window, netWmName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success && data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(display_, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

XWindow XMapWatcher::WaitForMapped(const std::string& title, double timeoutSeconds)
{
    double deadline = Now() + timeoutSeconds;
    while (true) {
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            // Only maps reported to the root count, which with the root's substructure selection
            // means top-level windows.
            if (event.type == MapNotify && event.xmap.event == root_ && Title(event.xmap.window) == title)
                return event.xmap.window;
        }
        double left = deadline - Now();
        if (left <= 0)
            throw std::runtime_error("no window titled \"" + title + "\" was mapped");
        pollfd connection { ConnectionNumber(display_), POLLIN, 0 };
        // Adding 1 ms keeps truncation from giving a zero timeout: with 0.0004 s left the poll
        // waits 0 + 1 = 1 ms instead of spinning.
        poll(&connection, 1, static_cast<int>(left * 1000) + 1);
    }
}

void XMapWatcher::SendKey(XWindow window, unsigned keycode, int type)
{
    XKeyEvent key {};
    key.type = type;
    key.display = display_;
    key.window = window;
    key.root = root_;
    key.subwindow = None;
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = keycode;
    XEvent event;
    event.xkey = key;
    // The event mask matches the event type, KeyPressMask for a press and KeyReleaseMask for a
    // release.
    XSendEvent(display_, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
}

void XMapWatcher::PressKey(XWindow window, const char* keysymName)
{
    unsigned keycode = XKeysymToKeycode(display_, XStringToKeysym(keysymName));
    SendKey(window, keycode, KeyPress);
    SendKey(window, keycode, KeyRelease);
    XFlush(display_);
}

void XMapWatcher::Type(XWindow window, const std::string& text)
{
    // Each character is used as a keysym name, so "1234" sends the keysyms "1", "2", "3" and "4".
    for (char c : text) {
        const char name[2] = { c, '\0' };
        PressKey(window, name);
    }
}

void XMapWatcher::Focus(XWindow window)
{
    XSetInputFocus(display_, window, RevertToNone, CurrentTime);
    XFlush(display_);
}

void XMapWatcher::Unfocus()
{
    XSetInputFocus(display_, None, RevertToNone, CurrentTime);
    XFlush(display_);
}
