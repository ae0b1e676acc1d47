#include "Thread.h"

#include "RunLoop.h"
#include "Semaphore.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

namespace plat {
namespace {

// A body that serves its run loop may do so at once, so the loop exists
// before the body runs; the descriptors it needs can run out.
bool MakeRunLoop()
{
    try {
        RunLoop::Current();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

// Shared with the running thread, so a Thread object may go while its body
// still runs.
struct Thread::State {
    std::function<void()> body;
    RunLoopUse runLoopUse = RunLoopUse::None;
    std::atomic<bool> executing {false};
    std::atomic<bool> finished {false};
};

Thread::Thread(std::function<void()> body, RunLoopUse runLoopUse)
    : state_(std::make_shared<State>())
{
    state_->body = std::move(body);
    state_->runLoopUse = runLoopUse;
}

void Thread::Start()
{
    if (started_)
        return;
    started_ = true;
    auto started = std::make_shared<Semaphore>(0);
    // Nobody joins: the state tells when the body has finished, and the
    // thread may run to the end of the process.
    std::thread([state = state_, started] {
        if (state->runLoopUse == RunLoopUse::Serves && !MakeRunLoop()) {
            state->finished.store(true, std::memory_order_release);
            started->Signal();
            return;
        }
        state->executing.store(true, std::memory_order_release);
        started->Signal();
        state->body();
        state->body = nullptr;
        state->executing.store(false, std::memory_order_release);
        state->finished.store(true, std::memory_order_release);
    }).detach();
    // Whoever asks right after the start gets the answer, not a guess.
    started->Wait();
}

bool Thread::IsExecuting() const
{
    return state_->executing.load(std::memory_order_acquire);
}

bool Thread::IsFinished() const
{
    return state_->finished.load(std::memory_order_acquire);
}

void Thread::SleepForTimeInterval(double seconds)
{
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace plat
