#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Geometry.h"
#include "ViewController.h"
#include "WindowDelegate.h"

namespace plat {

class WindowWidget;

/// Style mask bits.
enum WindowStyleMask : uint64_t {
    WindowStyleMaskTitled = 1,
    WindowStyleMaskClosable = 2,
    WindowStyleMaskMiniaturizable = 4,
    WindowStyleMaskResizable = 8,
};

/// Window levels: windows above the normal level stay on top of other windows.
inline constexpr int64_t kNormalWindowLevel = 0;
inline constexpr int64_t kScreenSaverWindowLevel = 1000;

/// A top-level window around a view controller's view. Main thread, but the
/// last reference may go on any thread. An open window is also held by the
/// layer's list of open windows until it has closed.
class Window : public std::enable_shared_from_this<Window> {
public:
    /// Builds the controller's view (loadView) and takes its size as the
    /// content size and the controller's title as the window title. Titled,
    /// closable, miniaturisable and resizable until SetStyleMask.
    static std::shared_ptr<Window> WindowWithContentViewController(std::shared_ptr<ViewController> controller);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// The window owns its content view controller.
    const std::shared_ptr<ViewController>& ContentViewController() const { return controller_; }
    /// The window does not keep its delegate alive.
    void SetDelegate(std::weak_ptr<WindowDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);
    uint64_t StyleMask() const { return styleMask_; }
    void SetStyleMask(uint64_t styleMask);
    int64_t Level() const { return level_; }
    void SetLevel(int64_t level);
    /// The size of the content view, in points.
    Size ContentSize() const;

    /// The largest content size that a window of `styleMask` shows whole,
    /// its frame included, within the available area of the screen that it
    /// opens on (the screen without panels and docks).
    static Size LargestContentSize(uint64_t styleMask);

    /// Centres the window on the screen.
    void Center();
    /// Shows the window in front of the others and gives it the keyboard.
    void MakeKeyAndOrderFront();
    bool IsVisible() const;
    bool IsClosed() const { return closed_; }
    /// Closes the window as its close box does: the delegate hears
    /// windowWillClose, the window disappears, the controller hears
    /// viewDidDisappear. A closed window stays closed.
    void PerformClose();

    /// Gives `view` (in this window) the keyboard focus; null: the window itself.
    bool MakeFirstResponder(View* view);
    /// The element with the keyboard focus, if any.
    std::shared_ptr<View> FirstResponder() const;

    struct Impl;
    Impl& GetImpl() const { return *impl_; }

private:
    explicit Window(std::shared_ptr<ViewController> controller);
    friend class WindowWidget;
    void WillClose();
    void ApplyFlags();

    std::unique_ptr<Impl> impl_;
    std::shared_ptr<ViewController> controller_;
    std::weak_ptr<WindowDelegate> delegate_;
    uint64_t styleMask_ = WindowStyleMaskTitled | WindowStyleMaskClosable | WindowStyleMaskMiniaturizable |
                          WindowStyleMaskResizable;
    int64_t level_ = kNormalWindowLevel;
    std::string title_;
    bool closed_ = false;
};

} // namespace plat
