#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace plat {

/// A tool run to its end, its standard output handed over piece by piece as it
/// comes. The tool gets the caller's standard input, standard error,
/// environment and working folder.
class Task {
public:
    /// Takes the next piece of the output; false asks for no more.
    using OutputReceiver = std::function<bool(std::span<const uint8_t> piece)>;

    Task() = delete;

    /// Starts the tool at `launchPath` (taken as it stands: no search path, no
    /// shell) with `arguments` and hands its standard output to `receive` while
    /// it runs, so an output larger than the pipe holds never leaves the tool
    /// stalled. Once the tool has exited, what it left in the pipe is handed
    /// over and the run ends: end of file is not awaited, as a child of the
    /// tool may hold the pipe open for ever. A tool that closes its standard
    /// output is still waited for. When `receive` wants no more, the tool is
    /// killed. Gives false when the tool cannot be started; its exit status is
    /// not looked at.
    static bool Run(const std::string& launchPath, const std::vector<std::string>& arguments,
                    const OutputReceiver& receive);
};

} // namespace plat
