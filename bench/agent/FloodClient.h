#pragma once

#include "RemoteMessagePort.h"

#include <functional>
#include <memory>

/// Requesters that each send malformed requests as fast as the answers come,
/// the same for every server they are turned on.
class FloodClient {
public:
    using PortMaker = std::function<std::unique_ptr<plat::RemoteMessagePort>()>;
    struct Outcome {
        double answersPerSecond;
        long wrongAnswers; ///< answers other than "no reply data"
    };

    explicit FloodClient(PortMaker makePort);
    /// `total` requests shared among `requesters` connections at once.
    Outcome Run(int requesters, long total) const;

private:
    void Send(long count, long& wrongAnswers) const;

    PortMaker makePort_;
};
