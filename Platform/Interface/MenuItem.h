#pragma once

#include <functional>
#include <string>

namespace plat {

/// One entry of a Menu: a title, the action that runs (on the main thread)
/// when the user chooses it, and its key equivalent.
class MenuItem {
public:
    /// `keyEquivalent` is one character pressed with the Control key while
    /// the menu is open; a capital letter also takes Shift. "" for none.
    MenuItem(std::string title, std::function<void()> action, std::string keyEquivalent);
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const std::string& Title() const { return title_; }
    const std::string& KeyEquivalent() const { return keyEquivalent_; }
    const std::function<void()>& Action() const { return action_; }

private:
    std::string title_;
    std::function<void()> action_;
    std::string keyEquivalent_;
};

} // namespace plat
