#pragma once

#include <functional>

namespace plat {

/// Work for the main thread, where every window and view lives. The queue is
/// ours (a mutex-guarded list); the toolkit's loop is only asked to take the
/// next item, so every hand-off between threads is visible in our own code.
class MainQueue {
public:
    MainQueue() = delete;

    /// Runs `work` on the main thread, after the work queued before it, once
    /// the main thread is back in its run loop (also in a modal loop).
    /// Callable from any thread; never waits. Work queued before the
    /// Application exists runs once it does.
    static void Async(std::function<void()> work);
};

} // namespace plat
