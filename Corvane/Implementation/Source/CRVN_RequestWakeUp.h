#pragma once

#include <cstdint>

/// Wakes the IPC worker's wait for an open request as soon as what it waits
/// for may have happened: a dialog has finished, or quitting was confirmed.
/// The wait still looks at the two flags itself; this only ends its pause
/// early, so the reply leaves with the click instead of at the next poll.
class CRVN_RequestWakeUp {
public:
    /// A number that every Signal changes; take it before looking at the flags.
    static uint64_t Generation();
    /// Called after setting a flag that a waiting request looks at.
    static void Signal();
    /// Pauses at most `seconds`, and not at all once a Signal has come
    /// since `generation` was taken.
    static void WaitForSignalSince(uint64_t generation, double seconds);
};
