#pragma once

#include <QKeyEvent>
#include <QWidget>

namespace plat {

/// Presses the visible, enabled button of `window` (not of a window above
/// it) whose key equivalent is the key of `event`. Says whether one was pressed.
bool PerformKeyEquivalent(QWidget& window, const QKeyEvent& event);

} // namespace plat
