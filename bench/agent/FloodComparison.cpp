/*
 * Measures the agent beside a minimal echo server on the same kind of socket, under the same
 * flood. The constructor starts the echo server on a socket in the log folder and waits until it
 * answers. Run alternates floods between the two servers, run after run, so both see the same
 * machine conditions. Each Flood reads the server's /proc stats before and after to charge its CPU
 * time per answer, and the agent's resident memory is sampled before the first flood and after
 * each run. Print reports medians and ranges.
 */
#include "FloodComparison.h"

#include "Clock.h"
#include "Format.h"
#include "ProcessStats.h"
#include "Requests.h"
#include "Statistics.h"
#include "Table.h"

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

using plat::RemoteMessagePort;

namespace {

ProcessStats Stats(const ChildProcess& process)
{
    auto stats = ProcessStats::Read(process.Pid());
    if (!stats)
        throw std::runtime_error("process " + std::to_string(process.Pid()) + " is gone");
    return *stats;
}

} // namespace

// Members are built in declaration order, so echoSocket_ exists before echoProcess_ uses it. The
// echo lambda captures this and reads echoSocket_ on each call.
FloodComparison::FloodComparison(const BenchSettings& settings, ChildProcess& agent)
    : settings_(settings)
    , echoSocket_(settings.logFolder + "/echo.socket")
    , echoProcess_({ settings.echoServer, echoSocket_ }, { .logPath = settings.logFolder + "/echo.log" })
    , agent_ { agent, FloodClient([] { return RemoteMessagePort::Create(kAgentPortName); }), {}, {} }
    , echo_ { echoProcess_, FloodClient([this] { return RemoteMessagePort::CreateAtPathForTesting(echoSocket_); }),
              {}, {} }
{
    WaitUntilEchoServes();
}

void FloodComparison::WaitUntilEchoServes()
{
    // A 3-byte message is malformed, so a running echo server answers it with NoReplyData. A fresh
    // port is created each time until the socket exists.
    const MessageData probe { 0, 0, 0 };
    for (double giveUpAt = Now() + 10; Now() < giveUpAt; usleep(1000)) {
        auto port = RemoteMessagePort::CreateAtPathForTesting(echoSocket_);
        if (port->SendRequest(0, probe, 1.0).status == RemoteMessagePort::Status::NoReplyData)
            return;
    }
    throw std::runtime_error("the echo server did not answer; see " + settings_.logFolder + "/echo.log");
}

void FloodComparison::Run()
{
    agentResidentKiB_.push_back(static_cast<double>(Stats(agent_.process).residentKiB));
    for (int run = 0; run < settings_.floodRuns; ++run) {
        // Servers take turns at each requester count: agent then echo with one requester, then
        // both with four.
        for (Server* server : { &agent_, &echo_ })
            Flood(*server, 1, server->oneRequester);
        for (Server* server : { &agent_, &echo_ })
            Flood(*server, 4, server->fourRequesters);
        agentResidentKiB_.push_back(static_cast<double>(Stats(agent_.process).residentKiB));
    }
}

void FloodComparison::Flood(Server& server, int requesters, Samples& samples)
{
    ProcessStats before = Stats(server.process);
    FloodClient::Outcome outcome = server.client.Run(requesters, settings_.floodRequests);
    // Since matches threads by id. A thread that started during the flood counts its whole CPU
    // time, and one that ended drops out.
    double cpuSeconds = Stats(server.process).Since(before).CpuSeconds();
    if (outcome.wrongAnswers > 0)
        throw std::runtime_error(std::to_string(outcome.wrongAnswers)
                                 + " malformed requests were not answered with \"no reply data\"");
    samples.answersPerSecond.push_back(outcome.answersPerSecond);
    // Every request is counted as answered, because any wrong answer has already thrown above.
    samples.cpuSecondsPerAnswer.push_back(cpuSeconds / static_cast<double>(settings_.floodRequests));
}

void FloodComparison::Print() const
{
    std::printf("## Flood of malformed requests: the agent and the echo server in turn, %d x %ld requests each "
                "(median, min-max)\n\n",
                settings_.floodRuns, settings_.floodRequests);
    Table table({ "malformed requests answered", "agent", "SOCK_SEQPACKET echo server", "ratio" });
    AddRows("1 requester", agent_.oneRequester, echo_.oneRequester, table);
    AddRows("4 requesters", agent_.fourRequesters, echo_.fourRequesters, table);
    table.Print();
    std::printf("agent resident memory before the floods and after each run:");
    for (double kib : agentResidentKiB_)
        std::printf(" %.1f", kib / 1024.0);
    std::printf(" MiB\n\n");
}

void FloodComparison::AddRows(const char* requesters, const Samples& agent, const Samples& echo, Table& table)
{
    auto rate = [](const Samples& samples) {
        const auto& rates = samples.answersPerSecond;
        return Format("%.0f/s (%.0f-%.0f)", Median(rates), Percentile(rates, 0), Percentile(rates, 1));
    };
    auto cpu = [](const Samples& samples) { return Format("%.2f us", Median(samples.cpuSecondsPerAnswer) * 1e6); };
    // Agent over echo. A rate ratio below 1 means the agent answers fewer per second, and a CPU
    // ratio above 1 means it spends more per answer.
    table.AddRow({ Format("per second, %s", requesters), rate(agent), rate(echo),
                   Ratio(Median(agent.answersPerSecond), Median(echo.answersPerSecond)) });
    table.AddRow({ Format("server CPU per answer, %s", requesters), cpu(agent), cpu(echo),
                   Ratio(Median(agent.cpuSecondsPerAnswer), Median(echo.cpuSecondsPerAnswer)) });
}
