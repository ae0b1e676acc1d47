#pragma once

#include <chrono>
#include <string>

namespace plat {

/// Formats points in time with a Unicode date pattern ("dd-MM-yyyy HH:mm:ss")
/// in a locale, whose calendar and digits it uses, and a time zone.
class DateFormatter {
public:
    /// The user's locale and the machine's time zone.
    explicit DateFormatter(std::string pattern);
    /// A given locale ("de_DE", "ar_EG") and time zone ("Europe/Berlin").
    DateFormatter(std::string pattern, std::string localeId, std::string timeZoneId);

    std::string Format(std::chrono::system_clock::time_point time) const;

    /// The locale of the user's settings (LC_ALL, LC_MESSAGES, LANG).
    static std::string UserLocaleId();
    /// The zone /etc/localtime names, whatever zone the process itself set
    /// (TZ); "Etc/UTC" when the machine names none.
    static std::string MachineTimeZoneId();

private:
    std::string pattern_;
    std::string localeId_;
    std::string timeZoneId_;
};

} // namespace plat
