#pragma once

// Summaries of repeated measurements.

#include <algorithm>
#include <cmath>
#include <vector>

/// The value below which `fraction` of the samples lie (nearest rank); 0.5 is
/// the median. NaN without samples.
inline double Percentile(std::vector<double> samples, double fraction)
{
    if (samples.empty())
        return std::nan("");
    std::sort(samples.begin(), samples.end());
    double rank = fraction * static_cast<double>(samples.size() - 1);
    auto lower = static_cast<size_t>(std::floor(rank));
    auto upper = static_cast<size_t>(std::ceil(rank));
    double weight = rank - static_cast<double>(lower);
    return samples[lower] * (1.0 - weight) + samples[upper] * weight;
}

inline double Median(const std::vector<double>& samples)
{
    return Percentile(samples, 0.5);
}
