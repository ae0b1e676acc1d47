/*
 * Injects failures into accept4 through a seccomp user-notification filter. The constructor
 * installs the filter and keeps its listener descriptor, and a decider thread receives each held
 * call, counts it, and answers with the error or lets the kernel continue it. failing_ and calls_
 * are atomics shared between that thread and the test. The destructor signals the eventfd and
 * joins the thread before closing the listener.
 */
#include "InjectedAcceptFailure.h"

#include <cerrno>
#include <cstddef>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

#if defined(__x86_64__)
constexpr __u32 kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr __u32 kArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "the filter names the system call for x86-64 and AArch64 only"
#endif

// Hands accept4 to the returned descriptor's reader; lets everything else through.
int HoldAcceptAtTheKernel()
{
    // The architecture is checked first because system call numbers differ between architectures;
    // a mismatch jumps three instructions ahead to ALLOW.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_accept4, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter {static_cast<unsigned short>(std::size(program)), program};
    // The kernel refuses an unprivileged seccomp filter unless no_new_privs is set.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return -1;
    return static_cast<int>(
        syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter));
}

} // namespace

InjectedAcceptFailure::InjectedAcceptFailure(int error)
    : error_(error)
    , notifications_(HoldAcceptAtTheKernel())
    , stop_(eventfd(0, EFD_CLOEXEC))
{
    // Without a listener no thread starts, and the destructor then has nothing to join.
    if (Installed())
        decider_ = std::thread([this] { Decide(); });
}

InjectedAcceptFailure::~InjectedAcceptFailure()
{
    if (decider_.joinable()) {
        eventfd_write(stop_, 1);
        decider_.join();
    }
    // A later accept4 fails with ENOSYS: nobody decides it any more.
    if (notifications_ >= 0)
        close(notifications_);
    close(stop_);
}

void InjectedAcceptFailure::Decide()
{
    for (;;) {
        pollfd waits[] = {{notifications_, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0 && errno != EINTR)
            return;
        // The stop event ends the loop even while a call is pending.
        if (waits[1].revents != 0)
            return;
        if (waits[0].revents == 0)
            continue;
        seccomp_notif call {};
        if (ioctl(notifications_, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0)
            continue; // the caller was interrupted meanwhile
        ++calls_;
        seccomp_notif_resp decision {};
        decision.id = call.id;
        // The response carries the error as a negated errno value.
        if (failing_)
            decision.error = -error_;
        else
            decision.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ioctl(notifications_, SECCOMP_IOCTL_NOTIF_SEND, &decision);
    }
}
