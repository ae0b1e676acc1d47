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
std::array<struct sigaction, kTerminationSignals.size()> previousActions{};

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

} // namespace

TerminationSignals::TerminationSignals()
{
    assert(Application::Exists() && Application::IsMainThread());
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the signals keep their default action: the process ends unannounced
    readEnd_.Reset(fds[0]);
    writeEnd_.Reset(fds[1]);
    signalPipeWriteEnd.store(writeEnd_.Get());

    notifier_ = std::make_unique<QSocketNotifier>(readEnd_.Get(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { DrainAndTerminate(); });

    struct sigaction action {};
    action.sa_handler = NoteTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kTerminationSignals.size(); ++i)
        sigaction(kTerminationSignals[i], &action, &previousActions[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (!writeEnd_.IsValid())
        return;
    for (size_t i = 0; i < kTerminationSignals.size(); ++i)
        sigaction(kTerminationSignals[i], &previousActions[i], nullptr);
    signalPipeWriteEnd.store(-1);
    notifier_.reset();
}

void TerminationSignals::DrainAndTerminate()
{
    char bytes[64];
    while (read(readEnd_.Get(), bytes, sizeof bytes) > 0) {
    }
    Application::Shared().Terminate();
}

} // namespace plat
