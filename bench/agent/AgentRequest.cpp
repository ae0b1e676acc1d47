/*
 * Sends one PIN dialog request to the agent's port from a thread of its own and hands the decoded
 * reply to the caller through a promise and future. The constructor starts the thread.
 * WaitForReply waits on the future and joins the thread once a value is set, and the destructor
 * marks the request abandoned and detaches the thread. Shared is held through a shared_ptr by both
 * the object and the thread, so the thread can still read the abandoned flag and write the send
 * time after the object is gone.
 */
#include "AgentRequest.h"

#include "Clock.h"
#include "Requests.h"

#include "RemoteMessagePort.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <unistd.h>

using plat::RemoteMessagePort;

// Between the caller and the sending thread, which may outlive the caller
// when its reply never comes.
struct AgentRequest::Shared {
    std::atomic<double> sentAt { 0 };
    std::atomic<bool> abandoned { false };
};

namespace {

// The dialog stays open until the benchmark closes it.
constexpr double kReplyTimeoutSeconds = 120;
constexpr double kServedWithinSeconds = 30;

// Only ReplyData of exactly the size of DialogResponse counts as a reply. The PIN is the first
// input field, cut at its first NUL, or at the field's size when it has none.
std::optional<DialogReply> Reply(const RemoteMessagePort::Result& result, double receivedAt)
{
    if (result.status != RemoteMessagePort::Status::ReplyData || result.data.size() != sizeof(DialogResponse))
        return std::nullopt;
    DialogResponse response;
    std::memcpy(&response, result.data.data(), sizeof response);
    const char* pin = response.input[0];
    return DialogReply { receivedAt, std::string(pin, strnlen(pin, sizeof response.input[0])) };
}

} // namespace

AgentRequest::AgentRequest(const std::string& title, Retry retry)
    : shared_(std::make_shared<Shared>())
{
    std::promise<std::optional<DialogReply>> promise;
    reply_ = promise.get_future();
    thread_ = std::thread([shared = shared_, request = MakePinRequest(title), retry,
                           promise = std::move(promise)]() mutable {
        // The 30 s limit counts from the thread's start, not from each attempt.
        double giveUpAt = Now() + kServedWithinSeconds;
        while (true) {
            auto port = RemoteMessagePort::Create(kAgentPortName);
            // Written again on every attempt, so SentAt reports the attempt that was sent last.
            shared->sentAt = Now();
            auto result = port->SendRequest(0, request, kReplyTimeoutSeconds);
            double receivedAt = Now();
            // Retries only while no server is bound to the port. A timeout or a reply without data
            // ends the thread at once.
            bool tryAgain = result.status == RemoteMessagePort::Status::NoSuchPort && retry == Retry::UntilServed
                && !shared->abandoned && receivedAt < giveUpAt;
            if (!tryAgain) {
                promise.set_value(Reply(result, receivedAt));
                return;
            }
            usleep(1000);
        }
    });
}

AgentRequest::~AgentRequest()
{
    // The thread reads this before each retry, so a detached thread stops retrying after at most
    // one more attempt.
    shared_->abandoned = true;
    if (thread_.joinable())
        thread_.detach();
}

double AgentRequest::SentAt() const
{
    return shared_->sentAt;
}

std::optional<DialogReply> AgentRequest::WaitForReply(double timeoutSeconds)
{
    if (reply_.wait_for(std::chrono::duration<double>(timeoutSeconds)) != std::future_status::ready)
        return std::nullopt;
    // The thread returns right after set_value, so this join does not block for long.
    thread_.join();
    return reply_.get();
}
