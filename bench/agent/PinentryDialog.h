#pragma once

#include "ChildProcess.h"
#include "DialogReply.h"

#include <optional>
#include <string>
#include <vector>

/// pinentry-qt started for one PIN as gpg-agent starts it, with the dialog's
/// texts and GETPIN on its standard input at once.
class PinentryDialog {
public:
    /// Starts `program` with `environment` (NAME=value) on top of the caller's.
    PinentryDialog(const std::string& program, const std::string& title, const std::vector<std::string>& environment,
                   const std::string& logPath);

    /// Now() right before the program was started.
    double StartedAt() const { return startedAt_; }
    pid_t Pid() const { return process_.Pid(); }
    /// Reads its greeting and its answers to the texts, which come before its
    /// window shows; false when they do not come within `timeoutSeconds`.
    bool ReadAcknowledgements(double timeoutSeconds);
    /// Its answer to GETPIN ("D <pin>", then "OK"; "OK" alone for an empty
    /// PIN); nothing when it was an error or did not come within
    /// `timeoutSeconds`.
    std::optional<DialogReply> WaitForReply(double timeoutSeconds);

private:
    double startedAt_;
    ChildProcess process_;
};
