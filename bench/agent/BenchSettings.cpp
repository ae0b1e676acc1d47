/*
 * Turns the command line into BenchSettings. Options come strictly as name and value pairs, each
 * pair is assigned by name, and then the required paths and the ranges are checked. An unknown
 * name, a missing value or a failed check prints the usage text and exits with status 2.
 */
#include "BenchSettings.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Usage()
{
    std::fprintf(stderr,
                 "usage: AgentBench --agent PATH --echo-server PATH [--pinentry PATH] [--logs DIR]\n"
                 "                  [--close-key KEYSYM] [--rounds N] [--idle-seconds S]\n"
                 "                  [--flood-requests N] [--flood-runs N]\n");
    std::exit(2);
}

// A repeated option overwrites the earlier value. Non-numeric text makes std::stoi and its kin
// throw instead of reaching Usage, and a trailing suffix is ignored: "--rounds 3x" gives 3.
void Set(BenchSettings& settings, const std::string& name, const std::string& value)
{
    if (name == "--agent")
        settings.agent = value;
    else if (name == "--echo-server")
        settings.echoServer = value;
    else if (name == "--pinentry")
        settings.pinentry = value;
    else if (name == "--logs")
        settings.logFolder = value;
    else if (name == "--close-key")
        settings.closeKey = value;
    else if (name == "--rounds")
        settings.rounds = std::stoi(value);
    else if (name == "--idle-seconds")
        settings.idleSeconds = std::stod(value);
    else if (name == "--flood-requests")
        settings.floodRequests = std::stol(value);
    else if (name == "--flood-runs")
        settings.floodRuns = std::stoi(value);
    else
        Usage();
}

} // namespace

BenchSettings BenchSettings::Parse(int argc, char** argv)
{
    BenchSettings settings;
    // argv[i] is a name and argv[i + 1] its value. An odd number of arguments leaves a name with
    // no value.
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc)
            Usage();
        Set(settings, argv[i], argv[i + 1]);
    }
    if (settings.agent.empty() || settings.echoServer.empty() || settings.rounds < 1 || settings.floodRuns < 1
        || settings.floodRequests < 1 || settings.idleSeconds <= 0)
        Usage();
    return settings;
}
