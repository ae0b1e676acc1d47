#pragma once

// The toolkit's side of a menu. Only the layer's own sources include this.

#include "Menu.h"

#include <QMenu>

namespace plat {

/// The pop-up of a Menu. While it is open it holds the keyboard, so it
/// answers its items' key equivalents itself.
class MenuWidget : public QMenu {
protected:
    void keyPressEvent(QKeyEvent* event) override;
};

struct Menu::Impl {
    MenuWidget menu;
};

} // namespace plat
