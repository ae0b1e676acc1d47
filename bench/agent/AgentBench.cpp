// Measures what the agent costs its users beside pinentry-qt, under the same
// X server and round by round, and how it stands a flood of malformed
// requests beside the least server of the same socket. Run by bench/run.

#include "AgentRequest.h"
#include "BenchSettings.h"
#include "ChildProcess.h"
#include "FloodComparison.h"
#include "Format.h"
#include "PinentryDialog.h"
#include "ProcessStats.h"
#include "SideBySideRounds.h"
#include "Table.h"
#include "XMapWatcher.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Bounds each wait for a window, an acknowledgement or a reply; a wait that gives nothing back in
// time throws, and main turns that into exit status 1.
constexpr double kTimeoutSeconds = 20;

// A process that has exited cannot be read, so the whole run stops here rather than printing a
// table with a gap in it.
ProcessStats Stats(pid_t pid)
{
    auto stats = ProcessStats::Read(pid);
    if (!stats)
        throw std::runtime_error("process " + std::to_string(pid) + " is gone");
    return *stats;
}

// What each process did while the benchmark slept for `seconds`.
std::vector<ProcessStats> ActivityOver(const std::vector<pid_t>& pids, double seconds)
{
    // Counters are taken once before the sleep and once after it, and Since subtracts the first
    // from the second, so only what happened during the sleep is left.
    std::vector<ProcessStats> before;
    for (pid_t pid : pids)
        before.push_back(Stats(pid));
    // usleep takes microseconds, so an idle time of 2.5 s becomes 2500000.
    usleep(static_cast<useconds_t>(seconds * 1e6));
    std::vector<ProcessStats> activity;
    // before[i] belongs to pids[i], so the results keep the order of the pids passed in.
    for (size_t i = 0; i < pids.size(); ++i)
        activity.push_back(Stats(pids[i]).Since(before[i]));
    return activity;
}

std::string WakeUpsByThread(const ProcessStats& activity)
{
    std::string text;
    // Joins the threads as "name count" pairs; a text that is still empty gets no leading
    // separator, so two threads read like "a 12, b 3".
    for (const auto& thread : activity.threads)
        text += Format("%s%s %llu", text.empty() ? "" : ", ", thread.name.c_str(),
                       static_cast<unsigned long long>(thread.voluntarySwitches));
    return text;
}

void PrintIdle(const std::string& when, const std::vector<std::string>& programs,
               const std::vector<ProcessStats>& activity)
{
    // Each vector is one row of the table and starts with its label; the header row starts with
    // `when`.
    std::vector<std::string> header { when }, wakeUps { "wake-ups (voluntary switches, all threads)" },
        involuntary { "involuntary switches" }, cpu { "CPU time" }, byThread { "wake-ups by thread" };
    // programs and activity are read with the same index, so they must be the same length and in
    // the same order.
    for (size_t i = 0; i < programs.size(); ++i) {
        header.push_back(programs[i]);
        wakeUps.push_back(std::to_string(activity[i].VoluntarySwitches()));
        involuntary.push_back(std::to_string(activity[i].InvoluntarySwitches()));
        cpu.push_back(Format("%.1f ms", activity[i].CpuSeconds() * 1e3));
        byThread.push_back(WakeUpsByThread(activity[i]));
    }
    Table table(header);
    for (auto* row : { &wakeUps, &involuntary, &cpu, &byThread })
        table.AddRow(*row);
    table.Print();
}

// The agent's first dialog and a pinentry-qt dialog stay open without the
// keyboard focus, so that no text cursor blinks, while both are left alone.
void MeasureIdleWithDialogsOpen(const BenchSettings& settings, XMapWatcher& x, const ChildProcess& agent)
{
    const std::string agentTitle = "Bench idle agent", pinentryTitle = "Bench idle pinentry";
    x.Drain();
    // The request is sent before the wait, so the agent's window can be mapped while the watcher
    // is waiting for it.
    AgentRequest request(agentTitle, AgentRequest::Retry::UntilServed);
    XWindow agentWindow = x.WaitForMapped(agentTitle, kTimeoutSeconds);
    PinentryDialog pinentry(settings.pinentry, pinentryTitle, {}, settings.logFolder + "/pinentry.log");
    XWindow pinentryWindow = x.WaitForMapped(pinentryTitle, kTimeoutSeconds);
    if (!pinentry.ReadAcknowledgements(kTimeoutSeconds))
        throw std::runtime_error("pinentry-qt did not acknowledge the dialog's texts");
    // The pauses on both sides of Unfocus let the focus change settle before the counters are
    // taken.
    usleep(500000);
    x.Unfocus();
    usleep(500000);

    auto activity = ActivityOver({ agent.Pid(), pinentry.Pid() }, settings.idleSeconds);
    PrintIdle(Format("with its dialog open, unfocused, for %.0f s", settings.idleSeconds), { "agent", "pinentry-qt" },
              activity);

    // Each window is focused before its key is pressed, so the key reaches that window; both
    // dialogs are closed before either reply is awaited.
    for (XWindow window : { agentWindow, pinentryWindow }) {
        x.Focus(window);
        x.PressKey(window, settings.closeKey.c_str());
    }
    if (!request.WaitForReply(kTimeoutSeconds))
        throw std::runtime_error("the agent's dialog closed after the idle time gave no reply");
    if (!pinentry.WaitForReply(kTimeoutSeconds))
        throw std::runtime_error("pinentry-qt's dialog closed after the idle time gave no reply");
}

void MeasureFlood(const BenchSettings& settings, ChildProcess& agent)
{
    FloodComparison flood(settings, agent);
    flood.Run();
    flood.Print();
}

void Measure(const BenchSettings& settings)
{
    XMapWatcher x;
    SideBySideRounds rounds(settings, x);
    for (int round = 1; round <= settings.rounds; ++round)
        rounds.Run(round);
    rounds.Print();

    // The same agent process is used for the idle measurement, the floods and the measurement
    // after them, so the last table shows that same process once the floods are over.
    ChildProcess agent({ settings.agent }, { .logPath = settings.logFolder + "/agent.log" });
    std::printf("## Idle\n\n");
    MeasureIdleWithDialogsOpen(settings, x, agent);

    MeasureFlood(settings, agent);
    PrintIdle(Format("after the floods, no dialog, for %.0f s", settings.idleSeconds), { "agent" },
              ActivityOver({ agent.Pid() }, settings.idleSeconds));
    agent.Stop(20.0);
}

} // namespace

int main(int argc, char** argv)
{
    BenchSettings settings = BenchSettings::Parse(argc, argv);
    // Line buffering makes each printed line appear as soon as it ends, even when stdout is a pipe
    // or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Any std::exception raised while measuring ends the run with its message on stderr and exit
    // status 1.
    try {
        Measure(settings);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "AgentBench: %s\n", failure.what());
        return 1;
    }
    return 0;
}
