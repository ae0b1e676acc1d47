#include "Task.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <string>

namespace {

std::optional<std::string> RunShell(const std::string& script)
{
    auto output = plat::Task::RunReadingStandardOutput("/bin/sh", { "-c", script });
    if (!output)
        return std::nullopt;
    return std::string(output->begin(), output->end());
}

} // namespace

TEST(Task, CollectsStandardOutputByteForByteButNotStandardError)
{
    EXPECT_EQ(RunShell("printf 'a\\000b\\377\\n'; echo noise >&2"), std::string("a\0b\377\n", 5));
    EXPECT_EQ(RunShell("true"), "");
}

TEST(Task, PassesArgumentsAsTheyStandWithoutAShell)
{
    auto output = plat::Task::RunReadingStandardOutput(
        "/bin/sh", { "-c", "printf '%s|' \"$@\"", "sh", "a b", "$(echo no)", "", "*" });
    ASSERT_TRUE(output);
    EXPECT_EQ(std::string(output->begin(), output->end()), "a b|$(echo no)||*|");
}

TEST(Task, ReadsAnOutputFarLargerThanThePipeHolds)
{
    auto output = RunShell("head -c 8000000 /dev/zero | tr '\\000' x; echo end");
    ASSERT_TRUE(output);
    ASSERT_EQ(output->size(), 8000004u);
    EXPECT_EQ(output->substr(output->size() - 5), "xend\n");
}

TEST(Task, AFailingExitStatusStillGivesTheOutput)
{
    EXPECT_EQ(RunShell("echo partial; exit 7"), "partial\n");
    EXPECT_EQ(RunShell("echo before; kill -KILL $$"), "before\n");
}

TEST(Task, AToolThatCannotBeStartedGivesNothing)
{
    ScratchFolder folder;
    std::ofstream(folder.Join("plain")) << "#!/bin/sh\necho hi\n";
    std::ofstream(folder.Join("broken")) << "#!/nonexistent/interpreter\n";
    std::filesystem::permissions(folder.Join("broken"), std::filesystem::perms::owner_all);

    for (const std::string& path : { folder.Join("missing"), folder.Join("plain"), folder.Join("broken"),
                                     folder.Path(), std::string("sh") }) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(plat::Task::RunReadingStandardOutput(path, {}));
    }
}

TEST(Task, TheToolStartsWithNoSignalBlocked)
{
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &terminate, &previous);
    auto output = RunShell("grep SigBlk /proc/self/status");
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    EXPECT_EQ(output, "SigBlk:\t0000000000000000\n");
}
