/*
 * Exercises plat::RunLoop: one loop per thread through Current, sources that register descriptors
 * with a Watcher in Schedule and are Performed when one turns readable, removal and re-adding, and
 * how Stop ends Run. Pipe gives each source a nonblocking descriptor, PipeSource runs its work
 * once for each byte it reads, and GrowingSource watches a second descriptor from inside Perform.
 * LoopThread runs a loop on a thread of its own and stops and joins it when destroyed. The test
 * thread and the loop thread meet through semaphores waited on with timeouts, so a lost Perform
 * fails the test instead of hanging it.
 */
#include "RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Semaphore.h"
#include "Thread.h"

namespace {

class Pipe {
public:
    Pipe()
    {
        // O_NONBLOCK makes Take return false on an empty pipe instead of blocking the loop thread
        // inside Perform.
        if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::runtime_error("pipe2");
    }
    ~Pipe()
    {
        close(fds_[0]);
        close(fds_[1]);
    }
    int ReadEnd() const { return fds_[0]; }
    void Poke() { ASSERT_EQ(write(fds_[1], "x", 1), 1); }
    bool Take()
    {
        char byte;
        // Reads a single byte, so two Pokes need two Performs; a descriptor with a byte left must
        // be reported again for the second one to run.
        return read(fds_[0], &byte, 1) == 1;
    }

private:
    int fds_[2];
};

// A source that is readable while its pipe holds bytes; each Perform takes one.
class PipeSource : public plat::RunLoopSource {
public:
    explicit PipeSource(std::function<void()> work) : work_(std::move(work)) {}
    // The watcher is kept so that Cancel can unwatch the same descriptor; Cancel dereferences it,
    // so Schedule must have run first.
    void Schedule(Watcher& watcher) override
    {
        watcher_ = &watcher;
        ASSERT_TRUE(watcher.Watch(pipe_.ReadEnd()));
    }
    void Cancel() override { watcher_->Unwatch(pipe_.ReadEnd()); }
    void Perform(int fd) override
    {
        EXPECT_EQ(fd, pipe_.ReadEnd());
        // A Perform that finds nothing to read runs no work, so the work's count matches the bytes
        // written.
        if (pipe_.Take())
            work_();
    }
    void Poke() { pipe_.Poke(); }

private:
    std::function<void()> work_;
    Pipe pipe_;
    Watcher* watcher_ = nullptr;
};

// Like a listening socket and its connections: a source whose second
// descriptor is watched from within the first one's Perform.
class GrowingSource : public plat::RunLoopSource {
public:
    void Schedule(Watcher& watcher) override
    {
        watcher_ = &watcher;
        ASSERT_TRUE(watcher.Watch(first.ReadEnd()));
    }
    void Cancel() override
    {
        watcher_->Unwatch(first.ReadEnd());
        watcher_->Unwatch(second.ReadEnd());
    }
    // The first descriptor's byte makes it start watching the second, so a byte already in the
    // second pipe is served only afterwards; each real read is recorded, first then second.
    void Perform(int fd) override
    {
        if (fd == first.ReadEnd() && first.Take())
            EXPECT_TRUE(watcher_->Watch(second.ReadEnd()));
        else if (fd != second.ReadEnd() || !second.Take())
            return;
        // Perform runs on the loop thread while the test thread calls PerformedFds, so both take
        // the mutex.
        std::lock_guard lock(mutex_);
        performedFds_.push_back(fd);
        performed.Signal();
    }
    std::vector<int> PerformedFds()
    {
        std::lock_guard lock(mutex_);
        return performedFds_;
    }

    Pipe first;
    Pipe second;
    plat::Semaphore performed;

private:
    Watcher* watcher_ = nullptr;
    std::mutex mutex_;
    std::vector<int> performedFds_;
};

// Runs a run loop on a thread of its own until the test stops it.
class LoopThread {
public:
    LoopThread()
    {
        // Current is called on the new thread, so the loop belongs to that thread rather than to
        // the test's.
        thread_ = std::thread([this] {
            loop_ = plat::RunLoop::Current();
            started_.Signal();
            loop_->Run();
            returned_ = true;
        });
        // Waiting here guarantees loop_ is set before Loop or the destructor uses it.
        started_.Wait();
    }
    // Stop and then join: destruction blocks until Run returns, including any Perform still in
    // progress.
    ~LoopThread()
    {
        loop_->Stop();
        thread_.join();
    }
    plat::RunLoop& Loop() { return *loop_; }
    bool Returned() const { return returned_; }

private:
    plat::Semaphore started_;
    std::shared_ptr<plat::RunLoop> loop_;
    std::thread thread_;
    // Atomic because the test thread reads it while the loop thread may set it.
    std::atomic<bool> returned_ {false};
};

} // namespace

TEST(RunLoop, CurrentIsOnePerThread)
{
    auto mine = plat::RunLoop::Current();
    // Repeated calls on one thread give the same loop; another thread gets a different one.
    EXPECT_EQ(mine, plat::RunLoop::Current());
    std::shared_ptr<plat::RunLoop> other;
    std::thread([&] { other = plat::RunLoop::Current(); }).join();
    EXPECT_NE(mine, other);
}

TEST(RunLoop, PerformsAReadableSourceOnItsOwnThread)
{
    plat::Semaphore performed;
    std::thread::id performer;
    auto source = std::make_shared<PipeSource>([&] {
        performer = std::this_thread::get_id();
        performed.Signal();
    });
    {
        // The source is declared outside this block, so the loop stops and joins before the source
        // can go.
        LoopThread loop;
        loop.Loop().AddSource(source);
        source->Poke();
        source->Poke();
        ASSERT_TRUE(performed.WaitFor(10));
        ASSERT_TRUE(performed.WaitFor(10));
        // Read after both waits; the semaphore orders the loop thread's write before it.
        EXPECT_NE(performer, std::this_thread::get_id());
    }
}

TEST(RunLoop, StopFromAnotherThreadReturnsOnceTheRunningSourceHasReturned)
{
    plat::Semaphore entered;
    plat::Semaphore release;
    std::atomic<bool> performReturned {false};
    auto source = std::make_shared<PipeSource>([&] {
        entered.Signal();
        release.Wait();
        performReturned = true;
    });
    auto loop = std::make_unique<LoopThread>();
    loop->Loop().AddSource(source);
    source->Poke();
    ASSERT_TRUE(entered.WaitFor(10));

    loop->Loop().Stop();
    // Fifty milliseconds gives Run time to return if Stop did not wait for the Perform still
    // blocked in release.Wait.
    plat::Thread::SleepForTimeInterval(0.05);
    EXPECT_FALSE(loop->Returned());

    source->Poke(); // waiting work does not delay the stop
    release.Signal();
    // The destructor joins the loop thread, so once it is done the Perform has returned and
    // performReturned is set.
    loop.reset();
    EXPECT_TRUE(performReturned);
}

TEST(RunLoop, StopBeforeRunMakesRunReturnAtOnce)
{
    auto loop = plat::RunLoop::Current();
    loop->Stop();
    // The Stop made before Run is remembered, so Run returns at once instead of waiting for a
    // source.
    loop->Run();
    SUCCEED();
}

TEST(RunLoop, RemovedSourceIsNoLongerPerformed)
{
    std::atomic<int> performs {0};
    plat::Semaphore performed;
    auto source = std::make_shared<PipeSource>([&] {
        ++performs;
        performed.Signal();
    });
    LoopThread loop;
    loop.Loop().AddSource(source);
    loop.Loop().AddSource(source); // added once only
    source->Poke();
    ASSERT_TRUE(performed.WaitFor(10));

    loop.Loop().RemoveSource(source);
    source->Poke();
    // A tenth of a second with a byte waiting and no Perform shows the source is no longer
    // watched.
    EXPECT_FALSE(performed.WaitFor(0.1));
    EXPECT_EQ(performs, 1);

    loop.Loop().AddSource(source); // watched again, with the byte still waiting
    ASSERT_TRUE(performed.WaitFor(10));
    EXPECT_EQ(performs, 2);
}

TEST(RunLoop, StopTakesEffectBetweenTwoDescriptorsReadyInOneWait)
{
    // The loop runs on the test thread, so both pokes are ready before the first wait and are
    // reported together.
    auto loop = std::make_shared<plat::RunLoop>();
    int performs = 0;
    auto performAndStop = [&] {
        ++performs;
        loop->Stop();
    };
    auto first = std::make_shared<PipeSource>(performAndStop);
    auto second = std::make_shared<PipeSource>(performAndStop);
    loop->AddSource(first);
    loop->AddSource(second);
    first->Poke();
    second->Poke();

    // Stop in the first Perform makes Run return before the second ready descriptor is served.
    loop->Run();
    EXPECT_EQ(performs, 1);
    // The second Run is not ended by the earlier Stop; it serves the remaining byte and is stopped
    // by that Perform's own Stop.
    loop->Run();
    EXPECT_EQ(performs, 2);
}

TEST(RunLoop, DescriptorsASourceWatchesWhilePerformingAreServedAndToldApart)
{
    auto source = std::make_shared<GrowingSource>();
    LoopThread loop;
    loop.Loop().AddSource(source);
    source->second.Poke(); // not watched yet: it waits for the first
    source->first.Poke();
    ASSERT_TRUE(source->performed.WaitFor(10));
    ASSERT_TRUE(source->performed.WaitFor(10));
    EXPECT_EQ(source->PerformedFds(), (std::vector<int> {source->first.ReadEnd(), source->second.ReadEnd()}));
}

TEST(RunLoop, SourceBeingPerformedOutlivesItsRemovalAndLastOwner)
{
    plat::Semaphore entered;
    plat::Semaphore release;
    plat::Semaphore done;
    auto source = std::make_shared<PipeSource>([&] {
        entered.Signal();
        release.Wait();
        done.Signal();
    });
    LoopThread loop;
    loop.Loop().AddSource(source);
    source->Poke();
    ASSERT_TRUE(entered.WaitFor(10));
    loop.Loop().RemoveSource(source);
    // The loop must hold its own reference while Perform runs; otherwise the running work_ would
    // be destroyed here.
    source.reset();
    release.Signal();
    EXPECT_TRUE(done.WaitFor(10));
}
