/*
 * Sends numbered requests to the process serving a named port over a Unix seqpacket socket, and
 * waits for one reply packet, all within one deadline per request. SendRequest connects only when
 * it has no socket. Connect checks the runtime folder, connects, checks that the peer runs as this
 * user, then makes the socket non-blocking. Exchange then sends the encoded request and receives
 * the reply, with Send and Receive waiting in WaitUntil until the deadline. A time-out or broken
 * exchange invalidates the port for good and closes its socket; the reason for a failed connect is
 * kept in connectFailure_.
 */
#include "RemoteMessagePort.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "MediaTime.h"
#include "MessagePortLocation.h"
#include "MessagePortWire.h"

namespace plat {
namespace {

using Status = RemoteMessagePort::Status;

// Clamped to at least a millisecond, since a zero timeval for SO_SNDTIMEO would mean no time-out
// at all; for example 2.5 seconds gives {2, 500000}.
timeval ToTimeval(double seconds)
{
    seconds = std::max(seconds, 0.001);
    double whole = std::floor(seconds);
    return timeval {static_cast<time_t>(whole), static_cast<suseconds_t>((seconds - whole) * 1e6)};
}

/// Why the peer of the connection `fd` to `socketPath` must not get a
/// request: it is not a process of this user. Nothing when it is.
std::optional<std::string> PeerRefusal(int fd, const std::string& socketPath)
{
    // The credentials the kernel recorded for the peer when the connection was made; only its uid
    // is compared, with this process's effective uid.
    ucred peer {};
    socklen_t length = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return "the server of the socket " + socketPath + " cannot be told: " + std::strerror(errno);
    if (peer.uid != geteuid())
        return "the socket " + socketPath + " is served by uid " + std::to_string(peer.uid) + ", not by uid " +
               std::to_string(geteuid());
    return std::nullopt;
}

} // namespace

std::unique_ptr<RemoteMessagePort> RemoteMessagePort::Create(const std::string& name)
{
    MessagePortLookup lookup = LookUpMessagePort(name);
    // A refusal from the lookup is kept and returned by every later connect, before the folder is
    // looked at.
    return std::make_unique<RemoteMessagePort>(lookup.socketPath, lookup.folder, lookup.refusal);
}

std::unique_ptr<RemoteMessagePort> RemoteMessagePort::CreateAtPathForTesting(const std::string& socketPath)
{
    // With no runtime folder, FolderRefusal checks nothing and only the peer's uid stands between
    // the request and the socket.
    return std::make_unique<RemoteMessagePort>(socketPath, "");
}

RemoteMessagePort::RemoteMessagePort(std::string socketPath, std::string runtimeFolder, std::string folderRefusal)
    : socketPath_(std::move(socketPath))
    , runtimeFolder_(std::move(runtimeFolder))
    , folderRefusal_(std::move(folderRefusal))
{
}

RemoteMessagePort::~RemoteMessagePort()
{
    if (socket_ >= 0)
        close(socket_);
}

RemoteMessagePort::Result RemoteMessagePort::SendRequest(int32_t messageNumber, std::span<const uint8_t> data,
                                                         double timeoutSeconds)
{
    // Once invalidated, a port refuses every later request without touching the socket.
    if (invalid_)
        return {Status::PortInvalidated, {}};
    // One deadline covers connecting, sending and receiving together.
    double deadline = CurrentMediaTime() + timeoutSeconds;
    if (socket_ < 0) {
        // A failed connect leaves socket_ at -1 but invalid_ unset, so the next request tries to
        // connect again.
        if (std::optional<Status> failure = Connect(deadline))
            return {*failure, {}};
    }
    Result result = Exchange(wire::EncodeRequest(messageNumber, data), deadline);
    // A reply that comes after its time-out would be taken for the next one's.
    if (result.status == Status::TimedOut || result.status == Status::PortInvalidated) {
        invalid_ = true;
        close(std::exchange(socket_, -1));
    }
    return result;
}

RemoteMessagePort::Result RemoteMessagePort::Exchange(const std::vector<uint8_t>& packet, double deadline)
{
    if (std::optional<Status> failure = Send(packet, deadline))
        return {*failure, {}};
    return Receive(deadline);
}

// The steps below give the reason of a failure, or nothing.
std::optional<RemoteMessagePort::Status> RemoteMessagePort::Connect(double deadline)
{
    // Checked now rather than when the port was made: the folder may have
    // appeared since, made by someone else.
    if (std::optional<std::string> refusal = FolderRefusal()) {
        connectFailure_ = *refusal;
        return Status::FolderRefused;
    }
    if (std::optional<Status> failure = ConnectSocket(deadline))
        return failure;
    // The folder may have changed after its check: the request goes to this
    // user's own agent or nowhere.
    if (std::optional<std::string> refusal = PeerRefusal(socket_, socketPath_)) {
        // Closed and forgotten so that the next request connects anew.
        close(std::exchange(socket_, -1));
        connectFailure_ = *refusal;
        return Status::FolderRefused;
    }
    // Non-blocking from here on: Send and Receive wait only in poll, which keeps to the deadline.
    fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
    return std::nullopt;
}

std::optional<std::string> RemoteMessagePort::FolderRefusal() const
{
    if (!folderRefusal_.empty())
        return folderRefusal_;
    if (runtimeFolder_.empty())
        return std::nullopt;
    return RequesterFolderRefusal(runtimeFolder_);
}

std::optional<RemoteMessagePort::Status> RemoteMessagePort::ConnectSocket(double deadline)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating NUL, so a path of its full size or more, or
    // an empty one, is refused.
    if (socketPath_.empty() || socketPath_.size() >= sizeof address.sun_path) {
        connectFailure_ = "no socket can be at \"" + socketPath_ + "\"";
        return Status::NoSuchPort;
    }
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);

    // A seqpacket socket keeps message boundaries, so one receive takes exactly one reply packet.
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        connectFailure_ = std::string("no socket can be made: ") + std::strerror(errno);
        return Status::NoSuchPort;
    }
    // A blocking connect waits for room in a full backlog, but not past the deadline.
    timeval timeout = ToTimeval(deadline - CurrentMediaTime());
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        int error = errno;
        close(fd);
        connectFailure_ = "cannot connect to " + socketPath_ + ": " + std::strerror(error);
        // Only a connect that ran out of time reports TimedOut; any other error reports
        // NoSuchPort.
        return error == EAGAIN || error == EINPROGRESS || error == ETIMEDOUT ? Status::TimedOut
                                                                             : Status::NoSuchPort;
    }
    socket_ = fd;
    return std::nullopt;
}

std::optional<RemoteMessagePort::Status> RemoteMessagePort::Send(const std::vector<uint8_t>& packet,
                                                                  double deadline)
{
    while (true) {
        // MSG_NOSIGNAL makes a closed peer give an error here rather than a SIGPIPE.
        if (send(socket_, packet.data(), packet.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(packet.size()))
            return std::nullopt;
        // Only a full buffer or an interrupted call is waited out; any other error invalidates the
        // port.
        if (errno != EAGAIN && errno != EINTR)
            return Status::PortInvalidated;
        if (std::optional<Status> failure = WaitUntil(POLLOUT, deadline))
            return failure;
    }
}

RemoteMessagePort::Result RemoteMessagePort::Receive(double deadline)
{
    while (true) {
        if (std::optional<Status> failure = WaitUntil(POLLIN, deadline))
            return {*failure, {}};
        // Peeking with MSG_TRUNC gives the next packet's length without taking it, so the buffer
        // fits it exactly; a result of zero is taken as a lost peer.
        ssize_t size = recv(socket_, nullptr, 0, MSG_PEEK | MSG_TRUNC);
        if (size < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (size <= 0)
            return {Status::PortInvalidated, {}};
        std::vector<uint8_t> packet(static_cast<size_t>(size));
        if (recv(socket_, packet.data(), packet.size(), 0) != size)
            return {Status::PortInvalidated, {}};
        // A reply's first byte tells its kind: the no-data tag alone, or the data tag followed by
        // the data; any other packet invalidates the port.
        if (packet[0] == wire::kNoReplyData && packet.size() == 1)
            return {Status::NoReplyData, {}};
        if (packet[0] == wire::kReplyData)
            return {Status::ReplyData, std::vector<uint8_t>(packet.begin() + 1, packet.end())};
        return {Status::PortInvalidated, {}};
    }
}

std::optional<RemoteMessagePort::Status> RemoteMessagePort::WaitUntil(short events, double deadline)
{
    while (true) {
        // The time left is worked out again each round, so an interrupted poll never stretches the
        // wait past the deadline.
        double left = deadline - CurrentMediaTime();
        if (left <= 0)
            return Status::TimedOut;
        pollfd fd {socket_, events, 0};
        // Rounded up to whole milliseconds, so a poll does not end just before the deadline and
        // spin; for example 0.0004 seconds left polls for 1 millisecond.
        int ready = poll(&fd, 1, static_cast<int>(std::ceil(left * 1000)));
        if (ready > 0)
            return std::nullopt;
        // A poll that returns zero goes round the loop again, which then finds the deadline passed
        // and reports TimedOut.
        if (ready < 0 && errno != EINTR)
            return Status::PortInvalidated;
    }
}

} // namespace plat
