#include "Task.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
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

std::vector<uint8_t> ReadToEndOfFile(int fd)
{
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    for (;;) {
        ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return data;
        data.insert(data.end(), buffer, buffer + count);
    }
}

void WaitForExit(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

std::optional<std::vector<uint8_t>> Task::RunReadingStandardOutput(
    const std::string& launchPath, const std::vector<std::string>& arguments)
{
    // Close-on-exec, so that a tool started by another thread at the same time
    // does not inherit the writing end and hold our end of file back.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return std::nullopt;
    FileDescriptor readingEnd(ends[0]);
    FileDescriptor writingEnd(ends[1]);

    SpawnActions actions;
    posix_spawn_file_actions_adddup2(actions.Get(), writingEnd.Get(), STDOUT_FILENO);
    SpawnAttributes attributes;
    std::vector<char*> argv = ArgumentVector(launchPath, arguments);

    pid_t pid = 0;
    if (posix_spawn(&pid, launchPath.c_str(), actions.Get(), attributes.Get(), argv.data(), environ) != 0)
        return std::nullopt;

    // Only the tool may hold the writing end now, or end of file never comes.
    writingEnd.Close();
    std::vector<uint8_t> output = ReadToEndOfFile(readingEnd.Get());
    WaitForExit(pid);
    return output;
}

} // namespace plat
