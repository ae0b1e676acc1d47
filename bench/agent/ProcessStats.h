#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

/// What /proc tells about a running process and each of its threads.
struct ProcessStats {
    struct Thread {
        pid_t id;
        std::string name;
        double cpuSeconds;            ///< time on a CPU, to the nanosecond
        uint64_t voluntarySwitches;   ///< the thread slept or waited, and woke again
        uint64_t involuntarySwitches; ///< the thread was preempted
    };

    uint64_t residentKiB = 0; ///< VmRSS
    std::vector<Thread> threads;

    /// Nothing when the process is gone.
    static std::optional<ProcessStats> Read(pid_t pid);
    /// What the threads running now did since `earlier`; memory as it is now.
    ProcessStats Since(const ProcessStats& earlier) const;

    // Summed over the threads.
    double CpuSeconds() const;
    uint64_t VoluntarySwitches() const;
    uint64_t InvoluntarySwitches() const;
};
