#include "Menu.h"

#include "KeyEquivalents.h"
#include "MenuImpl.h"
#include "ToolkitConversions.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>

#include <cctype>

namespace plat {
namespace {

/// The key equivalent as a shortcut: the Control key stands in for the
/// Command key of the desktops the key equivalents come from, and a capital
/// letter takes Shift as well.
QKeySequence ToShortcut(const std::string& keyEquivalent)
{
    if (keyEquivalent.size() != 1)
        return {};
    const unsigned char key = static_cast<unsigned char>(keyEquivalent[0]);
    if (std::isupper(key))
        return QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key(key)));
    if (std::islower(key))
        return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(std::toupper(key))));
    return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(key)));
}

/// The caller holds `item`, so the action stays alive even when it ends
/// what owns the menu.
void Perform(const std::shared_ptr<MenuItem>& item)
{
    if (item->Action())
        item->Action()();
}

} // namespace

void MenuWidget::keyPressEvent(QKeyEvent* event)
{
    // The chosen item's action may end this menu: nothing here touches it afterwards.
    if (PerformKeyEquivalent(*this, *event))
        event->accept();
    else
        QMenu::keyPressEvent(event);
}

Menu::Menu() : impl_(std::make_unique<Impl>()) {}

Menu::~Menu() = default;

void Menu::AddItem(std::shared_ptr<MenuItem> item)
{
    QAction* action = impl_->menu.addAction(ToQString(item->Title()));
    action->setShortcut(ToShortcut(item->KeyEquivalent()));
    QObject::connect(action, &QAction::triggered, action, [weakItem = std::weak_ptr<MenuItem>(item)] {
        if (auto item = weakItem.lock())
            Perform(item);
    });
    items_.push_back(std::move(item));
}

std::shared_ptr<MenuItem> Menu::ItemAtIndex(size_t index) const
{
    return index < items_.size() ? items_[index] : nullptr;
}

void Menu::PerformActionForItemAtIndex(size_t index)
{
    if (auto item = ItemAtIndex(index))
        Perform(item);
}

} // namespace plat
