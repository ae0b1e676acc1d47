/*
 * Tests for plat::Task::Run, which starts a program with an argument list and passes its standard
 * output, piece by piece, to a receiver callback whose return value decides whether the run goes
 * on. The helpers wrap Run to gather all output into a string, or to run a script through /bin/sh
 * -c, and they turn a failed start into an empty optional. The tests cover byte-exact output,
 * arguments passed without shell expansion, large outputs, failing and signalled exits, a leftover
 * child that holds the pipe open, early closing of output, a receiver that stops the run, start
 * failures and the tool's signal mask.
 */
#include "Task.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <span>
#include <string>
#include <vector>

namespace {

// Appends every piece the receiver gets and always asks for more, so the result is the whole
// standard output. The result is nullopt only when Run reports that the tool did not start, which
// keeps an empty output apart from no start at all.
std::optional<std::string> RunCollecting(const std::string& launchPath, const std::vector<std::string>& arguments)
{
    std::string output;
    bool started = plat::Task::Run(launchPath, arguments, [&output](std::span<const uint8_t> piece) {
        output.append(piece.begin(), piece.end());
        return true;
    });
    if (!started)
        return std::nullopt;
    return output;
}

// The script is a single argument after -c, so here the shell itself parses and expands it.
std::optional<std::string> RunShell(const std::string& script)
{
    return RunCollecting("/bin/sh", { "-c", script });
}

/// The process id that a tool wrote to `path`; fails the test when there is none.
pid_t ReadProcessId(const std::string& path)
{
    pid_t pid = 0;
    // A file that does not exist or holds no number leaves pid at 0, and the expectation below
    // then fails with the path.
    std::ifstream(path) >> pid;
    EXPECT_GT(pid, 0) << path;
    return pid;
}

void KillChild(pid_t pid)
{
    // Zero and negative values are skipped because kill would send them to a process group rather
    // than one process.
    if (pid > 0)
        kill(pid, SIGKILL);
}

} // namespace

TEST(Task, CollectsStandardOutputByteForByteButNotStandardError)
{
    // printf writes a NUL and a 0377 byte, so the expected string is built with an explicit length
    // of 5; without that length the literal would stop at the NUL. The line echoed to standard
    // error must not appear.
    EXPECT_EQ(RunShell("printf 'a\\000b\\377\\n'; echo noise >&2"), std::string("a\0b\377\n", 5));
    // A tool that writes nothing gives an empty string, not nullopt.
    EXPECT_EQ(RunShell("true"), "");
}

TEST(Task, PassesArgumentsAsTheyStandWithoutAShell)
{
    // After -c and the script, "sh" becomes $0 and the rest become $1 to $4. Each is printed
    // followed by a bar, so spaces, a command substitution, an empty argument and a glob must all
    // arrive unchanged, and the empty one shows as two adjacent bars.
    EXPECT_EQ(RunCollecting("/bin/sh", { "-c", "printf '%s|' \"$@\"", "sh", "a b", "$(echo no)", "", "*" }),
              "a b|$(echo no)||*|");
}

TEST(Task, ReadsAnOutputFarLargerThanThePipeHolds)
{
    // 8,000,000 x characters plus "end" and a newline make 8,000,004 bytes, far more than a pipe
    // buffers, so Run must keep reading while the tool is still writing.
    auto output = RunShell("head -c 8000000 /dev/zero | tr '\\000' x; echo end");
    ASSERT_TRUE(output);
    ASSERT_EQ(output->size(), 8000004u);
    // The last five bytes span the final x and the echo's output, which shows nothing was lost at
    // the boundary.
    EXPECT_EQ(output->substr(output->size() - 5), "xend\n");
}

TEST(Task, AFailingExitStatusStillGivesTheOutput)
{
    EXPECT_EQ(RunShell("echo partial; exit 7"), "partial\n");
    // $$ is the shell itself, so the shell dies by SIGKILL; the run still counts as started and
    // keeps what was written before.
    EXPECT_EQ(RunShell("echo before; kill -KILL $$"), "before\n");
}

// A child that a tool leaves behind may hold the pipe for as long as it runs:
// the tool's exit ends the run, with all that the tool wrote, whether the child
// stays silent or floods the pipe.
TEST(Task, EndsAtTheToolsExitThoughItsChildHoldsThePipe)
{
    // sleep keeps the inherited pipe open but silent, while yes keeps writing into it.
    for (const std::string child : { "sleep 100000", "yes" }) {
        SCOPED_TRACE(child);
        ScratchFolder folder;
        const std::string childFile = folder.Join("child");
        // The background child inherits the shell's standard output, so the pipe stays open after
        // the shell exits. Its pid goes to childFile so that it can be killed afterwards.
        auto output = RunShell("head -c 300000 /dev/zero | tr '\\000' x; " + child + " & echo $! > " + childFile
                               + "; printf '\\nend\\n'");
        // Reaching this line at all means Run returned at the shell's exit; the child is killed
        // here so that it does not outlive the test.
        KillChild(ReadProcessId(childFile));

        ASSERT_TRUE(output);
        EXPECT_EQ(output->substr(0, 300000), std::string(300000, 'x'));
        // The search starts after the x characters because output from yes may come before or
        // after the end marker, so only the marker's presence is checked.
        EXPECT_NE(output->find("\nend\n", 300000), std::string::npos);
    }
}

TEST(Task, AToolThatClosesItsOutputIsStillWaitedFor)
{
    ScratchFolder folder;
    // exec >&- closes the shell's standard output, so the pipe reaches end of file while the shell
    // still sleeps. The file "done" exists afterwards only if Run also waited for the shell's
    // exit.
    EXPECT_EQ(RunShell("echo early; exec >&-; sleep 0.3; touch " + folder.Join("done")), "early\n");
    EXPECT_TRUE(std::filesystem::exists(folder.Join("done")));
}

TEST(Task, AReceiverThatWantsNoMoreEndsTheTool)
{
    ScratchFolder folder;
    const std::string toolFile = folder.Join("tool");
    size_t received = 0;
    // The shell records its own pid and then replaces itself with yes, so the recorded pid is that
    // of the process flooding the pipe.
    bool started = plat::Task::Run("/bin/sh", { "-c", "echo $$ > " + toolFile + "; exec yes" },
                                   [&received](std::span<const uint8_t> piece) {
                                       received += piece.size();
                                       // Returning false once a million bytes have arrived tells
                                       // Run to stop; the count may pass the limit by the size of
                                       // the last piece.
                                       return received < 1000000;
                                   });

    EXPECT_TRUE(started);
    EXPECT_GE(received, 1000000u);
    // Killed and reaped: no process of that id is left, not even a zombie.
    pid_t tool = ReadProcessId(toolFile);
    ASSERT_GT(tool, 0);
    // Signal 0 only checks whether the process exists, and ESRCH means the pid is gone entirely,
    // so Run ended the tool and also reaped it.
    EXPECT_EQ(kill(tool, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(Task, AToolThatCannotBeStartedGivesNothing)
{
    ScratchFolder folder;
    // "plain" holds a script but has no execute permission, and "broken" is executable but names
    // an interpreter that does not exist.
    std::ofstream(folder.Join("plain")) << "#!/bin/sh\necho hi\n";
    std::ofstream(folder.Join("broken")) << "#!/nonexistent/interpreter\n";
    std::filesystem::permissions(folder.Join("broken"), std::filesystem::perms::owner_all);

    for (const std::string& path : { folder.Join("missing"), folder.Join("plain"), folder.Join("broken"),
                                     folder.Path(), std::string("sh") }) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(RunCollecting(path, {}));
    }
}

TEST(Task, TheToolStartsWithNoSignalBlocked)
{
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    sigset_t previous;
    // SIGTERM is blocked in this thread only around the run, and the old mask is restored
    // afterwards, so the tool would inherit this block unless Run clears it.
    pthread_sigmask(SIG_BLOCK, &terminate, &previous);
    auto output = RunShell("grep SigBlk /proc/self/status");
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    // The SigBlk line that grep reads from its own /proc status is all zeros, so the blocked
    // SIGTERM was not passed on to the tool.
    EXPECT_EQ(output, "SigBlk:\t0000000000000000\n");
}
