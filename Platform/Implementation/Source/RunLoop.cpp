#include "RunLoop.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "Exception.h"

namespace plat {
namespace {

constexpr size_t kEventsPerWait = 16;
// Source ids count from 1; the wake-up descriptor has 0.
constexpr uint32_t kWakeUpId = 0;

// What a wait hands back for a descriptor: whose it is and which.
uint64_t Tag(uint32_t sourceId, int fd)
{
    return uint64_t(sourceId) << 32 | static_cast<uint32_t>(fd);
}

uint32_t SourceIdOf(uint64_t tag)
{
    return static_cast<uint32_t>(tag >> 32);
}

int FdOf(uint64_t tag)
{
    return static_cast<int>(static_cast<uint32_t>(tag));
}

bool WatchTagged(int epollFd, int fd, uint64_t tag)
{
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.u64 = tag;
    return epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) == 0;
}

} // namespace

// Valid from the source's Schedule until its Cancel has returned.
class RunLoop::SourceWatcher final : public RunLoopSource::Watcher {
public:
    SourceWatcher(int epollFd, uint32_t sourceId) : epollFd_(epollFd), sourceId_(sourceId) {}

    bool Watch(int fd) override { return WatchTagged(epollFd_, fd, Tag(sourceId_, fd)); }
    void Unwatch(int fd) override { epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr); }
    uint32_t SourceId() const { return sourceId_; }

private:
    const int epollFd_;
    const uint32_t sourceId_;
};

std::shared_ptr<RunLoop> RunLoop::Current()
{
    thread_local std::shared_ptr<RunLoop> current = std::make_shared<RunLoop>();
    return current;
}

RunLoop::RunLoop()
    : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , epollFd_(epoll_create1(EPOLL_CLOEXEC))
{
    if (wakeFd_ >= 0 && epollFd_ >= 0 && WatchTagged(epollFd_, wakeFd_, Tag(kWakeUpId, wakeFd_)))
        return;
    if (wakeFd_ >= 0)
        close(wakeFd_);
    if (epollFd_ >= 0)
        close(epollFd_);
    throw Exception("RunLoop", "the wake-up descriptor cannot be watched");
}

RunLoop::~RunLoop()
{
    for (Scheduled& scheduled : scheduled_)
        scheduled.source->Cancel();
    close(epollFd_);
    close(wakeFd_);
}

void RunLoop::AddSource(std::shared_ptr<RunLoopSource> source)
{
    std::lock_guard lock(mutex_);
    if (FindLocked(source) != scheduled_.end())
        return;
    auto watcher = std::make_unique<SourceWatcher>(epollFd_, nextSourceId_++);
    source->Schedule(*watcher);
    scheduled_.push_back({std::move(source), std::move(watcher)});
}

// The source's descriptors leave the wait at once; a readiness that Run has
// already seen is dropped (SourceToPerform).
void RunLoop::RemoveSource(const std::shared_ptr<RunLoopSource>& source)
{
    std::lock_guard lock(mutex_);
    auto found = FindLocked(source);
    if (found == scheduled_.end())
        return;
    found->source->Cancel();
    scheduled_.erase(found);
}

void RunLoop::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    Wake();
}

// One wait per wake-up tells every descriptor that is ready, whichever source
// it belongs to.
void RunLoop::Run()
{
    std::array<epoll_event, kEventsPerWait> events;
    while (!TakeStopRequest()) {
        int count = epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()), -1);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw Exception("RunLoop", "epoll_wait() has failed");
        }
        for (int i = 0; i < count; ++i) {
            uint64_t tag = events[i].data.u64;
            if (SourceIdOf(tag) == kWakeUpId)
                DrainWakeUps();
            else if (std::shared_ptr<RunLoopSource> source = SourceToPerform(SourceIdOf(tag)))
                source->Perform(FdOf(tag));
        }
    }
}

std::vector<RunLoop::Scheduled>::iterator RunLoop::FindLocked(const std::shared_ptr<RunLoopSource>& source)
{
    return std::find_if(scheduled_.begin(), scheduled_.end(),
                        [&source](const Scheduled& scheduled) { return scheduled.source == source; });
}

// A stop or a removal takes effect between two pieces of work.
std::shared_ptr<RunLoopSource> RunLoop::SourceToPerform(uint32_t sourceId)
{
    std::lock_guard lock(mutex_);
    if (stopRequested_)
        return nullptr;
    auto found = std::find_if(scheduled_.begin(), scheduled_.end(), [sourceId](const Scheduled& scheduled) {
        return scheduled.watcher->SourceId() == sourceId;
    });
    return found == scheduled_.end() ? nullptr : found->source;
}

bool RunLoop::TakeStopRequest()
{
    std::lock_guard lock(mutex_);
    return std::exchange(stopRequested_, false);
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
