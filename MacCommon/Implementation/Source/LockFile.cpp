#include "MACC_LockFile.h"

#include "FileHandle.h"
#include "FileManager.h"
#include "MediaTime.h"

#include <chrono>
#include <thread>

namespace {

constexpr std::chrono::duration<double> kPause { 1.0 };
// Nobody reads or writes the lock file; only its existence counts.
constexpr uint32_t kLockFilePermissions = 0600;

} // namespace

MACC_LockFile::MACC_LockFile(std::string name, std::unique_ptr<plat::FileHandle> file)
    : name_(std::move(name)), file_(std::move(file))
{
}

MACC_LockFile::~MACC_LockFile() = default;

std::unique_ptr<MACC_LockFile> MACC_LockFile::LockWithFileName(const std::string& name, int32_t timeout)
{
    const double start = plat::CurrentMediaTime();
    const auto limit = static_cast<double>(timeout);
    while (true) {
        // Every failure counts as busy: an existing file, a missing or
        // read-only directory, too many open files.
        if (auto file = plat::FileHandle::CreateExclusive(name, kLockFilePermissions))
            return std::unique_ptr<MACC_LockFile>(new MACC_LockFile(name, std::move(file)));
        // No wake-up on release: a waiter sees it at its next attempt.
        std::this_thread::sleep_for(kPause);
        if (!(limit > plat::CurrentMediaTime() - start))
            return nullptr;
    }
}

void MACC_LockFile::Unlock()
{
    if (!file_)
        return;
    file_.reset();
    plat::FileManager::RemoveFile(name_);
}
