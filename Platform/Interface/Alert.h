#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "Button.h"

namespace plat {

class Window;

enum class AlertStyle : uint64_t {
    Warning = 0,
    Informational = 1,
    Critical = 2,
};

/// A message with a headline, an informative text and buttons, shown as a
/// sheet on a window: while it is shown, input reaches only the sheet.
/// Main thread only; the alert must outlive its sheet.
class Alert {
public:
    Alert();
    ~Alert();
    Alert(const Alert&) = delete;
    Alert& operator=(const Alert&) = delete;

    void SetAlertStyle(AlertStyle style);
    AlertStyle Style() const { return style_; }
    /// The headline.
    void SetMessageText(const std::string& text);
    const std::string& MessageText() const { return messageText_; }
    /// The smaller text under the headline.
    void SetInformativeText(const std::string& text);
    const std::string& InformativeText() const { return informativeText_; }

    /// Adds a button left of those added before; the first stands rightmost.
    /// Tags count from 1000 in the order of adding. The first button's key
    /// equivalent is Return and a button titled "Cancel" has Escape, until
    /// changed through the returned button.
    Button& AddButtonWithTitle(const std::string& title);
    const std::vector<std::shared_ptr<Button>>& Buttons() const { return buttons_; }

    /// Shows the sheet on `window`. Pressing a button ends the sheet and
    /// calls `completionHandler` with the button's tag. An alert without
    /// buttons gets a button "OK" first, so that it can be ended at all.
    void BeginSheetModalForWindow(Window& window, std::function<void(ModalResponse)> completionHandler);
    bool IsSheetShown() const { return sheetShown_; }

    struct Impl;

private:
    void EndSheet(ModalResponse response);

    std::unique_ptr<Impl> impl_;
    std::vector<std::shared_ptr<Button>> buttons_;
    AlertStyle style_ = AlertStyle::Warning;
    std::string messageText_;
    std::string informativeText_;
    std::function<void(ModalResponse)> completionHandler_;
    bool sheetShown_ = false;
};

} // namespace plat
