#pragma once

#include <functional>
#include <memory>

namespace plat {

/// A thread with observable state: not started, executing while its body
/// runs, finished once the body has returned.
class Thread {
public:
    /// Whether the body serves the thread's run loop (RunLoop::Current). A
    /// thread that serves one has it before its body runs; when it cannot be
    /// made (no descriptors to spare) the body never runs and the thread is
    /// finished at once. Other threads make none.
    enum class RunLoopUse { None, Serves };

    /// The thread may outlive this object: it owns its own state and runs
    /// to its end or to the end of the process.
    explicit Thread(std::function<void()> body, RunLoopUse runLoopUse = RunLoopUse::None);
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    /// Starts the body on a new thread and returns once that thread executes
    /// (or has finished, unable to make its run loop); only the first call
    /// does anything. Raises std::system_error when no thread can be made.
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
