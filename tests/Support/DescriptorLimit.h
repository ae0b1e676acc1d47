#pragma once

/// For a forked child: closes every descriptor from the lowest free one up
/// and lets the process make at most `spare` new ones from then on.
void LeaveSpareDescriptors(int spare);

/// Tests that leave a process without free file descriptors cannot run under
/// the sanitizers: their runtime makes descriptors of its own for its checks
/// (a pipe to probe memory) and reports a failure when it cannot.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKIP_WHERE_SANITIZERS_NEED_DESCRIPTORS() \
    GTEST_SKIP() << "the sanitizer runtime needs free descriptors of its own"
#else
#define SKIP_WHERE_SANITIZERS_NEED_DESCRIPTORS() static_cast<void>(0)
#endif
