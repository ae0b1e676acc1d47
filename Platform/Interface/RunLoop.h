#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "RunLoopSource.h"

namespace plat {

/// A thread's loop that waits for its sources and performs them, one at a
/// time, until it is stopped. Sources may be added and removed, and the loop
/// stopped, from any thread.
class RunLoop {
public:
    /// The calling thread's run loop, created on first use; it goes with the
    /// thread. Holders that must not keep it alive observe it through weak_ptr.
    static std::shared_ptr<RunLoop> Current();

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    /// The loop holds the source until it is removed; a source being performed
    /// lives until its Perform has returned.
    void AddSource(std::shared_ptr<RunLoopSource> source);
    void RemoveSource(const std::shared_ptr<RunLoopSource>& source);

    /// Serves the sources on the calling thread until Stop. A Stop that came
    /// before Run makes it return at once.
    void Run();
    /// Makes Run return; a source being performed finishes first.
    void Stop();

private:
    class SourceWatcher;
    struct Scheduled {
        std::shared_ptr<RunLoopSource> source;
        std::unique_ptr<SourceWatcher> watcher;
    };

    std::vector<Scheduled>::iterator FindLocked(const std::shared_ptr<RunLoopSource>& source);
    std::shared_ptr<RunLoopSource> SourceToPerform(uint32_t sourceId);
    bool TakeStopRequest();
    void Wake();
    void DrainWakeUps();

    std::mutex mutex_;
    std::vector<Scheduled> scheduled_;
    uint32_t nextSourceId_ = 1;
    bool stopRequested_ = false;
    int wakeFd_;
    // One wait for the wake-up descriptor and every descriptor of every source.
    int epollFd_;
};

} // namespace plat
