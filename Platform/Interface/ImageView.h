#pragma once

#include <memory>

#include "Image.h"
#include "View.h"

namespace plat {

/// Shows an image scaled into its frame, keeping the image's proportions.
class ImageView : public View {
public:
    /// The frame takes the image's size.
    static std::shared_ptr<ImageView> ImageViewWithImage(std::shared_ptr<Image> image);

    const std::shared_ptr<Image>& GetImage() const;

private:
    explicit ImageView(std::shared_ptr<Image> image);
};

} // namespace plat
