/*
 * Reads resident memory from /proc/<pid>/status, and each thread's CPU time and context switches
 * from its folder under /proc/<pid>/task. Since subtracts an earlier snapshot thread by thread,
 * and the sum methods add the threads up into process totals.
 */
#include "ProcessStats.h"

#include <dirent.h>
#include <fstream>
#include <numeric>
#include <string>

namespace {

// A "Name:\tvalue" line of a status file.
std::optional<uint64_t> StatusField(const std::string& path, const std::string& name)
{
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        // Matching "Name:" rather than the bare name keeps a longer field name with the same start
        // from matching. std::stoull skips the tab and stops at " kB": "VmRSS:\t 3456 kB" gives
        // 3456.
        if (line.compare(0, name.size() + 1, name + ":") == 0)
            return std::stoull(line.substr(name.size() + 1));
    }
    return std::nullopt;
}

// The status file of the process counts its main thread's switches only,
// and its stat file the CPU time in clock ticks: each thread's own files
// count its own, schedstat in nanoseconds.
ProcessStats::Thread ReadThread(const std::string& folder, pid_t id)
{
    std::string name;
    // If the thread has exited, the failed streams leave the name empty and the counts 0.
    std::getline(std::ifstream(folder + "/comm"), name);
    uint64_t cpuNanoseconds = 0;
    std::ifstream(folder + "/schedstat") >> cpuNanoseconds;
    std::string status = folder + "/status";
    return { id, name, static_cast<double>(cpuNanoseconds) * 1e-9,
             StatusField(status, "voluntary_ctxt_switches").value_or(0),
             StatusField(status, "nonvoluntary_ctxt_switches").value_or(0) };
}

template<typename Value>
Value Sum(const std::vector<ProcessStats::Thread>& threads, Value ProcessStats::Thread::*field)
{
    return std::accumulate(threads.begin(), threads.end(), Value {},
                           [field](Value sum, const ProcessStats::Thread& thread) { return sum + thread.*field; });
}

} // namespace

std::optional<ProcessStats> ProcessStats::Read(pid_t pid)
{
    std::string base = "/proc/" + std::to_string(pid);
    auto rss = StatusField(base + "/status", "VmRSS");
    DIR* tasks = opendir((base + "/task").c_str());
    // Either failure gives nothing, and the directory is closed if it was opened.
    if (!rss || !tasks) {
        if (tasks)
            closedir(tasks);
        return std::nullopt;
    }
    ProcessStats stats;
    stats.residentKiB = *rss;
    while (dirent* entry = readdir(tasks)) {
        // Skips "." and "..". The other entries are numeric thread ids.
        if (entry->d_name[0] != '.')
            stats.threads.push_back(ReadThread(base + "/task/" + entry->d_name, std::stoi(entry->d_name)));
    }
    closedir(tasks);
    return stats;
}

ProcessStats ProcessStats::Since(const ProcessStats& earlier) const
{
    ProcessStats difference = *this;
    // Threads absent from `earlier` keep their full counts.
    for (Thread& thread : difference.threads) {
        for (const Thread& before : earlier.threads) {
            if (before.id != thread.id)
                continue;
            thread.cpuSeconds -= before.cpuSeconds;
            thread.voluntarySwitches -= before.voluntarySwitches;
            thread.involuntarySwitches -= before.involuntarySwitches;
        }
    }
    return difference;
}

double ProcessStats::CpuSeconds() const
{
    return Sum(threads, &Thread::cpuSeconds);
}

uint64_t ProcessStats::VoluntarySwitches() const
{
    return Sum(threads, &Thread::voluntarySwitches);
}

uint64_t ProcessStats::InvoluntarySwitches() const
{
    return Sum(threads, &Thread::involuntarySwitches);
}
