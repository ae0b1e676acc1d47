#pragma once

/// What standard error shows when the static object below is destroyed.
inline constexpr const char* kStaticDestroyedUnderThreadMessage =
    "a static object was destroyed while a thread still used it";

/// Starts a plat::Thread that reads a function-static text without end, as
/// the programs' workers use their static objects to the end of the process.
/// The thread never ends, so a destruction of that text (by exit, say) happens
/// under it: the text's destructor then writes the message above to standard
/// error, and a sanitized build also reports the thread's read of freed memory.
/// For a child process; the text is created at the first call.
void StartStaticTouchingThread();
