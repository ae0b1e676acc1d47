// One log line as the agent logs at launch and shut-down: to the system log,
// here a captured sink, with file logging off.

#include "MACC_Logger.h"

#include "SystemLog.h"

#include <benchmark/benchmark.h>

namespace {

// Takes every entry instead of the journal while it lives.
class CapturedSystemLog {
public:
    CapturedSystemLog()
    {
        plat::SystemLog::SetSinkForTesting(
            [this](plat::SystemLog::EntryType, const std::string& line) { bytes_ += line.size(); });
    }
    ~CapturedSystemLog() { plat::SystemLog::SetSinkForTesting({}); }
    CapturedSystemLog(const CapturedSystemLog&) = delete;
    CapturedSystemLog& operator=(const CapturedSystemLog&) = delete;

    size_t Bytes() const { return bytes_; }

private:
    size_t bytes_ = 0;
};

void BM_LogLine_Plain(benchmark::State& state)
{
    CapturedSystemLog log;
    MACC_Logger::SetComponentName("Corvane");
    MACC_Logger::SetWriteToFile(false);
    for (auto _ : state)
        MACC_LOG(MACC_LOG_INFO, "IPC server setup complete");
    benchmark::DoNotOptimize(log.Bytes());
}
BENCHMARK(BM_LogLine_Plain);

void BM_LogLine_Formatted(benchmark::State& state)
{
    CapturedSystemLog log;
    MACC_Logger::SetComponentName("Corvane");
    MACC_Logger::SetWriteToFile(false);
    for (auto _ : state)
        MACC_LOG(MACC_LOG_INFO, "Corvane launched (build info: %s, %s)", __DATE__, __TIME__);
    benchmark::DoNotOptimize(log.Bytes());
}
BENCHMARK(BM_LogLine_Formatted);

} // namespace
