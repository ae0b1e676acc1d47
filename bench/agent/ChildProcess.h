#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

/// A program started for a measurement, with the caller's environment. Ended
/// (SIGTERM, then SIGKILL) when the object goes, if it still runs.
class ChildProcess {
public:
    struct Options {
        bool pipeStdin = false;                    ///< Write() feeds its standard input
        bool pipeStdout = false;                   ///< ReadLine() reads its standard output
        std::vector<std::string> environment = {}; ///< NAME=value entries set on top of the caller's
        std::string logPath;                       ///< where its other output goes; /dev/null when empty
    };

    /// Throws std::runtime_error when the program cannot be started.
    ChildProcess(const std::vector<std::string>& argv, const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    bool Write(const std::string& text);
    /// One line of its standard output, without the line feed; nothing at the
    /// end of the output or after `timeoutSeconds`.
    std::optional<std::string> ReadLine(double timeoutSeconds);
    /// Whether it has not exited yet.
    bool IsRunning();
    /// Sends SIGTERM, waits up to `graceSeconds`, then kills it. Returns the
    /// wait status.
    int Stop(double graceSeconds);

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string buffered_;
    std::optional<int> status_;
};
