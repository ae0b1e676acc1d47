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

TEST(Thread, WithoutDescriptorsForItsRunLoopTheBodyNeverRunsAndTheThreadIsFinished)
{
    SKIP_WHERE_SANITIZERS_NEED_DESCRIPTORS();
    const int status = RunInForkedChild([] {
        // No descriptor can be made: the run loop needs two.
        LeaveSpareDescriptors(0);

        std::atomic<bool> ran {false};
        plat::Thread thread([&] { ran = true; });
        thread.Start();
        if (thread.IsExecuting() || !thread.IsFinished())
            return 2;
        return ran ? 3 : 0;
    });
    EXPECT_EQ(status, 0);
}
