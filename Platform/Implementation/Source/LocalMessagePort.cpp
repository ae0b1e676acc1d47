#include "LocalMessagePort.h"

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/uio.h>
#include <sys/un.h>

#include "MessagePortWire.h"
#include "OpenFileLimit.h"

namespace plat {
namespace {

constexpr size_t kMaxPacketSize = wire::kMessageNumberSize + MessagePort::kMaxMessageSize;
// After a failed accept, accepting is tried again this long after: four
// wake-ups a second at most, and a requester waits no longer once the cause
// has passed.
constexpr long kAcceptRetryNanoseconds = 250'000'000;

std::optional<sockaddr_un> SocketAddress(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// A socket file left behind by a port that is gone; anything else at the path
// is not ours to remove.
bool RemoveStaleSocket(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISSOCK(info.st_mode) && unlink(path.c_str()) == 0;
}

// Drops the next packet unread; false when none is left. An empty packet
// reads as 0 bytes, as the end of the queue does, but only a packet carries
// its sender's credentials (SO_PASSCRED).
bool DropOnePacket(int connection)
{
    alignas(cmsghdr) std::array<uint8_t, CMSG_SPACE(sizeof(ucred))> credentials;
    msghdr packet {};
    packet.msg_control = credentials.data();
    packet.msg_controllen = credentials.size();
    ssize_t size = recvmsg(connection, &packet, MSG_DONTWAIT | MSG_TRUNC);
    return size > 0 || (size == 0 && packet.msg_controllen > 0);
}

// A connection closed with packets still unread reaches its peer as a reset
// (ECONNRESET), not as the end of file a requester waits for. So no further
// packet is let in, those that wait are dropped unread, and then it closes.
void CloseAsEndOfFile(int connection)
{
    shutdown(connection, SHUT_RD);
    int on = 1;
    setsockopt(connection, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    while (DropOnePacket(connection)) {
    }
    close(connection);
}

// The peer has closed its socket (or shut it both ways): no reply can reach it.
bool HasHungUp(int connection)
{
    pollfd state {connection, 0, 0};
    return poll(&state, 1, 0) == 1 && (state.revents & POLLHUP);
}

// Nothing is queued any more (taken by another, or gone before it was
// accepted), or a signal came: the listener wakes the loop again only for a
// new connection.
bool IsPassingAcceptFailure(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED;
}

bool IsPeerOfThisUser(int connection)
{
    ucred peer {};
    socklen_t length = sizeof peer;
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    return peer.uid == geteuid();
}

} // namespace

std::shared_ptr<LocalMessagePort> LocalMessagePort::Create(const std::string& socketPath, mode_t socketMode,
                                                           MessagePort::Callback callback)
{
    auto port = std::make_shared<LocalMessagePort>(std::move(callback), socketPath);
    if (!port->Lock() || !port->MakeRetryTimer() || !port->Listen(socketMode))
        return nullptr;
    port->SetConnectionCap();
    return port;
}

LocalMessagePort::LocalMessagePort(MessagePort::Callback callback, std::string socketPath)
    : callback_(std::move(callback))
    , socketPath_(std::move(socketPath))
    , packet_(std::make_unique_for_overwrite<uint8_t[]>(kMaxPacketSize + 1))
{
}

LocalMessagePort::~LocalMessagePort()
{
    Invalidate();
}

// The lock file beside the socket is held for as long as the port serves: a
// second port on the same name, in this process or another, fails here, and a
// socket file without a holder is stale.
bool LocalMessagePort::Lock()
{
    lock_.Reset(open((socketPath_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    return lock_.IsValid() && flock(lock_.Get(), LOCK_EX | LOCK_NB) == 0;
}

// Made with the port: once out of descriptors, none is left to make it.
bool LocalMessagePort::MakeRetryTimer()
{
    retryTimer_.Reset(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK));
    return retryTimer_.IsValid();
}

bool LocalMessagePort::Listen(mode_t socketMode)
{
    std::optional<sockaddr_un> address = SocketAddress(socketPath_);
    if (!address || !RemoveStaleSocket(socketPath_))
        return false;
    listener_.Reset(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener_.IsValid())
        return false;
    if (bind(listener_.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        return false;
    struct stat info {};
    // Nobody can connect before listen(), so the mode is final before the first peer comes.
    if (chmod(socketPath_.c_str(), socketMode) != 0 || lstat(socketPath_.c_str(), &info) != 0)
        return false;
    socketInode_ = info.st_ino;
    socketDevice_ = info.st_dev;
    return listen(listener_.Get(), SOMAXCONN) == 0;
}

// Connections are held in what the process's limit leaves beyond the
// descriptors it holds now and the reserve; a process kept to fewer still
// serves one at a time.
void LocalMessagePort::SetConnectionCap()
{
    const uint64_t needed = OpenFileLimit::InUse() + MessagePort::kReservedDescriptors;
    const uint64_t limit = OpenFileLimit::Current();
    maxConnections_ = limit > needed ? limit - needed : 1;
}

// Whatever the port has open is watched; a connection that cannot be is
// closed, and the room it leaves is used to accept.
void LocalMessagePort::Schedule(Watcher& watcher)
{
    std::lock_guard lock(mutex_);
    watcher_ = &watcher;
    if (!listener_.IsValid())
        return;
    watcher.Watch(retryTimer_.Get());
    for (auto connection = connections_.begin(); connection != connections_.end();) {
        if (watcher.Watch(*connection)) {
            ++connection;
            continue;
        }
        CloseAsEndOfFile(*connection);
        connection = connections_.erase(connection);
    }
    if (acceptingPaused_)
        ResumeAcceptingLocked();
    else
        watcher.Watch(listener_.Get());
}

void LocalMessagePort::Cancel()
{
    std::lock_guard lock(mutex_);
    if (listener_.IsValid()) {
        UnwatchLocked(listener_.Get());
        UnwatchLocked(retryTimer_.Get());
    }
    for (int connection : connections_)
        UnwatchLocked(connection);
    watcher_ = nullptr;
}

void LocalMessagePort::Perform(int fd)
{
    std::optional<Request> request;
    {
        std::lock_guard lock(mutex_);
        if (!valid_)
            return;
        if (fd == listener_.Get()) {
            AcceptOneLocked();
            return;
        }
        if (fd == retryTimer_.Get()) {
            RetryAcceptingLocked();
            return;
        }
        // A readiness seen before the connection was closed.
        if (!connections_.contains(fd))
            return;
        // Its request would get a dialog whose answer goes nowhere.
        if (HasHungUp(fd)) {
            CloseConnectionLocked(fd);
            return;
        }
        request = ReceiveRequestLocked(fd);
        if (!request)
            return;
        serving_ = request->connection;
    }
    Answer(*request);
}

void LocalMessagePort::AcceptOneLocked()
{
    // A readiness seen before accepting paused.
    if (acceptingPaused_)
        return;
    UniqueFd connection(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!connection.IsValid()) {
        // Out of descriptors or memory, denied by a security module, a
        // protocol error: the connection stays queued and the listener
        // readable. Watched, it would wake the loop at once, again and again.
        // Unwatched, it needs the timer: the port may hold no connection whose
        // close would watch it again.
        if (!IsPassingAcceptFailure(errno)) {
            PauseAcceptingLocked();
            RetryAcceptingLaterLocked();
        }
        return;
    }
    // A process of another user gets no answer: its connection is closed unread.
    if (!IsPeerOfThisUser(connection.Get()))
        return;
    // Not scheduled any more: it is watched when the port is scheduled again.
    if (watcher_ && !watcher_->Watch(connection.Get()))
        return;
    connections_.insert(connection.Release());
    if (connections_.size() >= maxConnections_)
        PauseAcceptingLocked();
}

// Connections beyond the cap wait in the listen backlog, costing the process
// no descriptor, until one of those it holds closes.
void LocalMessagePort::PauseAcceptingLocked()
{
    acceptingPaused_ = true;
    UnwatchLocked(listener_.Get());
}

void LocalMessagePort::ResumeAcceptingLocked()
{
    if (!acceptingPaused_ || !listener_.IsValid() || connections_.size() >= maxConnections_)
        return;
    acceptingPaused_ = false;
    if (watcher_)
        watcher_->Watch(listener_.Get());
}

void LocalMessagePort::RetryAcceptingLaterLocked()
{
    const itimerspec once {{0, 0}, {0, kAcceptRetryNanoseconds}};
    timerfd_settime(retryTimer_.Get(), 0, &once, nullptr);
}

// Tried at once, not left to the listener's next wake-up: while accepting
// still fails, each try costs the loop one wake-up.
void LocalMessagePort::RetryAcceptingLocked()
{
    uint64_t expirations;
    [[maybe_unused]] ssize_t read = ::read(retryTimer_.Get(), &expirations, sizeof expirations);
    ResumeAcceptingLocked();
    AcceptOneLocked();
}

// The next request of `connection`, or nothing when there is none to answer:
// the peer is gone, or the packet is malformed and has had its answer. One
// receive: a larger packet is cut to the buffer and the rest dropped from the
// socket's queue, and MSG_TRUNC still tells its whole length.
std::optional<LocalMessagePort::Request> LocalMessagePort::ReceiveRequestLocked(int connection)
{
    ssize_t size = recv(connection, packet_.get(), kMaxPacketSize + 1, MSG_TRUNC | MSG_DONTWAIT);
    if (size < 0 && (errno == EAGAIN || errno == EINTR))
        return std::nullopt;
    // A packet of zero bytes cannot be told from the end of the connection.
    if (size <= 0) {
        CloseConnectionLocked(connection);
        return std::nullopt;
    }
    auto length = static_cast<size_t>(size);
    if (length > kMaxPacketSize || length < wire::kMessageNumberSize) {
        SendReplyLocked(connection, std::nullopt);
        return std::nullopt;
    }
    return Request {connection, std::span<const uint8_t>(packet_.get(), length)};
}

void LocalMessagePort::Answer(const Request& request)
{
    MessagePort::Reply reply = callback_(wire::DecodeMessageNumber(request.packet),
                                         request.packet.subspan(wire::kMessageNumberSize));
    std::lock_guard lock(mutex_);
    serving_ = -1;
    if (valid_)
        SendReplyLocked(request.connection, reply);
    else
        CloseAsEndOfFile(request.connection);
}

void LocalMessagePort::SendReplyLocked(int connection, const MessagePort::Reply& reply)
{
    uint8_t kind = reply ? wire::kReplyData : wire::kNoReplyData;
    // The kind and the data leave as one packet without being copied together.
    std::array<iovec, 2> parts {{{&kind, 1}, {}}};
    if (reply)
        parts[1] = {const_cast<uint8_t*>(reply->data()), reply->size()};
    msghdr packet {};
    packet.msg_iov = parts.data();
    packet.msg_iovlen = reply ? 2 : 1;
    // A requester that went away, or that does not read its replies, costs
    // only its own connection: no SIGPIPE, and the server never blocks here.
    ssize_t sent = sendmsg(connection, &packet, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent != static_cast<ssize_t>(1 + (reply ? reply->size() : 0)))
        CloseConnectionLocked(connection);
}

void LocalMessagePort::CloseConnectionLocked(int connection)
{
    if (connections_.erase(connection) == 0)
        return;
    UnwatchLocked(connection);
    CloseAsEndOfFile(connection);
    ResumeAcceptingLocked();
}

// Before the descriptor is closed: a copy of it that lives on elsewhere must
// not keep it in the run loop's wait.
void LocalMessagePort::UnwatchLocked(int fd)
{
    if (watcher_)
        watcher_->Unwatch(fd);
}

void LocalMessagePort::Invalidate()
{
    std::lock_guard lock(mutex_);
    if (!valid_)
        return;
    valid_ = false;
    RemoveSocketFileLocked();
    if (listener_.IsValid()) {
        UnwatchLocked(listener_.Get());
        UnwatchLocked(retryTimer_.Get());
        CloseWaitingConnectionsLocked();
    }
    for (int connection : connections_) {
        UnwatchLocked(connection);
        // The connection being answered is closed once its callback returns.
        if (connection == serving_)
            shutdown(connection, SHUT_RDWR);
        else
            CloseAsEndOfFile(connection);
    }
    connections_.clear();
    listener_.Reset();
    retryTimer_.Reset();
    lock_.Reset();
}

// Closing the listener would reset the connections still waiting to be
// accepted; accepted first, they are closed as the others are. New peers are
// refused from here on.
void LocalMessagePort::CloseWaitingConnectionsLocked()
{
    shutdown(listener_.Get(), SHUT_RD);
    for (;;) {
        int connection = accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        CloseAsEndOfFile(connection);
    }
}

void LocalMessagePort::RemoveSocketFileLocked()
{
    struct stat info {};
    if (listener_.IsValid() && lstat(socketPath_.c_str(), &info) == 0 && info.st_ino == socketInode_
        && info.st_dev == socketDevice_)
        unlink(socketPath_.c_str());
}

bool LocalMessagePort::IsValid()
{
    std::lock_guard lock(mutex_);
    return valid_;
}

} // namespace plat
