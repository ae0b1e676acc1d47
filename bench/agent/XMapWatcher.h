#pragma once

#include <optional>
#include <string>

// Xlib's macros (Status, None, IsViewable, ...) stay out of the callers.
struct _XDisplay;
using XWindow = unsigned long;

/// Watches the X server's root window for top-level windows being mapped, and
/// sends key strokes straight to a window (as `xdotool key --window` does).
class XMapWatcher {
public:
    /// Connects to $DISPLAY; throws std::runtime_error when it cannot.
    XMapWatcher();
    ~XMapWatcher();
    XMapWatcher(const XMapWatcher&) = delete;
    XMapWatcher& operator=(const XMapWatcher&) = delete;

    /// Forgets every event received so far.
    void Drain();
    /// The next top-level window titled `title` to be mapped, or nothing after
    /// `timeoutSeconds`.
    std::optional<XWindow> WaitForMapped(const std::string& title, double timeoutSeconds);
    /// Presses and releases the key `keysymName` (e.g. "Return") in `window`.
    void PressKey(XWindow window, const char* keysymName);
    /// Types `text` (letters and digits) into `window`, one key per character.
    void Type(XWindow window, const std::string& text);

private:
    std::string Title(XWindow window);
    void SendKey(XWindow window, unsigned keycode, int type);

    _XDisplay* display_;
    XWindow root_;
};
