/*
 * Backs each View with a Qt widget held in its Impl. The Impl stores its own address as a property
 * on the widget, so ImplForWidget can map a focused widget back to its view. Frames are kept with
 * y pointing up and are turned into widget geometry whenever the frame or the superview changes. A
 * superview holds its subviews by shared_ptr, and each subview points back through a raw
 * superview_ that the superview's destructor clears. Widget parenting follows the view tree.
 */
#include "View.h"

#include "MainThreadDestruction.h"
#include "ToolkitConversions.h"
#include "ViewImpl.h"
#include "Window.h"

#include <QPainter>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace plat {
namespace {

// The property name under which each Impl records its own address on its widget.
constexpr const char* kImplProperty = "plat.viewImpl";

/// A plain view's widget: draws its layer, if it has one.
class PlainViewWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        const View::Impl* impl = ImplForWidget(this);
        // Painting happens only with both a layer and a background colour; the layer opacity
        // multiplies the colour's own alpha.
        if (impl == nullptr || !impl->wantsLayer || !impl->layerBackgroundColor)
            return;
        const Color& color = *impl->layerBackgroundColor;
        QPainter painter(this);
        painter.setOpacity(impl->layerOpacity);
        painter.fillRect(rect(), QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                                                  static_cast<float>(color.blue), static_cast<float>(color.alpha)));
    }
};

// std::lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int Round(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

View::Impl::Impl(QWidget* ownedWidget) : widget(ownedWidget)
{
    widget->setProperty(kImplProperty, QVariant::fromValue(static_cast<void*>(this)));
    // The widget stays hidden until ShowInToolkit runs after it is placed in a tree.
    widget->hide();
}

View::Impl::~Impl()
{
    // The QPointer is null if a Qt parent already deleted the widget, and deleting null does
    // nothing.
    delete widget.data();
}

View::Impl* ImplForWidget(const QWidget* widget)
{
    if (widget == nullptr)
        return nullptr;
    // A widget without the property gives an invalid QVariant, and that yields a null pointer.
    return static_cast<View::Impl*>(widget->property(kImplProperty).value<void*>());
}

std::shared_ptr<View> View::WithFrame(const Rect& frame)
{
    return std::shared_ptr<View>(new View(std::make_unique<Impl>(new PlainViewWidget), frame));
}

View::View(std::unique_ptr<Impl> impl, const Rect& frame) : impl_(std::move(impl)), frame_(frame)
{
    // The back pointer lets Window::FirstResponder reach this view from its widget.
    impl_->owner = this;
    ApplyFrameToToolkit();
}

View::~View()
{
    // Other owners may keep subviews alive, so their raw back pointers are cleared here.
    for (const auto& subview : subviews_)
        subview->superview_ = nullptr;
    // Clearing owner first means a lookup made before the deferred destruction finds no view.
    impl_->owner = nullptr;
    DestroyOnMainThread(std::move(impl_));
}

void View::SetFrame(const Rect& frame)
{
    // Subview tops are flipped against this view's height, so only a height change moves them. A
    // width change or a move leaves them in place.
    const bool heightChanged = frame.size.height != frame_.size.height;
    frame_ = frame;
    ApplyFrameToToolkit();
    if (heightChanged)
        ApplySubviewFramesToToolkit();
    if (superview_ != nullptr)
        superview_->SubviewFrameDidChange(*this);
}

void View::SetFrameOrigin(const Point& origin)
{
    SetFrame({origin, frame_.size});
}

void View::SetFrameSize(const Size& size)
{
    SetFrame({frame_.origin, size});
}

// The toolkit's origin is the upper-left corner of the superview, y downward:
// flip against the superview's height and round each edge, so that adjacent
// frames stay adjacent after rounding.
void View::ApplyFrameToToolkit()
{
    // Example: with a parent height of 100 and a frame at y 10 with height 20.4, top is
    // round(69.6) = 70 and bottom is round(90) = 90. A frame starting at y 30.4 gets 70 as its
    // bottom, so the two still meet.
    QWidget* widget = impl_->Widget();
    if (widget == nullptr)
        return;
    if (superview_ == nullptr) {
        // A root view gets only a size; its position is set elsewhere.
        widget->resize(Round(frame_.size.width), Round(frame_.size.height));
        return;
    }
    const double parentHeight = superview_->SubviewAreaHeight();
    const int left = Round(frame_.MinX());
    const int right = Round(frame_.MaxX());
    const int top = Round(parentHeight - frame_.MaxY());
    const int bottom = Round(parentHeight - frame_.MinY());
    widget->setGeometry(left, top, right - left, bottom - top);
}

void View::ApplySubviewFramesToToolkit()
{
    for (const auto& subview : subviews_)
        subview->ApplyFrameToToolkit();
}

void View::ShowInToolkit()
{
    if (QWidget* widget = impl_->Widget())
        widget->setVisible(!hidden_);
}

void View::AddSubview(std::shared_ptr<View> view)
{
    if (!view || view.get() == this)
        return;
    // Detaching first keeps the view in a single list. Re-adding it to the same superview moves it
    // to the end.
    view->RemoveFromSuperview();
    view->superview_ = this;
    subviews_.push_back(view);
    if (QWidget* child = view->impl_->Widget()) {
        // SubviewParent may be an inner widget rather than the view's own widget.
        child->setParent(impl_->SubviewParent());
        // This runs after superview_ is set, so the frame is flipped against the new parent.
        view->ApplyFrameToToolkit();
        // Raising the widget keeps the stacking order in step with the order of subviews_.
        child->raise();
        view->ShowInToolkit();
    }
}

void View::RemoveFromSuperview()
{
    View* superview = superview_;
    if (superview == nullptr)
        return;
    // The superview may hold the last reference; keep this view alive until done.
    std::shared_ptr<View> self = shared_from_this();
    auto& siblings = superview->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    superview_ = nullptr;
    if (QWidget* widget = impl_->Widget()) {
        widget->hide();
        // Unparenting keeps the widget from being deleted with the former superview's widget,
        // since it lives as long as this view.
        widget->setParent(nullptr);
    }
}

std::shared_ptr<Window> View::GetWindow() const
{
    const View* root = this;
    // Only a root content view has window_ set, so the walk goes up to the root.
    while (root->superview_ != nullptr)
        root = root->superview_;
    return root->window_.lock();
}

void View::SetHidden(bool hidden)
{
    hidden_ = hidden;
    // Outside any tree the widget has no parent, and showing it would open a separate top-level
    // window. Until then the flag is only stored, and AddSubview applies it.
    if (superview_ != nullptr || !window_.expired())
        ShowInToolkit();
}

void View::SetWantsLayer(bool wantsLayer)
{
    impl_->wantsLayer = wantsLayer;
    // update schedules a repaint, so paintEvent reads the new layer state.
    if (QWidget* widget = impl_->Widget())
        widget->update();
}

bool View::WantsLayer() const
{
    return impl_->wantsLayer;
}

void View::SetLayerBackgroundColor(const Color& color)
{
    impl_->layerBackgroundColor = color;
    if (QWidget* widget = impl_->Widget())
        widget->update();
}

std::optional<Color> View::LayerBackgroundColor() const
{
    return impl_->layerBackgroundColor;
}

void View::SetLayerOpacity(float opacity)
{
    impl_->layerOpacity = opacity;
    if (QWidget* widget = impl_->Widget())
        widget->update();
}

float View::LayerOpacity() const
{
    return impl_->layerOpacity;
}

void View::SetAccessibilityTitle(const std::string& title)
{
    if (QWidget* widget = impl_->Widget())
        widget->setAccessibleName(ToQString(title));
}

std::string View::AccessibilityTitle() const
{
    QWidget* widget = impl_->Widget();
    return widget ? ToStdString(widget->accessibleName()) : std::string();
}

void View::SetAccessibilityHelp(const std::string& help)
{
    if (QWidget* widget = impl_->Widget())
        widget->setAccessibleDescription(ToQString(help));
}

std::string View::AccessibilityHelp() const
{
    QWidget* widget = impl_->Widget();
    return widget ? ToStdString(widget->accessibleDescription()) : std::string();
}

} // namespace plat
