#pragma once

// The toolkit's side of a window. Only the layer's own sources include this.

#include "Window.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

namespace plat {

/// The top-level widget of a Window.
class WindowWidget : public QWidget {
public:
    explicit WindowWidget(Window* owner) : owner_(owner) {}
    Window* Owner() const { return owner_; }
    void ForgetOwner() { owner_ = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Window* owner_;
};

/// What is left of `available` for a top-level window's content once the
/// frame that the style draws around it (a title bar, when titled) is taken off.
QSize ContentSpaceWithin(const QRect& available, bool titled);

/// The available area of the screen that a new top-level window opens on.
QRect AvailableScreenArea();

struct Window::Impl {
    explicit Impl(Window* owner) : widget(new WindowWidget(owner)) {}
    ~Impl() { delete widget.data(); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    QPointer<WindowWidget> widget;
    /// The element to focus once the window is shown.
    QPointer<QWidget> pendingFirstResponder;
    /// The alert sheet shown on the window, while there is one.
    QPointer<QWidget> sheet;
};

} // namespace plat
