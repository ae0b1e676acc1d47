#pragma once

#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace plat {

/// Presses the visible, enabled button of `window` (not of a window above
/// it) whose key equivalent is the key of `event`. Says whether one was pressed.
bool PerformKeyEquivalent(QWidget& window, const QKeyEvent& event);

/// Chooses the visible, enabled item of the open `menu` whose shortcut is
/// exactly the keys of `event`, as Return chooses the highlighted item: the
/// menu closes, then the item's action runs. Says whether one was chosen.
bool PerformKeyEquivalent(QMenu& menu, const QKeyEvent& event);

} // namespace plat
