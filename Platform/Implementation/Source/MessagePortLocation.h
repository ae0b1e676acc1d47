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

/// Where a requester looks for the port `name`: the socket path, which may
/// not exist yet, or why the runtime folder (or the name) is refused.
struct MessagePortLookup {
    std::string socketPath;
    std::string refusal; ///< for a person to read; empty unless refused
};
MessagePortLookup LookUpMessagePort(const std::string& name);

} // namespace plat
