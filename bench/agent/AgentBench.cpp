// Measures the running agent the way its users and its attackers meet it:
// how fast a dialog appears and its answer comes back, what it costs while
// idle, and how it stands a flood of malformed requests. pinentry-qt is
// measured beside it. Run by bench/run under its own X server.

#include "ChildProcess.h"
#include "Clock.h"
#include "ProcessStats.h"
#include "Requests.h"
#include "Statistics.h"
#include "XMapWatcher.h"

#include "RemoteMessagePort.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using plat::RemoteMessagePort;

struct Settings {
    std::string agent;
    std::string pinentry = "/usr/bin/pinentry-qt";
    std::string logFolder = ".";
    std::string closeKey = "Return";
    int launches = 10;
    int dialogs = 20;
    double idleSeconds = 10;
    long floodRequests = 1000000;
    int floodRuns = 3;
};

void Usage()
{
    std::fprintf(stderr,
                 "usage: AgentBench --agent PATH [--pinentry PATH] [--logs DIR] [--close-key KEYSYM]\n"
                 "                  [--launches N] [--dialogs N] [--idle-seconds S]\n"
                 "                  [--flood-requests N] [--flood-runs N]\n");
    std::exit(2);
}

Settings ParseArguments(int argc, char** argv)
{
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (i + 1 >= argc)
            Usage();
        std::string value = argv[++i];
        if (name == "--agent")
            settings.agent = value;
        else if (name == "--pinentry")
            settings.pinentry = value;
        else if (name == "--logs")
            settings.logFolder = value;
        else if (name == "--close-key")
            settings.closeKey = value;
        else if (name == "--launches")
            settings.launches = std::stoi(value);
        else if (name == "--dialogs")
            settings.dialogs = std::stoi(value);
        else if (name == "--idle-seconds")
            settings.idleSeconds = std::stod(value);
        else if (name == "--flood-requests")
            settings.floodRequests = std::stol(value);
        else if (name == "--flood-runs")
            settings.floodRuns = std::stoi(value);
        else
            Usage();
    }
    if (settings.agent.empty() || settings.launches < 1 || settings.dialogs < 1 || settings.floodRuns < 1
        || settings.floodRequests < 1 || settings.idleSeconds <= 0)
        Usage();
    return settings;
}

double Ms(double seconds)
{
    return seconds * 1000.0;
}

double MiB(uint64_t kib)
{
    return static_cast<double>(kib) / 1024.0;
}

ProcessStats Stats(pid_t pid)
{
    auto stats = ProcessStats::Read(pid);
    if (!stats)
        throw std::runtime_error("process " + std::to_string(pid) + " is gone");
    return *stats;
}

void SleepSeconds(double seconds)
{
    usleep(static_cast<useconds_t>(seconds * 1e6));
}

// ---- the agent's process ----------------------------------------------------

struct RunningAgent {
    std::unique_ptr<ChildProcess> process;
    double launchToServing;
};

// Starts the agent and asks it with a malformed message, every millisecond,
// until it answers: exec to first answered request.
RunningAgent StartAgent(const Settings& settings)
{
    const MessageData probe { 0, 0, 0 };
    double start = Now();
    auto process = std::make_unique<ChildProcess>(std::vector<std::string> { settings.agent },
                                                  ChildProcess::Options { .logPath = settings.logFolder + "/agent.log" });
    while (true) {
        auto port = RemoteMessagePort::Create(kAgentPortName);
        auto result = port->SendRequest(0, probe, 5.0);
        if (result.status == RemoteMessagePort::Status::NoReplyData
            || result.status == RemoteMessagePort::Status::ReplyData)
            return { std::move(process), Now() - start };
        if (!process->IsRunning())
            throw std::runtime_error("the agent ended during its launch; see " + settings.logFolder + "/agent.log");
        if (Now() - start > 30)
            throw std::runtime_error("the agent did not answer within 30 s of its launch");
        usleep(1000);
    }
}

void MeasureLaunches(const Settings& settings)
{
    std::vector<double> samples;
    for (int i = 0; i < settings.launches; ++i) {
        RunningAgent agent = StartAgent(settings);
        samples.push_back(agent.launchToServing);
        agent.process->Stop(20.0);
    }
    std::printf("launch-to-serving                  median %8.1f ms   (%d launches, min %.1f, max %.1f)\n",
                Ms(Median(samples)), settings.launches, Ms(Percentile(samples, 0)), Ms(Percentile(samples, 1)));
}

// ---- dialogs ------------------------------------------------------------------

struct DialogRound {
    double requestToWindow;
    double clickToReply;
    bool answerAsTyped;
};

// One PIN request: sent, its window mapped, "1234" typed, closed with the
// close key at a random moment of the agent's 0.25 s poll period.
DialogRound RunDialog(XMapWatcher& x, int index, const Settings& settings, std::mt19937& random)
{
    const std::string title = "Bench PIN " + std::to_string(index);
    const MessageData request = MakePinRequest(title);
    x.Drain();

    std::atomic<double> sentAt { 0 }, repliedAt { 0 };
    RemoteMessagePort::Result result { RemoteMessagePort::Status::NoSuchPort, {} };
    std::thread requester([&] {
        auto port = RemoteMessagePort::Create(kAgentPortName);
        sentAt = Now();
        result = port->SendRequest(0, request, 60.0);
        repliedAt = Now();
    });
    auto window = x.WaitForMapped(title, 20.0);
    double mappedAt = Now();
    if (!window) {
        requester.join();
        throw std::runtime_error("no window titled \"" + title + "\" was mapped");
    }

    // Let the dialog settle (focus, first paint), then press at an arbitrary
    // point of the worker's poll period.
    SleepSeconds(0.1 + std::uniform_real_distribution<double>(0.0, 0.25)(random));
    x.Type(*window, "1234");
    SleepSeconds(0.02);
    double pressedAt = Now();
    x.PressKey(*window, settings.closeKey.c_str());
    requester.join();

    bool asTyped = result.status == RemoteMessagePort::Status::ReplyData
        && result.data.size() == sizeof(DialogResponse)
        && std::strcmp(reinterpret_cast<const char*>(result.data.data()), "1234") == 0;
    return { mappedAt - sentAt.load(), repliedAt.load() - pressedAt, asTyped };
}

// pinentry-qt: from its start, with SETTITLE, SETDESC and GETPIN on its
// standard input at once, to its window being mapped.
double PinentryToWindow(XMapWatcher& x, int index, const Settings& settings)
{
    const std::string title = "Bench pinentry " + std::to_string(index);
    x.Drain();
    double start = Now();
    ChildProcess pinentry({ settings.pinentry },
                          { .pipeStdin = true, .pipeStdout = true, .logPath = settings.logFolder + "/pinentry.log" });
    pinentry.Write("SETTITLE " + title + "\nSETDESC Please enter the PIN of your smart card\nSETPROMPT PIN\nGETPIN\n");
    auto window = x.WaitForMapped(title, 20.0);
    double mappedAt = Now();
    if (!window)
        throw std::runtime_error("pinentry-qt mapped no window titled \"" + title + "\"");
    pinentry.Stop(2.0);
    return mappedAt - start;
}

void MeasureDialogs(XMapWatcher& x, const Settings& settings, pid_t agent)
{
    std::mt19937 random(12345);
    std::vector<double> toWindow, clickToReply;
    int asTyped = 0;
    uint64_t residentWithDialog = 0;
    for (int i = 0; i < settings.dialogs; ++i) {
        DialogRound round = RunDialog(x, i, settings, random);
        toWindow.push_back(round.requestToWindow);
        clickToReply.push_back(round.clickToReply);
        asTyped += round.answerAsTyped ? 1 : 0;
        if (i == 0)
            residentWithDialog = Stats(agent).residentKiB;
    }
    std::vector<double> pinentry;
    for (int i = 0; i < settings.dialogs; ++i)
        pinentry.push_back(PinentryToWindow(x, i, settings));

    std::printf("request-to-window, Corvane         median %8.1f ms   (%d requests, min %.1f, max %.1f)\n",
                Ms(Median(toWindow)), settings.dialogs, Ms(Percentile(toWindow, 0)), Ms(Percentile(toWindow, 1)));
    std::printf("  the first request after launch           %8.1f ms\n", Ms(toWindow.front()));
    std::printf("start-to-window, pinentry-qt       median %8.1f ms   (%d starts, min %.1f, max %.1f)\n",
                Ms(Median(pinentry)), settings.dialogs, Ms(Percentile(pinentry, 0)), Ms(Percentile(pinentry, 1)));
    std::printf("ratio Corvane / pinentry-qt               %8.3f\n", Median(toWindow) / Median(pinentry));
    std::printf("click-to-reply                     median %8.1f ms   (min %.1f, p10 %.1f, p25 %.1f, p75 %.1f, "
                "p90 %.1f, max %.1f)\n",
                Ms(Median(clickToReply)), Ms(Percentile(clickToReply, 0)), Ms(Percentile(clickToReply, 0.1)),
                Ms(Percentile(clickToReply, 0.25)), Ms(Percentile(clickToReply, 0.75)),
                Ms(Percentile(clickToReply, 0.9)), Ms(Percentile(clickToReply, 1)));
    std::printf("replies carrying the typed PIN            %5d of %d\n", asTyped, settings.dialogs);
    std::printf("resident memory with a dialog open        %8.1f MiB\n", MiB(residentWithDialog));
}

// ---- idle ---------------------------------------------------------------------

void MeasureIdle(const char* when, pid_t agent, double seconds)
{
    ProcessStats before = Stats(agent);
    SleepSeconds(seconds);
    ProcessStats after = Stats(agent);
    std::printf("idle %-12s over %4.0f s: CPU %6.1f ms, voluntary switches %5llu, involuntary %4llu (%u threads)\n",
                when, seconds, Ms(after.cpuSeconds - before.cpuSeconds),
                static_cast<unsigned long long>(after.voluntarySwitches - before.voluntarySwitches),
                static_cast<unsigned long long>(after.involuntarySwitches - before.involuntarySwitches), after.threads);
}

// Resident memory once start-up has settled, beside an idle pinentry-qt that
// has greeted its caller and waits for commands.
void MeasureIdleMemory(const Settings& settings, pid_t agent)
{
    ChildProcess pinentry({ settings.pinentry },
                          { .pipeStdin = true, .pipeStdout = true, .logPath = settings.logFolder + "/pinentry.log" });
    if (!pinentry.ReadLine(10.0))
        throw std::runtime_error("pinentry-qt did not greet");
    SleepSeconds(2.0);
    uint64_t pinentryIdle = Stats(pinentry.Pid()).residentKiB;
    std::printf("resident memory, idle: Corvane %.1f MiB, pinentry-qt %.1f MiB\n", MiB(Stats(agent).residentKiB),
                MiB(pinentryIdle));
}

// ---- flood --------------------------------------------------------------------

// `total` malformed messages from `requesters` connections at once; answers
// per second. Every answer must be "no reply data".
double Flood(int requesters, long total)
{
    const std::vector<MessageData> messages = MakeMalformedRequests();
    std::atomic<long> wrongAnswers { 0 };
    std::vector<std::thread> threads;
    double start = Now();
    for (int r = 0; r < requesters; ++r) {
        threads.emplace_back([&, r] {
            auto port = RemoteMessagePort::Create(kAgentPortName);
            long share = total / requesters + (r < total % requesters ? 1 : 0);
            for (long i = 0; i < share; ++i) {
                auto result = port->SendRequest(0, messages[static_cast<size_t>(i) % messages.size()], 10.0);
                if (result.status != RemoteMessagePort::Status::NoReplyData) {
                    ++wrongAnswers;
                    if (result.status != RemoteMessagePort::Status::ReplyData)
                        port = RemoteMessagePort::Create(kAgentPortName);
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    double elapsed = Now() - start;
    if (wrongAnswers > 0)
        std::printf("  !! %ld of %ld malformed requests were not answered with \"no reply data\"\n",
                    wrongAnswers.load(), total);
    return static_cast<double>(total) / elapsed;
}

void MeasureFlood(const Settings& settings, ChildProcess& agent)
{
    uint64_t before = Stats(agent.Pid()).residentKiB;
    std::vector<uint64_t> afterEach;
    for (int requesters : { 1, 4 }) {
        std::vector<double> rates, cpuPerRequest;
        for (int run = 0; run < settings.floodRuns; ++run) {
            double cpuBefore = Stats(agent.Pid()).cpuSeconds;
            rates.push_back(Flood(requesters, settings.floodRequests));
            ProcessStats after = Stats(agent.Pid());
            cpuPerRequest.push_back((after.cpuSeconds - cpuBefore) / static_cast<double>(settings.floodRequests));
            afterEach.push_back(after.residentKiB);
        }
        std::printf("flood, %d requester%s                median %8.0f answers/s   (%d runs of %ld, min %.0f, max %.0f)\n",
                    requesters, requesters == 1 ? " " : "s", Median(rates), settings.floodRuns, settings.floodRequests,
                    Percentile(rates, 0), Percentile(rates, 1));
        // The agent's own cost, which the machine's load hardly changes: the
        // answers per second it could give if its requesters never waited.
        std::printf("  agent CPU per answer              median %8.2f us       (%.0f answers per CPU second)\n",
                    Median(cpuPerRequest) * 1e6, 1.0 / Median(cpuPerRequest));
    }
    std::printf("resident memory under the flood: before %.1f MiB, after each run of %ld:", MiB(before),
                settings.floodRequests);
    for (uint64_t kib : afterEach)
        std::printf(" %.1f", MiB(kib));
    std::printf(" MiB\n");
    if (!agent.IsRunning())
        throw std::runtime_error("the agent died under the flood");
}

} // namespace

int main(int argc, char** argv)
{
    Settings settings = ParseArguments(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        MeasureLaunches(settings);

        RunningAgent agent = StartAgent(settings);
        pid_t pid = agent.process->Pid();
        SleepSeconds(2.0);
        MeasureIdleMemory(settings, pid);
        MeasureIdle("after launch", pid, settings.idleSeconds);

        XMapWatcher x;
        MeasureDialogs(x, settings, pid);
        MeasureIdle("after dialogs", pid, settings.idleSeconds);

        MeasureFlood(settings, *agent.process);
        MeasureIdle("after flood", pid, settings.idleSeconds);
        agent.process->Stop(20.0);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "AgentBench: %s\n", failure.what());
        return 1;
    }
    return 0;
}
