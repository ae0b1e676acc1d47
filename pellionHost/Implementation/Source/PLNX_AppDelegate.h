#pragma once

#include <functional>

/// The host application's delegate: shows the window and watches the plug-in
/// registry from a worker thread until the token driver is registered.
class PLNX_AppDelegate {
public:
    PLNX_AppDelegate();

    /// Worker thread body: asks at once, then again 2.0 s after each negative
    /// answer, without limit; on the first positive answer it queues
    /// OnTokenDriverRegistered for the main thread and ends.
    void WaitTokenDriverRegister();
    /// One query of the registry tool: its standard output, decoded as UTF-8,
    /// holds the token driver's identifier immediately followed by "(".
    static bool TokenDriverIsRegistered();
    /// Main thread: passes the registered notice on to the window.
    void OnTokenDriverRegistered();

    /// Test-only: how the worker pauses between two queries and how it hands
    /// the registered notice to the main thread.
    void SetWorkerSeamsForTesting(std::function<void(double seconds)> pause,
                                  std::function<void(std::function<void()>)> postToMainThread);

private:
    std::function<void(double seconds)> pause_;
    std::function<void(std::function<void()>)> postToMainThread_;
};
