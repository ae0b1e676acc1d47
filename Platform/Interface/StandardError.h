#pragma once

#include <string_view>

namespace plat {

/// Standard error as a place for lines that must never hold the process up,
/// whatever it is: a pipe that nobody reads, a terminal paused with Ctrl-S.
/// The descriptor and its open file description stay as they are: other
/// processes share them.
class StandardError {
public:
    StandardError() = delete;

    /// Writes `line` and a line feed, as far as standard error takes them at
    /// once; the rest is dropped. A pipe takes a line of up to PIPE_BUF bytes
    /// whole or not at all. After a line that was cut, the next line written
    /// starts with a line feed, so that it stands on a line of its own. Safe
    /// from any thread; lines stay whole against each other.
    static void WriteLine(std::string_view line);
};

} // namespace plat
