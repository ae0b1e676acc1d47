/*
 * Builds shared Images whose pixels sit in a Pixels holder. Named loads a PNG found among the main
 * bundle's resources, and Caution draws the style's warning icon at 128 pixels square. The size is
 * read from the loaded pixels, so a missing or unreadable resource gives a null image with an
 * empty size, which HasPixels reports.
 */
#include "Image.h"

#include "Bundle.h"
#include "ImagePixels.h"
#include "ToolkitConversions.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

namespace plat {
namespace {

// Large enough to stay sharp at the sizes the dialogs draw it.
constexpr int kCautionIconPixels = 128;

} // namespace

std::shared_ptr<Image> Image::Named(const std::string& resourceName)
{
    auto pixels = std::make_unique<Pixels>();
    if (auto path = Bundle::Main().PathForResource(resourceName))
        pixels->image.load(ToQString(*path), "PNG");
    const Size size = ToSize(pixels->image.size());
    return std::shared_ptr<Image>(new Image(std::move(pixels), size));
}

std::shared_ptr<Image> Image::Caution()
{
    auto pixels = std::make_unique<Pixels>();
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    // The size comes from the pixmap actually made, not from the constant.
    pixels->image = icon.pixmap(kCautionIconPixels, kCautionIconPixels).toImage();
    const Size size = ToSize(pixels->image.size());
    return std::shared_ptr<Image>(new Image(std::move(pixels), size));
}

Image::Image(std::unique_ptr<Pixels> pixels, const Size& size) : pixels_(std::move(pixels)), size_(size) {}

Image::~Image() = default;

bool Image::HasPixels() const
{
    return !pixels_->image.isNull();
}

} // namespace plat
