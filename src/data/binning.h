#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace brinmar {

// Binning (averaging) of consecutive records: by a fixed number of records or
// by intervals of time. Every column of a record (time, a and c per channel,
// CTD values, the residual temperature) is binned alike, each bin giving the
// chosen statistic, the sample standard deviation and the count.

enum class bin_statistic { mean, median };

struct bin_settings {
    bool by_time = false;
    std::size_t points = 6;  // records per bin, by_time false; at least 1
    double seconds = 60.0;   // bin width, by_time true; positive
    bin_statistic statistic = bin_statistic::mean;
};

// Records [first, first + count) form one bin; count is never 0.
struct bin_range {
    std::size_t first = 0, count = 0;
    bool operator==(const bin_range&) const = default;
};

// Consecutive groups of `points` records; the last group holds what is left.
// Throws brinmar::failure "Bins need at least one record each." for 0.
std::vector<bin_range> bins_by_points(std::size_t records, std::size_t points);

// Records whose time (ms) falls into one interval [k w, (k + 1) w) of width
// w = `seconds` form a bin; intervals without records give no bin. Times must
// not decrease. Throws brinmar::failure "Bins need a positive width in
// time." or "Binning by time needs the records in time order." (the latter
// also for a time that is not finite).
std::vector<bin_range> bins_by_time(std::span<const double> times_ms, double seconds);

std::vector<bin_range> bins_for(std::span<const double> times_ms, const bin_settings& settings);

// "6" (records) or "60s" (seconds) as binning settings with `statistic`.
// Throws brinmar::failure "\"TEXT\" is not a number of records (6) or of
// seconds (60s)." for anything else.
bin_settings bin_settings_from_text(const std::string& text, bin_statistic statistic);

struct bin_value {
    double value = 0.0;   // mean or median of the finite values
    double spread = 0.0;  // sample standard deviation (n - 1); 0 for a single value
    std::size_t count = 0;  // finite values; with none, value and spread are not-a-number
};

// One bin of one column. Values that are not finite (excluded or unfitted
// records) take no part. `scratch` is reused between calls.
bin_value summarize_bin(std::span<const double> values, bin_statistic statistic, std::vector<double>& scratch);

// One column over all bins.
std::vector<bin_value> bin_column(std::span<const double> column, const std::vector<bin_range>& bins,
                                  bin_statistic statistic);

}  // namespace brinmar
