#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

/// An open file, closed when the object goes. Operations report failure by
/// their result; none of them raises.
class FileHandle {
public:
    /// Creates the file at `path`, which must not exist yet in any form (a
    /// symbolic link there counts as existing), open for reading and writing.
    /// Nothing when the file exists or cannot be created.
    static std::unique_ptr<FileHandle> CreateExclusive(const std::string& path, uint32_t permissions);
    /// Opens the existing file at `path` for reading and writing, positioned at
    /// its start. A symbolic link at `path` is not followed: nothing then.
    static std::unique_ptr<FileHandle> OpenForUpdating(const std::string& path);

    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    /// Moves to the end; gives the end offset, which is the file's size.
    std::optional<uint64_t> SeekToEnd();
    /// Cuts the file to `size` bytes and moves to that offset.
    bool Truncate(uint64_t size);
    /// Writes all of `bytes` at the current position.
    bool Write(std::string_view bytes);
    /// Flushes the file's data to the disk.
    bool Synchronize();
    /// Closes the file now; later operations fail.
    bool Close();

private:
    explicit FileHandle(int descriptor) : descriptor_(descriptor) {}

    int descriptor_;
};

} // namespace plat
