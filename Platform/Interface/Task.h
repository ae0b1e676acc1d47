#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

/// A tool run to its end with its standard output collected. The tool gets the
/// caller's standard input, standard error, environment and working folder.
class Task {
public:
    Task() = delete;

    /// Starts the tool at `launchPath` (taken as it stands: no search path, no
    /// shell) with `arguments`, reads its standard output to end of file and
    /// only then waits for its exit, so an output larger than the pipe holds
    /// never leaves the tool stalled. Gives nothing when the tool cannot be
    /// started; its exit status is not looked at.
    static std::optional<std::vector<uint8_t>> RunReadingStandardOutput(
        const std::string& launchPath, const std::vector<std::string>& arguments);
};

} // namespace plat
