#include "SystemLog.h"

#include "FileSystemRoot.h"
#include "StandardError.h"

// Our own source position goes into CODE_FILE and CODE_LINE, not this file's.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace plat {
namespace {

std::mutex sinkMutex;
std::shared_ptr<const SystemLog::Sink> testSink;

std::shared_ptr<const SystemLog::Sink> CurrentTestSink()
{
    std::lock_guard lock(sinkMutex);
    return testSink;
}

bool JournalIsThere()
{
    struct stat info {};
    return stat(FileSystemRoot::Resolve("/run/systemd/journal/socket").c_str(), &info) == 0;
}

// Where no journal runs (a container, a minimal desktop, CI) the line would
// otherwise reach nobody. A line that standard error cannot take at once is
// dropped: a reader that stalls must not hold the program up.
void WriteToStandardError(const std::string& line, const std::string& identifier)
{
    StandardError::WriteLine(identifier + "[" + std::to_string(getpid()) + "]: " + line);
}

} // namespace

void SystemLog::Write(EntryType type, const std::string& line, const std::string& identifier,
                      const char* codeFile, unsigned codeLine)
{
    if (auto sink = CurrentTestSink()) {
        (*sink)(type, line);
        return;
    }
    if (!JournalIsThere()) {
        WriteToStandardError(line, identifier);
        return;
    }
    int priority = type == EntryType::Error ? LOG_ERR : LOG_NOTICE;
    // The result is not looked at: a journal that does not take the line
    // has it dropped.
    sd_journal_send("MESSAGE=%s", line.c_str(), "PRIORITY=%i", priority,
                    "SYSLOG_IDENTIFIER=%s", identifier.c_str(), "CODE_FILE=%s", codeFile,
                    "CODE_LINE=%u", codeLine, nullptr);
}

void SystemLog::SetSinkForTesting(Sink sink)
{
    std::lock_guard lock(sinkMutex);
    testSink = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
}

} // namespace plat
