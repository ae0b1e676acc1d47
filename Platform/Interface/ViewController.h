#pragma once

#include <memory>
#include <string>

#include "View.h"

namespace plat {

/// Builds and owns the view of a window's content. Main thread.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController() = default;
    virtual ~ViewController() = default;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    /// The view; built by loadView on first use.
    const std::shared_ptr<View>& GetView();
    bool IsViewLoaded() const { return view_ != nullptr; }
    void SetView(std::shared_ptr<View> view) { view_ = std::move(view); }

    /// The title of the window built around the controller.
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }

    /// Builds the view and hands it to SetView; by default an empty view.
    virtual void loadView();
    /// The view's window is about to be shown.
    virtual void viewWillAppear() {}
    /// The view's window has closed.
    virtual void viewDidDisappear() {}

private:
    std::shared_ptr<View> view_;
    std::string title_;
};

} // namespace plat
