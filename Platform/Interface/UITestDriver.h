#pragma once

#include <functional>

namespace plat {

/// Test-only hooks that drive the user interface as a person would. Nothing
/// in the programs calls them. Main thread only.
class UITestDriver {
public:
    UITestDriver() = delete;

    /// Serves the main run loop (input, timers, queued main-thread work) until
    /// `condition` holds or `timeoutSeconds` have passed; says whether it holds.
    static bool RunUntil(const std::function<bool()>& condition, double timeoutSeconds = 5.0);
    /// Serves whatever is pending now, main-queue work included.
    static void ProcessEvents();
};

} // namespace plat
