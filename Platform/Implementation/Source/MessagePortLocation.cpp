/*
 * Decides where a message port's socket lives and whether that folder may be used. SocketFolder
 * takes XDG_RUNTIME_DIR, else /run/user/<uid>, else a per-uid folder under /tmp that only the
 * creating side makes. FolderRefusal then demands a real directory owned by the effective user,
 * with no group or other permission bits. The owner's path, MessagePortSocketPath, checks the
 * folder at once. The requester instead splits the look-up (LookUpMessagePort) from the check
 * (RequesterFolderRefusal), which it runs later when connecting.
 */
#include "MessagePortLocation.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "FileSystemRoot.h"

namespace plat {
namespace {

bool Exists(const std::string& path)
{
    struct stat info {};
    // lstat rather than stat: a symbolic link counts as existing, even a dangling one, and is not
    // followed.
    return lstat(path.c_str(), &info) == 0;
}

bool IsFileName(const std::string& name)
{
    // Refusing empty, ".", ".." and any slash keeps folder + "/" + name exactly one level inside
    // the folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string OctalMode(mode_t mode)
{
    char text[8];
    // Masking with 07777 keeps the permission and setuid, setgid and sticky bits, so 040755 prints
    // as "755"; eight bytes hold the at most four digits and the terminator.
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(mode & 07777));
    return text;
}

/// Why `path` may not hold a socket, for a person to read; nothing when it is
/// a real directory of the user's, closed to everyone else.
std::optional<std::string> FolderRefusal(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return "the runtime folder " + path + " cannot be read: " + std::strerror(errno);
    // Tested on the lstat result, so a link is refused before its target's type or owner is looked
    // at.
    if (S_ISLNK(info.st_mode))
        return "the runtime folder " + path + " is a symbolic link";
    if (!S_ISDIR(info.st_mode))
        return "the runtime folder " + path + " is not a directory";
    if (info.st_uid != geteuid())
        return "the runtime folder " + path + " belongs to uid " + std::to_string(info.st_uid) + ", not to uid " +
               std::to_string(geteuid());
    // 077 covers every group and other bit: mode 0711 leaves 011 here and is refused, while 0700
    // leaves 0 and passes.
    if ((info.st_mode & 077) != 0)
        return "the runtime folder " + path + " is open to group or others (mode " + OctalMode(info.st_mode) +
               ", where 700 is needed)";
    return std::nullopt;
}

/// The runtime folder, or why there is none.
struct Folder {
    std::string path;
    std::string refusal;
};

Folder SocketFolder(FolderUse use)
{
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir && *runtimeDir) {
        if (*runtimeDir != '/')
            return {"", "XDG_RUNTIME_DIR (" + std::string(runtimeDir) + ") is not an absolute path"};
        // Used as given, without FileSystemRoot::Resolve, unlike the two fallbacks below.
        return {runtimeDir, ""};
    }

    std::string uid = std::to_string(geteuid());
    std::string runUser = FileSystemRoot::Resolve("/run/user/" + uid);
    if (Exists(runUser))
        return {runUser, ""};

    std::string fallback = FileSystemRoot::Resolve("/tmp/pellion-runtime-" + uid);
    if (use == FolderUse::Create)
        mkdir(fallback.c_str(), 0700);
    return {fallback, ""};
}

} // namespace

std::optional<std::string> MessagePortSocketPath(const std::string& name, FolderUse use)
{
    // A name is one path component inside the folder, never a way out of it.
    if (!IsFileName(name))
        return std::nullopt;
    Folder folder = SocketFolder(use);
    // The refusal's text is dropped on this path; only LookUpMessagePort passes a reason on.
    if (!folder.refusal.empty() || FolderRefusal(folder.path))
        return std::nullopt;
    return folder.path + "/" + name;
}

MessagePortLookup LookUpMessagePort(const std::string& name)
{
    if (!IsFileName(name))
        return {"", "", "the port name \"" + name + "\" is not a single file name"};
    Folder folder = SocketFolder(FolderUse::Find);
    if (!folder.refusal.empty())
        return {"", "", folder.refusal};
    return {folder.path, folder.path + "/" + name, ""};
}

std::optional<std::string> RequesterFolderRefusal(const std::string& folder)
{
    // Exists uses lstat, so a dangling link counts as present and is then refused by FolderRefusal
    // as a link.
    if (!Exists(folder))
        return std::nullopt;
    return FolderRefusal(folder);
}

} // namespace plat
