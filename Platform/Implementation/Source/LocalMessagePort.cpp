#include "LocalMessagePort.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include "MessagePortWire.h"

namespace plat {
namespace {

constexpr size_t kMaxPacketSize = wire::kMessageNumberSize + MessagePort::kMaxMessageSize;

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
    if (!port->epoll_.IsValid() || !port->Lock() || !port->Listen(socketMode))
        return nullptr;
    return port;
}

LocalMessagePort::LocalMessagePort(MessagePort::Callback callback, std::string socketPath)
    : callback_(std::move(callback))
    , socketPath_(std::move(socketPath))
    , epoll_(epoll_create1(EPOLL_CLOEXEC))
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
    if (listen(listener_.Get(), SOMAXCONN) != 0)
        return false;
    Watch(listener_.Get());
    return true;
}

void LocalMessagePort::Watch(int fd)
{
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = fd;
    epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, fd, &event);
}

void LocalMessagePort::Perform()
{
    std::optional<Request> request;
    {
        std::lock_guard lock(mutex_);
        epoll_event event {};
        if (!valid_ || epoll_wait(epoll_.Get(), &event, 1, 0) != 1)
            return;
        if (event.data.fd == listener_.Get()) {
            AcceptOneLocked();
            return;
        }
        request = ReceiveRequestLocked(event.data.fd);
        if (!request)
            return;
        serving_ = request->connection;
    }
    Answer(*request);
}

void LocalMessagePort::AcceptOneLocked()
{
    UniqueFd connection(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    // A process of another user gets no answer: its connection is closed unread.
    if (!connection.IsValid() || !IsPeerOfThisUser(connection.Get()))
        return;
    Watch(connection.Get());
    connections_.insert(connection.Release());
}

// The next request of `connection`, or nothing when there is none to answer:
// the peer is gone, or the packet is malformed and has had its answer.
std::optional<LocalMessagePort::Request> LocalMessagePort::ReceiveRequestLocked(int connection)
{
    ssize_t size = recv(connection, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    if (size < 0 && (errno == EAGAIN || errno == EINTR))
        return std::nullopt;
    // A packet of zero bytes cannot be told from the end of the connection.
    if (size <= 0) {
        CloseConnectionLocked(connection);
        return std::nullopt;
    }
    if (static_cast<size_t>(size) > kMaxPacketSize) {
        // Dropped from the socket's queue without being copied anywhere.
        recv(connection, nullptr, 0, MSG_TRUNC | MSG_DONTWAIT);
        SendReplyLocked(connection, std::nullopt);
        return std::nullopt;
    }
    Request request {connection, std::vector<uint8_t>(static_cast<size_t>(size))};
    if (recv(connection, request.packet.data(), request.packet.size(), MSG_DONTWAIT) != size) {
        CloseConnectionLocked(connection);
        return std::nullopt;
    }
    if (request.packet.size() < wire::kMessageNumberSize) {
        SendReplyLocked(connection, std::nullopt);
        return std::nullopt;
    }
    return request;
}

void LocalMessagePort::Answer(const Request& request)
{
    std::span<const uint8_t> packet(request.packet);
    MessagePort::Reply reply = callback_(wire::DecodeMessageNumber(packet),
                                         packet.subspan(wire::kMessageNumberSize));
    std::lock_guard lock(mutex_);
    serving_ = -1;
    if (valid_)
        SendReplyLocked(request.connection, reply);
    else
        close(request.connection);
}

void LocalMessagePort::SendReplyLocked(int connection, const MessagePort::Reply& reply)
{
    std::vector<uint8_t> packet = wire::EncodeReply(reply);
    // A requester that went away, or that does not read its replies, costs
    // only its own connection: no SIGPIPE, and the server never blocks here.
    ssize_t sent = send(connection, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent != static_cast<ssize_t>(packet.size()))
        CloseConnectionLocked(connection);
}

void LocalMessagePort::CloseConnectionLocked(int connection)
{
    if (connections_.erase(connection) != 0)
        close(connection);
}

void LocalMessagePort::Invalidate()
{
    std::lock_guard lock(mutex_);
    if (!valid_)
        return;
    valid_ = false;
    for (int connection : connections_) {
        // The connection being answered is closed once its callback returns.
        if (connection == serving_)
            shutdown(connection, SHUT_RDWR);
        else
            close(connection);
    }
    connections_.clear();
    RemoveSocketFileLocked();
    // Closing the listener also resets connections still waiting to be accepted.
    listener_.Reset();
    lock_.Reset();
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
