#pragma once

#include "Menu.h"

#include <QMenu>

namespace plat {

struct Menu::Impl {
    QMenu menu;
};

} // namespace plat
