#pragma once

#include <string>

// Xlib's macros (Status, None, IsViewable, ...) stay out of the callers.
struct _XDisplay;
using XWindow = unsigned long;

/// Watches the X server's root window for top-level windows being mapped,
/// sends key strokes straight to a window (as `xdotool key --window` does) and
/// moves the keyboard focus.
class XMapWatcher {
public:
    /// Connects to $DISPLAY; throws std::runtime_error when it cannot.
    XMapWatcher();
    ~XMapWatcher();
    XMapWatcher(const XMapWatcher&) = delete;
    XMapWatcher& operator=(const XMapWatcher&) = delete;

    /// Forgets every event received so far.
    void Drain();
    /// The next top-level window titled `title` to be mapped; throws
    /// std::runtime_error when none is within `timeoutSeconds`.
    XWindow WaitForMapped(const std::string& title, double timeoutSeconds);
    /// Presses and releases the key `keysymName` (e.g. "Return") in `window`.
    void PressKey(XWindow window, const char* keysymName);
    /// Types `text` (letters and digits) into `window`, one key per character.
    void Type(XWindow window, const std::string& text);
    /// Gives `window` the keyboard focus.
    void Focus(XWindow window);
    /// Takes the keyboard focus from every window, as when the user turns to
    /// another program.
    void Unfocus();

private:
    std::string Title(XWindow window);
    void SendKey(XWindow window, unsigned keycode, int type);

    _XDisplay* display_;
    XWindow root_;
};
