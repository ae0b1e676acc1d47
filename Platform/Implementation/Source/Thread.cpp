#include "Thread.h"

#include <atomic>
#include <chrono>

namespace plat {

// Shared with the running thread, so a Thread object may go while its body
// still runs.
struct Thread::State {
    std::function<void()> body;
    std::atomic<bool> executing {false};
    std::atomic<bool> finished {false};
};

Thread::Thread(std::function<void()> body)
    : state_(std::make_shared<State>())
{
    state_->body = std::move(body);
}

Thread::~Thread()
{
    if (!thread_.joinable())
        return;
    if (IsFinished())
        thread_.join();
    else
        thread_.detach();
}

void Thread::Start()
{
    if (thread_.joinable())
        return;
    thread_ = std::thread([state = state_] {
        state->executing.store(true, std::memory_order_release);
        state->body();
        state->body = nullptr;
        state->executing.store(false, std::memory_order_release);
        state->finished.store(true, std::memory_order_release);
    });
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
