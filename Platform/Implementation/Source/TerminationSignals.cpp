#include "TerminationSignals.h"

#include "Application.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr std::array kTerminationSignals = {SIGTERM, SIGINT};

// Constant-initialised: the handler may run before any initialiser has.
std::atomic<int> notedSignal{0};
std::atomic<int> signalPipeWriteEnd{-1};

void WriteSignalByte(int fd, int signalNumber)
{
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] ssize_t written = write(fd, &byte, 1);
}

// Async-signal-safe: notes the signal, then one write to a non-blocking pipe
// once there is one; errno is left as it was. A full pipe already holds a
// pending termination, so a lost byte changes nothing.
void NoteTerminationSignal(int signalNumber)
{
    const int savedErrno = errno;
    notedSignal.store(signalNumber);
    const int fd = signalPipeWriteEnd.load();
    if (fd >= 0)
        WriteSignalByte(fd, signalNumber);
    errno = savedErrno;
}

void SetAction(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kTerminationSignals)
        sigaction(signalNumber, &action, nullptr);
}

// The pipe is made once and kept until the process ends, like the handlers: a
// second signal while the application is torn down must not end the process
// by the signal. Gives the pipe's read end, or -1 when none could be made.
int MakePipeOnce()
{
    static const int readEnd = [] {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
            // Nothing could act on a noted signal: the default action is
            // better than a program that cannot be stopped.
            SetAction(SIG_DFL);
            if (const int signalNumber = notedSignal.load())
                raise(signalNumber);
            return -1;
        }
        signalPipeWriteEnd.store(fds[1]);
        // A signal noted before the pipe existed is handed on now. One that
        // comes meanwhile may write a byte of its own; a second byte changes nothing.
        if (const int signalNumber = notedSignal.load())
            WriteSignalByte(fds[1], signalNumber);
        return fds[0];
    }();
    return readEnd;
}

} // namespace

void TerminationSignals::HoldFromProcessStart()
{
    SetAction(NoteTerminationSignal);
    sigset_t termination;
    sigemptyset(&termination);
    for (int signalNumber : kTerminationSignals)
        sigaddset(&termination, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &termination, nullptr);
}

TerminationSignals::TerminationSignals()
{
    assert(Application::Exists() && Application::IsMainThread());
    readEnd_ = MakePipeOnce();
    if (readEnd_ < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { DrainAndTerminate(); });
}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::DrainAndTerminate()
{
    char bytes[64];
    while (read(readEnd_, bytes, sizeof bytes) > 0) {
    }
    Application::Shared().Terminate();
}

} // namespace plat
