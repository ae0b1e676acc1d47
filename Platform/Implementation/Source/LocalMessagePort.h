#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>

#include <sys/types.h>

#include "MessagePort.h"
#include "RunLoopSource.h"
#include "UniqueFd.h"

namespace plat {

/// The serving side of a MessagePort, and its run-loop source. The run loop
/// holds it while it performs, so it outlives a MessagePort that is dropped
/// while a message is being answered.
///
/// The listening socket and every connection are watched by the run loop the
/// source is added to, in the loop's one wait, and each Perform serves the one
/// descriptor that is ready. A message is received into a buffer the port
/// keeps, so serving allocates nothing of its own.
///
/// It holds at most MaxConnections() connections: at the cap the
/// listener is not watched, and it is again when a connection closes. When
/// accepting fails and leaves the connection queued (out of descriptors, a
/// denial), it is not watched either, and accepting is tried again after a
/// pause.
///
/// Every descriptor is used, watched and closed under the mutex, except while
/// the callback runs: then the connection being served stays open until the
/// callback has returned, so Invalidate never waits for a callback.
class LocalMessagePort final : public RunLoopSource {
public:
    /// Binds and listens at `socketPath`; nothing when a live port holds the
    /// name or the socket cannot be made.
    static std::shared_ptr<LocalMessagePort> Create(const std::string& socketPath, mode_t socketMode,
                                                    MessagePort::Callback callback);

    LocalMessagePort(MessagePort::Callback callback, std::string socketPath);
    ~LocalMessagePort() override;
    LocalMessagePort(const LocalMessagePort&) = delete;
    LocalMessagePort& operator=(const LocalMessagePort&) = delete;

    void Schedule(Watcher& watcher) override;
    void Cancel() override;
    /// Accepts one connection, or answers one message of the connection `fd`.
    void Perform(int fd) override;

    void Invalidate();
    bool IsValid();
    size_t MaxConnections() const { return maxConnections_; }

private:
    struct Request {
        int connection;
        std::span<const uint8_t> packet;
    };

    bool Lock();
    bool MakeRetryTimer();
    bool Listen(mode_t socketMode);
    void SetConnectionCap();
    void AcceptOneLocked();
    void PauseAcceptingLocked();
    void ResumeAcceptingLocked();
    void RetryAcceptingLaterLocked();
    void RetryAcceptingLocked();
    void CloseWaitingConnectionsLocked();
    std::optional<Request> ReceiveRequestLocked(int connection);
    void Answer(const Request& request);
    void SendReplyLocked(int connection, const MessagePort::Reply& reply);
    void CloseConnectionLocked(int connection);
    void UnwatchLocked(int fd);
    void RemoveSocketFileLocked();

    const MessagePort::Callback callback_;
    const std::string socketPath_;
    // Set once the port's own descriptors are open, before it is scheduled.
    size_t maxConnections_ = 1;
    std::mutex mutex_;
    bool valid_ = true;
    UniqueFd lock_;
    UniqueFd listener_;
    // Readable when accepting is to be tried again after it failed.
    UniqueFd retryTimer_;
    // The socket file this port made; only that one is removed again.
    ino_t socketInode_ = 0;
    dev_t socketDevice_ = 0;
    std::set<int> connections_;
    // Not watching the listener: at the cap, or after a failed accept until the retry timer fires.
    bool acceptingPaused_ = false;
    // The connection whose message the callback is answering, or -1.
    int serving_ = -1;
    // The run loop's, from Schedule to Cancel.
    Watcher* watcher_ = nullptr;
    // The packet being served; one byte larger than the largest allowed, so a
    // packet that fills it is too large.
    std::unique_ptr<uint8_t[]> packet_;
};

} // namespace plat
