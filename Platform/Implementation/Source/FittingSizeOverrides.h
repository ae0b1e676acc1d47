#pragma once

// Test-only: fixed fitted sizes for given texts, so that a layout can be
// checked against exact numbers whatever fonts the machine has.

#include "Geometry.h"

#include <optional>
#include <string>

namespace plat::FittingSizeOverrides {

std::optional<Size> For(const std::string& text);
void Set(const std::string& text, const Size& size);
void Clear();

} // namespace plat::FittingSizeOverrides
