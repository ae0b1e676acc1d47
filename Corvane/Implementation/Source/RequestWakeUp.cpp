/*
 * Provides one process-wide wake-up counter that threads can sleep on. A waiter reads Generation,
 * tests its own condition, then calls WaitForSignalSince with that value; Signal bumps the counter
 * and wakes all waiters, so a signal landing between the read and the wait ends the wait at once.
 */
#include "CRVN_RequestWakeUp.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

struct WakeUp {
    std::mutex mutex;
    std::condition_variable signalled;
    uint64_t generation = 0;
};

WakeUp& TheWakeUp()
{
    // Never destroyed: a worker may still wait while the process ends.
    static WakeUp* wakeUp = new WakeUp;
    return *wakeUp;
}

} // namespace

uint64_t CRVN_RequestWakeUp::Generation()
{
    WakeUp& wakeUp = TheWakeUp();
    std::lock_guard lock(wakeUp.mutex);
    return wakeUp.generation;
}

void CRVN_RequestWakeUp::Signal()
{
    WakeUp& wakeUp = TheWakeUp();
    {
        std::lock_guard lock(wakeUp.mutex);
        ++wakeUp.generation;
    }
    wakeUp.signalled.notify_all();
}

void CRVN_RequestWakeUp::WaitForSignalSince(uint64_t generation, double seconds)
{
    WakeUp& wakeUp = TheWakeUp();
    std::unique_lock lock(wakeUp.mutex);
    // Returns once the counter differs from the given value or the time runs out; the predicate
    // also absorbs spurious wake-ups.
    wakeUp.signalled.wait_for(lock, std::chrono::duration<double>(seconds),
                              [&] { return wakeUp.generation != generation; });
}
