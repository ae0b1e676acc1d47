#pragma once

namespace plat {

/// Something a RunLoop serves: file descriptors that become readable when
/// there is work, and the work itself. A source is added to one run loop at a
/// time.
class RunLoopSource {
public:
    /// The run loop's side: the descriptors it waits for on the source's
    /// behalf, all in one wait. Safe to use from any thread.
    class Watcher {
    public:
        /// Readiness of `fd` is told to Perform until Unwatch; false when
        /// the descriptor cannot be watched.
        virtual bool Watch(int fd) = 0;
        /// Comes before the descriptor is closed.
        virtual void Unwatch(int fd) = 0;

    protected:
        ~Watcher() = default;
    };

    virtual ~RunLoopSource() = default;

    /// Added to a run loop: the source watches its descriptors through
    /// `watcher`, which serves until Cancel.
    virtual void Schedule(Watcher& watcher) = 0;
    /// Removed from that run loop: the source unwatches all its descriptors
    /// and uses the watcher no more.
    virtual void Cancel() = 0;
    /// Called on the run loop's thread when `fd`, one the source watches, is
    /// readable. Does one piece of work and returns, so that a stop takes
    /// effect between two.
    virtual void Perform(int fd) = 0;
};

} // namespace plat
