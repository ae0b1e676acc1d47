#pragma once

#include <functional>
#include <string>

namespace plat {

/// The system log: the systemd journal.
class SystemLog {
public:
    enum class EntryType { Default, Error };
    using Sink = std::function<void(EntryType type, const std::string& line)>;

    SystemLog() = delete;

    /// Sends `line` as one entry: error entries at priority 3 (err), default
    /// entries at 5 (notice), with the identifier and the source position as
    /// the journal's structured fields. Where the journal's socket
    /// (/run/systemd/journal/socket under the FileSystemRoot) is not there,
    /// the line goes to standard error instead, as "<identifier>[<pid>]: <line>",
    /// as far as standard error takes it at once (StandardError).
    static void Write(EntryType type, const std::string& line, const std::string& identifier,
                      const char* codeFile, unsigned codeLine);

    /// Test-only: every later entry goes to `sink` instead of the journal; an
    /// empty sink restores the journal.
    static void SetSinkForTesting(Sink sink);
};

} // namespace plat
