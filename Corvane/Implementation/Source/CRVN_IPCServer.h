#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "CRVN_IPCDataProcessor.h"
#include "CRVN_IProcessMonitor.h"
#include "DialogMessages.h"
#include "MessagePort.h"
#include "RunLoop.h"
#include "Thread.h"

/// The agent's only way in from outside: the local message port
/// "T8NWQ3HZ5B.IPC.CRVN", served on a worker thread of its own, one message at
/// a time; each message's data goes to the data processor, whose result is
/// the reply. Created and shut down on the main thread.
class CRVN_IPCServer {
public:
    static constexpr const char* kPortName = "T8NWQ3HZ5B.IPC.CRVN";
    /// How long set-up and shut-down wait for the worker thread.
    static constexpr double kWorkerThreadWaitSeconds = 15.0;

    /// Sets up the port and the worker and returns serving. Raises
    /// MACC_Exception when the port cannot be registered (another live agent
    /// serves the name) or the worker is not running within 15 s.
    explicit CRVN_IPCServer(std::weak_ptr<CRVN_IProcessMonitor> processMonitor);
    /// Test-only: as above, but the waits for the worker last `workerThreadWaitSeconds`.
    static std::unique_ptr<CRVN_IPCServer> CreateForTesting(std::weak_ptr<CRVN_IProcessMonitor> processMonitor,
                                                            double workerThreadWaitSeconds);
    CRVN_IPCServer(const CRVN_IPCServer&) = delete;
    CRVN_IPCServer& operator=(const CRVN_IPCServer&) = delete;

    /// Stops serving for good: invalidates the port, stops the worker's run
    /// loop, waits up to 15 s for the worker to end, releases port and source.
    /// Then raises the failure that the worker handed over and the main queue,
    /// blocked by the wait, has not taken.
    void ShutDown();

private:
    CRVN_IPCServer(std::weak_ptr<CRVN_IProcessMonitor> processMonitor, double workerThreadWaitSeconds);

    // A failure of the worker until the main thread takes it, from the main
    // queue or from ShutDown; whichever comes first handles it.
    struct HandedOverFailure {
        std::mutex mutex;
        std::exception_ptr failure;
        std::exception_ptr Take();
    };

    // The worker's run loop. The set-up returns as soon as the thread runs,
    // so ShutDown may come before the worker has set it: ShutDown then closes
    // it and the worker never serves.
    struct WorkerRunLoop {
        std::mutex mutex;
        std::weak_ptr<plat::RunLoop> runLoop;
        bool closed = false;
        bool Set(const std::shared_ptr<plat::RunLoop>& workerRunLoop);
        std::shared_ptr<plat::RunLoop> Close();
    };

    // The worker reaches the server only through what it shares: a worker
    // that ShutDown gave up on may outlive it.
    static void WorkerThread(const std::shared_ptr<plat::RunLoopSource>& source,
                             const std::shared_ptr<WorkerRunLoop>& workerRunLoop,
                             const std::shared_ptr<HandedOverFailure>& workerFailure);
    static void HandleWorkerFailure(const std::shared_ptr<HandedOverFailure>& workerFailure,
                                    std::exception_ptr failure);
    bool WaitUntilWorkerThreadRunning();
    void WaitForWorkerThreadExit();
    bool WaitForWorkerThread(bool (plat::Thread::*isInState)() const);
    static std::optional<MessageData> MsgPortCallback(int32_t messageNumber, std::span<const uint8_t> data,
                                                      CRVN_IPCDataProcessor& info);

    const double workerThreadWaitSeconds_;
    // Shared with the port's callback: a worker that is still answering when
    // the server goes keeps its processor.
    std::shared_ptr<CRVN_IPCDataProcessor> ipcDataProcessor_;
    std::unique_ptr<plat::MessagePort> msgPort_;
    std::shared_ptr<plat::RunLoopSource> msgPortRunLoopSrc_;
    std::unique_ptr<plat::Thread> workerThread_;
    // Set by the worker when it starts, closed by ShutDown on the main thread.
    const std::shared_ptr<WorkerRunLoop> workerThreadRunLoop_ = std::make_shared<WorkerRunLoop>();
    // Shared with the main queue, which may take it after the server is gone.
    const std::shared_ptr<HandedOverFailure> workerFailure_ = std::make_shared<HandedOverFailure>();
};
