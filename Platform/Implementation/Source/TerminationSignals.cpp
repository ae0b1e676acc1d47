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

std::atomic<int> signalPipeWriteEnd{-1};

// Async-signal-safe: one write to a non-blocking pipe, errno left as it was.
// A full pipe already holds a pending termination, so a lost byte changes nothing.
void NoteTerminationSignal(int signalNumber)
{
    const int savedErrno = errno;
    const int fd = signalPipeWriteEnd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const char byte = static_cast<char>(signalNumber);
        [[maybe_unused]] ssize_t written = write(fd, &byte, 1);
    }
    errno = savedErrno;
}

// The pipe and the handlers are made once and kept until the process ends: a
// second signal while the application is torn down must not find the default
// action back and end the process by the signal. Gives the pipe's read end,
// or -1 when no pipe could be made (the signals then keep their default action).
int InstallHandlersOnce()
{
    static const int readEnd = [] {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return -1;
        signalPipeWriteEnd.store(fds[1]);
        struct sigaction action {};
        action.sa_handler = NoteTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signalNumber : kTerminationSignals)
            sigaction(signalNumber, &action, nullptr);
        return fds[0];
    }();
    return readEnd;
}

} // namespace

TerminationSignals::TerminationSignals()
{
    assert(Application::Exists() && Application::IsMainThread());
    readEnd_ = InstallHandlersOnce();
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
