#pragma once

#include <cstdint>

#include "MessagePort.h"

/// Whether the agent's limit of open descriptors (RLIMIT_NOFILE, its soft
/// limit already raised to the hard one) lets it serve. Checked at launch,
/// before the toolkit starts: with too few, the toolkit fails in ways that
/// name no cause (a trap in GLib, a broken display connection, a dialog
/// without fonts whose PIN gets no reply).
class CRVN_OpenFileLimitCheck {
public:
    /// What the agent holds once it serves (16 in an X session with a tray; a
    /// desktop session's buses and input method add a few), what the port
    /// leaves free for the toolkit, and room for a few connections.
    static constexpr uint64_t kLeastOpenFiles = 24 + plat::MessagePort::kReservedDescriptors + 8;

    /// Below the least, logs one line at level ERROR, as the launch logs its
    /// failures, that names the limit and the least, and ends the process with
    /// status 1, as a failed launch does.
    static void RefuseToStartBelowTheLeast();
};
