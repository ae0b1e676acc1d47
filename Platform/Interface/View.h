#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Color.h"
#include "Geometry.h"

namespace plat {

class Window;

/// A rectangle of a window's content: a frame in its superview's coordinates
/// (points, lower-left origin), subviews drawn above it in the order they were
/// added, and an optional backing layer with a colour and an opacity.
///
/// A superview owns its subviews; whoever else keeps a view shares it. Used on
/// the main thread, but the last reference may go on any thread: the toolkit's
/// side is then destroyed on the main thread.
class View : public std::enable_shared_from_this<View> {
public:
    /// A plain view.
    static std::shared_ptr<View> WithFrame(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const Rect& Frame() const { return frame_; }
    void SetFrame(const Rect& frame);
    void SetFrameOrigin(const Point& origin);
    void SetFrameSize(const Size& size);

    /// Adds `view` above the existing subviews, taking it from its former superview.
    void AddSubview(std::shared_ptr<View> view);
    void RemoveFromSuperview();
    View* Superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& Subviews() const { return subviews_; }
    /// The window whose content holds this view, if any.
    std::shared_ptr<Window> GetWindow() const;

    void SetHidden(bool hidden);
    bool IsHidden() const { return hidden_; }

    /// The backing layer draws its background colour over the whole frame, at
    /// the layer's opacity, above the views below it.
    void SetWantsLayer(bool wantsLayer);
    bool WantsLayer() const;
    void SetLayerBackgroundColor(const Color& color);
    std::optional<Color> LayerBackgroundColor() const;
    void SetLayerOpacity(float opacity);
    float LayerOpacity() const;

    /// What assistive technology reads: the element's name and its help text.
    void SetAccessibilityTitle(const std::string& title);
    std::string AccessibilityTitle() const;
    void SetAccessibilityHelp(const std::string& help);
    std::string AccessibilityHelp() const;

    struct Impl;
    /// The toolkit's side; for the layer's own code.
    Impl& GetImpl() const { return *impl_; }

protected:
    explicit View(std::unique_ptr<Impl> impl, const Rect& frame);

    /// The height that subviews' frames are flipped against when they are
    /// handed to the toolkit: the view's own, unless it scrolls its content.
    virtual double SubviewAreaHeight() const { return frame_.size.height; }
    /// A subview's frame has changed.
    virtual void SubviewFrameDidChange(const View& subview) { (void)subview; }

private:
    friend class Window;

    void ApplyFrameToToolkit();
    void ApplySubviewFramesToToolkit();
    void ShowInToolkit();

    std::unique_ptr<Impl> impl_;
    Rect frame_;
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<Window> window_; // set on a window's content view only
    bool hidden_ = false;
};

} // namespace plat
