#pragma once

#include "DialogReply.h"

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

/// One PIN request to the agent, sent as a token driver sends it but from a
/// thread of its own, so that the caller can watch the screen meanwhile.
class AgentRequest {
public:
    enum class Retry {
        No,
        UntilServed, ///< every millisecond while no agent serves the port yet, for at most 30 s
    };

    /// Sends a PIN request titled `title`.
    AgentRequest(const std::string& title, Retry retry);
    /// A request still waiting for its reply is left to end on its own.
    ~AgentRequest();
    AgentRequest(const AgentRequest&) = delete;
    AgentRequest& operator=(const AgentRequest&) = delete;

    /// Now() when the request that reached the agent was sent.
    double SentAt() const;
    /// Nothing when no reply with data came within `timeoutSeconds`.
    std::optional<DialogReply> WaitForReply(double timeoutSeconds);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::future<std::optional<DialogReply>> reply_;
    std::thread thread_;
};
