/*
 * Wraps a POSIX file descriptor for creating or reopening a file, then seeking, truncating,
 * writing in full, syncing and closing it. Both ways of opening set close-on-exec, and the
 * destructor closes the descriptor if Close has not already done so.
 */
#include "FileHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

std::unique_ptr<FileHandle> FileHandle::CreateExclusive(const std::string& path, uint32_t permissions)
{
    // O_EXCL also refuses a symbolic link at the path, dangling or not.
    int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(permissions));
    if (descriptor < 0)
        return nullptr;
    // The umask narrows the mode given to open; the caller's permissions are meant as they stand.
    fchmod(descriptor, static_cast<mode_t>(permissions));
    return std::unique_ptr<FileHandle>(new FileHandle(descriptor));
}

std::unique_ptr<FileHandle> FileHandle::OpenForUpdating(const std::string& path)
{
    // O_NOFOLLOW makes open fail when the last part of the path is a symbolic link.
    int descriptor = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    return std::unique_ptr<FileHandle>(new FileHandle(descriptor));
}

FileHandle::~FileHandle()
{
    Close();
}

std::optional<uint64_t> FileHandle::SeekToEnd()
{
    off_t end = lseek(descriptor_, 0, SEEK_END);
    if (end < 0)
        return std::nullopt;
    return static_cast<uint64_t>(end);
}

bool FileHandle::Truncate(uint64_t size)
{
    auto offset = static_cast<off_t>(size);
    // Seeking to the new size makes the next write continue at the end of the truncated file.
    return ftruncate(descriptor_, offset) == 0 && lseek(descriptor_, offset, SEEK_SET) == offset;
}

bool FileHandle::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = write(descriptor_, bytes.data(), bytes.size());
        // A write interrupted by a signal is retried.
        if (written < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as failure, so the loop cannot spin forever.
        if (written <= 0)
            return false;
        // A partial write drops what was written and loops for the rest.
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool FileHandle::Synchronize()
{
    return fsync(descriptor_) == 0;
}

bool FileHandle::Close()
{
    // An already closed handle returns false, which lets the destructor follow an explicit Close.
    if (descriptor_ < 0)
        return false;
    int result = close(descriptor_);
    // The descriptor is cleared whatever close returns, so it is never closed twice.
    descriptor_ = -1;
    return result == 0;
}

} // namespace plat
