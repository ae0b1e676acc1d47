#pragma once

#include <cstdint>
#include <string>

namespace plat {

/// The running process and the calling thread.
class ProcessInfo {
public:
    ProcessInfo() = delete;

    /// The last component of the name the program was started with.
    static std::string ProcessName();
    static int32_t ProcessIdentifier();
    /// The calling thread's system-wide identifier.
    static uint64_t CurrentThreadIdentifier();
};

} // namespace plat
