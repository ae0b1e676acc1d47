#pragma once

namespace plat {

/// The end of a program once its own shut-down is done. Static objects are
/// not destroyed: threads of the program may still run (a worker that waits
/// for a dialog, a watcher between two queries), and none of them may meet
/// an object that is gone.
class ProcessExit {
public:
    ProcessExit() = delete;

    /// Flushes every C stream (standard output and standard error among
    /// them), runs the leak check of a build that has one, and ends the
    /// process with `status`. No static destructor and no atexit handler runs.
    [[noreturn]] static void WithStatus(int status);
};

} // namespace plat
