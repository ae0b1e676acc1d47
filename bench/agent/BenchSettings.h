#pragma once

#include <string>

/// What AgentBench measures and with which programs, from its command line.
struct BenchSettings {
    std::string agent;
    std::string pinentry = "/usr/bin/pinentry-qt";
    std::string echoServer;
    std::string logFolder = ".";
    std::string closeKey = "Return";
    int rounds = 15;
    double idleSeconds = 20;
    long floodRequests = 1000000;
    int floodRuns = 3;

    /// Ends the program with the usage text on an unknown option or a value
    /// out of range.
    static BenchSettings Parse(int argc, char** argv);
};
