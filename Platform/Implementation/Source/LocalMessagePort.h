#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/types.h>

#include "MessagePort.h"
#include "RunLoopSource.h"
#include "UniqueFd.h"

namespace plat {

/// The serving side of a MessagePort, and its run-loop source. The run loop
/// holds it while it performs, so it outlives a MessagePort that is dropped
/// while a message is being answered.
///
/// Every descriptor is used and closed under the mutex, except while the
/// callback runs: then the connection being served stays open until the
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

    int FileDescriptor() const override { return epoll_.Get(); }
    /// Accepts one connection or answers one message.
    void Perform() override;

    void Invalidate();
    bool IsValid();

private:
    struct Request {
        int connection;
        std::vector<uint8_t> packet;
    };

    bool Lock();
    bool Listen(mode_t socketMode);
    void Watch(int fd);
    void AcceptOneLocked();
    std::optional<Request> ReceiveRequestLocked(int connection);
    void Answer(const Request& request);
    void SendReplyLocked(int connection, const MessagePort::Reply& reply);
    void CloseConnectionLocked(int connection);
    void RemoveSocketFileLocked();

    const MessagePort::Callback callback_;
    const std::string socketPath_;
    UniqueFd epoll_;
    std::mutex mutex_;
    bool valid_ = true;
    UniqueFd lock_;
    UniqueFd listener_;
    // The socket file this port made; only that one is removed again.
    ino_t socketInode_ = 0;
    dev_t socketDevice_ = 0;
    std::set<int> connections_;
    // The connection whose message the callback is answering, or -1.
    int serving_ = -1;
};

} // namespace plat
