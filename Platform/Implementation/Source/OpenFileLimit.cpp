/*
 * Reads and raises the process's RLIMIT_NOFILE, and counts open descriptors by listing
 * /proc/self/fd.
 */
#include "OpenFileLimit.h"

#include <dirent.h>
#include <sys/resource.h>

namespace plat {

void OpenFileLimit::RaiseToHardLimit()
{
    rlimit limit {};
    // Nothing to do when the soft limit already equals the hard one; a failing setrlimit is
    // ignored.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

uint64_t OpenFileLimit::Current()
{
    rlimit limit {};
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
}

size_t OpenFileLimit::InUse()
{
    DIR* descriptors = opendir("/proc/self/fd");
    // Without /proc the soft limit itself is returned, the highest count possible.
    if (descriptors == nullptr)
        return Current();
    size_t count = 0;
    while (const dirent* entry = readdir(descriptors)) {
        // Skips "." and ".."; descriptor entries are named by digits, so no real one starts with a
        // dot.
        if (entry->d_name[0] != '.')
            ++count;
    }
    closedir(descriptors);
    // The folder's own descriptor was open while it was read.
    return count - 1;
}

} // namespace plat
