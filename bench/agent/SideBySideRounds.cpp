/*
 * Runs interleaved rounds in which pinentry-qt, then pinentry-qt without GL, then the agent each
 * show a titled PIN dialog under one X server, and prints medians of what was measured. Each
 * measurement drops earlier X events, waits for its window to map and records the time to map. It
 * then types the PIN after a random settle, samples resident memory with the dialog open, presses
 * the close key and records the press-to-reply time and whether the reply held the PIN. All
 * samples go into the three Samples members, and Print turns them into a wait table and a memory
 * table.
 */
#include "SideBySideRounds.h"

#include "AgentRequest.h"
#include "ChildProcess.h"
#include "Clock.h"
#include "DialogReply.h"
#include "Format.h"
#include "PinentryDialog.h"
#include "ProcessStats.h"
#include "Statistics.h"
#include "Table.h"

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace {

// Record counts a reply as carrying the PIN only when its pin equals this exact string.
const std::string kPin = "1234";
// Added to the environment of the second pinentry-qt start of each round only.
const std::vector<std::string> kWithoutGl = { "QT_XCB_GL_INTEGRATION=none" };
// WaitForMapped throws when the titled window has not mapped within this many seconds, and a cold
// process start counts against it.
constexpr double kMapTimeoutSeconds = 20;
constexpr double kReplyTimeoutSeconds = 10;

// A process that is gone when sampled ends the run with an exception instead of recording a value.
double ResidentKiB(pid_t pid)
{
    auto stats = ProcessStats::Read(pid);
    if (!stats)
        throw std::runtime_error("process " + std::to_string(pid) + " is gone");
    return static_cast<double>(stats->residentKiB);
}

} // namespace

SideBySideRounds::SideBySideRounds(const BenchSettings& settings, XMapWatcher& x)
    : settings_(settings)
    , x_(x)
{
}

// Each round adds one launch sample to each of the three Samples, so the tables compare equal
// counts.
void SideBySideRounds::Run(int round)
{
    const std::string number = std::to_string(round);
    RunPinentry("Bench pinentry " + number, {}, pinentry_);
    RunPinentry("Bench pinentry without GL " + number, kWithoutGl, pinentryWithoutGl_);
    RunAgent(round);
}

// pinentry-qt starts once per PIN, so its one spawn-to-mapped time goes into both launchToMapped
// and requestToMapped, measured from the process's own StartedAt.
void SideBySideRounds::RunPinentry(const std::string& title, const std::vector<std::string>& environment,
                                   Samples& samples)
{
    // Only map events that arrive after this point are scanned by WaitForMapped.
    x_.Drain();
    PinentryDialog pinentry(settings_.pinentry, title, environment, settings_.logFolder + "/pinentry.log");
    XWindow window = x_.WaitForMapped(title, kMapTimeoutSeconds);
    double toMapped = Now() - pinentry.StartedAt();
    samples.launchToMapped.push_back(toMapped);
    samples.requestToMapped.push_back(toMapped);
    // When the texts are not acknowledged within the reply timeout, the round ends with an
    // exception.
    if (!pinentry.ReadAcknowledgements(kReplyTimeoutSeconds))
        throw std::runtime_error("pinentry-qt did not acknowledge the dialog's texts");

    TypePinAfterSettling(window);
    // Memory is sampled after the PIN is typed and before the close key, while the dialog is still
    // open.
    samples.residentKiB.push_back(ResidentKiB(pinentry.Pid()));
    // The time is taken before the key is sent, so press-to-reply includes sending the key through
    // the X server.
    double pressedAt = PressCloseKey(window);
    Record(samples, pinentry.WaitForReply(kReplyTimeoutSeconds), pressedAt);
}

// The first request is sent at once and again every millisecond until the
// agent takes it: the user starts the agent and a token driver asks it.
void SideBySideRounds::RunAgent(int round)
{
    const std::string title = "Bench agent launch " + std::to_string(round);
    x_.Drain();
    // Taken before the process is created, so the launch time covers process start, the agent's
    // setup and the retried request.
    double launchedAt = Now();
    ChildProcess agent({ settings_.agent }, { .logPath = settings_.logFolder + "/agent.log" });
    AgentRequest request(title, AgentRequest::Retry::UntilServed);
    XWindow window = x_.WaitForMapped(title, kMapTimeoutSeconds);
    agent_.launchToMapped.push_back(Now() - launchedAt);

    TypePinAfterSettling(window);
    PressCloseKey(window);
    // Only the arrival of this reply is checked; press-to-reply and memory come from the second
    // request in RunRunningAgent.
    if (!request.WaitForReply(kReplyTimeoutSeconds))
        throw std::runtime_error("the agent did not answer the request sent at its launch");
    // The second request goes to the same running process, whose pid is used for its memory
    // sample.
    RunRunningAgent(round, agent.Pid());
    agent.Stop(20.0);
}

void SideBySideRounds::RunRunningAgent(int round, pid_t agent)
{
    const std::string title = "Bench agent request " + std::to_string(round);
    x_.Drain();
    // The agent is already serving, so the request is sent once and requestToMapped counts from
    // its SentAt.
    AgentRequest request(title, AgentRequest::Retry::No);
    XWindow window = x_.WaitForMapped(title, kMapTimeoutSeconds);
    agent_.requestToMapped.push_back(Now() - request.SentAt());

    TypePinAfterSettling(window);
    agent_.residentKiB.push_back(ResidentKiB(agent));
    double pressedAt = PressCloseKey(window);
    Record(agent_, request.WaitForReply(kReplyTimeoutSeconds), pressedAt);
}

// Lets the dialog settle (focus, first paint) for a random time, so that the
// key press falls at any point of a poll period the program may have.
void SideBySideRounds::TypePinAfterSettling(XWindow window)
{
    // Sleeps 0.1 s plus a uniform draw from 0 to 0.25 s, so 100 to 350 ms; for example a draw of
    // 0.05 gives usleep(150000). random_ is seeded with 12345, so every run draws the same
    // sequence.
    usleep(static_cast<useconds_t>(1e6 * (0.1 + std::uniform_real_distribution<double>(0.0, 0.25)(random_))));
    x_.Type(window, kPin);
    // A further 20 ms passes after the last PIN key before the caller's next step.
    usleep(20000);
}

double SideBySideRounds::PressCloseKey(XWindow window)
{
    double pressedAt = Now();
    x_.PressKey(window, settings_.closeKey.c_str());
    return pressedAt;
}

void SideBySideRounds::Record(Samples& samples, const std::optional<DialogReply>& reply, double pressedAt)
{
    // A missing reply ends the run, so pressToReply never gets a gap.
    if (!reply)
        throw std::runtime_error("a closed dialog's reply did not come");
    samples.pressToReply.push_back(reply->receivedAt - pressedAt);
    samples.repliesWithPin += reply->pin == kPin ? 1 : 0;
}

void SideBySideRounds::Print() const
{
    // The round count comes from agent_.launchToMapped, which gets one entry per completed
    // RunAgent.
    std::printf("## Side by side: %zu interleaved rounds (median, min-max)\n\n", agent_.launchToMapped.size());
    PrintWaits();
    PrintMemory();
}

void SideBySideRounds::PrintWaits() const
{
    // Each row shows both sample sets and the ratio of the agent's median to pinentry-qt's median,
    // in that argument order.
    auto row = [](const char* what, const std::vector<double>& agent, const std::vector<double>& pinentry) {
        return std::vector<std::string> { what, Milliseconds(agent), Milliseconds(pinentry),
                                          Ratio(Median(agent), Median(pinentry)) };
    };
    Table table({ "what the user waits for", "agent", "pinentry-qt", "ratio" });
    table.AddRow(row("launch -> first dialog mapped (pinentry-qt: spawn -> mapped)", agent_.launchToMapped,
                     pinentry_.launchToMapped));
    // The agent's launch samples are reused, compared here with the pinentry-qt run without GL.
    table.AddRow(row("  the same, pinentry-qt with QT_XCB_GL_INTEGRATION=none", agent_.launchToMapped,
                     pinentryWithoutGl_.launchToMapped));
    table.AddRow(row("request -> dialog mapped (agent running; pinentry-qt: spawn -> mapped)",
                     agent_.requestToMapped, pinentry_.requestToMapped));
    table.AddRow(row("key press that closes the dialog -> the requester has the reply", agent_.pressToReply,
                     pinentry_.pressToReply));
    table.Print();
    // The "of" count is the agent's press-to-reply count and is shown as the count for all three.
    std::printf("replies carrying the typed PIN: agent %d, pinentry-qt %d, pinentry-qt without GL %d, of %zu each\n\n",
                agent_.repliesWithPin, pinentry_.repliesWithPin, pinentryWithoutGl_.repliesWithPin,
                agent_.pressToReply.size());
}

void SideBySideRounds::PrintMemory() const
{
    // The agent's memory column is the same in both rows; only the pinentry-qt variant changes.
    auto row = [this](const char* what, const Samples& pinentry) {
        return std::vector<std::string> { what, MiB(agent_.residentKiB), MiB(pinentry.residentKiB),
                                          Ratio(Median(agent_.residentKiB), Median(pinentry.residentKiB)) };
    };
    Table table({ "resident memory with the dialog open", "agent", "pinentry-qt", "ratio" });
    table.AddRow(row("pinentry-qt as started (its Qt 5 loads Mesa's software GL under Xvfb)", pinentry_));
    table.AddRow(row("pinentry-qt with QT_XCB_GL_INTEGRATION=none (no GL)", pinentryWithoutGl_));
    table.Print();
}
