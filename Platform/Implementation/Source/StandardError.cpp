#include "StandardError.h"

#include <mutex>
#include <string>
#include <type_traits>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// Constant-initialised and trivially destroyed: the toolkit may still write
// a warning while the process's statics are torn down.
constinit std::mutex writerMutex;
static_assert(std::is_trivially_destructible_v<std::mutex>);
// Our own non-blocking description of the pipe, FIFO or terminal behind
// descriptor 2, and the object it was opened on.
int privateDescriptor = -1;
dev_t privateDevice = 0;
ino_t privateInode = 0;
bool lastLineCut = false;

bool OpenForWriting(int descriptor)
{
    const int flags = fcntl(descriptor, F_GETFL);
    return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}

// Opening descriptor 2 anew through /proc gives a description of the same
// pipe, FIFO or terminal that is ours to make non-blocking. It is kept, and
// opened again once descriptor 2 is found on another object. A pipe whose
// reader has gone refuses the open, as a socket does.
int PrivateDescriptorFor(const struct stat& target)
{
    if (privateDescriptor >= 0 && privateDevice == target.st_dev && privateInode == target.st_ino)
        return privateDescriptor;
    if (privateDescriptor >= 0)
        close(privateDescriptor);
    privateDescriptor = open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat opened {};
    if (privateDescriptor >= 0 && fstat(privateDescriptor, &opened) != 0) {
        close(privateDescriptor);
        privateDescriptor = -1;
    }
    // What was opened, should descriptor 2 have changed meanwhile: the next
    // line then opens it again.
    privateDevice = opened.st_dev;
    privateInode = opened.st_ino;
    return privateDescriptor;
}

// Gives the number of bytes written, or -1 when none could be.
ssize_t WriteAtOnce(const std::string& bytes)
{
    struct stat target {};
    if (fstat(STDERR_FILENO, &target) != 0 || !OpenForWriting(STDERR_FILENO))
        return -1;
    // Nothing waits for a reader here.
    if (S_ISREG(target.st_mode) || S_ISBLK(target.st_mode))
        return write(STDERR_FILENO, bytes.data(), bytes.size());
    if (S_ISSOCK(target.st_mode))
        return send(STDERR_FILENO, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    const int descriptor = PrivateDescriptorFor(target);
    return descriptor >= 0 ? write(descriptor, bytes.data(), bytes.size()) : -1;
}

} // namespace

void StandardError::WriteLine(std::string_view line)
{
    std::lock_guard lock(writerMutex);
    std::string text;
    text.reserve(line.size() + 2);
    if (lastLineCut)
        text += '\n';
    text += line;
    text += '\n';
    const ssize_t written = WriteAtOnce(text);
    if (written > 0)
        lastLineCut = static_cast<size_t>(written) < text.size();
}

} // namespace plat
