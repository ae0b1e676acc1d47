/*
 * Keeps one process-wide root directory, set at build time through PLAT_FILE_SYSTEM_ROOT or
 * changed by tests, and puts it in front of absolute paths; one mutex guards every read and write
 * of it.
 */
#include "FileSystemRoot.h"

#include <mutex>

#ifndef PLAT_FILE_SYSTEM_ROOT
#define PLAT_FILE_SYSTEM_ROOT "/"
#endif

namespace plat {
namespace {

std::mutex rootMutex;

std::string& Root()
{
    static std::string root = PLAT_FILE_SYSTEM_ROOT;
    return root;
}

std::string WithoutTrailingSlash(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string FileSystemRoot::Current()
{
    std::lock_guard lock(rootMutex);
    return Root();
}

std::string FileSystemRoot::Resolve(const std::string& absolutePath)
{
    // Trailing slashes go first: root "/" plus "/etc" gives "/etc", and "/opt/x/" plus "/a" gives
    // "/opt/x/a".
    return WithoutTrailingSlash(Current()) + absolutePath;
}

void FileSystemRoot::SetForTesting(const std::string& root)
{
    std::lock_guard lock(rootMutex);
    Root() = root;
}

} // namespace plat
