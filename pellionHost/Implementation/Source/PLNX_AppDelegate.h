#pragma once

#include "ApplicationDelegate.h"
#include "Thread.h"
#include "Window.h"

#include <functional>
#include <memory>

/// The host application's delegate: shows the window and watches the plug-in
/// registry from a worker thread until the token driver is registered.
class PLNX_AppDelegate : public plat::ApplicationDelegate, public std::enable_shared_from_this<PLNX_AppDelegate> {
public:
    PLNX_AppDelegate();

    /// Shows the window around a new main view controller and starts the
    /// worker thread, which holds the delegate until it ends.
    void applicationDidFinishLaunching() override;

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
    std::shared_ptr<plat::Window> mainWindow;
    std::unique_ptr<plat::Thread> workerThread;

    std::function<void(double seconds)> pause_;
    std::function<void(std::function<void()>)> postToMainThread_;
};
