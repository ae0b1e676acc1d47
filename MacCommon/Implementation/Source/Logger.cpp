#include "MACC_Logger.h"

#include "MACC_DateTime.h"
#include "MACC_Exception.h"
#include "MACC_LockFile.h"

#include "FileHandle.h"
#include "FileManager.h"
#include "FileSystemRoot.h"
#include "ProcessInfo.h"
#include "SystemLog.h"

#include <atomic>

namespace {

constexpr const char* kLogDirectory = "/Library/Logs/rq harvelt";
constexpr const char* kUnknownComponent = "Unknown";
constexpr int32_t kLockTimeout = 3;
constexpr uint64_t kMaxLogFileSize = 5000000;
constexpr uint32_t kLogFilePermissions = 0666;

std::atomic<const char*> componentName { nullptr };
std::atomic<bool> writeToFile { false };

const char* LevelText(int32_t level)
{
    static constexpr const char* kTexts[] = { "INFO", "WARN", "ERROR", "DEBUG" };
    // Unsigned, so negative levels fall outside too.
    auto index = static_cast<uint32_t>(level);
    return index < std::size(kTexts) ? kTexts[index] : "UNK";
}

// What one line says, apart from its target's format.
struct LineParts {
    const char* levelText;
    std::string component;
    std::string processName;
    bool componentIsProcess;
    const char* sourcePath;
    uint32_t sourceLine;
    int32_t processId;
    uint64_t threadId;
    const std::string& message;
};

std::string SystemLogLine(const LineParts& p)
{
    if (p.componentIsProcess)
        return plat::Format("[%s @ %s,%u %X,%llX] %@", p.levelText, p.sourcePath, p.sourceLine,
                            p.processId, p.threadId, p.message);
    return plat::Format("[%s @ %@ %s,%u %X,%llX] %@", p.levelText, p.component, p.sourcePath,
                        p.sourceLine, p.processId, p.threadId, p.message);
}

std::string FileLine(const LineParts& p, const std::string& timeStamp)
{
    if (p.componentIsProcess)
        return plat::Format("[%@ %s @ %@ %s,%u %X,%llX] %@\n", timeStamp, p.levelText, p.component,
                            p.sourcePath, p.sourceLine, p.processId, p.threadId, p.message);
    return plat::Format("[%@ %s @ %@,%@ %s,%u %X,%llX] %@\n", timeStamp, p.levelText, p.processName,
                        p.component, p.sourcePath, p.sourceLine, p.processId, p.threadId, p.message);
}

std::string BaseName(const LineParts& p)
{
    if (p.componentIsProcess)
        return p.component;
    return plat::Format("%@_%@", p.processName, p.component);
}

// Releases the lock however the append ends.
class UnlockAtExit {
public:
    explicit UnlockAtExit(MACC_LockFile& lock) : lock_(lock) {}
    ~UnlockAtExit() { lock_.Unlock(); }
    UnlockAtExit(const UnlockAtExit&) = delete;
    UnlockAtExit& operator=(const UnlockAtExit&) = delete;

private:
    MACC_LockFile& lock_;
};

// Runs while the lock is held. Any failure costs only this line's file copy.
void AppendToLogFile(const std::string& path, const std::string& line)
{
    // Creates the file only when nothing is there; an existing file stays.
    plat::FileHandle::CreateExclusive(path, kLogFilePermissions);
    // A link planted at the log path is not followed, so it cannot redirect
    // the writes into another file.
    auto file = plat::FileHandle::OpenForUpdating(path);
    if (!file)
        return;
    auto size = file->SeekToEnd();
    if (!size)
        return;
    if (*size > kMaxLogFileSize && !file->Truncate(0))
        return;
    // The bytes up to the first NUL, as a C string would end.
    std::string_view bytes(line.c_str());
    if (file->Write(bytes))
        file->Synchronize();
    file->Close();
}

void WriteFileLine(const LineParts& parts)
{
    // Taken before the directory test and the lock: a line that waits keeps it.
    std::string line = FileLine(parts, MACC_GetCurrentDateTimeStr());
    std::string directory = plat::FileSystemRoot::Resolve(kLogDirectory);
    if (!plat::FileManager::IsDirectory(directory))
        return;
    std::string baseName = BaseName(parts);
    auto lock = MACC_LockFile::LockWithFileName(plat::Format("%@/%@.lock", directory, baseName), kLockTimeout);
    if (!lock)
        return;
    UnlockAtExit unlock(*lock);
    AppendToLogFile(plat::Format("%@/%@.log", directory, baseName), line);
}

} // namespace

void MACC_Logger::SetComponentName(const char* name)
{
    componentName.exchange(name);
}

void MACC_Logger::SetWriteToFile(bool enabled)
{
    writeToFile.exchange(enabled);
}

void MACC_Logger::LogMessage(int32_t level, const char* srcFileName, uint32_t srcFileLine,
                             const std::string& message)
{
    // Each setting is read once, so a line is consistent even while another
    // thread changes them.
    const char* name = componentName.load();
    const bool toFile = writeToFile.load();

    std::string component = name ? name : kUnknownComponent;
    std::string processName = plat::ProcessInfo::ProcessName();
    const bool componentIsProcess = component == processName;
    LineParts parts { LevelText(level), std::move(component), std::move(processName), componentIsProcess,
                      MACC_GetCompactSrcFileName(srcFileName), srcFileLine,
                      plat::ProcessInfo::ProcessIdentifier(), plat::ProcessInfo::CurrentThreadIdentifier(),
                      message };

    auto entryType = level == MACC_LOG_ERROR ? plat::SystemLog::EntryType::Error : plat::SystemLog::EntryType::Default;
    plat::SystemLog::Write(entryType, SystemLogLine(parts), parts.component, srcFileName, srcFileLine);
    if (toFile)
        WriteFileLine(parts);
}
