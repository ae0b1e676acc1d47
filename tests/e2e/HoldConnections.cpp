// corvane-hold-connections: a requester that holds many connections to the
// agent's port open at once, for the end-to-end tests.
//   corvane-hold-connections <socket path> <count> <title>
// Connects <count> times and prints "held <count>"; then, once it gets
// SIGUSR1, asks, over the first connection, for a dialog with that title, one field "PIN" and OK/Cancel, and
// prints "button: CODE text: TEXT" when the reply comes. Then it waits until
// every connection has ended and prints "end of file: N of <count>", N being
// those that read as end of file (not a reset). Exit status 0, or 1 when a
// step fails.

#include "DialogMessages.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr timeval kReceiveTimeout {120, 0};

int Connect(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &kReceiveTimeout, sizeof kReceiveTimeout);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return -1;
    return fd;
}

bool SendRequest(int fd, const std::string& title)
{
    DialogRequest request;
    std::memset(&request, 0, sizeof request);
    CopyDialogText(request.title, title);
    request.inputFieldCount = 1;
    CopyDialogText(request.inputFieldNames[0], "PIN");
    request.buttonMask = DialogButtonOK | DialogButtonCancel;
    std::vector<uint8_t> packet(4 + sizeof request, 0);
    std::memcpy(packet.data() + 4, &request, sizeof request);
    return send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) == ssize_t(packet.size());
}

bool PrintReply(int fd)
{
    std::vector<uint8_t> packet(1 + sizeof(DialogResponse));
    if (recv(fd, packet.data(), packet.size(), 0) != ssize_t(packet.size()) || packet[0] != 1)
        return false;
    DialogResponse response;
    std::memcpy(&response, packet.data() + 1, sizeof response);
    std::printf("button: %u text: %.*s\n", response.clickedButton, int(sizeof response.input[0]), response.input[0]);
    return true;
}

bool ReadsEndOfFile(int fd)
{
    char byte;
    return recv(fd, &byte, 1, 0) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 1;
    const std::string path = argv[1];
    const int count = std::stoi(argv[2]);
    // The agent may be kept to a few descriptors; this program is not.
    rlimit limit {};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);

    sigset_t go;
    sigemptyset(&go);
    sigaddset(&go, SIGUSR1);
    sigprocmask(SIG_BLOCK, &go, nullptr);

    std::vector<int> connections;
    for (int i = 0; i < count; ++i) {
        connections.push_back(Connect(path));
        if (connections.back() < 0)
            return 1;
    }
    std::printf("held %d\n", count);
    std::fflush(stdout);
    int signal = 0;
    sigwait(&go, &signal);
    if (!SendRequest(connections[0], argv[3]) || !PrintReply(connections[0]))
        return 1;
    std::fflush(stdout);
    int ended = 0;
    for (int fd : connections)
        ended += ReadsEndOfFile(fd);
    std::printf("end of file: %d of %d\n", ended, count);
    return 0;
}
