#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <fmt/printf.h>

namespace plat {

/// The printf syntax the system's formats use, plus "%@" for a string.
/// "%@" becomes "%s"; "%%@" stays a literal percent sign and "@".
std::string ToPrintfFormat(std::string_view format);

/// Applies a printf-style format (with "%@") to its arguments, type-safely.
/// Gives nothing when the format does not fit the arguments, for instance a
/// translated format with a wrong placeholder.
template <typename... Args>
std::optional<std::string> TryFormat(std::string_view format, const Args&... args)
{
    try {
        return fmt::sprintf(ToPrintfFormat(format), args...);
    } catch (const fmt::format_error&) {
        return std::nullopt;
    }
}

/// As TryFormat; a format that does not fit its arguments comes back as it
/// stands, so the reader sees the placeholders instead of a crash.
template <typename... Args>
std::string Format(std::string_view format, const Args&... args)
{
    if (auto text = TryFormat(format, args...))
        return *std::move(text);
    return std::string(format);
}

/// Formats with `format`, or with `fallbackFormat` (the untranslated text)
/// when `format` does not fit the arguments.
template <typename... Args>
std::string FormatOr(std::string_view format, std::string_view fallbackFormat, const Args&... args)
{
    if (auto text = TryFormat(format, args...))
        return *std::move(text);
    return Format(fallbackFormat, args...);
}

} // namespace plat
