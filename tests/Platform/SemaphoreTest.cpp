/*
 * Checks that plat::Semaphore counts every Signal, that Wait and WaitFor(seconds) each take one
 * count, with WaitFor returning false when its time runs out, that Signal orders the signaller's
 * writes before the waiter's reads, and that the constructor's count is available at once.
 */
#include "Semaphore.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Semaphore, SignalsBeforeTheWaitAreCounted)
{
    plat::Semaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    semaphore.Wait();
    // Two signals, one taken by Wait, leave exactly one for WaitFor(0).
    EXPECT_TRUE(semaphore.WaitFor(0));
    EXPECT_FALSE(semaphore.WaitFor(0.01));
}

TEST(Semaphore, ReleasesAWaiterAndPublishesWhatTheSignallerWrote)
{
    plat::Semaphore semaphore;
    int written = 0; // deliberately not atomic: the semaphore orders it
    std::thread signaller([&] {
        written = 42;
        semaphore.Signal();
    });
    semaphore.Wait();
    EXPECT_EQ(written, 42);
    signaller.join();
}

TEST(Semaphore, InitialCountIsAvailable)
{
    plat::Semaphore semaphore(1);
    EXPECT_TRUE(semaphore.WaitFor(0));
    EXPECT_FALSE(semaphore.WaitFor(0));
}
