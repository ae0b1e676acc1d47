/*
 * Starts a program with posix_spawn, with its standard input and output optionally on pipes and
 * everything else sent to a log file, or to /dev/null when no log path is given. Its environment
 * is the caller's with the given entries merged in. Write and ReadLine talk over the pipes, and
 * ReadLine keeps bytes past the last line feed in buffered_. IsRunning reaps the child with
 * waitpid and caches the wait status in status_, which Stop and the destructor rely on so that the
 * pid is waited on only once.
 */
#include "ChildProcess.h"

#include "Clock.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

void ClosePair(int pipe[2])
{
    close(pipe[0]);
    close(pipe[1]);
}

// The caller's environment, with `settings` (NAME=value) in place of its
// entries of the same names.
std::vector<std::string> Environment(const std::vector<std::string>& settings)
{
    // The settings come first, followed by each inherited entry whose name is not overridden. For
    // example, settings {"DISPLAY=:1"} with an environ of "DISPLAY=:0" and "HOME=/h" gives
    // {"DISPLAY=:1", "HOME=/h"}. Names match including the '=', so "DISPLAY2=x" is kept.
    std::vector<std::string> entries(settings);
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        // An entry without '=' gives an empty prefix, because npos + 1 wraps to 0. Every setting
        // starts with that prefix, so such an entry is kept only when settings is empty.
        std::string nameAndEquals = text.substr(0, text.find('=') + 1);
        bool replaced = std::any_of(settings.begin(), settings.end(),
                                    [&](const std::string& setting) { return setting.rfind(nameAndEquals, 0) == 0; });
        if (!replaced)
            entries.push_back(text);
    }
    return entries;
}

// The pointers point into `strings` and stay valid only while it lives unchanged. The trailing
// null ends the list as argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& string : strings)
        pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Options& options)
{
    int input[2] = { -1, -1 }, output[2] = { -1, -1 };
    // O_CLOEXEC keeps the pipe ends out of the program. The dup2 copies onto descriptors 0 and 1
    // do not carry the flag, so those copies survive the exec.
    if ((options.pipeStdin && pipe2(input, O_CLOEXEC) != 0) || (options.pipeStdout && pipe2(output, O_CLOEXEC) != 0))
        throw std::runtime_error("pipe: " + std::string(strerror(errno)));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // When stdout is not piped, it and stderr open the same file with O_APPEND, so their writes
    // interleave rather than overwrite each other.
    std::string log = options.logPath.empty() ? "/dev/null" : options.logPath;
    if (options.pipeStdin)
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.pipeStdout)
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);

    std::vector<std::string> arguments(argv), environment = Environment(options.environment);
    std::vector<char*> args = Pointers(arguments), envp = Pointers(environment);
    // posix_spawn runs args[0] as a path without searching PATH, and returns an error number
    // rather than setting errno.
    int error = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        if (options.pipeStdin)
            ClosePair(input);
        if (options.pipeStdout)
            ClosePair(output);
        throw std::runtime_error("cannot start " + argv[0] + ": " + strerror(error));
    }
    // The parent closes the child's ends. For stdout, this lets ReadLine see end of file once the
    // child closes its copy.
    if (options.pipeStdin) {
        close(input[0]);
        stdin_ = input[1];
    }
    if (options.pipeStdout) {
        close(output[1]);
        stdout_ = output[0];
    }
}

ChildProcess::~ChildProcess()
{
    if (IsRunning())
        Stop(2.0);
    if (stdin_ >= 0)
        close(stdin_);
    if (stdout_ >= 0)
        close(stdout_);
}

// Loops over partial writes and retries after EINTR. Any other error, or a zero-byte write, gives
// false.
bool ChildProcess::Write(const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t written = write(stdin_, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// One deadline covers all the reads for this line. A complete line already in buffered_ is
// returned without polling, even when the timeout is 0.
std::optional<std::string> ChildProcess::ReadLine(double timeoutSeconds)
{
    double deadline = Now() + timeoutSeconds;
    while (true) {
        size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        double left = deadline - Now();
        if (left <= 0)
            return std::nullopt;
        pollfd readable { stdout_, POLLIN, 0 };
        // Adding 1 ms keeps the poll from returning at once while time is left: 0.0004 s left
        // gives 0 + 1 = 1 ms. A timeout or an error goes back to the deadline check.
        if (poll(&readable, 1, static_cast<int>(left * 1000) + 1) <= 0)
            continue;
        char chunk[4096];
        ssize_t count = read(stdout_, chunk, sizeof chunk);
        // End of file or a read error gives nothing. A partial line stays in buffered_.
        if (count <= 0)
            return std::nullopt;
        buffered_.append(chunk, static_cast<size_t>(count));
    }
}

bool ChildProcess::IsRunning()
{
    if (status_)
        return false;
    int status = 0;
    // waitpid returns 0 while the child runs. An error (-1) is treated as still running.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        return false;
    }
    return true;
}

// Polls every 5 ms during the grace period, then sends SIGKILL and waits without WNOHANG. The
// returned status is a raw wait status, to be read with WIFEXITED and its kin.
int ChildProcess::Stop(double graceSeconds)
{
    if (!IsRunning())
        return *status_;
    kill(pid_, SIGTERM);
    double deadline = Now() + graceSeconds;
    while (IsRunning() && Now() < deadline)
        usleep(5000);
    if (IsRunning()) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        status_ = status;
    }
    return *status_;
}
