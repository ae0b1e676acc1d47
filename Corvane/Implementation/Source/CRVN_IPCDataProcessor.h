#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "CRVN_IProcessMonitor.h"
#include "DialogMessages.h"

/// Turns one message of the port into its reply: checks it, has the requested
/// dialog shown on the main thread, waits until the user has closed it or the
/// agent is quitting, and answers with the dialog's results. Runs on the IPC
/// worker thread, one request at a time.
class CRVN_IPCDataProcessor {
public:
    /// The longest pause of the wait for a closed dialog; a finished dialog
    /// or a confirmed Quit ends the pause at once.
    static constexpr double kPollIntervalSeconds = 0.25;

    /// The processor only observes the monitor, which owns the server that
    /// owns this processor. A monitor that is gone was torn down while the
    /// process ends without a confirmed Quit: the request keeps waiting, as
    /// it would for a monitor that lives to the end.
    explicit CRVN_IPCDataProcessor(std::weak_ptr<CRVN_IProcessMonitor> processMonitor);

    /// The reply to one message, or nothing for "no reply data": a message
    /// that is not a DialogRequest gets nothing, quietly.
    std::optional<MessageData> ProcessData(std::span<const uint8_t> data);
    /// Shows the request's dialog and waits, without time limit, until it is
    /// closed (772-byte DialogResponse) or the agent quits (nothing).
    std::optional<MessageData> ProcessDialogRequest(const DialogRequest& request);

    /// Runs `block` on the main thread and returns once it has run. Never on
    /// the main thread itself: it would wait for itself forever.
    static void WaitRunBlockInMainThread(std::function<void()> block);

    /// Whether the monitor says that the user has confirmed quitting.
    bool ProcessIsExiting() const;

private:
    const std::weak_ptr<CRVN_IProcessMonitor> processMonitor_;
};
