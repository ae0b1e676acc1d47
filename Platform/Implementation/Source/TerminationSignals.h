#pragma once

#include <memory>

class QSocketNotifier;

namespace plat {

/// Turns SIGTERM and SIGINT (a logout, a service manager stopping the
/// program, Ctrl-C) into Application::Terminate on the main thread, so that
/// the delegate hears applicationWillTerminate as after any other termination.
/// The signal handler only notes the signal and writes its number into a
/// pipe; the main run loop reads it. One object at a time, made and destroyed
/// on the main thread while the application exists, after HoldFromProcessStart.
class TerminationSignals {
public:
    /// From here on SIGTERM and SIGINT are noted, never fatal, in every
    /// thread; one that comes before an object of this class exists is handed
    /// on when it is made. Both are unblocked too, should the launcher have
    /// left them blocked: a signal it held back is noted now. Runs at the
    /// process's start, before any thread exists.
    static void HoldFromProcessStart();

    TerminationSignals();
    /// Stops reading the pipe. The handlers stay until the process ends, so
    /// a signal that comes while the application is torn down is dropped.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void DrainAndTerminate();

    int readEnd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace plat
