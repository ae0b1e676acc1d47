#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <fmt/printf.h>

namespace plat {

/// The printf syntax the system's formats use, plus "%@" for a string.
/// "%@" becomes "%s"; "%%@" stays a literal percent sign and "@".
std::string ToPrintfFormat(std::string_view format);

/// The greatest field width or precision a format may give. A line of text
/// is some hundred characters, so no sane format or translation comes near;
/// a catalog's "%199999999s" would make a text of 200 million.
inline constexpr int kMaxFieldWidth = 1000;

/// Whether a printf format keeps its text near the length of its arguments:
/// every width and precision is written out and at most kMaxFieldWidth (one
/// taken from an argument, "*", is refused), and no more conversions than
/// `argumentCount`, so that no argument is repeated at will.
bool IsBoundedPrintfFormat(std::string_view printfFormat, size_t argumentCount);

/// Applies a printf-style format (with "%@") to its arguments, type-safely.
/// Gives nothing when the format does not fit the arguments, for instance a
/// translated format with a wrong placeholder, or when it is not bounded.
template <typename... Args>
std::optional<std::string> TryFormat(std::string_view format, const Args&... args)
{
    const std::string printfFormat = ToPrintfFormat(format);
    if (!IsBoundedPrintfFormat(printfFormat, sizeof...(Args)))
        return std::nullopt;
    try {
        return fmt::sprintf(printfFormat, args...);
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
