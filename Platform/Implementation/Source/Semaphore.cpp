/*
 * Counting semaphore from a mutex, a condition variable and a signed count; Wait and WaitFor take
 * one unit once the count is positive.
 */
#include "Semaphore.h"

#include <chrono>

namespace plat {

Semaphore::Semaphore(int64_t initialCount)
    : count_(initialCount)
{
}

void Semaphore::Signal()
{
    {
        std::lock_guard lock(mutex_);
        ++count_;
    }
    // Notified after the lock is released, so the woken waiter need not block on the mutex again.
    available_.notify_one();
}

void Semaphore::Wait()
{
    std::unique_lock lock(mutex_);
    available_.wait(lock, [this] { return count_ > 0; });
    --count_;
}

bool Semaphore::WaitFor(double seconds)
{
    std::unique_lock lock(mutex_);
    if (!available_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return count_ > 0; }))
        return false;
    --count_;
    return true;
}

} // namespace plat
