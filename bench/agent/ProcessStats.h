#pragma once

#include <cstdint>
#include <optional>
#include <sys/types.h>

/// What /proc tells about a running process, summed over all its threads.
struct ProcessStats {
    double cpuSeconds = 0;           ///< user plus system time
    uint64_t voluntarySwitches = 0;  ///< the thread gave up the CPU: it slept or waited
    uint64_t involuntarySwitches = 0;
    uint64_t residentKiB = 0;        ///< VmRSS
    unsigned threads = 0;

    /// Nothing when the process is gone.
    static std::optional<ProcessStats> Read(pid_t pid);
};
