/*
 * Shows a shared Image in a widget. The view's Impl holds the image, and the widget's paint
 * handler finds that Impl through the widget and draws the image scaled to fit, keeping its
 * proportions, centred. A new view's frame starts at the image's size, or empty when no image is
 * given.
 */
#include "ImageView.h"

#include "ImagePixels.h"
#include "ViewImpl.h"

#include <QPainter>

namespace plat {
namespace {

struct ImageViewImpl : View::Impl {
    ImageViewImpl(QWidget* widget, std::shared_ptr<Image> shownImage)
        : View::Impl(widget), image(std::move(shownImage))
    {
    }
    std::shared_ptr<Image> image;
};

/// Draws the image scaled into the widget, keeping its proportions, centred.
class ImageWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto* impl = static_cast<const ImageViewImpl*>(ImplForWidget(this));
        // Nothing is drawn while no Impl is found for the widget, no image is held, or the image
        // has no pixels.
        if (impl == nullptr || !impl->image || !impl->image->HasPixels())
            return;
        const QImage& image = impl->image->GetPixels().image;
        const QImage scaled = image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(this);
        // The spare space is split evenly: a 200x100 widget with a 100x100 scaled image draws it
        // at x = 50, y = 0.
        painter.drawImage(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    }
};

} // namespace

std::shared_ptr<ImageView> ImageView::ImageViewWithImage(std::shared_ptr<Image> image)
{
    return std::shared_ptr<ImageView>(new ImageView(std::move(image)));
}

ImageView::ImageView(std::shared_ptr<Image> image)
    : View(std::make_unique<ImageViewImpl>(new ImageWidget, image), Rect{{0, 0}, image ? image->GetSize() : Size{}})
{
}

const std::shared_ptr<Image>& ImageView::GetImage() const
{
    return static_cast<const ImageViewImpl&>(GetImpl()).image;
}

} // namespace plat
