/*
 * Checks that DateFormatter renders one fixed instant through one pattern in each case's locale
 * and zone. It also checks that the machine's zone id ignores the process's TZ and matches the
 * /etc/localtime link when there is one.
 */
#include "DateFormatter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace {

using namespace std::chrono;

// 14:07:03 UTC on 5 March 2024.
const system_clock::time_point kMoment = sys_days(year(2024) / March / 5) + hours(14) + minutes(7) + seconds(3);
constexpr const char* kPattern = "dd-MM-yyyy HH:mm:ss";

struct FormatCase {
    const char* locale;
    const char* zone;
    const char* expected;
};

class DateFormatterCases : public testing::TestWithParam<FormatCase> {};

TEST_P(DateFormatterCases, FormatsInTheLocaleAndZone)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(plat::DateFormatter(kPattern, c.locale, c.zone).Format(kMoment), c.expected);
}

// Berlin is one hour ahead of UTC and New York five hours behind on this date, so 14:07:03 UTC
// shows as 15:07:03 and 09:07:03.
INSTANTIATE_TEST_SUITE_P(Locales, DateFormatterCases, testing::Values(
    FormatCase { "en_US", "Etc/UTC", "05-03-2024 14:07:03" },
    FormatCase { "de_DE.UTF-8", "Europe/Berlin", "05-03-2024 15:07:03" },
    FormatCase { "C", "America/New_York", "05-03-2024 09:07:03" },
    FormatCase { "ar_EG", "Etc/UTC", "\u0660\u0665-\u0660\u0663-\u0662\u0660\u0662\u0664 \u0661\u0664:\u0660\u0667:\u0660\u0663" },
    FormatCase { "ar_SA", "Etc/UTC", "\u0662\u0664-\u0660\u0668-\u0661\u0664\u0664\u0665 \u0661\u0664:\u0660\u0667:\u0660\u0663" }));

} // namespace

TEST(DateFormatter, MachineZoneComesFromLocalTimeNotFromTheProcess)
{
    std::string before = plat::DateFormatter::MachineTimeZoneId();
    setenv("TZ", "Pacific/Kiritimati", 1);
    tzset();
    std::string during = plat::DateFormatter::MachineTimeZoneId();
    // TZ is cleared and reloaded before any check can end the test, so later tests do not run in
    // the zone set here.
    unsetenv("TZ");
    tzset();
    EXPECT_EQ(during, before);
    std::error_code error;
    auto link = std::filesystem::read_symlink("/etc/localtime", error);
    // read_symlink fails when /etc/localtime is a plain file or is absent, and then only the TZ
    // check applies.
    if (!error) {
        EXPECT_TRUE(link.string().ends_with("/" + before)) << link << " vs " << before;
    }
}
