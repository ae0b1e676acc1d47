/*
 * Checks that MainQueue::Async defers work to the application's main thread and runs it only when
 * the UI test driver turns the run loop. Work from any one thread runs in the order it was
 * submitted. Application::IsMainThread must be true only on the main thread, and the file's own
 * main starts the tests inside an application.
 */
#include "Application.h"
#include "MainQueue.h"
#include "UITestApplication.h"
#include "UITestDriver.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(MainQueueTest, RunsLaterOnTheMainThreadInOrder)
{
    std::vector<int> order;
    plat::MainQueue::Async([&] { order.push_back(1); });
    plat::MainQueue::Async([&] { order.push_back(2); });
    // Async returns before running the work, so nothing has been pushed yet.
    EXPECT_TRUE(order.empty()) << "work must wait for the run loop";

    ASSERT_TRUE(plat::UITestDriver::RunUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(MainQueueTest, WorkFromOtherThreadsRunsOnTheMainThreadInEachThreadsOrder)
{
    constexpr int kThreads = 4;
    constexpr int kItemsPerThread = 200;
    std::vector<std::vector<int>> seen(kThreads);
    bool allOnMainThread = true;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, so each thread keeps its own index after the loop moves on.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kItemsPerThread; ++i) {
                plat::MainQueue::Async([&, t, i] {
                    // Each item writes the shared bool and seen[t] from wherever it runs, and the
                    // bool stays false once any item has run off the main thread.
                    allOnMainThread = allOnMainThread && plat::Application::IsMainThread();
                    seen[t].push_back(i);
                });
            }
        });
    }
    // All 800 items are queued before the run loop turns.
    for (auto& thread : threads)
        thread.join();

    ASSERT_TRUE(plat::UITestDriver::RunUntil([&] {
        for (const auto& items : seen) {
            if (items.size() != kItemsPerThread)
                return false;
        }
        return true;
    }));
    EXPECT_TRUE(allOnMainThread);
    // Only the order within each thread is checked, and items from different threads may
    // interleave.
    for (const auto& items : seen) {
        for (int i = 0; i < kItemsPerThread; ++i)
            EXPECT_EQ(items[i], i);
    }
}

TEST(MainQueueTest, IsMainThreadOnlyOnTheApplicationsThread)
{
    EXPECT_TRUE(plat::Application::IsMainThread());
    bool onMain = true;
    std::thread([&] { onMain = plat::Application::IsMainThread(); }).join();
    EXPECT_FALSE(onMain);
}

} // namespace

int main(int argc, char** argv)
{
    return RunTestsWithApplication(argc, argv);
}
