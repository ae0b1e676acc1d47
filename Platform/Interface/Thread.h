#pragma once

#include <functional>
#include <memory>

namespace plat {

/// A thread with observable state: not started, executing while its body
/// runs, finished once the body has returned. Each thread has its run loop
/// (RunLoop::Current) before its body runs; a thread whose run loop cannot be
/// made never runs its body and is finished at once.
class Thread {
public:
    /// The thread may outlive this object: it owns its own state and runs
    /// to its end or to the end of the process.
    explicit Thread(std::function<void()> body);
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    /// Starts the body on a new thread and returns once that thread executes
    /// (or has finished, unable to run); only the first call does anything.
    void Start();
    bool IsExecuting() const;
    bool IsFinished() const;

    /// Blocks the calling thread for `seconds` (nothing for zero or less).
    static void SleepForTimeInterval(double seconds);

private:
    struct State;
    std::shared_ptr<State> state_;
    bool started_ = false;
};

} // namespace plat
