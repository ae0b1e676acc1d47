#include "ProcessStats.h"

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// A "Name:\tvalue" line of a status file.
std::optional<uint64_t> StatusField(const std::string& path, const std::string& name)
{
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.compare(0, name.size() + 1, name + ":") == 0)
            return std::stoull(line.substr(name.size() + 1));
    }
    return std::nullopt;
}

// utime and stime of the whole process: fields 14 and 15 of its stat file,
// counted behind the command name, which may itself hold blanks.
std::optional<double> CpuSeconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t end = text.rfind(')');
    if (end == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    uint64_t utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            utime = std::stoull(field);
        if (index == 15) {
            stime = std::stoull(field);
            return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<ProcessStats> ProcessStats::Read(pid_t pid)
{
    std::string base = "/proc/" + std::to_string(pid);
    ProcessStats stats;
    auto cpu = CpuSeconds(pid);
    auto rss = StatusField(base + "/status", "VmRSS");
    if (!cpu || !rss)
        return std::nullopt;
    stats.cpuSeconds = *cpu;
    stats.residentKiB = *rss;

    // The status file of the process counts its main thread's switches only.
    DIR* tasks = opendir((base + "/task").c_str());
    if (!tasks)
        return std::nullopt;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::string status = base + "/task/" + entry->d_name + "/status";
        stats.voluntarySwitches += StatusField(status, "voluntary_ctxt_switches").value_or(0);
        stats.involuntarySwitches += StatusField(status, "nonvoluntary_ctxt_switches").value_or(0);
        ++stats.threads;
    }
    closedir(tasks);
    return stats;
}
