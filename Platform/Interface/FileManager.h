#pragma once

#include <string>

namespace plat {

/// Questions and changes about paths, as opposed to open files (FileHandle).
class FileManager {
public:
    FileManager() = delete;

    /// Something exists at `path` and is a directory (a link to one counts).
    static bool IsDirectory(const std::string& path);
    /// Deletes the file at `path` (a link itself, not its target).
    static bool RemoveFile(const std::string& path);
};

} // namespace plat
