/*
 * Turns numbers and sample sets into table text. Format prints into a string, and the helpers pick
 * the median, the range and the unit.
 */
#include "Format.h"

#include "Statistics.h"

#include <cstdarg>
#include <cstdio>

std::string Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    char text[512];
    // Text longer than 511 characters is cut, and the result is always NUL-terminated.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

std::string Milliseconds(const std::vector<double>& seconds)
{
    return Format("%.1f ms (%.1f-%.1f)", Median(seconds) * 1e3, Percentile(seconds, 0) * 1e3,
                  Percentile(seconds, 1) * 1e3);
}

std::string MiB(const std::vector<double>& kib)
{
    return Format("%.1f MiB", Median(kib) / 1024.0);
}

std::string Ratio(double part, double whole)
{
    // A zero `whole` prints inf or nan rather than failing.
    return Format("%.3g", part / whole);
}
