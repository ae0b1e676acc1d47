#include "CRVN_IPCServer.h"

#include "MACC_Exception.h"
#include "MACC_HandleException.h"
#include "MACC_Logger.h"
#include "MainQueue.h"
#include "MediaTime.h"

#include <utility>

CRVN_IPCServer::CRVN_IPCServer(std::weak_ptr<CRVN_IProcessMonitor> processMonitor)
    : CRVN_IPCServer(std::move(processMonitor), kWorkerThreadWaitSeconds)
{
}

std::unique_ptr<CRVN_IPCServer> CRVN_IPCServer::CreateForTesting(std::weak_ptr<CRVN_IProcessMonitor> processMonitor,
                                                                 double workerThreadWaitSeconds)
{
    return std::unique_ptr<CRVN_IPCServer>(new CRVN_IPCServer(std::move(processMonitor), workerThreadWaitSeconds));
}

CRVN_IPCServer::CRVN_IPCServer(std::weak_ptr<CRVN_IProcessMonitor> processMonitor, double workerThreadWaitSeconds)
    : workerThreadWaitSeconds_(workerThreadWaitSeconds)
    , ipcDataProcessor_(std::make_shared<CRVN_IPCDataProcessor>(std::move(processMonitor)))
{
    MACC_LOG(MACC_LOG_INFO, "Setting up ipc server...");

    msgPort_ = plat::MessagePort::CreateLocal(
        kPortName, [processor = ipcDataProcessor_](int32_t messageNumber, std::span<const uint8_t> data) {
            return MsgPortCallback(messageNumber, data, *processor);
        });
    if (!msgPort_)
        MACC_RAISE("CFMessagePortCreateLocal() has failed");
    msgPortRunLoopSrc_ = msgPort_->CreateRunLoopSource();

    workerThread_ = std::make_unique<plat::Thread>(
        [source = msgPortRunLoopSrc_, workerRunLoop = workerThreadRunLoop_, workerFailure = workerFailure_] {
            WorkerThread(source, workerRunLoop, workerFailure);
        },
        plat::Thread::RunLoopUse::Serves);
    workerThread_->Start();
    if (!WaitUntilWorkerThreadRunning())
        MACC_RAISE("Worker thread is not running");

    MACC_LOG(MACC_LOG_INFO, "IPC server setup complete");
}

void CRVN_IPCServer::WorkerThread(const std::shared_ptr<plat::RunLoopSource>& source,
                                  const std::shared_ptr<WorkerRunLoop>& workerRunLoop,
                                  const std::shared_ptr<HandedOverFailure>& workerFailure)
{
    try {
        std::shared_ptr<plat::RunLoop> runLoop = plat::RunLoop::Current();
        runLoop->AddSource(source);
        if (workerRunLoop->Set(runLoop))
            runLoop->Run();
    } catch (const std::exception&) {
        HandleWorkerFailure(workerFailure, std::current_exception());
    }
}

// Whether the worker may serve: not once ShutDown has closed the slot.
bool CRVN_IPCServer::WorkerRunLoop::Set(const std::shared_ptr<plat::RunLoop>& workerRunLoop)
{
    std::lock_guard lock(mutex);
    if (closed)
        return false;
    runLoop = workerRunLoop;
    return true;
}

// The run loop the worker serves, if it has begun to; from now on it never does.
std::shared_ptr<plat::RunLoop> CRVN_IPCServer::WorkerRunLoop::Close()
{
    std::lock_guard lock(mutex);
    closed = true;
    return runLoop.lock();
}

// Ending the process from this thread would race the main thread's windows,
// so the failure is handed to the main thread, which logs it and exits. While
// ShutDown waits for the worker that queue is not served: ShutDown takes it.
void CRVN_IPCServer::HandleWorkerFailure(const std::shared_ptr<HandedOverFailure>& workerFailure,
                                         std::exception_ptr failure)
{
    {
        std::lock_guard lock(workerFailure->mutex);
        workerFailure->failure = failure;
    }
    plat::MainQueue::Async([workerFailure] {
        try {
            if (std::exception_ptr failure = workerFailure->Take())
                std::rethrow_exception(failure);
        } catch (const std::exception& exception) {
            MACC_HandleException(exception);
        }
    });
}

std::exception_ptr CRVN_IPCServer::HandedOverFailure::Take()
{
    std::lock_guard lock(mutex);
    return std::exchange(failure, nullptr);
}

std::optional<MessageData> CRVN_IPCServer::MsgPortCallback(int32_t, std::span<const uint8_t> data,
                                                           CRVN_IPCDataProcessor& info)
{
    // Once quitting is confirmed the main queue is not served any more: a
    // request that came in after Yes gets no dialog queued there.
    std::optional<MessageData> reply;
    if (!info.ProcessIsExiting()) {
        // Every message is judged by its data alone; the port's number is not looked at.
        reply = info.ProcessData(data);
    }
    // A confirmed Quit wakes the worker before ShutDown stops its run loop:
    // the worker stops it itself, so that no request waiting behind this one
    // is taken.
    if (info.ProcessIsExiting())
        plat::RunLoop::Current()->Stop();
    return reply;
}

bool CRVN_IPCServer::WaitUntilWorkerThreadRunning()
{
    return WaitForWorkerThread(&plat::Thread::IsExecuting);
}

void CRVN_IPCServer::WaitForWorkerThreadExit()
{
    WaitForWorkerThread(&plat::Thread::IsFinished);
}

// Asks at once and then once a second; no question follows the last sleep.
bool CRVN_IPCServer::WaitForWorkerThread(bool (plat::Thread::*isInState)() const)
{
    double start = plat::CurrentMediaTime();
    while (plat::CurrentMediaTime() - start < workerThreadWaitSeconds_) {
        if ((*workerThread_.*isInState)())
            return true;
        plat::Thread::SleepForTimeInterval(1.0);
    }
    return false;
}

void CRVN_IPCServer::ShutDown()
{
    MACC_LOG(MACC_LOG_INFO, "Shutting down ipc server...");
    if (msgPort_) {
        msgPort_->Invalidate();
        if (msgPortRunLoopSrc_) {
            if (std::shared_ptr<plat::RunLoop> runLoop = workerThreadRunLoop_->Close()) {
                runLoop->RemoveSource(msgPortRunLoopSrc_);
                runLoop->Stop();
                runLoop.reset();
                WaitForWorkerThreadExit();
            }
            msgPortRunLoopSrc_.reset();
        }
        msgPort_.reset();
    }
    MACC_LOG(MACC_LOG_INFO, "IPC server shutdown complete");
    if (std::exception_ptr failure = workerFailure_->Take())
        std::rethrow_exception(failure);
}
