#pragma once

namespace plat {

/// Told about a window's life. Main thread.
class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    /// The window is about to close, whatever closed it; told once.
    virtual void windowWillClose() = 0;
};

} // namespace plat
