#pragma once

namespace plat {

/// Something a RunLoop serves: a file descriptor that becomes readable when
/// there is work, and the work itself.
class RunLoopSource {
public:
    virtual ~RunLoopSource() = default;

    /// Polled for readability; stays open as long as the source lives.
    virtual int FileDescriptor() const = 0;
    /// Called on the run loop's thread when the descriptor is readable. Does
    /// one piece of work and returns, so that a stop takes effect between two.
    virtual void Perform() = 0;
};

} // namespace plat
