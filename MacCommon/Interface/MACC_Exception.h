#pragma once

#include <cstdint>
#include <string>

#include "Exception.h"
#include "Format.h"

/// Name of the failure that MACC_RaiseException raises.
inline constexpr const char* MACC_EXCEPTION_NAME = "MACC_Exception";

/// The part of a source path that log lines and failures show: from the folder
/// just above "Implementation/" (else above "Interface/"), or the last path
/// component. Points into `srcFileName` itself, so it lives as long as the path.
const char* MACC_GetCompactSrcFileName(const char* srcFileName);

/// Raises MACC_Exception whose reason is "[<compact path>,<line>] <message>".
[[noreturn]] void MACC_RaiseExceptionWithMessage(const char* srcFileName, int32_t srcFileLine,
                                                 const std::string& message);

/// Raises MACC_Exception with the message `format` (printf syntax plus "%@")
/// applied to `args`. Never returns.
template <typename... Args>
[[noreturn]] void MACC_RaiseException(const char* srcFileName, int32_t srcFileLine,
                                      const char* format, const Args&... args)
{
    MACC_RaiseExceptionWithMessage(srcFileName, srcFileLine, plat::Format(format, args...));
}

/// Raises MACC_Exception at the caller's own source position.
#define MACC_RAISE(...) MACC_RaiseException(__FILE__, __LINE__, __VA_ARGS__)
