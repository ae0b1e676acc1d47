#include "KeyEquivalents.h"

#include "ButtonImpl.h"

#include <string>

namespace plat {
namespace {

std::string KeyEquivalentOf(const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return "\r";
    case Qt::Key_Escape:
        return "\x1b";
    default:
        return {};
    }
}

} // namespace

bool PerformKeyEquivalent(QWidget& window, const QKeyEvent& event)
{
    const std::string key = KeyEquivalentOf(event);
    if (key.empty())
        return false;
    for (QPushButton* pushButton : window.findChildren<QPushButton*>()) {
        auto* impl = static_cast<ButtonImpl*>(ImplForWidget(pushButton));
        if (impl == nullptr || pushButton->window() != &window)
            continue;
        if (impl->keyEquivalent == key && pushButton->isVisible() && pushButton->isEnabled()) {
            pushButton->click();
            return true;
        }
    }
    return false;
}

} // namespace plat
