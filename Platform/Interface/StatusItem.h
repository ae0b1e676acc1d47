#pragma once

#include <memory>
#include <vector>

#include "Color.h"
#include "Image.h"
#include "Menu.h"

namespace plat {

/// How a status item draws its image.
enum class ImageRendering {
    Original, ///< in the image's own colours
    Template, ///< as a mask: only its opacity counts, drawn in the desktop's text colour
};

/// An item in the desktop's status area (the system tray): an image that
/// opens its menu when clicked. It is as wide as its content; the status area
/// decides the size. Without a status area the item waits unseen and appears
/// when one comes. Main thread only.
class StatusItem {
public:
    static std::shared_ptr<StatusItem> Create();
    ~StatusItem();
    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    /// An image without pixels leaves the item without an image.
    void SetImage(std::shared_ptr<Image> image, ImageRendering rendering);
    void SetMenu(std::shared_ptr<Menu> menu);
    const std::shared_ptr<Menu>& GetMenu() const { return menu_; }

    /// Test-only: the status items that exist, oldest first.
    static std::vector<std::shared_ptr<StatusItem>> ExistingItemsForTesting();
    /// Test-only: the colour the item shows at pixel (x, y) of its image;
    /// transparent where it shows nothing.
    Color DisplayedColorAtForTesting(int x, int y) const;

    struct Impl;

private:
    StatusItem();

    std::shared_ptr<Menu> menu_;
    std::unique_ptr<Impl> impl_;
};

} // namespace plat
