#pragma once

#include <exception>

/// Logs "Exception caught: \"<reason>\"" at level ERROR and ends the process
/// with exit status 1, without destroying static objects (plat::ProcessExit).
/// For a plat::Exception the reason is its what().
[[noreturn]] void MACC_HandleException(const std::exception& exception);
