#pragma once

// The toolkit's side of a view. Only the layer's own sources include this.

#include "View.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace plat {

struct View::Impl {
    /// Takes ownership of `widget`, which has no parent yet.
    explicit Impl(QWidget* widget);
    /// Deletes the widget unless its parent already took it along. Main thread.
    virtual ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    QWidget* Widget() const { return widget.data(); }
    /// Where the widgets of subviews go: the view's own widget, unless it scrolls them.
    virtual QWidget* SubviewParent() const { return Widget(); }

    QPointer<QWidget> widget;
    /// The view that this is the toolkit side of, while it lives.
    View* owner = nullptr;
    bool wantsLayer = false;
    std::optional<Color> layerBackgroundColor;
    float layerOpacity = 1.0f;
};

/// The toolkit side behind `widget`, or null for a widget the layer did not make.
View::Impl* ImplForWidget(const QWidget* widget);

} // namespace plat
