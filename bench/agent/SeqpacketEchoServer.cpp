// The least a server can do on a message port's socket, to measure the
// agent's flood rate against: one thread, one epoll wait over the listening
// socket and every connection, one receive per packet and a one-byte reply
// to each, which the port's requesters read as "no reply data".
//   SeqpacketEchoServer SOCKET_PATH     (serves until it is killed)

#include <cstdio>
#include <cstring>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int Listen(const char* path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof address.sun_path)
        return -1;
    std::strcpy(address.sun_path, path);
    unlink(path);
    int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(listener, SOMAXCONN) != 0)
        return -1;
    return listener;
}

void Watch(int epoll, int socket)
{
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = socket;
    epoll_ctl(epoll, EPOLL_CTL_ADD, socket, &event);
}

// Closing a connection also takes it out of the epoll set.
void Answer(int connection)
{
    static char packet[4096];
    if (recv(connection, packet, sizeof packet, 0) <= 0) {
        close(connection);
        return;
    }
    const char noReplyData = 0;
    send(connection, &noReplyData, 1, MSG_NOSIGNAL);
}

void Serve(int listener)
{
    int epoll = epoll_create1(EPOLL_CLOEXEC);
    Watch(epoll, listener);
    epoll_event ready[64];
    while (true) {
        int count = epoll_wait(epoll, ready, 64, -1);
        for (int i = 0; i < count; ++i) {
            if (ready[i].data.fd == listener)
                Watch(epoll, accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
            else
                Answer(ready[i].data.fd);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    int listener = argc == 2 ? Listen(argv[1]) : -1;
    if (listener < 0) {
        std::perror(argc == 2 ? argv[1] : "usage: SeqpacketEchoServer SOCKET_PATH");
        return 1;
    }
    Serve(listener);
}
