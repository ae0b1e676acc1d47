#pragma once

/// Tells the request worker whether the user has confirmed that the agent
/// quits. Written on the main thread and read by the IPC worker, so an
/// implementation keeps the value in an atomic boolean.
class CRVN_IProcessMonitor {
public:
    virtual ~CRVN_IProcessMonitor() = default;

    virtual bool processIsExiting() const = 0;
};
