#pragma once

#include "Image.h"

#include <QImage>

namespace plat {

struct Image::Pixels {
    QImage image; // null when the resource was missing
};

} // namespace plat
