/*
 * Routes key presses to push buttons and menu items. In a window, Return, Enter or Escape without
 * Control, Alt or Meta clicks the push button whose ButtonImpl carries that key equivalent. In an
 * open menu, a press triggers the action whose shortcut equals it as a QKeySequence.
 */
#include "KeyEquivalents.h"

#include "ButtonImpl.h"

#include <QAction>
#include <QKeySequence>

#include <string>

namespace plat {
namespace {

std::string KeyEquivalentOf(const QKeyEvent& event)
{
    // With Control, Alt or Meta held no equivalent is reported, so such a press never clicks a
    // button; Shift alone does not stop it.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    switch (event.key()) {
    case Qt::Key_Return:
    // Return and the keypad's Enter share the carriage-return equivalent.
    case Qt::Key_Enter:
        return "\r";
    case Qt::Key_Escape:
        return "\x1b";
    default:
        return {};
    }
}

/// The pressed key with its modifiers; the keypad flag tells where the key
/// sits, not which key it is.
QKeySequence PressedKeys(const QKeyEvent& event)
{
    // Keypad Enter with Shift becomes plain Shift+Enter, so it equals a shortcut set without the
    // keypad flag.
    return QKeySequence(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
}

} // namespace

bool PerformKeyEquivalent(QWidget& window, const QKeyEvent& event)
{
    const std::string key = KeyEquivalentOf(event);
    if (key.empty())
        return false;
    for (QPushButton* pushButton : window.findChildren<QPushButton*>()) {
        auto* impl = static_cast<ButtonImpl*>(ImplForWidget(pushButton));
        // findChildren also returns buttons of child windows such as dialogs; those belong to
        // another window and are skipped.
        if (impl == nullptr || pushButton->window() != &window)
            continue;
        if (impl->keyEquivalent == key && pushButton->isVisible() && pushButton->isEnabled()) {
            // The first matching button wins, even if a later one also matches.
            pushButton->click();
            return true;
        }
    }
    return false;
}

bool PerformKeyEquivalent(QMenu& menu, const QKeyEvent& event)
{
    const QKeySequence pressed = PressedKeys(event);
    for (QAction* action : menu.actions()) {
        if (action->shortcut().isEmpty() || action->shortcut() != pressed)
            continue;
        if (action->isVisible() && action->isEnabled()) {
            menu.hide();
            action->trigger();
            return true;
        }
    }
    return false;
}

} // namespace plat
