#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

/// The process's limit of open descriptors (RLIMIT_NOFILE).
class OpenFileLimit {
public:
    OpenFileLimit() = delete;

    /// Raises the soft limit to the hard one, as far as the system lets it.
    /// Each program does so at its very start, before any library opens a
    /// descriptor: a launcher's low soft limit would starve the toolkit though
    /// the hard limit allows far more. No code of ours uses select(), whose
    /// sets end at descriptor 1023.
    static void RaiseToHardLimit();
    /// How many descriptors the process may hold open: the soft limit.
    static uint64_t Current();
    /// How many it holds open now; the whole limit when not one is free to count them.
    static size_t InUse();
};

} // namespace plat
