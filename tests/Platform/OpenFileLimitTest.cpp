#include "OpenFileLimit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "DescriptorLimit.h"
#include "ForkedChild.h"

TEST(OpenFileLimit, SoftLimitIsRaisedToTheHardOne)
{
    const int status = RunInForkedChild([] {
        const rlimit low {16, 64};
        if (setrlimit(RLIMIT_NOFILE, &low) != 0)
            return 2;
        plat::OpenFileLimit::RaiseToHardLimit();
        return plat::OpenFileLimit::Current() == 64 ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

// The count decides how many connections a port may hold: each descriptor
// counts once, the one that reads the count not at all, and with none free to
// read it the whole limit counts as held.
TEST(OpenFileLimit, InUseCountsEveryOpenDescriptor)
{
    SKIP_WHERE_SANITIZERS_NEED_DESCRIPTORS();
    const int status = RunInForkedChild([] {
        LeaveSpareDescriptors(3);
        const size_t before = plat::OpenFileLimit::InUse();
        if (before != plat::OpenFileLimit::Current() - 3)
            return 1;
        for (int i = 0; i < 3; ++i)
            open("/dev/null", O_RDONLY | O_CLOEXEC);
        return plat::OpenFileLimit::InUse() == plat::OpenFileLimit::Current() ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
}
