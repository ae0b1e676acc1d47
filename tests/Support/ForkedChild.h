#pragma once

#include <functional>

/// Runs `body` in a forked child process and gives its exit status, or -1 when
/// the child did not exit normally (a signal, a failed fork). For behaviour that
/// is process-wide and happens only once, such as a first load.
/// The child ends with _exit(body()), so no test cleanup runs twice.
int RunInForkedChild(const std::function<int()>& body);
