/*
 * Tests a local message port, served on a named Unix sequenced-packet socket in the user's runtime
 * folder, together with the RemoteMessagePort that sends requests to it. A request packet is a
 * little-endian 32-bit message number followed by data, and a reply packet is a kind byte: 1
 * followed by the callback's data, or 0 for none. PortServer creates a port and serves its
 * run-loop source on a LoopThread, and RawClient speaks the packets directly. HoldingCallback
 * blocks message 0 so that queued and concurrent work can be observed. Cases that need another
 * user, few descriptors or failing accepts run in forked children that return an outcome code.
 */
#include "MessagePort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "DescriptorLimit.h"
#include "FileSystemRoot.h"
#include "ForkedChild.h"
#include "InjectedAcceptFailure.h"
#include "RemoteMessagePort.h"
#include "RunLoop.h"
#include "RuntimeFolder.h"
#include "Semaphore.h"
#include "Thread.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Status = plat::RemoteMessagePort::Status;

// The port's name becomes the socket's file name inside the runtime folder, as socketPath_ shows.
constexpr const char* kName = "T8NWQ3HZ5B.IPC.CRVN";
// Seconds, used for every request, semaphore wait and WaitUntil, and RawClient's receive timeout
// is the same ten seconds.
constexpr double kTimeout = 10;

Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Passes everything on to the port's source and counts the run loop's calls of
// Perform: each is one wake-up of the loop for the port.
class CountingSource final : public plat::RunLoopSource {
public:
    explicit CountingSource(std::shared_ptr<plat::RunLoopSource> source) : source_(std::move(source)) {}
    void Schedule(Watcher& watcher) override { source_->Schedule(watcher); }
    void Cancel() override { source_->Cancel(); }
    void Perform(int fd) override
    {
        // Counted before forwarding, and atomic because the loop's thread increments it while the
        // test's thread reads it.
        ++performs;
        source_->Perform(fd);
    }
    std::atomic<int> performs {0};

private:
    std::shared_ptr<plat::RunLoopSource> source_;
};

// Serves a source on a thread of its own run loop until it goes.
class LoopThread {
public:
    explicit LoopThread(std::shared_ptr<plat::RunLoopSource> source) : source_(std::move(source))
    {
        // loop_ is set before started_ is signalled, so the constructor never returns with it
        // unset and the destructor can use it.
        thread_ = std::thread([this] {
            loop_ = plat::RunLoop::Current();
            loop_->AddSource(source_);
            started_.Signal();
            loop_->Run();
        });
        // Waiting here puts the source on a running loop before any request is sent.
        started_.Wait();
    }
    ~LoopThread()
    {
        // Removing the source before stopping lets a later loop take the same source, which the
        // stopped-loop tests rely on.
        loop_->RemoveSource(source_);
        loop_->Stop();
        thread_.join();
    }

private:
    std::shared_ptr<plat::RunLoopSource> source_;
    plat::Semaphore started_;
    std::shared_ptr<plat::RunLoop> loop_;
    std::thread thread_;
};

// Serves a port on a thread of its own, as the agent's worker does.
class PortServer {
public:
    // A null port throws, so the test fails at construction. When counting is given, the source is
    // wrapped in a CountingSource and the caller receives that wrapper through the pointer.
    explicit PortServer(std::unique_ptr<plat::MessagePort> port, std::shared_ptr<CountingSource>* counting = nullptr)
        : port_(std::move(port))
    {
        if (!port_)
            throw std::runtime_error("no port");
        std::shared_ptr<plat::RunLoopSource> source = port_->CreateRunLoopSource();
        if (counting)
            source = *counting = std::make_shared<CountingSource>(std::move(source));
        // The loop starts only after the port exists and its source, wrapped or not, is ready.
        loop_.emplace(std::move(source));
    }
    // The destructor body runs before the members go, so the port is invalidated while its loop
    // still runs. Then loop_ stops and joins before port_ is freed.
    ~PortServer() { port_->Invalidate(); }
    plat::MessagePort& Port() { return *port_; }

private:
    std::unique_ptr<plat::MessagePort> port_;
    std::optional<LoopThread> loop_;
};

// SO_ACCEPTCONN is 1 only on a listener. A descriptor that is not a socket makes getsockopt fail,
// so only non-listening sockets count as connections.
bool IsConnection(int fd)
{
    int listening = 0;
    socklen_t length = sizeof listening;
    return getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && !listening;
}

// Passes the port's source on to a loop that cannot watch the connections the
// port holds when it is scheduled, as one whose wait has no room left would.
class ConnectionRefusingSource final : public plat::RunLoopSource {
public:
    explicit ConnectionRefusingSource(std::shared_ptr<plat::RunLoopSource> source) : source_(std::move(source)) {}
    // A fresh wrapper is made for each scheduling, so refusal covers only the watches asked for
    // inside this Schedule call. Later watches, from newly accepted connections, pass through.
    void Schedule(Watcher& watcher) override
    {
        RefusingWatcher& refusing = refusing_.emplace(watcher);
        source_->Schedule(refusing);
        refusing.refusesConnections = false;
    }
    void Cancel() override { source_->Cancel(); }
    void Perform(int fd) override { source_->Perform(fd); }

private:
    class RefusingWatcher final : public Watcher {
    public:
        explicit RefusingWatcher(Watcher& loops) : loops_(loops) {}
        // While refusing, a connection is declined without reaching the loop, and other
        // descriptors, such as the listener, go on to the loop's watcher.
        bool Watch(int fd) override { return !(refusesConnections && IsConnection(fd)) && loops_.Watch(fd); }
        void Unwatch(int fd) override { loops_.Unwatch(fd); }
        bool refusesConnections = true;

    private:
        Watcher& loops_;
    };

    std::shared_ptr<plat::RunLoopSource> source_;
    // Held as a member, so the watcher handed to the source lives past Schedule.
    std::optional<RefusingWatcher> refusing_;
};

// Polls every 10 ms for about kTimeout seconds, that is about 1000 tries, then checks once more so
// that a condition met during the last sleep still counts.
bool WaitUntil(const std::function<bool()>& condition)
{
    for (double waited = 0; waited < kTimeout; waited += 0.01) {
        if (condition())
            return true;
        plat::Thread::SleepForTimeInterval(0.01);
    }
    return condition();
}

// Replies with the number, a colon and the data: number 7 with "ab" gives "7:ab".
plat::MessagePort::Reply Echo(int32_t messageNumber, std::span<const uint8_t> data)
{
    Bytes reply = ToBytes(std::to_string(messageNumber) + ":");
    reply.insert(reply.end(), data.begin(), data.end());
    return reply;
}

// A requester that speaks the socket's packets itself.
class RawClient {
public:
    // Later makes the socket at once but connects only on Connect, so a test can use up every
    // descriptor in between.
    enum class Connecting { Now, Later };

    explicit RawClient(const std::string& path, Connecting connecting = Connecting::Now)
        : path_(path)
        , fd_(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0))
    {
        // A 10 second receive timeout turns a reply that never comes into an empty packet or an
        // EAGAIN outcome instead of a hang.
        timeval timeout {10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        if (connecting == Connecting::Now)
            Connect();
    }
    ~RawClient() { Close(); }
    /// Needs no new descriptor: the socket is made with the client.
    void Connect()
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // At most sun_path's size less one byte is copied, so the zero from value-initialisation
        // ends the path.
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    bool Connected() const { return connected_; }
    // MSG_NOSIGNAL turns a send to a closed peer into an error rather than SIGPIPE. The ASSERT
    // fails the test but only returns from Send.
    void Send(const Bytes& packet) { ASSERT_EQ(send(fd_, packet.data(), packet.size(), MSG_NOSIGNAL), ssize_t(packet.size())); }
    /// For a peer that may have closed the connection already.
    void SendIfOpen(const Bytes& packet) { send(fd_, packet.data(), packet.size(), MSG_NOSIGNAL); }
    Bytes Receive()
    {
        // Reads up to 128 KiB. A failed or timed-out receive gives an empty packet, which compares
        // unequal to any expected reply.
        Bytes packet(128 * 1024);
        ssize_t size = recv(fd_, packet.data(), packet.size(), 0);
        packet.resize(size < 0 ? 0 : size_t(size));
        return packet;
    }
    /// What the next receive gives: "end of file", "a packet", or the error's name.
    std::string ReceiveOutcome()
    {
        Bytes packet(128 * 1024);
        ssize_t size = recv(fd_, packet.data(), packet.size(), 0);
        // With the receive timeout set, a reply that never comes is named EAGAIN rather than taken
        // for end of file.
        if (size < 0)
            return strerrorname_np(errno);
        return size == 0 ? "end of file" : "a packet";
    }
    void Close()
    {
        // fd_ is swapped to -1 as it is closed, so the destructor after an explicit Close does
        // nothing.
        if (fd_ >= 0)
            close(std::exchange(fd_, -1));
    }

private:
    std::string path_;
    int fd_;
    bool connected_ = false;
};

// The number's four bytes are given raw, low byte first: {1, 0, 0, 0} is message 1 and {0xff,
// 0xff, 0xff, 0xff} is -1.
Bytes RequestPacket(const Bytes& numberBytes, const std::string& data)
{
    Bytes packet = numberBytes;
    packet.insert(packet.end(), data.begin(), data.end());
    return packet;
}

// The raw reply packet of Echo for a small message number.
Bytes EchoReplyPacket(uint8_t number, const std::string& data)
{
    // Kind byte 1 marks reply data, which Echo always returns. number is one unsigned byte,
    // matching requests written as {number, 0, 0, 0}.
    Bytes packet {1};
    for (char c : std::to_string(number) + ":" + data)
        packet.push_back(uint8_t(c));
    return packet;
}

// The port's callback that holds the first message (number 0) until released.
struct HoldingCallback {
    plat::Semaphore entered;
    plat::Semaphore release;
    std::atomic<int> calls {0};
    std::atomic<int> inside {0};
    std::atomic<int> mostInside {0};

    plat::MessagePort::Callback Callback()
    {
        return [this](int32_t number, std::span<const uint8_t> data) {
            ++calls;
            // inside counts the callbacks running at once and mostInside keeps its peak, which
            // must stay 1 wherever messages are served one at a time.
            mostInside = std::max(mostInside.load(), ++inside);
            // Only message 0 blocks: it signals entered and then waits for release, while every
            // other number is answered at once.
            if (number == 0) {
                entered.Signal();
                release.Wait();
            }
            --inside;
            return Echo(number, data);
        };
    }
};

// lstat reads a link itself. Only the permission, setuid, setgid and sticky bits are kept, and a
// missing path gives 0.
mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Uses lstat, so a dangling link or a stale socket file still counts as existing.
bool Exists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

class MessagePortTest : public ::testing::Test {
protected:
    RuntimeFolder runtime_;
    // Declared after runtime_, so the folder exists when this path is built.
    std::string socketPath_ = runtime_.Join(kName);
};

} // namespace

TEST_F(MessagePortTest, AnswersWithReplyDataOrNoReplyData)
{
    // An empty Reply for number 7 arrives as NoReplyData.
    PortServer server(plat::MessagePort::CreateLocal(kName, [](int32_t number, std::span<const uint8_t> data) {
        return number == 7 ? plat::MessagePort::Reply() : Echo(number, data);
    }));
    auto remote = plat::RemoteMessagePort::Create(kName);

    auto answer = remote->SendRequest(-2, ToBytes("hello"), kTimeout);
    EXPECT_EQ(answer.status, Status::ReplyData);
    EXPECT_EQ(answer.data, ToBytes("-2:hello"));

    EXPECT_EQ(remote->SendRequest(7, ToBytes("x"), kTimeout).status, Status::NoReplyData);

    // Message 0 with no data still reaches the callback and gets ReplyData "0:".
    answer = remote->SendRequest(0, {}, kTimeout);
    EXPECT_EQ(answer.status, Status::ReplyData);
    EXPECT_EQ(answer.data, ToBytes("0:"));
}

TEST_F(MessagePortTest, PacketsAreLittleEndianNumberThenDataAndKindThenReply)
{
    std::atomic<int> calls {0};
    PortServer server(plat::MessagePort::CreateLocal(kName, [&](int32_t number, std::span<const uint8_t> data) {
        ++calls;
        return data.empty() ? plat::MessagePort::Reply() : Echo(number, data);
    }));
    RawClient client(socketPath_);
    ASSERT_TRUE(client.Connected());

    // Bytes 01 02 03 04 read little-endian are 0x04030201, that is 67305985, so the reply is kind
    // byte 1 followed by "67305985:ab".
    client.Send(RequestPacket({0x01, 0x02, 0x03, 0x04}, "ab"));
    Bytes expected {1};
    for (char c : std::to_string(0x04030201) + ":ab")
        expected.push_back(uint8_t(c));
    EXPECT_EQ(client.Receive(), expected);

    // Number -1 with empty data makes the callback return an empty Reply, which is sent as the
    // lone kind byte 0.
    client.Send(RequestPacket({0xff, 0xff, 0xff, 0xff}, ""));
    EXPECT_EQ(client.Receive(), Bytes {0});

    // Shorter than a message number: "no reply data", the callback never sees it.
    client.Send({0x01, 0x02, 0x03});
    EXPECT_EQ(client.Receive(), Bytes {0});
    // Two calls, because the three-byte packet was answered without the callback.
    EXPECT_EQ(calls, 2);
}

TEST_F(MessagePortTest, OversizedMessageIsRefusedUnreadAndTheNextIsServed)
{
    std::atomic<size_t> largest {0};
    PortServer server(plat::MessagePort::CreateLocal(kName, [&](int32_t number, std::span<const uint8_t> data) {
        largest = std::max(largest.load(), data.size());
        // Only the first three bytes are echoed, keeping the replies small.
        return Echo(number, data.first(std::min<size_t>(data.size(), 3)));
    }));
    auto remote = plat::RemoteMessagePort::Create(kName);

    // One byte more data than kMaxMessageSize is refused before the callback runs, so largest
    // stays 0, while exactly kMaxMessageSize is served.
    EXPECT_EQ(remote->SendRequest(1, Bytes(plat::MessagePort::kMaxMessageSize + 1, 'x'), kTimeout).status,
              Status::NoReplyData);
    EXPECT_EQ(largest, 0u);

    auto answer = remote->SendRequest(1, Bytes(plat::MessagePort::kMaxMessageSize, 'y'), kTimeout);
    EXPECT_EQ(answer.status, Status::ReplyData);
    EXPECT_EQ(answer.data, ToBytes("1:yyy"));
    EXPECT_EQ(largest, plat::MessagePort::kMaxMessageSize);

    // A refused message leaves the connection usable, and the next request is answered.
    EXPECT_EQ(remote->SendRequest(1, Bytes(100000, 'z'), kTimeout).status, Status::NoReplyData);
    EXPECT_EQ(remote->SendRequest(2, ToBytes("after"), kTimeout).data, ToBytes("2:aft"));
    EXPECT_EQ(largest, plat::MessagePort::kMaxMessageSize);
}

TEST_F(MessagePortTest, SocketIsTheUsersAloneAndGoesWithThePort)
{
    {
        PortServer server(plat::MessagePort::CreateLocal(kName, Echo));
        struct stat info {};
        // Inside the scope the path is a socket of mode 0600 owned by the effective user, and once
        // the server is gone the file is too.
        ASSERT_EQ(lstat(socketPath_.c_str(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_uid, geteuid());
    }
    EXPECT_FALSE(Exists(socketPath_));
}

// A refused folder is refused on both sides, and the requester learns why
// rather than "no such port": an agent may have started there before.
TEST_F(MessagePortTest, RefusedRuntimeFolderIsNamedWithItsFault)
{
    // A link to the real folder: the folder passes the mode check but is reached through a
    // symbolic link.
    const std::string link = runtime_.Path() + "-link";
    ASSERT_EQ(symlink(runtime_.Path().c_str(), link.c_str()), 0);
    struct Case {
        const char* what;
        std::string folder;
        mode_t mode;
        std::string fault;
    } cases[] = {
        {"open to others", runtime_.Path(), 0755, runtime_.Path() + " is open to group or others (mode 755"},
        {"open to the group", runtime_.Path(), 0710, "(mode 710"},
        {"a symbolic link", link, 0700, link + " is a symbolic link"},
        {"not absolute", "relative/folder", 0700, "XDG_RUNTIME_DIR (relative/folder) is not an absolute path"},
    };
    // Each case sets the real folder's mode and points XDG_RUNTIME_DIR at the case's folder.
    // Creation must fail, the requester must report FolderRefused, and its failure text must
    // contain the fault.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chmod(runtime_.Path().c_str(), c.mode), 0);
        setenv("XDG_RUNTIME_DIR", c.folder.c_str(), 1);
        EXPECT_FALSE(plat::MessagePort::CreateLocal(kName, Echo));
        auto remote = plat::RemoteMessagePort::Create(kName);
        EXPECT_EQ(remote->SendRequest(0, {}, kTimeout).status, Status::FolderRefused);
        EXPECT_NE(remote->ConnectFailure().find(c.fault), std::string::npos) << remote->ConnectFailure();
    }
    unlink(link.c_str());

    // With mode 0700 and the real folder restored, the same name serves again.
    ASSERT_EQ(chmod(runtime_.Path().c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
    PortServer server(plat::MessagePort::CreateLocal(kName, Echo));
    EXPECT_EQ(plat::RemoteMessagePort::Create(kName)->SendRequest(1, ToBytes("a"), kTimeout).data, ToBytes("1:a"));
}

// A folder that appears after the requester was made is checked when it
// connects, as one that is there at once: someone else may have made it.
TEST_F(MessagePortTest, RequesterMadeWhileItsFolderIsMissingRefusesTheFolderThatAppearsOpen)
{
    const std::string late = runtime_.Join("late");
    setenv("XDG_RUNTIME_DIR", late.c_str(), 1);
    // Made while the folder is missing, so the folder can only be checked when the requester
    // connects.
    auto remote = plat::RemoteMessagePort::Create(kName);

    // The folder is made with mkdir at 0700 and then chmod, because the umask can clear bits from
    // mkdir's mode but not from chmod's.
    ASSERT_EQ(mkdir(late.c_str(), 0700), 0);
    ASSERT_EQ(chmod(late.c_str(), 0777), 0);
    std::atomic<int> calls {0};
    // A socket of mode 0666 is planted in the open folder, bypassing the checks CreateLocal would
    // make.
    PortServer planted(plat::MessagePort::CreateLocalAtPathForTesting(
        late + "/" + kName, 0666, [&](int32_t number, std::span<const uint8_t> data) {
            ++calls;
            return Echo(number, data);
        }));

    EXPECT_EQ(remote->SendRequest(1, ToBytes("secret"), kTimeout).status, Status::FolderRefused);
    EXPECT_EQ(remote->ConnectFailure(),
              "the runtime folder " + late + " is open to group or others (mode 777, where 700 is needed)");
    // No call was made: the requester refused before sending "secret".
    EXPECT_EQ(calls, 0);
}

TEST_F(MessagePortTest, NoSuchPortNamesTheSocketAndTheError)
{
    // An existing folder without the socket and a missing folder both give NoSuchPort, with
    // ENOENT's text after the socket's path.
    for (const std::string& folder : {runtime_.Path(), runtime_.Join("missing")}) {
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        auto remote = plat::RemoteMessagePort::Create(kName);
        EXPECT_EQ(remote->SendRequest(0, {}, kTimeout).status, Status::NoSuchPort);
        EXPECT_EQ(remote->ConnectFailure(), "cannot connect to " + folder + "/" + kName + ": " + std::strerror(ENOENT));
    }
}

TEST_F(MessagePortTest, NameIsOnePathComponent)
{
    // Empty names, dot names and names with a slash are all refused.
    for (const char* name : {"", ".", "..", "../escape", "a/b"})
        EXPECT_FALSE(plat::MessagePort::CreateLocal(name, Echo)) << name;
}

TEST_F(MessagePortTest, SecondPortOnALiveNameFailsAndTheFirstKeepsServing)
{
    PortServer server(plat::MessagePort::CreateLocal(kName, Echo));
    // The live socket is not replaced, and the first port still answers 3 with "3:a".
    EXPECT_FALSE(plat::MessagePort::CreateLocal(kName, Echo));
    EXPECT_EQ(plat::RemoteMessagePort::Create(kName)->SendRequest(3, ToBytes("a"), kTimeout).data, ToBytes("3:a"));

    // Invalidating frees the name while the first PortServer still exists, so the successor can
    // bind.
    server.Port().Invalidate();
    PortServer successor(plat::MessagePort::CreateLocal(kName, Echo));
    EXPECT_EQ(plat::RemoteMessagePort::Create(kName)->SendRequest(4, ToBytes("b"), kTimeout).data, ToBytes("4:b"));
}

TEST_F(MessagePortTest, StaleSocketFileIsReplaced)
{
    {
        // The socket is bound and closed without listen, so the file stays but nothing accepts, a
        // connect is refused, and the requester reports NoSuchPort.
        int stale = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        socketPath_.copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(stale);
    }
    ASSERT_TRUE(Exists(socketPath_));
    EXPECT_EQ(plat::RemoteMessagePort::Create(kName)->SendRequest(0, {}, kTimeout).status, Status::NoSuchPort);

    // CreateLocal takes the dead socket's place.
    PortServer server(plat::MessagePort::CreateLocal(kName, Echo));
    EXPECT_EQ(plat::RemoteMessagePort::Create(kName)->SendRequest(5, ToBytes("c"), kTimeout).data, ToBytes("5:c"));
}

TEST_F(MessagePortTest, SomethingElseAtTheSocketPathIsLeftAlone)
{
    // A regular file at the socket path makes CreateLocal fail and is left with its contents.
    std::ofstream(socketPath_) << "not a socket";
    EXPECT_FALSE(plat::MessagePort::CreateLocal(kName, Echo));
    std::ifstream file(socketPath_);
    std::string text;
    std::getline(file, text);
    EXPECT_EQ(text, "not a socket");
}

TEST_F(MessagePortTest, RemoteReportsNoSuchPortTimeOutAndInvalidation)
{
    EXPECT_EQ(plat::RemoteMessagePort::Create(kName)->SendRequest(0, {}, kTimeout).status, Status::NoSuchPort);

    plat::Semaphore entered;
    plat::Semaphore release;
    PortServer server(plat::MessagePort::CreateLocal(kName, [&](int32_t number, std::span<const uint8_t> data) {
        entered.Signal();
        release.Wait();
        return Echo(number, data);
    }));

    auto remote = plat::RemoteMessagePort::Create(kName);
    // The callback blocks, so 0.1 s passes without an answer.
    EXPECT_EQ(remote->SendRequest(0, {}, 0.1).status, Status::TimedOut);
    // Its late reply must not be taken for another request's.
    EXPECT_EQ(remote->SendRequest(0, {}, kTimeout).status, Status::PortInvalidated);
    // The timed-out request is the one inside the callback, and releasing it lets the port move
    // on.
    ASSERT_TRUE(entered.WaitFor(kTimeout));
    release.Signal();

    Status status {};
    // A new remote runs in its own thread, since its request blocks in the callback until release.
    std::thread requester([&] { status = plat::RemoteMessagePort::Create(kName)->SendRequest(1, {}, kTimeout).status; });
    ASSERT_TRUE(entered.WaitFor(kTimeout));
    // Invalidating while the callback runs removes the socket at once, and the waiting requester
    // gets PortInvalidated instead of a reply.
    server.Port().Invalidate();
    EXPECT_FALSE(Exists(socketPath_));
    requester.join();
    EXPECT_EQ(status, Status::PortInvalidated);
    release.Signal();
    EXPECT_FALSE(server.Port().IsValid());
}

TEST_F(MessagePortTest, MessagesOfAllConnectionsAreServedOneAtATime)
{
    std::atomic<int> inside {0};
    std::atomic<int> mostInside {0};
    PortServer server(plat::MessagePort::CreateLocal(kName, [&](int32_t number, std::span<const uint8_t> data) {
        mostInside = std::max(mostInside.load(), ++inside);
        // The 20 ms sleep keeps each call open long enough for any overlap between the four
        // threads to show.
        plat::Thread::SleepForTimeInterval(0.02);
        --inside;
        return Echo(number, data);
    }));

    std::vector<std::thread> requesters;
    std::atomic<int> answered {0};
    for (int i = 0; i < 4; ++i) {
        requesters.emplace_back([&, i] {
            auto remote = plat::RemoteMessagePort::Create(kName);
            for (int j = 0; j < 3; ++j) {
                auto answer = remote->SendRequest(i, ToBytes(std::to_string(j)), kTimeout);
                answered += answer.data == ToBytes(std::to_string(i) + ":" + std::to_string(j));
            }
        });
    }
    for (auto& requester : requesters)
        requester.join();
    // Four threads times three requests: all twelve answers carry their own number and data.
    EXPECT_EQ(answered, 12);
    EXPECT_EQ(mostInside, 1);
}

TEST_F(MessagePortTest, PacketsQueuedOnManyConnectionsAreAllAnsweredOneAtATimeInTheirOrder)
{
    HoldingCallback callback;
    PortServer server(plat::MessagePort::CreateLocal(kName, callback.Callback()));
    RawClient holder(socketPath_);
    // Message 0 blocks the callback, so every later packet has to queue.
    holder.Send(RequestPacket({0, 0, 0, 0}, "hold"));
    ASSERT_TRUE(callback.entered.WaitFor(kTimeout));

    // While the port is busy, requesters connect and queue three packets each.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (uint8_t number = 1; number <= 5; ++number) {
        clients.push_back(std::make_unique<RawClient>(socketPath_));
        ASSERT_TRUE(clients.back()->Connected());
        for (const char* data : {"a", "b", "c"})
            clients.back()->Send(RequestPacket({number, 0, 0, 0}, data));
    }
    // Released only after all fifteen packets are sent.
    callback.release.Signal();

    EXPECT_EQ(holder.Receive(), EchoReplyPacket(0, "hold"));
    for (uint8_t number = 1; number <= 5; ++number) {
        for (const char* data : {"a", "b", "c"})
            EXPECT_EQ(clients[number - 1]->Receive(), EchoReplyPacket(number, data));
    }
    // Sixteen calls, the hold plus five times three, and never more than one at a time.
    EXPECT_EQ(callback.calls, 16);
    EXPECT_EQ(callback.mostInside, 1);
}

TEST_F(MessagePortTest, InvalidatedPortDeliversNoneOfTheMessagesThatWaitAndEveryRequesterReadsEndOfFile)
{
    HoldingCallback callback;
    PortServer server(plat::MessagePort::CreateLocal(kName, callback.Callback()));
    RawClient known(socketPath_); // a connection the port has accepted
    known.Send(RequestPacket({1, 0, 0, 0}, "k"));
    ASSERT_EQ(known.Receive(), EchoReplyPacket(1, "k"));
    RawClient holder(socketPath_);
    holder.Send(RequestPacket({0, 0, 0, 0}, "hold"));
    ASSERT_TRUE(callback.entered.WaitFor(kTimeout));
    // Sent while the port is busy, so it waits on a connection the port has already accepted.
    known.Send(RequestPacket({1, 0, 0, 0}, "w"));
    // Connections the busy port has not accepted yet, with packets waiting.
    std::vector<std::unique_ptr<RawClient>> waiting;
    for (uint8_t number = 2; number <= 4; ++number) {
        waiting.push_back(std::make_unique<RawClient>(socketPath_));
        waiting.back()->Send(RequestPacket({number, 0, 0, 0}, "w"));
        waiting.back()->Send(RequestPacket({number, 0, 0, 0}, "x"));
    }
    RawClient idle(socketPath_); // connected, nothing sent

    // Invalidating before the release means the held callback finishes into a closed port and its
    // reply is never delivered.
    server.Port().Invalidate();
    callback.release.Signal();

    // Each connection ends without a reply, and reads as ended, not reset.
    EXPECT_EQ(holder.ReceiveOutcome(), "end of file");
    EXPECT_EQ(known.ReceiveOutcome(), "end of file");
    for (auto& client : waiting)
        EXPECT_EQ(client->ReceiveOutcome(), "end of file");
    EXPECT_EQ(idle.ReceiveOutcome(), "end of file");
    // Only "k" and "hold" reached the callback, and "w" and every waiting packet were dropped.
    EXPECT_EQ(callback.calls, 2);
}

TEST_F(MessagePortTest, StoppedLoopEndsAfterTheRunningCallbackAndAnotherLoopServesWhatWaits)
{
    HoldingCallback callback;
    std::unique_ptr<plat::MessagePort> port = plat::MessagePort::CreateLocal(kName, callback.Callback());
    ASSERT_TRUE(port);
    std::shared_ptr<plat::RunLoopSource> source = port->CreateRunLoopSource();
    // Both loops serve the same source, and each thread stores its loop and signals once the
    // source is added.
    auto serve = [&source](std::shared_ptr<plat::RunLoop>& loop, plat::Semaphore& started) {
        return std::thread([&] {
            loop = plat::RunLoop::Current();
            loop->AddSource(source);
            started.Signal();
            loop->Run();
        });
    };
    std::shared_ptr<plat::RunLoop> firstLoop;
    plat::Semaphore firstStarted;
    std::thread first = serve(firstLoop, firstStarted);
    firstStarted.Wait();

    RawClient waiting(socketPath_); // a connection the first loop knows
    waiting.Send(RequestPacket({1, 0, 0, 0}, "v"));
    EXPECT_EQ(waiting.Receive(), EchoReplyPacket(1, "v"));
    RawClient holder(socketPath_);
    holder.Send(RequestPacket({0, 0, 0, 0}, "hold"));
    ASSERT_TRUE(callback.entered.WaitFor(kTimeout));
    waiting.Send(RequestPacket({1, 0, 0, 0}, "w"));

    // As the agent's server shuts its worker down, but with the port still valid.
    firstLoop->RemoveSource(source);
    firstLoop->Stop();
    callback.release.Signal();
    first.join();
    EXPECT_EQ(holder.Receive(), EchoReplyPacket(0, "hold"));
    // Two calls, "v" and "hold", while "w" still waits on its connection.
    EXPECT_EQ(callback.calls, 2);

    std::shared_ptr<plat::RunLoop> secondLoop;
    plat::Semaphore secondStarted;
    std::thread second = serve(secondLoop, secondStarted);
    secondStarted.Wait();
    // A second loop with the same source serves the waiting "w".
    EXPECT_EQ(waiting.Receive(), EchoReplyPacket(1, "w"));
    secondLoop->Stop();
    second.join();
}

TEST_F(MessagePortTest, RequesterThatLeavesBeforeItsReplyCostsOnlyThatReply)
{
    plat::Semaphore entered;
    plat::Semaphore release;
    PortServer server(plat::MessagePort::CreateLocal(kName, [&](int32_t number, std::span<const uint8_t> data) {
        if (number == 1) {
            entered.Signal();
            release.Wait();
        }
        return Echo(number, data);
    }));
    {
        RawClient leaving(socketPath_);
        leaving.Send(RequestPacket({1, 0, 0, 0}, "gone"));
        // The client is destroyed while its callback is still blocked.
        ASSERT_TRUE(entered.WaitFor(kTimeout));
    }
    release.Signal(); // the reply now goes to a closed socket: no SIGPIPE may end us

    // The port outlives the failed reply and serves the next request.
    EXPECT_EQ(plat::RemoteMessagePort::Create(kName)->SendRequest(2, ToBytes("next"), kTimeout).data,
              ToBytes("2:next"));
}

TEST_F(MessagePortTest, PeerOfAnotherUserGetsNoAnswer)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a requester as another user";

    // Reachable by everyone, so that only the peer check stands in the way.
    ScratchFolder open;
    // Mode 0755 lets user 65534 reach the socket, whose own mode is 0666.
    ASSERT_EQ(chmod(open.Path().c_str(), 0755), 0);
    std::string path = open.Join(kName);
    std::atomic<int> calls {0};
    PortServer server(plat::MessagePort::CreateLocalAtPathForTesting(path, 0666, [&](int32_t n, std::span<const uint8_t> d) {
        ++calls;
        return Echo(n, d);
    }));
    // A requester of the same user is answered, which makes calls 1.
    EXPECT_EQ(plat::RemoteMessagePort::CreateAtPathForTesting(path)->SendRequest(1, {}, kTimeout).status,
              Status::ReplyData);

    // The requester speaks the packets itself: ours would refuse the port's
    // peer first.
    enum { RefusedUnanswered = 10, CouldNotConnect, Answered, OtherOutcome, CouldNotSwitchUser };
    int outcome = RunInForkedChild([&] {
        // The group is set before the user, because after setuid the process may no longer change
        // its group.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            return int(CouldNotSwitchUser);
        RawClient requester(path);
        if (!requester.Connected())
            return int(CouldNotConnect);
        // SendIfOpen is used because the port may already have closed the connection.
        requester.SendIfOpen(RequestPacket({2, 0, 0, 0}, "x"));
        const std::string received = requester.ReceiveOutcome();
        if (received == "a packet")
            return int(Answered);
        // Closed unread: with the request still queued on it, the close reads as a reset.
        return received == "end of file" || received == "ECONNRESET" ? int(RefusedUnanswered) : int(OtherOutcome);
    });
    EXPECT_EQ(outcome, RefusedUnanswered);
    // Still one call: the other user's packet never reached the callback.
    EXPECT_EQ(calls, 1);
}

// A sound folder may still hold a socket of another user's, planted before
// the folder was closed or swapped in after it was checked: the requester
// sends nothing to it.
TEST_F(MessagePortTest, RequesterSendsNothingToAPeerOfAnotherUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a requester as another user";

    ScratchFolder top;
    ASSERT_EQ(chmod(top.Path().c_str(), 0755), 0);
    const std::string folder = top.Join("runtime");
    // A runtime folder of mode 0700 owned by user 65534 passes the child's folder check, and top's
    // mode 0755 lets the child reach it.
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    const std::string path = folder + "/" + kName;
    // Non-blocking, so the accept below returns at once instead of waiting when no connection is
    // queued.
    const int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Mode 0666 lets the child connect. The listener never answers, so only the requester's own
    // peer check can keep the request unsent.
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(listen(listener, 4), 0);

    enum { RefusedAndNamed = 10, OtherFailure, Answered, CouldNotSwitchUser };
    const int outcome = RunInForkedChild([&] {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            return int(CouldNotSwitchUser);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        auto remote = plat::RemoteMessagePort::Create(kName);
        Status status = remote->SendRequest(1, ToBytes("secret"), kTimeout).status;
        if (status == Status::ReplyData || status == Status::NoReplyData)
            return int(Answered);
        // The failure text names the socket and both user ids.
        const bool named = remote->ConnectFailure() == "the socket " + path + " is served by uid 0, not by uid 65534";
        return status == Status::FolderRefused && named ? int(RefusedAndNamed) : int(OtherFailure);
    });
    EXPECT_EQ(outcome, RefusedAndNamed);

    // The requester connected, then closed without a packet.
    const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    ASSERT_GE(connection, 0);
    char packet[64];
    EXPECT_EQ(recv(connection, packet, sizeof packet, 0), 0);
    close(connection);
    close(listener);
}

TEST_F(MessagePortTest, WithoutRuntimeFolderSettingTheUsersRunFolderIsUsed)
{
    ScratchFolder root;
    // The port looks for run/user under this scratch root, and the root is set back to "/" at the
    // end.
    plat::FileSystemRoot::SetForTesting(root.Path());
    unsetenv("XDG_RUNTIME_DIR");
    std::string runUser = root.Join("run/user/" + std::to_string(geteuid()));
    // mkdir -m applies mode 700 only to the last folder, the user's own.
    ASSERT_EQ(system(("mkdir -p -m 700 '" + runUser + "'").c_str()), 0);

    PortServer server(plat::MessagePort::CreateLocal(kName, Echo));
    // With no XDG_RUNTIME_DIR set, the socket is made in run/user/<euid> under the root.
    EXPECT_TRUE(Exists(runUser + "/" + kName));
    EXPECT_EQ(plat::RemoteMessagePort::Create(kName)->SendRequest(1, ToBytes("r"), kTimeout).data, ToBytes("1:r"));
    plat::FileSystemRoot::SetForTesting("/");
}

TEST_F(MessagePortTest, LastResortIsAPrivateFolderUnderTmpThatIsChecked)
{
    ScratchFolder root;
    plat::FileSystemRoot::SetForTesting(root.Path());
    unsetenv("XDG_RUNTIME_DIR");
    // Mode 01777 makes the folder writable by all, with the sticky bit set.
    ASSERT_EQ(mkdir(root.Join("tmp").c_str(), 01777), 0);
    std::string fallback = root.Join("tmp/pellion-runtime-" + std::to_string(geteuid()));

    {
        PortServer server(plat::MessagePort::CreateLocal(kName, Echo));
        // CreateLocal made the fallback folder itself, with mode 0700.
        EXPECT_EQ(ModeOf(fallback), 0700u);
        EXPECT_EQ(plat::RemoteMessagePort::Create(kName)->SendRequest(1, ToBytes("t"), kTimeout).data, ToBytes("1:t"));
    }

    // Someone made the folder first and left it open: it is not used.
    ASSERT_EQ(chmod(fallback.c_str(), 0777), 0);
    // Mode 0777 makes it refuse the folder.
    EXPECT_FALSE(plat::MessagePort::CreateLocal(kName, Echo));
    // Only root can give the folder to another user, and a folder owned by user 65534 is refused
    // even at 0700.
    if (geteuid() == 0) {
        ASSERT_EQ(chmod(fallback.c_str(), 0700), 0);
        ASSERT_EQ(chown(fallback.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(plat::MessagePort::CreateLocal(kName, Echo));
    }
    plat::FileSystemRoot::SetForTesting("/");
}

TEST_F(MessagePortTest, EveryConnectionItClosesReadsAsEndOfFileThoughEmptyPacketsWaitOnIt)
{
    HoldingCallback callback;
    PortServer server(plat::MessagePort::CreateLocal(kName, callback.Callback()));
    // Two empty packets and then a real request, which must go unanswered.
    auto queueEmptyEmptyAndARequest = [](RawClient& client) {
        for (const Bytes& packet : {Bytes {}, Bytes {}, RequestPacket({1, 0, 0, 0}, "abc")})
            client.Send(packet);
    };
    auto holdThePort = [&](RawClient& holder) {
        holder.Send(RequestPacket({0, 0, 0, 0}, "hold"));
        ASSERT_TRUE(callback.entered.WaitFor(kTimeout));
    };
    RawClient holder(socketPath_);
    RawClient closedOnItsEmptyPacket(socketPath_);
    RawClient accepted(socketPath_);
    for (RawClient* known : {&closedOnItsEmptyPacket, &accepted}) {
        known->Send(RequestPacket({1, 0, 0, 0}, "k"));
        ASSERT_EQ(known->Receive(), EchoReplyPacket(1, "k"));
    }

    // The port reads an empty packet as a hang-up and closes the connection.
    holdThePort(holder);
    // This connection was served "k" earlier, and now its first empty packet closes it, so "abc"
    // never reaches the callback.
    queueEmptyEmptyAndARequest(closedOnItsEmptyPacket);
    callback.release.Signal();
    EXPECT_EQ(holder.Receive(), EchoReplyPacket(0, "hold"));
    EXPECT_EQ(closedOnItsEmptyPacket.ReceiveOutcome(), "end of file");

    // Invalidation closes an accepted connection and one still waiting to be.
    holdThePort(holder);
    queueEmptyEmptyAndARequest(accepted);
    RawClient waiting(socketPath_);
    queueEmptyEmptyAndARequest(waiting);
    server.Port().Invalidate();
    callback.release.Signal();
    EXPECT_EQ(holder.ReceiveOutcome(), "end of file");
    EXPECT_EQ(accepted.ReceiveOutcome(), "end of file");
    EXPECT_EQ(waiting.ReceiveOutcome(), "end of file");
    // Four calls, two "k" and two "hold", and no "abc" was served.
    EXPECT_EQ(callback.calls, 4);
}

// More requesters than the port may hold, each holding its connection open,
// in a process that could not give every one of them a descriptor: the port
// holds its cap, lets the rest wait, serves those it holds and rests.
TEST_F(MessagePortTest, HoldsNoMoreConnectionsThanItsCapAndRestsWhileTheOthersWait)
{
    enum { Sound = 0, RequesterCouldNotConnect, HeldConnectionNotServed, LoopWokeWithNothingToDo, WaitingNotServed };
    constexpr int kSpare = plat::MessagePort::kReservedDescriptors + 16;
    const int status = RunInForkedChild([&] {
        alarm(60); // a child that hangs is killed and the test fails
        LeaveSpareDescriptors(kSpare);
        std::shared_ptr<CountingSource> counting;
        PortServer server(plat::MessagePort::CreateLocal(kName, Echo), &counting);
        // The most connections the port will hold at once.
        const size_t cap = server.Port().MaxConnections();
        // Beside the cap, they leave a few descriptors free; twice their number would not fit.
        const size_t requesters = kSpare - cap - 16;
        std::vector<std::unique_ptr<RawClient>> clients;
        for (size_t i = 0; i < requesters; ++i) {
            clients.push_back(std::make_unique<RawClient>(socketPath_));
            if (!clients.back()->Connected())
                return int(RequesterCouldNotConnect);
        }
        const Bytes request = RequestPacket({3, 0, 0, 0}, "r");
        // Each of the first cap clients is served, so the port now holds all of them.
        for (size_t i = 0; i < cap; ++i) {
            clients[i]->Send(request);
            if (clients[i]->Receive() != EchoReplyPacket(3, "r"))
                return int(HeldConnectionNotServed);
        }
        // With cap connections held and the rest waiting, the loop must not wake at all for 0.2 s.
        const int performs = counting->performs;
        plat::Thread::SleepForTimeInterval(0.2);
        if (counting->performs != performs)
            return int(LoopWokeWithNothingToDo);
        // Closing one held connection frees a place, so clients[cap], the first waiting requester,
        // is accepted and served.
        clients[0]->Close();
        clients[cap]->Send(request);
        if (clients[cap]->Receive() != EchoReplyPacket(3, "r"))
            return int(WaitingNotServed);
        return int(Sound);
    });
    EXPECT_EQ(status, Sound);
}

// A requester that comes while the process has no descriptor free is accepted
// once one is, whether or not the port holds a connection whose close would
// wake it; meanwhile the port tries again a few times a second, no more.
TEST_F(MessagePortTest, RequesterThatCameWhileNoDescriptorWasFreeIsServedOnceOneIs)
{
    enum { Sound = 0, HeldNotServed, DescriptorsNotExhausted, RequesterCouldNotConnect, AcceptNotTried, SpunMeanwhile,
           NotServedOnceFree };
    const Bytes request = RequestPacket({3, 0, 0, 0}, "r");
    // Run once with no held connection and once with one.
    for (int held : {0, 1}) {
        const int status = RunInForkedChild([&] {
            alarm(60); // a child that hangs is killed and the test fails
            LeaveSpareDescriptors(plat::MessagePort::kReservedDescriptors + 16);
            std::shared_ptr<CountingSource> counting;
            PortServer server(plat::MessagePort::CreateLocal(kName, Echo), &counting);
            std::vector<std::unique_ptr<RawClient>> heldClients;
            for (int i = 0; i < held; ++i) {
                heldClients.push_back(std::make_unique<RawClient>(socketPath_));
                heldClients.back()->Send(request);
                if (heldClients.back()->Receive() != EchoReplyPacket(3, "r"))
                    return int(HeldNotServed);
            }
            // Its socket is made now, so connecting later needs no new descriptor.
            RawClient requester(socketPath_, RawClient::Connecting::Later);
            std::vector<int> fillers;
            // Opens /dev/null until descriptors run out, and EMFILE shows that the limit, not some
            // other error, stopped the loop.
            for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
                fillers.push_back(fd);
            if (errno != EMFILE)
                return int(DescriptorsNotExhausted);
            const int performsBefore = counting->performs;
            requester.Connect();
            if (!requester.Connected())
                return int(RequesterCouldNotConnect);
            // A Perform shows the loop woke for the queued connection and tried to accept it.
            if (!WaitUntil([&] { return counting->performs > performsBefore; }))
                return int(AcceptNotTried);
            const int performs = counting->performs;
            plat::Thread::SleepForTimeInterval(0.5);
            // At most four further wake-ups in half a second, about eight a second, while no
            // accept can succeed.
            if (counting->performs - performs > 4)
                return int(SpunMeanwhile);
            // Freeing the fillers lets a later retry accept and serve the requester.
            for (int fd : fillers)
                close(fd);
            requester.Send(request);
            if (requester.Receive() != EchoReplyPacket(3, "r"))
                return int(NotServedOnceFree);
            return int(Sound);
        });
        EXPECT_EQ(status, Sound) << held << " connection(s) held";
    }
}

// An accept that fails for another cause than a lack of descriptors (a
// security module's denial, a protocol error) leaves the requester queued and
// the listener readable: the port tries again a few times a second, no more,
// and serves the requester once accepting succeeds again.
TEST_F(MessagePortTest, AcceptThatKeepsFailingIsRetriedWithoutSpinningAndServesOnceItSucceeds)
{
    enum { Sound = 0, NoInjection, RequesterCouldNotConnect, AcceptNotTried, SpunMeanwhile, NotServedOnceAccepting };
    const Bytes request = RequestPacket({3, 0, 0, 0}, "r");
    // Two errors that are not a lack of descriptors.
    for (int error : {EPERM, EPROTO}) {
        const int status = RunInForkedChild([&] {
            alarm(60); // a child that hangs is killed and the test fails
            // The injection is set up before the port exists, and failing is switched on only
            // after the port is created. If the injection cannot be installed, the child reports
            // NoInjection.
            InjectedAcceptFailure failure(error);
            if (!failure.Installed())
                return int(NoInjection);
            PortServer server(plat::MessagePort::CreateLocal(kName, Echo));
            failure.SetFailing(true);
            RawClient requester(socketPath_);
            if (!requester.Connected())
                return int(RequesterCouldNotConnect);
            if (!WaitUntil([&] { return failure.Calls() > 0; }))
                return int(AcceptNotTried);
            const int calls = failure.Calls();
            plat::Thread::SleepForTimeInterval(0.5);
            // No more than four further accept attempts in half a second.
            if (failure.Calls() - calls > 4)
                return int(SpunMeanwhile);
            failure.SetFailing(false);
            requester.Send(request);
            if (requester.Receive() != EchoReplyPacket(3, "r"))
                return int(NotServedOnceAccepting);
            return int(Sound);
        });
        if (status == NoInjection)
            GTEST_SKIP() << "the system refuses a seccomp filter";
        EXPECT_EQ(status, Sound) << strerrorname_np(error);
    }
}

// Connections that a loop cannot watch when the port is scheduled on it are
// closed as every other, so they read as ended, and the room they leave below
// the cap goes to the requesters that wait.
TEST_F(MessagePortTest, ConnectionsDroppedWhenScheduledAgainMakeRoomForThoseThatWait)
{
    enum { Sound = 0, RequesterCouldNotConnect, HeldConnectionNotServed, DroppedNotEnded, WaitingNotServed };
    const int status = RunInForkedChild([&] {
        alarm(60); // a child that hangs is killed and the test fails
        LeaveSpareDescriptors(plat::MessagePort::kReservedDescriptors + 16);
        std::unique_ptr<plat::MessagePort> port = plat::MessagePort::CreateLocal(kName, Echo);
        std::shared_ptr<plat::RunLoopSource> source = port->CreateRunLoopSource();
        const size_t cap = port->MaxConnections();
        const Bytes request = RequestPacket({3, 0, 0, 0}, "r");
        std::vector<std::unique_ptr<RawClient>> clients;
        {
            // When this scope ends, the source is removed and the loop stopped, while the port
            // stays valid and keeps its connections.
            LoopThread first(source);
            // Cap plus one clients connect, and only the first cap are served, so clients[cap]
            // waits unaccepted.
            for (size_t i = 0; i <= cap; ++i) {
                clients.push_back(std::make_unique<RawClient>(socketPath_));
                if (!clients.back()->Connected())
                    return int(RequesterCouldNotConnect);
            }
            for (size_t i = 0; i < cap; ++i) {
                clients[i]->Send(request);
                if (clients[i]->Receive() != EchoReplyPacket(3, "r"))
                    return int(HeldConnectionNotServed);
            }
        }
        // clients[0]'s request waits unread on its connection when the second loop takes the
        // source.
        clients[0]->Send(request); // left unread when its connection is dropped
        // Scheduling on this loop refuses every held connection, so the port closes them all.
        LoopThread second(std::make_shared<ConnectionRefusingSource>(source));
        if (clients[0]->ReceiveOutcome() != "end of file")
            return int(DroppedNotEnded);
        clients[cap]->Send(request);
        // The room below the cap goes to clients[cap], which is then served.
        if (clients[cap]->Receive() != EchoReplyPacket(3, "r"))
            return int(WaitingNotServed);
        return int(Sound);
    });
    EXPECT_EQ(status, Sound);
}
