#include "Task.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plat {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    void Close()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    posix_spawn_file_actions_t* Get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// The tool starts with no blocked signals and default dispositions, whatever
// the caller's threads block or ignore (a blocked SIGTERM would outlive exec).
class SpawnAttributes {
public:
    SpawnAttributes()
    {
        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    const posix_spawnattr_t* Get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

std::vector<char*> ArgumentVector(const std::string& launchPath, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(launchPath.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Looks whether the tool has exited, without reaping it. A pidfd wakes the
// reader at the exit; where the kernel gives none, the reader looks again
// every 0.1 s.
class ExitWatch {
public:
    // Through syscall: Debian 12's header declares pidfd_open without C linkage.
    explicit ExitWatch(pid_t pid) : pid_(pid), pidfd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}

    bool HasExited() const
    {
        siginfo_t info {};
        if (waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT) != 0)
            return errno != EINTR; // reaped elsewhere: gone all the same
        return info.si_pid == pid_;
    }

    /// Until the pipe has something to read or the tool may have exited.
    void Wait(int pipe) const
    {
        pollfd events[2] = { { pipe, POLLIN, 0 }, { pidfd_.Get(), POLLIN, 0 } };
        bool hasPidfd = pidfd_.Get() >= 0;
        poll(events, hasPidfd ? 2 : 1, hasPidfd ? -1 : kExitLookIntervalMilliseconds);
    }

private:
    static constexpr int kExitLookIntervalMilliseconds = 100;

    pid_t pid_;
    FileDescriptor pidfd_;
};

// Reads the tool's output through one fixed buffer and hands each piece on,
// so the memory stays the same however much the tool prints.
class OutputReader {
public:
    // Complete: all that the tool wrote has been handed over.
    enum class Ending { Complete, Declined };

    OutputReader(int pipe, const Task::OutputReceiver& receive) : pipe_(pipe), receive_(receive) {}

    Ending ReadWhileToolRuns(const ExitWatch& watch)
    {
        for (;;) {
            if (watch.HasExited())
                return ReadWhatIsLeft();
            Piece piece = ReadPiece(sizeof buffer_);
            if (piece.step == Step::Empty)
                watch.Wait(pipe_);
            else if (piece.step == Step::Ended)
                return Ending::Complete;
            else if (piece.step == Step::Declined)
                return Ending::Declined;
        }
    }

private:
    enum class Step { Handed, Empty, Ended, Declined };
    struct Piece {
        Step step;
        size_t size;
    };

    // All the tool wrote is in the pipe once it has exited. A child of it may
    // go on writing, so no more than the pipe holds is read.
    Ending ReadWhatIsLeft()
    {
        int capacity = fcntl(pipe_, F_GETPIPE_SZ);
        size_t left = capacity > 0 ? static_cast<size_t>(capacity) : sizeof buffer_;
        while (left > 0) {
            Piece piece = ReadPiece(std::min(left, sizeof buffer_));
            if (piece.step == Step::Declined)
                return Ending::Declined;
            if (piece.step != Step::Handed)
                break;
            left -= piece.size;
        }
        return Ending::Complete;
    }

    Piece ReadPiece(size_t atMost)
    {
        ssize_t count = 0;
        do
            count = read(pipe_, buffer_, atMost);
        while (count < 0 && errno == EINTR);
        if (count < 0 && errno == EAGAIN)
            return { Step::Empty, 0 };
        if (count <= 0)
            return { Step::Ended, 0 };
        size_t size = static_cast<size_t>(count);
        return { receive_(std::span<const uint8_t>(buffer_, size)) ? Step::Handed : Step::Declined, size };
    }

    int pipe_;
    const Task::OutputReceiver& receive_;
    uint8_t buffer_[65536];
};

void WaitForExit(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

bool Task::Run(const std::string& launchPath, const std::vector<std::string>& arguments,
               const OutputReceiver& receive)
{
    // Close-on-exec, so that a tool started by another thread at the same time
    // does not inherit the writing end.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    FileDescriptor readingEnd(ends[0]);
    FileDescriptor writingEnd(ends[1]);
    // Only our end: the tool writes to a blocking pipe as usual.
    if (fcntl(readingEnd.Get(), F_SETFL, O_NONBLOCK) != 0)
        return false;

    SpawnActions actions;
    posix_spawn_file_actions_adddup2(actions.Get(), writingEnd.Get(), STDOUT_FILENO);
    SpawnAttributes attributes;
    std::vector<char*> argv = ArgumentVector(launchPath, arguments);

    pid_t pid = 0;
    if (posix_spawn(&pid, launchPath.c_str(), actions.Get(), attributes.Get(), argv.data(), environ) != 0)
        return false;

    // Only the tool and its children may hold the writing end now.
    writingEnd.Close();
    ExitWatch watch(pid);
    OutputReader reader(readingEnd.Get(), receive);
    if (reader.ReadWhileToolRuns(watch) == OutputReader::Ending::Declined)
        kill(pid, SIGKILL);
    WaitForExit(pid);
    return true;
}

} // namespace plat
