#pragma once

#include "BenchSettings.h"
#include "XMapWatcher.h"

#include <optional>
#include <random>
#include <string>
#include <sys/types.h>
#include <vector>

struct DialogReply;

/// The agent and pinentry-qt show the same PIN dialog under the same X
/// server, round by round, so that both meet the same load of the machine.
/// A round starts pinentry-qt for a PIN, then again with
/// QT_XCB_GL_INTEGRATION=none, then launches the agent with a PIN request sent
/// at once, sends the running agent a second one and stops it. Each dialog
/// gets "1234" and the close key.
class SideBySideRounds {
public:
    SideBySideRounds(const BenchSettings& settings, XMapWatcher& x);

    /// One round; `round` tells its dialogs' titles apart.
    void Run(int round);
    void Print() const;

private:
    // For pinentry-qt, which starts for each PIN, launch and request are one.
    struct Samples {
        std::vector<double> launchToMapped;
        std::vector<double> requestToMapped;
        std::vector<double> pressToReply;
        std::vector<double> residentKiB; ///< with the dialog open
        int repliesWithPin = 0;
    };

    void RunPinentry(const std::string& title, const std::vector<std::string>& environment, Samples& samples);
    void RunAgent(int round);
    void RunRunningAgent(int round, pid_t agent);
    void TypePinAfterSettling(XWindow window);
    double PressCloseKey(XWindow window);
    static void Record(Samples& samples, const std::optional<DialogReply>& reply, double pressedAt);
    void PrintWaits() const;
    void PrintMemory() const;

    const BenchSettings& settings_;
    XMapWatcher& x_;
    std::mt19937 random_ { 12345 };
    Samples agent_, pinentry_, pinentryWithoutGl_;
};
