#include "StatusItem.h"

#include "Application.h"
#include "ImagePixels.h"
#include "MenuImpl.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cassert>

namespace plat {
namespace {

// The usual status-area icon size; the area scales the icon to its own.
constexpr int kEmptyIconPixels = 22;

std::vector<std::weak_ptr<StatusItem>>& ExistingItems()
{
    static std::vector<std::weak_ptr<StatusItem>> items;
    return items;
}

/// Keeps only the image's opacity and fills it with the desktop's text
/// colour, which stands out against the status area as the text beside it does.
QImage RenderTemplate(const QImage& source)
{
    const QImage mask = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(mask.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(QApplication::palette().color(QPalette::Active, QPalette::WindowText));
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
    return result;
}

/// An icon that shows nothing, so that an item without an image still exists.
QIcon EmptyIcon()
{
    QPixmap pixmap(kEmptyIconPixels, kEmptyIconPixels);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

} // namespace

struct StatusItem::Impl {
    QSystemTrayIcon trayIcon;
    QImage displayed; // null while the item shows no image
};

std::shared_ptr<StatusItem> StatusItem::Create()
{
    std::shared_ptr<StatusItem> item(new StatusItem());
    ExistingItems().push_back(item);
    return item;
}

StatusItem::StatusItem() : impl_(std::make_unique<Impl>())
{
    assert(Application::IsMainThread());
    impl_->trayIcon.setIcon(EmptyIcon());
    // A click opens the menu, as the context click does.
    QObject::connect(&impl_->trayIcon, &QSystemTrayIcon::activated, &impl_->trayIcon,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger && menu_)
                             menu_->GetImpl().menu.popup(QCursor::pos());
                     });
    impl_->trayIcon.show();
}

StatusItem::~StatusItem()
{
    // The tray icon goes before the menu it shows.
    impl_.reset();
    std::erase_if(ExistingItems(), [](const std::weak_ptr<StatusItem>& item) { return item.expired(); });
}

void StatusItem::SetImage(std::shared_ptr<Image> image, ImageRendering rendering)
{
    impl_->displayed = QImage();
    if (image && image->HasPixels()) {
        const QImage& source = image->GetPixels().image;
        impl_->displayed = rendering == ImageRendering::Template ? RenderTemplate(source) : source;
    }
    impl_->trayIcon.setIcon(impl_->displayed.isNull() ? EmptyIcon() : QIcon(QPixmap::fromImage(impl_->displayed)));
}

void StatusItem::SetMenu(std::shared_ptr<Menu> menu)
{
    impl_->trayIcon.setContextMenu(menu ? &menu->GetImpl().menu : nullptr);
    menu_ = std::move(menu);
}

std::vector<std::shared_ptr<StatusItem>> StatusItem::ExistingItemsForTesting()
{
    std::vector<std::shared_ptr<StatusItem>> items;
    for (const auto& weakItem : ExistingItems()) {
        if (auto item = weakItem.lock())
            items.push_back(std::move(item));
    }
    return items;
}

Color StatusItem::DisplayedColorAtForTesting(int x, int y) const
{
    if (!impl_->displayed.valid(x, y))
        return {0, 0, 0, 0};
    const QColor color = impl_->displayed.pixelColor(x, y);
    return {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
}

} // namespace plat
