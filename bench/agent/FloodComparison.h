#pragma once

#include "BenchSettings.h"
#include "ChildProcess.h"
#include "FloodClient.h"

#include <string>
#include <vector>

class Table;

/// The agent under a flood of malformed requests beside the least server on
/// the same kind of socket (SeqpacketEchoServer), flood after flood with the
/// same client, so that the machine's limit is measured in the same run.
class FloodComparison {
public:
    /// Starts the echo server beside the running `agent`.
    FloodComparison(const BenchSettings& settings, ChildProcess& agent);

    void Run();
    void Print() const;

private:
    struct Samples {
        std::vector<double> answersPerSecond;
        std::vector<double> cpuSecondsPerAnswer;
    };
    struct Server {
        ChildProcess& process;
        FloodClient client;
        Samples oneRequester, fourRequesters;
    };

    void Flood(Server& server, int requesters, Samples& samples);
    void WaitUntilEchoServes();
    static void AddRows(const char* requesters, const Samples& agent, const Samples& echo, Table& table);

    const BenchSettings& settings_;
    std::string echoSocket_;
    ChildProcess echoProcess_;
    Server agent_, echo_;
    std::vector<double> agentResidentKiB_; ///< before the floods, then after each run
};
