#pragma once

#include <optional>
#include <string>

namespace plat {

enum class FolderUse { Find, Create };

/// The socket path of the port `name` for the effective user: in
/// $XDG_RUNTIME_DIR, else /run/user/<uid>, else /tmp/pellion-runtime-<uid>
/// (made with FolderUse::Create). Nothing when that folder is not a real
/// directory owned by the user and closed to everyone else: another user must
/// not be able to reach, replace or plant the socket.
std::optional<std::string> MessagePortSocketPath(const std::string& name, FolderUse use);

/// Where a requester looks for the port `name`: the runtime folder and the
/// socket path in it, which may not exist yet, or why the name or the folder's
/// setting is refused. The folder itself is checked when connecting
/// (RequesterFolderRefusal): it may appear, or change, after the look-up.
struct MessagePortLookup {
    std::string folder;
    std::string socketPath;
    std::string refusal; ///< for a person to read; empty unless refused
};
MessagePortLookup LookUpMessagePort(const std::string& name);

/// Why a requester must not connect to a socket in the runtime folder `folder`
/// now, for a person to read; nothing when the folder is sound, or not there
/// (it then holds no socket, and the connection says so).
std::optional<std::string> RequesterFolderRefusal(const std::string& folder);

} // namespace plat
