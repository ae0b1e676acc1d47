#pragma once

#include <memory>

class QSocketNotifier;

namespace plat {

/// Turns SIGTERM and SIGINT (a logout, a service manager stopping the
/// program, Ctrl-C) into Application::Terminate on the main thread, so that
/// the delegate hears applicationWillTerminate as after any other termination.
/// The signal handler only writes the signal's number into a pipe; the main
/// run loop reads it. One object at a time, made and destroyed on the main
/// thread while the application exists.
class TerminationSignals {
public:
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
