#include "MemoryLimitedChild.h"

#include "ForkedChild.h"

#include <fstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

size_t MappedBytes()
{
    size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// A field of /proc/self/status given in kilobytes.
size_t StatusBytes(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    for (std::string field; status >> field;) {
        size_t kilobytes = 0;
        if (field == name && status >> kilobytes)
            return kilobytes * 1024;
    }
    return 0;
}

int RunBody(const std::function<int()>& body)
{
    // Past the fork the test framework's own handler would catch it and go
    // on running tests in the child.
    try {
        return body();
    } catch (...) {
        return kChildThrew;
    }
}

} // namespace

int RunInMemoryLimitedChild(size_t budget, const std::function<int()>& body)
{
    return RunInForkedChild([&] {
        if (kSanitized)
            return RunBody(body);
        const rlim_t bytes = MappedBytes() + budget;
        const rlimit limit {bytes, bytes};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            return kChildThrew;
        // The peak resident size starts afresh here, not at the parent's.
        std::ofstream("/proc/self/clear_refs") << "5";
        const size_t resident = StatusBytes("VmRSS:");
        const int status = RunBody(body);
        return StatusBytes("VmHWM:") - resident > budget / 8 * 7 ? kChildNearTheLimit : status;
    });
}
