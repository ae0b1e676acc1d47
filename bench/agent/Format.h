#pragma once

// How the figures are written.

#include <cstdint>
#include <string>
#include <vector>

/// printf into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// "12.3 ms (4.5-67.8)": the median and the range of samples in seconds.
std::string Milliseconds(const std::vector<double>& seconds);
/// "32.9 MiB": the median of samples in KiB.
std::string MiB(const std::vector<double>& kib);
/// `part` / `whole` with three significant digits.
std::string Ratio(double part, double whole);
