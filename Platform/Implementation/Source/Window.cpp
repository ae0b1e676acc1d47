/*
 * Backs each Window with a top-level WindowWidget that passes close and key events to its owner.
 * ApplyFlags turns the style mask and level into Qt window flags and a widget size taken from the
 * content view's frame. A static registry of shared_ptrs keeps shown windows alive.
 * MakeKeyAndOrderFront adds the window to it, and WillClose removes it, handing one last reference
 * to the main queue so the window outlives the close event. Focus asked for before showing is kept
 * in pendingFirstResponder and applied again once the window is shown.
 */
#include "Window.h"

#include "KeyEquivalents.h"
#include "MainQueue.h"
#include "MainThreadDestruction.h"
#include "ToolkitConversions.h"
#include "ViewImpl.h"
#include "WindowImpl.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace plat {
namespace {

std::vector<std::shared_ptr<Window>>& OpenWindowList()
{
    // A function-local static, built on first use.
    static std::vector<std::shared_ptr<Window>> windows;
    return windows;
}

QSize RoundedSize(const Size& size)
{
    return QSize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
}

} // namespace

// The window manager's real frame is known only once a window is shown; the
// style's frame stands in for it.
QSize ContentSpaceWithin(const QRect& available, bool titled)
{
    const QStyle* style = QApplication::style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const int titleBar = titled ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 0;
    // Example: if the style reports a border of 4 and a title bar of 22, an area of 1920x1080
    // leaves 1912x1050. Each side is clamped at zero.
    return QSize(std::max(0, available.width() - 2 * border), std::max(0, available.height() - 2 * border - titleBar));
}

// Without a screen nothing bounds a window.
QRect AvailableScreenArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void WindowRegistry::Add(std::shared_ptr<Window> window)
{
    auto& windows = OpenWindowList();
    // Duplicates are ignored, so repeated MakeKeyAndOrderFront calls keep one reference.
    if (std::find(windows.begin(), windows.end(), window) == windows.end())
        windows.push_back(std::move(window));
}

void WindowRegistry::Remove(const Window* window)
{
    auto& windows = OpenWindowList();
    // Matching on the raw pointer lets callers without a shared_ptr remove a window.
    std::erase_if(windows, [window](const auto& open) { return open.get() == window; });
}

const std::vector<std::shared_ptr<Window>>& WindowRegistry::OpenWindows()
{
    return OpenWindowList();
}

void WindowRegistry::ReleaseAll()
{
    std::vector<std::shared_ptr<Window>> windows;
    // The registry is emptied before the windows are destroyed when the local vector goes out of
    // scope. Any registry call made during that destruction sees an empty list, not the vector
    // being torn down.
    windows.swap(OpenWindowList());
}

void WindowWidget::closeEvent(QCloseEvent* event)
{
    event->accept();
    // owner_ is null once the Window has been destroyed, so the event is only accepted.
    if (owner_ != nullptr)
        owner_->WillClose();
}

void WindowWidget::keyPressEvent(QKeyEvent* event)
{
    // Keys that PerformKeyEquivalent does not handle go on to Qt's default handling.
    if (PerformKeyEquivalent(*this, *event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

std::shared_ptr<Window> Window::WindowWithContentViewController(std::shared_ptr<ViewController> controller)
{
    std::shared_ptr<Window> window(new Window(std::move(controller)));
    const std::shared_ptr<View>& contentView = window->controller_->GetView();
    // This weak link from the root content view is what View::GetWindow returns.
    contentView->window_ = window;
    if (QWidget* contentWidget = contentView->GetImpl().Widget()) {
        // The content widget is parented directly, not through AddSubview, so the content view has
        // no superview and keeps its own size.
        contentWidget->setParent(window->impl_->widget);
        contentWidget->move(0, 0);
        contentWidget->show();
    }
    window->SetTitle(window->controller_->Title());
    // ApplyFlags sizes the widget from ContentSize, so it runs after the content view exists.
    window->ApplyFlags();
    return window;
}

Window::Window(std::shared_ptr<ViewController> controller)
    : impl_(std::make_unique<Impl>(this)), controller_(std::move(controller))
{
}

Window::~Window()
{
    // Forgetting the owner stops a close event during deferred destruction from calling into this
    // Window.
    if (impl_->widget)
        impl_->widget->ForgetOwner();
    DestroyOnMainThread(std::move(impl_));
}

void Window::SetTitle(const std::string& title)
{
    title_ = title;
    if (impl_->widget)
        impl_->widget->setWindowTitle(ToWindowTitle(title));
}

void Window::SetStyleMask(uint64_t styleMask)
{
    styleMask_ = styleMask;
    ApplyFlags();
}

void Window::SetLevel(int64_t level)
{
    level_ = level;
    ApplyFlags();
}

Size Window::ContentSize() const
{
    return controller_->GetView()->Frame().size;
}

// X11 has no numbered levels: a window above the normal level stays on top.
void Window::ApplyFlags()
{
    WindowWidget* widget = impl_->widget;
    if (widget == nullptr)
        return;
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    // With CustomizeWindowHint set, only the buttons whose hints are added here are shown.
    if (styleMask_ & WindowStyleMaskTitled)
        flags |= Qt::WindowTitleHint;
    else
        flags |= Qt::FramelessWindowHint;
    if (styleMask_ & WindowStyleMaskClosable)
        flags |= Qt::WindowCloseButtonHint;
    if (styleMask_ & WindowStyleMaskMiniaturizable)
        flags |= Qt::WindowMinimizeButtonHint;
    if (styleMask_ & WindowStyleMaskResizable)
        flags |= Qt::WindowMaximizeButtonHint;
    if (level_ > kNormalWindowLevel)
        flags |= Qt::WindowStaysOnTopHint;

    // The size is applied on every call, even when the flags are unchanged. A non-resizable window
    // is fixed at the current content size.
    const QSize contentSize = RoundedSize(ContentSize());
    if (styleMask_ & WindowStyleMaskResizable) {
        widget->setMinimumSize(0, 0);
        widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        widget->resize(contentSize);
    } else {
        widget->setFixedSize(contentSize);
    }
    // setWindowFlags hides a visible widget, so it is skipped when nothing changed.
    if (widget->windowFlags() == flags)
        return;
    // New flags take the window down; put it back where it was.
    const bool wasVisible = widget->isVisible();
    widget->setWindowFlags(flags);
    if (wasVisible)
        widget->show();
}

Size Window::LargestContentSize(uint64_t styleMask)
{
    // Depends only on the screen and the style, not on any window.
    return ToSize(ContentSpaceWithin(AvailableScreenArea(), (styleMask & WindowStyleMaskTitled) != 0));
}

void Window::Center()
{
    WindowWidget* widget = impl_->widget;
    if (widget == nullptr)
        return;
    // Falls back to the primary screen; with no screen at all the window stays where it is.
    QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    // Example: an available area of 0,0 1920x1080 has its center at (959, 539), so an 800x600
    // window moves to (559, 239).
    widget->move(available.center() - QPoint(widget->width() / 2, widget->height() / 2));
}

void Window::MakeKeyAndOrderFront()
{
    WindowWidget* widget = impl_->widget;
    // A closed window is never shown again.
    if (widget == nullptr || closed_)
        return;
    // viewWillAppear is called only when the window goes from hidden to shown.
    if (!widget->isVisible())
        controller_->viewWillAppear();
    WindowRegistry::Add(shared_from_this());
    widget->show();
    widget->raise();
    widget->activateWindow();
    // Focus given while the window was hidden is applied again after activation, and the pending
    // target is then cleared.
    if (QWidget* firstResponder = impl_->pendingFirstResponder)
        firstResponder->setFocus(Qt::ActiveWindowFocusReason);
    impl_->pendingFirstResponder = nullptr;
}

bool Window::IsVisible() const
{
    return impl_->widget && impl_->widget->isVisible();
}

void Window::PerformClose()
{
    if (impl_->widget)
        impl_->widget->close();
}

void Window::WillClose()
{
    // Guards against a second close event or a PerformClose after the window has closed.
    if (closed_)
        return;
    closed_ = true;
    // The open-window list may hold the last reference; the window must
    // outlive the close event that is being handled.
    std::shared_ptr<Window> self = shared_from_this();
    if (std::shared_ptr<WindowDelegate> delegate = delegate_.lock())
        delegate->windowWillClose();
    if (impl_->widget)
        impl_->widget->hide();
    controller_->viewDidDisappear();
    WindowRegistry::Remove(this);
    // The lambda holds self until the main queue runs it, so the last reference goes only after
    // this event has been handled.
    MainQueue::Async([self = std::move(self)] {});
}

bool Window::MakeFirstResponder(View* view)
{
    WindowWidget* widget = impl_->widget;
    if (widget == nullptr)
        return false;
    // A null view means the window's own widget.
    QWidget* target = view ? view->GetImpl().Widget() : widget;
    // Refuses a view whose widget is missing or sits in a different top-level window.
    if (target == nullptr || target->window() != widget)
        return false;
    target->setFocus(Qt::OtherFocusReason);
    // Focus set on a hidden window may not hold, so the target is kept for MakeKeyAndOrderFront.
    if (!widget->isVisible())
        impl_->pendingFirstResponder = target;
    return true;
}

std::shared_ptr<View> Window::FirstResponder() const
{
    if (!impl_->widget)
        return nullptr;
    // focusWidget may be a widget the layer did not make, or null; either way no view is found.
    const View::Impl* impl = ImplForWidget(impl_->widget->focusWidget());
    if (impl == nullptr || impl->owner == nullptr)
        return nullptr;
    return impl->owner->shared_from_this();
}

} // namespace plat
