#include "RunLoop.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "Exception.h"

namespace plat {

std::shared_ptr<RunLoop> RunLoop::Current()
{
    thread_local std::shared_ptr<RunLoop> current = std::make_shared<RunLoop>();
    return current;
}

RunLoop::RunLoop()
    : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (wakeFd_ < 0)
        throw Exception("RunLoop", "eventfd() has failed");
}

RunLoop::~RunLoop()
{
    close(wakeFd_);
}

void RunLoop::AddSource(std::shared_ptr<RunLoopSource> source)
{
    {
        std::lock_guard lock(mutex_);
        if (std::find(sources_.begin(), sources_.end(), source) != sources_.end())
            return;
        sources_.push_back(std::move(source));
    }
    Wake();
}

void RunLoop::RemoveSource(const std::shared_ptr<RunLoopSource>& source)
{
    {
        std::lock_guard lock(mutex_);
        std::erase(sources_, source);
    }
    Wake();
}

void RunLoop::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    Wake();
}

void RunLoop::Run()
{
    while (!TakeStopRequest()) {
        std::vector<std::shared_ptr<RunLoopSource>> sources = SourcesToPoll();
        std::vector<pollfd> fds {{wakeFd_, POLLIN, 0}};
        for (const auto& source : sources)
            fds.push_back({source->FileDescriptor(), POLLIN, 0});

        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            throw Exception("RunLoop", "poll() has failed");
        }
        if (fds[0].revents != 0)
            DrainWakeUps();
        // A stop or a removal takes effect between two sources.
        for (size_t i = 0; i < sources.size() && !IsStopRequested(); ++i) {
            if (fds[i + 1].revents != 0 && IsSourceAdded(sources[i]))
                sources[i]->Perform();
        }
    }
}

std::vector<std::shared_ptr<RunLoopSource>> RunLoop::SourcesToPoll()
{
    std::lock_guard lock(mutex_);
    return sources_;
}

bool RunLoop::TakeStopRequest()
{
    std::lock_guard lock(mutex_);
    return std::exchange(stopRequested_, false);
}

bool RunLoop::IsStopRequested()
{
    std::lock_guard lock(mutex_);
    return stopRequested_;
}

bool RunLoop::IsSourceAdded(const std::shared_ptr<RunLoopSource>& source)
{
    std::lock_guard lock(mutex_);
    return std::find(sources_.begin(), sources_.end(), source) != sources_.end();
}

void RunLoop::Wake()
{
    uint64_t one = 1;
    // A full counter already means "wake up"; nothing is lost when this fails.
    [[maybe_unused]] ssize_t written = write(wakeFd_, &one, sizeof one);
}

void RunLoop::DrainWakeUps()
{
    uint64_t count;
    [[maybe_unused]] ssize_t read = ::read(wakeFd_, &count, sizeof count);
}

} // namespace plat
