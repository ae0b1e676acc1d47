#pragma once

#include <memory>
#include <string>

#include "Geometry.h"

namespace plat {

/// A picture with the size at which it is drawn. Each call gives a new image,
/// so changing one image's size changes no other.
class Image {
public:
    /// A PNG resource of the main bundle. A missing or unreadable resource
    /// gives an image without pixels: it draws nothing, but keeps its size,
    /// so a layout built around it stays the same.
    static std::shared_ptr<Image> Named(const std::string& resourceName);
    /// The desktop's caution (warning) icon.
    static std::shared_ptr<Image> Caution();

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    Size GetSize() const { return size_; }
    void SetSize(const Size& size) { size_ = size; }
    bool HasPixels() const;

    struct Pixels;
    const Pixels& GetPixels() const { return *pixels_; }

private:
    Image(std::unique_ptr<Pixels> pixels, const Size& size);

    std::unique_ptr<Pixels> pixels_;
    Size size_;
};

} // namespace plat
