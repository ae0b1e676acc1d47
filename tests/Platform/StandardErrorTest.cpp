/*
 * Tests StandardError::WriteLine against whatever descriptor 2 refers to at the call. Full pipes,
 * full sockets and stopped terminals drop the line without blocking and without leaving the shared
 * description nonblocking; a cut line is ended by a newline before the next one; a regular file is
 * written at its shared offset; closed, /dev/null and read-end descriptors get nothing. Lines from
 * several threads must stay whole while descriptor 2 is swapped between pipes. The fixture saves
 * and restores descriptor 2 around each test.
 */
#include "StandardError.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

using plat::StandardError;

namespace {

/// A pipe whose ends close when it goes.
struct Pipe {
    explicit Pipe(int capacity = 0)
    {
        // The kernel may round the requested size up, so tests read the real capacity back with
        // F_GETPIPE_SZ.
        if (pipe2(ends, O_CLOEXEC) == 0 && capacity > 0)
            fcntl(ends[1], F_SETPIPE_SZ, capacity);
    }
    ~Pipe()
    {
        // Ends set to -1 by CloseWriteEnd are skipped so they are not closed twice.
        for (int end : ends)
            if (end >= 0)
                close(end);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int ReadEnd() const { return ends[0]; }
    int WriteEnd() const { return ends[1]; }
    void CloseWriteEnd()
    {
        close(ends[1]);
        ends[1] = -1;
    }

    int ends[2] = {-1, -1};
};

/// What the descriptor holds now, without waiting; `endOfFile` tells whether
/// the reading ended there rather than for want of data.
std::string ReadAvailable(int fd, bool* endOfFile = nullptr)
{
    // The reading side is the test's own: no writer shares its description.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string text;
    char buffer[4096];
    ssize_t got;
    // Ends on 0 at end of file or -1 once the pipe is empty; got is 0 only when every write end is
    // closed and the data drained.
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    if (endOfFile != nullptr)
        *endOfFile = got == 0;
    return text;
}

bool IsNonBlocking(int fd)
{
    return (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
}

/// Each test points descriptor 2 where it needs it; the test's own standard
/// error comes back afterwards. A writer that blocks ends the test by SIGALRM
/// instead of hanging it.
class StandardErrorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The copy is at least 3, away from the standard descriptors, and close-on-exec.
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        // After 60 seconds SIGALRM's default action kills the process, so a blocked write ends the
        // run.
        alarm(60);
    }
    void TearDown() override
    {
        alarm(0);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

    // dup2 makes descriptor 2 share fd's open file description, so a nonblocking flag set through
    // 2 would show on fd and on every other holder.
    static void SendStandardErrorTo(int fd) { dup2(fd, STDERR_FILENO); }

private:
    int saved_ = -1;
};

} // namespace

TEST_F(StandardErrorTest, AFullPipeDropsTheLineAndTakesTheNextOnceItHasRoom)
{
    Pipe errors(4096);
    const int capacity = fcntl(errors.WriteEnd(), F_GETPIPE_SZ);
    const std::string filler(static_cast<size_t>(capacity), 'x');
    // Writing exactly the capacity leaves the pipe full, so the next line has no room.
    ASSERT_EQ(write(errors.WriteEnd(), filler.data(), filler.size()), capacity);
    SendStandardErrorTo(errors.WriteEnd());

    StandardError::WriteLine("dropped");
    EXPECT_FALSE(IsNonBlocking(STDERR_FILENO)) << "the description others share is left blocking";
    // Only the filler comes out, so "dropped" was never written, even partly, after the pipe
    // drained.
    EXPECT_EQ(ReadAvailable(errors.ReadEnd()), filler);
    StandardError::WriteLine("written");
    EXPECT_EQ(ReadAvailable(errors.ReadEnd()), "written\n");
}

TEST_F(StandardErrorTest, ALineCutShortIsFollowedByALineOfItsOwn)
{
    Pipe errors(4096);
    const size_t capacity = static_cast<size_t>(fcntl(errors.WriteEnd(), F_GETPIPE_SZ));
    SendStandardErrorTo(errors.WriteEnd());

    // The line is 1000 bytes longer than the pipe; with a 4096-byte pipe, 4096 'a's are written
    // and the rest is dropped.
    StandardError::WriteLine(std::string(capacity + 1000, 'a'));
    EXPECT_EQ(ReadAvailable(errors.ReadEnd()), std::string(capacity, 'a'));
    StandardError::WriteLine("next");
    StandardError::WriteLine("third");
    // The leading newline ends the cut line before "next" starts, so "next" is not glued onto it.
    EXPECT_EQ(ReadAvailable(errors.ReadEnd()), "\nnext\nthird\n");
}

// A terminal paused with Ctrl-S.
TEST_F(StandardErrorTest, AStoppedTerminalDropsTheLineAndTakesTheNextOnceItGoesOn)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        GTEST_SKIP() << "no pseudo-terminal to be had";
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    // TCOOFF suspends the terminal's output, so a blocking write to it would wait.
    ASSERT_EQ(tcflow(terminal, TCOOFF), 0);
    SendStandardErrorTo(terminal);

    StandardError::WriteLine("while stopped");
    EXPECT_FALSE(IsNonBlocking(STDERR_FILENO));
    ASSERT_EQ(tcflow(terminal, TCOON), 0);
    StandardError::WriteLine("after");

    std::string shown;
    // Polls up to 100 times for 100 ms until the 7 bytes of "after\r\n" have come through; the
    // terminal turns the newline into carriage return and newline.
    for (int wait = 0; wait < 100 && shown.size() < 7; ++wait) {
        pollfd ready{master, POLLIN, 100};
        poll(&ready, 1, 100);
        shown += ReadAvailable(master);
    }
    EXPECT_EQ(shown, "after\r\n");
    close(terminal);
    close(master);
}

TEST_F(StandardErrorTest, AFullSocketDropsTheLineAndTakesTheNextOnceItHasRoom)
{
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const int smallest = 1;
    // The kernel raises a send buffer of 1 to its minimum; sending without waiting until it fails
    // leaves the socket full, and filled counts what was accepted.
    setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
    const std::string chunk(512, 'x');
    size_t filled = 0;
    for (ssize_t sent; (sent = send(ends[0], chunk.data(), chunk.size(), MSG_DONTWAIT)) > 0;)
        filled += static_cast<size_t>(sent);
    SendStandardErrorTo(ends[0]);

    StandardError::WriteLine("dropped");
    EXPECT_FALSE(IsNonBlocking(STDERR_FILENO));
    EXPECT_EQ(ReadAvailable(ends[1]), std::string(filled, 'x'));
    StandardError::WriteLine("written");
    EXPECT_EQ(ReadAvailable(ends[1]), "written\n");
    close(ends[0]);
    close(ends[1]);
}

// Opened anew, the file would be written from its start.
TEST_F(StandardErrorTest, ARegularFileTakesTheLineAtThePositionItShares)
{
    ScratchFolder folder;
    const std::string path = folder.Join("errors");
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_EQ(write(file, "before\n", 7), 7);
    // Descriptor 2 shares file's offset, so the line lands after "before" and "after" follows it.
    SendStandardErrorTo(file);

    StandardError::WriteLine("line");
    ASSERT_EQ(write(file, "after\n", 6), 6);
    close(file);
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    EXPECT_EQ(text.str(), "before\nline\nafter\n");
}

TEST_F(StandardErrorTest, DescriptorsThatTakeNoLineAreLeftAlone)
{
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    Pipe input;
    close(STDERR_FILENO);
    StandardError::WriteLine("to a closed descriptor");

    SendStandardErrorTo(devNull);
    // Descriptor 2 is now the only holder of /dev/null.
    close(devNull);
    StandardError::WriteLine("to /dev/null");

    // Opened anew for writing, a read end would take the line into the pipe.
    SendStandardErrorTo(input.ReadEnd());
    StandardError::WriteLine("to a read end");
    input.CloseWriteEnd();
    // Closing descriptor 2 drops the last copy of the read end besides input's own, and with the
    // write end closed, the read sees end of file.
    close(STDERR_FILENO);
    bool endOfFile = false;
    EXPECT_EQ(ReadAvailable(input.ReadEnd(), &endOfFile), "");
    EXPECT_TRUE(endOfFile);
}

TEST_F(StandardErrorTest, ALineGoesWhereDescriptorTwoIsNowAndTheFormerPipeIsLetGo)
{
    Pipe first;
    Pipe second;
    SendStandardErrorTo(first.WriteEnd());
    StandardError::WriteLine("to the first");
    SendStandardErrorTo(second.WriteEnd());
    StandardError::WriteLine("to the second");

    first.CloseWriteEnd();
    bool endOfFile = false;
    // End of file here shows WriteLine kept no descriptor of its own on the first pipe.
    EXPECT_EQ(ReadAvailable(first.ReadEnd(), &endOfFile), "to the first\n");
    EXPECT_TRUE(endOfFile) << "a description of the first pipe is still open";
    EXPECT_EQ(ReadAvailable(second.ReadEnd()), "to the second\n");
}

TEST_F(StandardErrorTest, LinesOfSeveralThreadsStayWholeWhileDescriptorTwoChanges)
{
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 100;
    Pipe first;
    Pipe second;
    SendStandardErrorTo(first.WriteEnd());
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < kLinesEach; ++i)
                StandardError::WriteLine("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    // Swapping descriptor 2 200 times while the writers run makes lines race the change.
    for (int swap = 0; swap < 200; ++swap)
        SendStandardErrorTo(swap % 2 == 0 ? second.WriteEnd() : first.WriteEnd());
    for (auto& writer : writers)
        writer.join();

    std::multiset<std::string> lines;
    for (Pipe* pipe : {&first, &second}) {
        std::istringstream text(ReadAvailable(pipe->ReadEnd()));
        for (std::string line; std::getline(text, line);)
            lines.insert(line);
    }
    // 400 lines, each found exactly once, show no line was split, merged or lost across the two
    // pipes.
    EXPECT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesEach));
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kLinesEach; ++i)
            EXPECT_EQ(lines.count("thread " + std::to_string(t) + " line " + std::to_string(i)), 1u);
}
