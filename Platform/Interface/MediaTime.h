#pragma once

namespace plat {

/// Seconds on the monotonic clock; wall-clock changes do not move it.
double CurrentMediaTime();

} // namespace plat
