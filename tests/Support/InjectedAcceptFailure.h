#pragma once

#include <atomic>
#include <thread>

/// For a forked child: from now on every accept4 of the process is held at
/// the kernel and decided by a thread of this object. While the failure is on,
/// the call fails with the chosen error and the connection stays queued, as a
/// security module's denial leaves it; otherwise it runs as usual. Every call
/// is counted. The filter cannot be taken off again: the process keeps it
/// until it ends.
class InjectedAcceptFailure {
public:
    explicit InjectedAcceptFailure(int error);
    ~InjectedAcceptFailure();
    InjectedAcceptFailure(const InjectedAcceptFailure&) = delete;
    InjectedAcceptFailure& operator=(const InjectedAcceptFailure&) = delete;

    /// Whether the filter is in place; false where the system refuses it.
    bool Installed() const { return notifications_ >= 0; }
    void SetFailing(bool failing) { failing_ = failing; }
    int Calls() const { return calls_; }

private:
    void Decide();

    const int error_;
    int notifications_ = -1;
    int stop_ = -1;
    std::atomic<bool> failing_ {false};
    std::atomic<int> calls_ {0};
    std::thread decider_;
};
