#include "MessagePortLocation.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "FileSystemRoot.h"

namespace plat {
namespace {

bool Exists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool IsPrivateFolder(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

std::optional<std::string> SocketFolder(FolderUse use)
{
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir && *runtimeDir)
        return *runtimeDir == '/' ? std::optional<std::string>(runtimeDir) : std::nullopt;

    std::string uid = std::to_string(geteuid());
    std::string runUser = FileSystemRoot::Resolve("/run/user/" + uid);
    if (Exists(runUser))
        return runUser;

    std::string fallback = FileSystemRoot::Resolve("/tmp/pellion-runtime-" + uid);
    if (use == FolderUse::Create)
        mkdir(fallback.c_str(), 0700);
    return fallback;
}

} // namespace

std::optional<std::string> MessagePortSocketPath(const std::string& name, FolderUse use)
{
    // A name is one path component inside the folder, never a way out of it.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return std::nullopt;
    std::optional<std::string> folder = SocketFolder(use);
    if (!folder || !IsPrivateFolder(*folder))
        return std::nullopt;
    return *folder + "/" + name;
}

} // namespace plat
