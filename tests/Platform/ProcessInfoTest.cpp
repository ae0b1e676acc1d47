/*
 * Checks that ProcessInfo gives the test binary's name and the process id, and that thread
 * identifiers are system-wide: the main thread's equals the pid, and another thread's differs from
 * it and is nonzero.
 */
#include "ProcessInfo.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

TEST(ProcessInfo, NamesThisProgramAndItsProcess)
{
    EXPECT_EQ(plat::ProcessInfo::ProcessName(), "ProcessInfoTest");
    EXPECT_EQ(plat::ProcessInfo::ProcessIdentifier(), getpid());
}

TEST(ProcessInfo, ThreadIdentifiersAreSystemWideAndDiffer)
{
    uint64_t mine = plat::ProcessInfo::CurrentThreadIdentifier();
    EXPECT_EQ(mine, static_cast<uint64_t>(getpid())) << "the main thread's id is the process id";
    uint64_t other = 0;
    std::thread([&] { other = plat::ProcessInfo::CurrentThreadIdentifier(); }).join();
    EXPECT_NE(other, mine);
    EXPECT_NE(other, 0u);
}
