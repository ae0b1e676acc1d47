#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "MenuItem.h"

namespace plat {

/// A pop-up menu of items, in the order they were added. Main thread only.
class Menu {
public:
    Menu();
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    void AddItem(std::shared_ptr<MenuItem> item);
    size_t NumberOfItems() const { return items_.size(); }
    /// Null for an index out of range.
    std::shared_ptr<MenuItem> ItemAtIndex(size_t index) const;
    /// Chooses the item as the user does: its action runs. Nothing for an
    /// index out of range.
    void PerformActionForItemAtIndex(size_t index);

    struct Impl;
    Impl& GetImpl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
    std::vector<std::shared_ptr<MenuItem>> items_;
};

} // namespace plat
