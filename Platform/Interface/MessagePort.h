#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "RunLoopSource.h"

namespace plat {

class LocalMessagePort;

/// A local message port: other processes of the same user send it messages by
/// name and wait for its reply. It is a Unix-domain SOCK_SEQPACKET socket named
/// after the port in the user's runtime folder; the folder must be the user's
/// alone, the socket is made 0600, and a peer of another user is dropped
/// unanswered. Messages of all connections are served one at a time on the
/// thread whose run loop holds the port's source. The packets are described in
/// docs/wire-protocol.md.
class MessagePort {
public:
    /// What a message gets back: reply data, or nothing for "no reply data".
    using Reply = std::optional<std::vector<uint8_t>>;
    using Callback = std::function<Reply(int32_t messageNumber, std::span<const uint8_t> data)>;

    /// Larger messages are refused unread and get "no reply data".
    static constexpr size_t kMaxMessageSize = 64 * 1024;

    /// Descriptors a port leaves free beyond those its process holds once the
    /// port is made: for the serving thread's run loop (2), the status item
    /// and the toolkit's windows (2 at most for a dialog under X: the icon
    /// theme's cache, a plug-in being loaded). The rest is margin, for a
    /// desktop session's input method and buses.
    static constexpr size_t kReservedDescriptors = 32;

    /// Registers `name`. Nothing when a live port already serves the name, the
    /// runtime folder is missing or not private, or the socket cannot be made;
    /// a socket file left by a port that is gone is replaced.
    static std::unique_ptr<MessagePort> CreateLocal(const std::string& name, Callback callback);
    /// Test-only: a port at `socketPath` with the file mode `socketMode`, in a
    /// folder that is not checked.
    static std::unique_ptr<MessagePort> CreateLocalAtPathForTesting(const std::string& socketPath,
                                                                    unsigned socketMode, Callback callback);

    explicit MessagePort(std::shared_ptr<LocalMessagePort> port);
    /// Invalidates the port.
    ~MessagePort();
    MessagePort(const MessagePort&) = delete;
    MessagePort& operator=(const MessagePort&) = delete;

    /// The source through which the port's messages reach a run loop; the same
    /// source on every call.
    std::shared_ptr<RunLoopSource> CreateRunLoopSource() const;
    /// Delivers no further message, closes every connection (their requesters
    /// learn that the port is gone) and frees the name.
    void Invalidate();
    bool IsValid() const;
    /// How many connections the port holds open at once: the process's limit
    /// of open descriptors (RLIMIT_NOFILE) less those it held when the port was
    /// made and the reserve, at least one. Requesters beyond the cap wait in
    /// the listen backlog until a held connection closes.
    size_t MaxConnections() const;

private:
    std::shared_ptr<LocalMessagePort> port_;
};

} // namespace plat
