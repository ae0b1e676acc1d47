#pragma once

namespace plat {

/// What the application tells its delegate. Main thread only.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    /// The run loop has started; all of a program's work starts here.
    virtual void applicationDidFinishLaunching() {}
    /// Termination was asked for; the run loop ends after this returns.
    virtual void applicationWillTerminate() {}
};

} // namespace plat
