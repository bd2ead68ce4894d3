#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <span>
#include <vector>

namespace brinmar {

// The lag between the meter's clock and the CTD's, estimated by
// cross-correlation of a series both see (the meter's external temperature
// and the CTD's temperature, or an a/c channel against the CTD temperature).
//
// A lag L (ms) pairs the meter's record at time t with the CTD at t + L; the
// merge applies it that way. For each candidate L from -max_lag_ms to
// +max_lag_ms in steps of step_ms, the CTD series is interpolated linearly at
// t + L for every meter sample inside the span whose shifted time lies within
// the CTD's times, and the Pearson correlation of the pairs is taken. The
// estimate is the candidate of highest correlation (ties: the smaller |L|,
// then the negative one).
struct lag_settings {
    double max_lag_ms = 30000.0;
    double step_ms = 0.0;  // 0: the median interval between meter samples
    double span_from_ms = -1e300, span_to_ms = 1e300;  // meter times taken into account
    bool invert = false;  // correlate the negated meter series (an anticorrelated channel)
};

struct lag_estimate {
    double lag_ms = 0.0;
    double correlation = 0.0;
    std::vector<double> lags_ms;       // every candidate,
    std::vector<double> correlations;  // and its correlation (not-a-number: fewer than 3 pairs or no variance)
};

// Both series in time order (times in ms, not decreasing). Throws
// brinmar::failure "The lag search found no lag at which the meter and CTD
// series overlap and vary." when no candidate has a correlation, and "The lag search
// needs a positive step and a maximum lag of at least 0." for bad settings.
lag_estimate estimate_ctd_lag(std::span<const double> meter_time_ms, std::span<const double> meter_values,
                              std::span<const double> ctd_time_ms, std::span<const double> ctd_values,
                              const lag_settings& settings);

}  // namespace brinmar
