#include "ProcessInfo.h"

#include <cerrno>
#include <unistd.h>

namespace plat {

std::string ProcessInfo::ProcessName()
{
    // glibc's basename of argv[0], as set at start-up.
    return program_invocation_short_name;
}

int32_t ProcessInfo::ProcessIdentifier()
{
    return static_cast<int32_t>(getpid());
}

uint64_t ProcessInfo::CurrentThreadIdentifier()
{
    return static_cast<uint64_t>(gettid());
}

} // namespace plat
