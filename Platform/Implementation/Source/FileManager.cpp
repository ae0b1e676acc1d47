/*
 * Answers whether a path names a directory, and removes a file, each reporting success as a bool.
 */
#include "FileManager.h"

#include <sys/stat.h>
#include <unistd.h>

namespace plat {

bool FileManager::IsDirectory(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileManager::RemoveFile(const std::string& path)
{
    return unlink(path.c_str()) == 0;
}

} // namespace plat
