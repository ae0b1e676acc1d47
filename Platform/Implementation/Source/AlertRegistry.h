#pragma once

#include "Alert.h"

#include <vector>

/// The alerts whose sheet is shown, oldest first. Main thread.
namespace plat::AlertRegistry {

const std::vector<Alert*>& ShownAlerts();

} // namespace plat::AlertRegistry
