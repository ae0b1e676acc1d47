/*
 * Formats time points with ICU date patterns in a given locale and time zone. The defaults are the
 * user's ICU locale and the machine's zone, taken from the /etc/localtime link, then
 * /etc/timezone, then UTC. A new formatter is built for each call.
 */
#include "DateFormatter.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace plat {
namespace {

constexpr const char* kLocalTimeLink = "/etc/localtime";
constexpr const char* kTimeZoneFile = "/etc/timezone";
constexpr const char* kZoneInfoFolder = "zoneinfo/";

std::string ZoneOfLocalTimeLink()
{
    std::error_code error;
    std::string target = std::filesystem::read_symlink(kLocalTimeLink, error).string();
    // A link that fails to read or lies outside a zoneinfo folder gives an empty zone, and the
    // caller moves on.
    auto folder = target.find(kZoneInfoFolder);
    if (error || folder == std::string::npos)
        return {};
    // For example, /usr/share/zoneinfo/Europe/Berlin gives Europe/Berlin.
    std::string zone = target.substr(folder + std::char_traits<char>::length(kZoneInfoFolder));
    // zoneinfo/posix/Europe/Berlin names the same zone as zoneinfo/Europe/Berlin.
    for (const char* variant : { "posix/", "right/" }) {
        if (zone.starts_with(variant))
            zone.erase(0, std::char_traits<char>::length(variant));
    }
    return zone;
}

std::string ZoneOfTimeZoneFile()
{
    std::ifstream file(kTimeZoneFile);
    std::string zone;
    // Only the first line is read; a missing file leaves the zone empty.
    std::getline(file, zone);
    return zone;
}

} // namespace

DateFormatter::DateFormatter(std::string pattern)
    : DateFormatter(std::move(pattern), UserLocaleId(), MachineTimeZoneId())
{
}

DateFormatter::DateFormatter(std::string pattern, std::string localeId, std::string timeZoneId)
    : pattern_(std::move(pattern)), localeId_(std::move(localeId)), timeZoneId_(std::move(timeZoneId))
{
}

std::string DateFormatter::Format(std::chrono::system_clock::time_point time) const
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(pattern_),
                                    icu::Locale::createCanonical(localeId_.c_str()), status);
    // A pattern or locale that ICU refuses gives an empty string.
    if (U_FAILURE(status))
        return {};
    // adoptTimeZone takes ownership of the zone createTimeZone returns.
    formatter.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZoneId_)));
    auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
    icu::UnicodeString text;
    // UDate counts milliseconds since the epoch, so anything finer than a millisecond is dropped.
    formatter.format(static_cast<UDate>(milliseconds.count()), text);
    std::string result;
    // toUTF8String appends to result and returns it.
    return text.toUTF8String(result);
}

std::string DateFormatter::UserLocaleId()
{
    return icu::Locale::getDefault().getName();
}

std::string DateFormatter::MachineTimeZoneId()
{
    if (std::string zone = ZoneOfLocalTimeLink(); !zone.empty())
        return zone;
    if (std::string zone = ZoneOfTimeZoneFile(); !zone.empty())
        return zone;
    return "Etc/UTC";
}

} // namespace plat
