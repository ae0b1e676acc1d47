/*
 * Floods a server with malformed requests. Run splits the total over requester threads. Each
 * thread's Send gets its own port from makePort_, cycles through the malformed messages, and
 * counts every answer other than NoReplyData. Each thread writes only its own slot of
 * wrongAnswers, so Run sums them after the joins without locking.
 */
#include "FloodClient.h"

#include "Clock.h"
#include "Requests.h"

#include <thread>
#include <vector>

using plat::RemoteMessagePort;

FloodClient::FloodClient(PortMaker makePort)
    : makePort_(std::move(makePort))
{
}

FloodClient::Outcome FloodClient::Run(int requesters, long total) const
{
    std::vector<long> wrongAnswers(static_cast<size_t>(requesters), 0);
    std::vector<std::thread> threads;
    double start = Now();
    for (int r = 0; r < requesters; ++r) {
        // The remainder goes one each to the first threads: a total of 10 over 4 requesters gives
        // 3, 3, 2, 2.
        long share = total / requesters + (r < total % requesters ? 1 : 0);
        threads.emplace_back([this, share, &wrong = wrongAnswers[static_cast<size_t>(r)]] { Send(share, wrong); });
    }
    for (auto& thread : threads)
        thread.join();
    double elapsed = Now() - start;
    long wrong = 0;
    for (long count : wrongAnswers)
        wrong += count;
    // The rate uses the wall time of all threads together, including port creation.
    return { static_cast<double>(total) / elapsed, wrong };
}

void FloodClient::Send(long count, long& wrongAnswers) const
{
    const std::vector<MessageData> messages = MakeMalformedRequests();
    auto port = makePort_();
    for (long i = 0; i < count; ++i) {
        auto result = port->SendRequest(0, messages[static_cast<size_t>(i) % messages.size()], 10.0);
        if (result.status == RemoteMessagePort::Status::NoReplyData)
            continue;
        ++wrongAnswers;
        // On a failed send the port is replaced before the next request. A wrong ReplyData answer
        // keeps the port.
        if (result.status != RemoteMessagePort::Status::ReplyData)
            port = makePort_();
    }
}
