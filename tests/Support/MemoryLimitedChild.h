#pragma once

#include <cstddef>
#include <functional>

/// The status of a child whose body threw, std::bad_alloc among others.
constexpr int kChildThrew = 254;
/// The status of a child whose body grew its resident memory by more than
/// seven eighths of its budget, as one that ran into the limit does, even
/// when the code that failed to allocate gave up quietly.
constexpr int kChildNearTheLimit = 253;

/// Runs `body` as RunInForkedChild does, with the child's address space
/// limited to what it maps already plus `budget` bytes: a body that would
/// take more fails there (kChildThrew, kChildNearTheLimit, or -1 for a crash)
/// instead of swamping the machine. The sanitizers map terabytes of shadow
/// memory at start, so under them the child runs without the limit.
int RunInMemoryLimitedChild(size_t budget, const std::function<int()>& body);
