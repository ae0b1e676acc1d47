#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace plat {

/// A counting semaphore. A Signal happens before the Wait that it releases, so
/// whatever the signalling thread wrote is visible to the waiter.
class Semaphore {
public:
    explicit Semaphore(int64_t initialCount = 0);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Signal();
    /// Waits without time limit until the count is above zero, then takes one.
    void Wait();
    /// As Wait, for at most `seconds`; false when the time ran out.
    bool WaitFor(double seconds);

private:
    std::mutex mutex_;
    std::condition_variable available_;
    int64_t count_;
};

} // namespace plat
