#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "View.h"

namespace plat {

/// A push button with a title, an action, a tag and a key equivalent. A
/// click presses it, and so does the key equivalent; it takes the keyboard
/// focus only when it is made its window's first responder, and while it has
/// the focus, Space presses it too. No other key does.
class Button : public View {
public:
    /// The action runs on the main thread when the button is pressed.
    static std::shared_ptr<Button> ButtonWithTitle(const std::string& title, std::function<void()> action);

    std::string Title() const;
    /// Replaces the title; the frame stays as it is.
    void SetTitle(const std::string& title);
    /// Gives the frame the size the title needs.
    void SizeToFit();

    /// The highlighted look of a default button: a look only, which gives
    /// the button no key.
    void Highlight(bool highlighted);
    bool IsHighlighted() const;

    /// The key that presses the button anywhere in its window: "\r" for
    /// Return (and the keypad's Enter), "\x1b" for Escape; "" for none.
    void SetKeyEquivalent(const std::string& key);
    std::string KeyEquivalent() const;

    void SetTag(int64_t tag);
    int64_t Tag() const;

    /// Presses the button as a click would.
    void PerformClick();

private:
    Button(const std::string& title, std::function<void()> action);
};

} // namespace plat
