#include "SystemLog.h"

// Our own source position goes into CODE_FILE and CODE_LINE, not this file's.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include <memory>
#include <mutex>
#include <syslog.h>

namespace plat {
namespace {

std::mutex sinkMutex;
std::shared_ptr<const SystemLog::Sink> testSink;

std::shared_ptr<const SystemLog::Sink> CurrentTestSink()
{
    std::lock_guard lock(sinkMutex);
    return testSink;
}

} // namespace

void SystemLog::Write(EntryType type, const std::string& line, const std::string& identifier,
                      const char* codeFile, unsigned codeLine)
{
    if (auto sink = CurrentTestSink()) {
        (*sink)(type, line);
        return;
    }
    int priority = type == EntryType::Error ? LOG_ERR : LOG_NOTICE;
    // The result is not looked at: without a journal the line is dropped.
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
