#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plat {

/// The requesting side of a MessagePort: sends one message at a time to a
/// local port of the same user and waits for its reply. It connects on the
/// first request; once that connection has failed or a request has timed out,
/// the remote port is invalid for good and a new one must be made.
class RemoteMessagePort {
public:
    enum class Status {
        ReplyData,       ///< the port answered with `data`
        NoReplyData,     ///< the port answered "no reply data"
        NoSuchPort,      ///< no live port serves the name
        FolderRefused,   ///< the runtime folder is open to others (or not the user's), or the socket in it is
                         ///< served by another user: nothing sent
        TimedOut,        ///< no reply within the time-out
        PortInvalidated, ///< the port went away, or this remote port is no longer usable
    };
    struct Result {
        Status status;
        std::vector<uint8_t> data;
    };

    /// The port `name` in the user's runtime folder (see MessagePort).
    static std::unique_ptr<RemoteMessagePort> Create(const std::string& name);
    /// Test-only: the port whose socket is at `socketPath`.
    static std::unique_ptr<RemoteMessagePort> CreateAtPathForTesting(const std::string& socketPath);

    /// The port at `socketPath` in `runtimeFolder`, which is checked at each
    /// connection (not at all when empty). With a refusal, the folder's setting
    /// is refused and nothing is connected to.
    RemoteMessagePort(std::string socketPath, std::string runtimeFolder, std::string folderRefusal = {});
    ~RemoteMessagePort();
    RemoteMessagePort(const RemoteMessagePort&) = delete;
    RemoteMessagePort& operator=(const RemoteMessagePort&) = delete;

    /// Sends `data` with `messageNumber` and waits at most `timeoutSeconds` for
    /// the whole exchange.
    Result SendRequest(int32_t messageNumber, std::span<const uint8_t> data, double timeoutSeconds);

    /// After NoSuchPort or FolderRefused, why, for a person to read: the
    /// connection's error with the socket path, what is wrong with the folder,
    /// or whose the socket is.
    const std::string& ConnectFailure() const { return connectFailure_; }

private:
    std::optional<Status> Connect(double deadline);
    std::optional<Status> ConnectSocket(double deadline);
    std::optional<std::string> FolderRefusal() const;
    Result Exchange(const std::vector<uint8_t>& packet, double deadline);
    std::optional<Status> Send(const std::vector<uint8_t>& packet, double deadline);
    Result Receive(double deadline);
    std::optional<Status> WaitUntil(short events, double deadline);

    std::string socketPath_;
    std::string runtimeFolder_;
    std::string folderRefusal_;
    std::string connectFailure_;
    int socket_ = -1;
    bool invalid_ = false;
};

} // namespace plat
