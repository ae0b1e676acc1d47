#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plat {
class FileHandle;
}

/// A lock between threads and processes: holding it means having created the
/// file at its path exclusively; releasing it deletes that file again.
class MACC_LockFile {
public:
    /// Tries to create the file at `name` exclusively, again after each pause
    /// of one second while fewer than `timeout` seconds have passed (at least
    /// once). Gives the held lock, or nothing when the time-out passed.
    static std::unique_ptr<MACC_LockFile> LockWithFileName(const std::string& name, int32_t timeout);

    /// Closing a held lock without Unlock leaves its file, and the lock taken,
    /// until the file is deleted by other means.
    ~MACC_LockFile();
    MACC_LockFile(const MACC_LockFile&) = delete;
    MACC_LockFile& operator=(const MACC_LockFile&) = delete;

    /// Deletes the lock file when this object holds the lock; otherwise does
    /// nothing, so it never deletes a file someone else created.
    void Unlock();

private:
    MACC_LockFile(std::string name, std::unique_ptr<plat::FileHandle> file);

    std::string name_;
    /// The created lock file while the lock is held; null afterwards.
    std::unique_ptr<plat::FileHandle> file_;
};
