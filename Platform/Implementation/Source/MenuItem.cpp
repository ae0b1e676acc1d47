/*
 * Stores a menu item's title, action and key equivalent, each moved in from its constructor
 * argument.
 */
#include "MenuItem.h"

namespace plat {

MenuItem::MenuItem(std::string title, std::function<void()> action, std::string keyEquivalent)
    : title_(std::move(title))
    , action_(std::move(action))
    , keyEquivalent_(std::move(keyEquivalent))
{
}

} // namespace plat
