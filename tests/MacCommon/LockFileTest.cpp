#include "MACC_LockFile.h"

#include "MediaTime.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct TimedLock {
    std::unique_ptr<MACC_LockFile> lock;
    double seconds;
};

TimedLock TimeLock(const std::string& path, int32_t timeout)
{
    double start = plat::CurrentMediaTime();
    auto lock = MACC_LockFile::LockWithFileName(path, timeout);
    return { std::move(lock), plat::CurrentMediaTime() - start };
}

// The pause between two attempts: any wait lasts at least one, and a further
// attempt adds one.
constexpr double kPause = 1.0;

class LockFile : public testing::Test {
protected:
    ScratchFolder folder;
    std::string path = folder.Join("test.lock");
};

} // namespace

TEST_F(LockFile, FreePathIsTakenAtOnceAndUnlockDeletesTheFile)
{
    auto [lock, seconds] = TimeLock(path, 3);
    ASSERT_TRUE(lock);
    EXPECT_LT(seconds, kPause);
    ASSERT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(fs::file_size(path), 0u);

    lock->Unlock();
    EXPECT_FALSE(fs::exists(path));

    auto again = TimeLock(path, 3);
    ASSERT_TRUE(again.lock);
    EXPECT_LT(again.seconds, kPause);
    again.lock->Unlock();
}

TEST_F(LockFile, SecondUnlockLeavesSomeoneElsesFile)
{
    auto lock = MACC_LockFile::LockWithFileName(path, 1);
    ASSERT_TRUE(lock);
    lock->Unlock();
    auto other = MACC_LockFile::LockWithFileName(path, 1);
    ASSERT_TRUE(other);
    lock->Unlock();
    EXPECT_TRUE(fs::exists(path));
    other->Unlock();
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(LockFile, HeldPathTimesOutAfterThreeAttempts)
{
    auto holder = MACC_LockFile::LockWithFileName(path, 3);
    ASSERT_TRUE(holder);
    // Released between the third attempt (about 2 s) and the end of the
    // time-out (about 3 s): a fourth attempt would take it. On a busy machine
    // the third attempt may come after the release and take it, which only
    // an attempt before the end of the time-out may do.
    auto release = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        holder->Unlock();
    });
    auto [lock, seconds] = TimeLock(path, 3);
    release.get();
    if (lock) {
        EXPECT_LT(seconds, 3.0) << "taken after the time-out";
        lock->Unlock();
        return;
    }
    EXPECT_GE(seconds, 3.0);
    EXPECT_LT(seconds, 3.0 + kPause) << "a further attempt and pause";
}

TEST_F(LockFile, HeldFileIsLeftUntouchedByTheWaiter)
{
    auto holder = MACC_LockFile::LockWithFileName(path, 0);
    ASSERT_TRUE(holder);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    EXPECT_FALSE(MACC_LockFile::LockWithFileName(path, 1));
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, 0);
    holder->Unlock();
}

TEST_F(LockFile, WaiterTakesTheLockAtItsNextAttemptAfterRelease)
{
    auto holder = MACC_LockFile::LockWithFileName(path, 3);
    ASSERT_TRUE(holder);
    double released = 0;
    auto release = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        released = plat::CurrentMediaTime();
        holder->Unlock();
    });
    auto lock = MACC_LockFile::LockWithFileName(path, 3);
    double taken = plat::CurrentMediaTime();
    release.get();
    ASSERT_TRUE(lock);
    // Its third attempt, at 2 s, is 0.7 s after the release; a waiter that let
    // an attempt pass would take it a pause later.
    EXPECT_LT(taken - released, 0.7 + kPause);
    EXPECT_TRUE(fs::exists(path));
    lock->Unlock();
}

TEST_F(LockFile, TimeOutZeroOrNegativeMakesOneAttempt)
{
    auto holder = MACC_LockFile::LockWithFileName(path, 0);
    ASSERT_TRUE(holder);
    // Both waiters at once, to keep the test short.
    auto zero = std::async(std::launch::async, TimeLock, path, 0);
    auto negative = std::async(std::launch::async, TimeLock, path, -1);
    for (auto* waiter : { &zero, &negative }) {
        auto [lock, seconds] = waiter->get();
        EXPECT_FALSE(lock);
        EXPECT_GE(seconds, kPause);
        EXPECT_LT(seconds, 2 * kPause) << "a further attempt and pause";
    }
    holder->Unlock();
}

TEST_F(LockFile, MissingDirectoryWaitsOutTheTimeOutAndCreatesNothing)
{
    std::string missing = folder.Join("missing/test.lock");
    auto [lock, seconds] = TimeLock(missing, 2);
    EXPECT_FALSE(lock);
    EXPECT_GE(seconds, 2.0);
    EXPECT_LT(seconds, 2.0 + kPause) << "a further attempt and pause";
    EXPECT_FALSE(fs::exists(folder.Join("missing")));
}

TEST_F(LockFile, DestroyedHeldLockLeavesItsFileAndTheLockTaken)
{
    MACC_LockFile::LockWithFileName(path, 0).reset();
    EXPECT_TRUE(fs::exists(path));
    auto [lock, seconds] = TimeLock(path, 0);
    EXPECT_FALSE(lock);
    EXPECT_GE(seconds, 1.0);
}

TEST_F(LockFile, OneOfManyThreadsHoldsTheLock)
{
    constexpr int kThreads = 8;
    std::vector<std::future<std::unique_ptr<MACC_LockFile>>> attempts;
    for (int i = 0; i < kThreads; ++i)
        attempts.push_back(std::async(std::launch::async, [&] { return MACC_LockFile::LockWithFileName(path, 0); }));
    // Nobody unlocks before every attempt has ended.
    std::vector<std::unique_ptr<MACC_LockFile>> held;
    for (auto& attempt : attempts) {
        if (auto lock = attempt.get())
            held.push_back(std::move(lock));
    }
    ASSERT_EQ(held.size(), 1u);
    held[0]->Unlock();
}
