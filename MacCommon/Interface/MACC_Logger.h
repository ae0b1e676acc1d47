#pragma once

#include <cstdint>
#include <string>

#include "Format.h"

/// Log levels; any other value prints as "UNK".
inline constexpr int32_t MACC_LOG_INFO = 0;
inline constexpr int32_t MACC_LOG_WARN = 1;
inline constexpr int32_t MACC_LOG_ERROR = 2;
inline constexpr int32_t MACC_LOG_DEBUG = 3;

/// The process-wide logger. Every line goes to the system log; while file
/// logging is on, it is also appended to "/Library/Logs/rq harvelt/<name>.log",
/// each append guarded by the lock file beside it (3 s time-out).
/// Any thread may log: the two settings are atomic, everything else is local
/// to the call.
class MACC_Logger {
public:
    MACC_Logger() = delete;

    /// The component the lines name; null gives "Unknown". The text is not
    /// copied: it must stay alive and unchanged while lines may be logged.
    static void SetComponentName(const char* componentName);
    static void SetWriteToFile(bool writeToFile);

    /// Logs `format` (printf syntax plus "%@") applied to `args`. A file line
    /// may wait up to about 3 s for the lock; nothing is reported to the caller.
    template <typename... Args>
    static void Log(int32_t level, const char* srcFileName, uint32_t srcFileLine, const char* format,
                    const Args&... args)
    {
        LogMessage(level, srcFileName, srcFileLine, plat::Format(format, args...));
    }

    /// Logs an already formatted message.
    static void LogMessage(int32_t level, const char* srcFileName, uint32_t srcFileLine,
                           const std::string& message);
};

/// Logs at the caller's own source position.
#define MACC_LOG(level, ...) MACC_Logger::Log((level), __FILE__, __LINE__, __VA_ARGS__)
