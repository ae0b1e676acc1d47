#include "CRVN_IPCDataProcessor.h"

#include <cstring>

#include "CRVN_Dialog.h"
#include "CRVN_RequestWakeUp.h"
#include "MainQueue.h"
#include "Semaphore.h"
#include "Window.h"

CRVN_IPCDataProcessor::CRVN_IPCDataProcessor(std::weak_ptr<CRVN_IProcessMonitor> processMonitor)
    : processMonitor_(std::move(processMonitor))
{
}

std::optional<MessageData> CRVN_IPCDataProcessor::ProcessData(std::span<const uint8_t> data)
{
    if (!IsDialogRequest(data))
        return std::nullopt;
    DialogRequest request;
    std::memcpy(&request, data.data(), sizeof request);
    return ProcessDialogRequest(request);
}

std::optional<MessageData> CRVN_IPCDataProcessor::ProcessDialogRequest(const DialogRequest& request)
{
    DialogDesc desc = CopyDialogRequest(std::span(reinterpret_cast<const uint8_t*>(&request), sizeof request));

    // Filled on the main thread; the semaphore inside the wait publishes them here.
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<CRVN_Dialog> dialog;
    WaitRunBlockInMainThread([&window, &dialog, desc] {
        window = CRVN_Dialog::CreateWithDesc(desc);
        dialog = std::dynamic_pointer_cast<CRVN_Dialog>(window->ContentViewController());
    });

    for (;;) {
        // Taken before the tests: a signal that comes after them ends the pause.
        const uint64_t generation = CRVN_RequestWakeUp::Generation();
        if (dialog->finished() || ProcessIsExiting())
            break;
        CRVN_RequestWakeUp::WaitForSignalSince(generation, kPollIntervalSeconds);
    }

    // Once quitting is confirmed nothing is answered, even for a dialog that
    // was closed at the same moment.
    if (ProcessIsExiting())
        return std::nullopt;
    // finished() was read with acquire order: the button and texts are final.
    return BuildDialogResponse(dialog->clickedButton(), dialog->input());
}

void CRVN_IPCDataProcessor::WaitRunBlockInMainThread(std::function<void()> block)
{
    auto done = std::make_shared<plat::Semaphore>(0);
    plat::MainQueue::Async([block = std::move(block), done] {
        block();
        done->Signal();
    });
    done->Wait();
}

bool CRVN_IPCDataProcessor::ProcessIsExiting() const
{
    std::shared_ptr<CRVN_IProcessMonitor> monitor = processMonitor_.lock();
    return monitor && monitor->processIsExiting();
}
