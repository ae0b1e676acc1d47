/*
 * Tests for plat::Thread: its executing and finished states around Start, a body that outlives its
 * Thread object, a second Start that runs nothing, the lower bound of SleepForTimeInterval, and
 * which threads may run in a forked child that has no file descriptors to spare.
 */
#include "Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "DescriptorLimit.h"
#include "ForkedChild.h"
#include "MediaTime.h"
#include "Semaphore.h"

namespace {

bool WaitFor(const std::function<bool()>& condition)
{
    // Polls every millisecond for up to ten seconds of media time, so a condition that never holds
    // fails the test instead of hanging it.
    for (double start = plat::CurrentMediaTime(); plat::CurrentMediaTime() - start < 10;) {
        if (condition())
            return true;
        plat::Thread::SleepForTimeInterval(0.001);
    }
    return false;
}

} // namespace

TEST(Thread, IsExecutingWhileItsBodyRunsAndFinishedAfterwards)
{
    plat::Semaphore entered;
    plat::Semaphore release;
    plat::Thread thread([&] {
        entered.Signal();
        release.Wait();
    });
    EXPECT_FALSE(thread.IsExecuting());
    EXPECT_FALSE(thread.IsFinished());

    thread.Start();
    // This is checked before entered.Wait, so Start itself must set the executing state rather
    // than the body once it begins.
    EXPECT_TRUE(thread.IsExecuting()) << "executing as soon as Start returns";
    EXPECT_FALSE(thread.IsFinished());
    entered.Wait();

    release.Signal();
    ASSERT_TRUE(WaitFor([&] { return thread.IsFinished(); }));
    EXPECT_FALSE(thread.IsExecuting());
}

TEST(Thread, BodyOutlivesItsThreadObject)
{
    auto release = std::make_shared<plat::Semaphore>();
    auto done = std::make_shared<plat::Semaphore>();
    {
        // The semaphores are shared_ptrs captured by value, so they stay alive with the body,
        // which is still waiting after the Thread object has been destroyed.
        plat::Thread thread([release, done] {
            release->Wait();
            done->Signal();
        });
        thread.Start();
    }
    release->Signal();
    EXPECT_TRUE(done->WaitFor(10));
}

TEST(Thread, BodyRunsOnceEvenWhenStartedTwice)
{
    std::atomic<int> runs {0};
    plat::Thread thread([&] { ++runs; });
    thread.Start();
    // The second Start may come while the body runs or after it has finished; in either case the
    // counter must show exactly one run.
    thread.Start();
    ASSERT_TRUE(WaitFor([&] { return thread.IsFinished(); }));
    EXPECT_EQ(runs, 1);
}

TEST(Thread, SleepsAtLeastTheInterval)
{
    double start = plat::CurrentMediaTime();
    plat::Thread::SleepForTimeInterval(0.05);
    EXPECT_GE(plat::CurrentMediaTime() - start, 0.05);
}

// With no descriptor to spare, only a thread that serves a run loop is kept
// from running: it needs two for its loop, any other thread needs none.
struct NoDescriptorsCase {
    const char* name;
    plat::Thread::RunLoopUse runLoopUse;
    bool bodyRuns;
};

class ThreadWithoutDescriptorsTest : public testing::TestWithParam<NoDescriptorsCase> {};

TEST_P(ThreadWithoutDescriptorsTest, OnlyAThreadThatServesARunLoopIsKeptFromRunning)
{
    SKIP_WHERE_SANITIZERS_NEED_DESCRIPTORS();
    const NoDescriptorsCase& testCase = GetParam();
    // Descriptors are exhausted only inside a forked child so the test process keeps its own. The
    // lambda's return value is the child's exit status: 2 or 3 tells which expectation failed.
    const int status = RunInForkedChild([&] {
        LeaveSpareDescriptors(0);

        auto ran = std::make_shared<plat::Semaphore>();
        plat::Thread thread([ran] { ran->Signal(); }, testCase.runLoopUse);
        thread.Start();
        if (!testCase.bodyRuns)
            return !thread.IsExecuting() && thread.IsFinished() && !ran->WaitFor(0.2) ? 0 : 2;
        return ran->WaitFor(10) && WaitFor([&] { return thread.IsFinished(); }) ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
}

// Each case's name field becomes the name of its test instance.
INSTANTIATE_TEST_SUITE_P(RunLoopUses, ThreadWithoutDescriptorsTest,
                         testing::Values(NoDescriptorsCase {"ServesARunLoop", plat::Thread::RunLoopUse::Serves, false},
                                         NoDescriptorsCase {"NeedsNone", plat::Thread::RunLoopUse::None, true}),
                         [](const testing::TestParamInfo<NoDescriptorsCase>& info) { return info.param.name; });
