#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later

#include <cstddef>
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
// estimate is the candidate of highest correlation (rises) or lowest
// (falls) (ties: the smaller |L|, then the negative one).
struct lag_settings {
    double max_lag_ms = 30000.0;
    double step_ms = 0.0;  // 0: the median interval between meter samples
    double span_from_ms = -1e300, span_to_ms = 1e300;  // meter times taken into account
    // How the meter series follows the CTD temperature: false, it rises with
    // it (the meter's own temperature); true, it falls (a channel whose
    // value drops as the water warms), and the lowest correlation is sought.
    bool invert = false;
    // A candidate counts only where this share of the meter samples in the
    // span pair with CTD times, and at least min_pairs of them: a lag that
    // leaves most of a cast unpaired is judged on a few points that may
    // correlate perfectly by chance (3 points of a 15 s file gave 1.0).
    double min_overlap_share = 0.5;
    std::size_t min_pairs = 10;
};

// Correlations are those of the series as they are: a channel that falls
// with the temperature gives a negative r.
struct lag_estimate {
    double lag_ms = 0.0;
    double correlation = 0.0;
    bool falls = false;         // the sense the search was asked for (lag_settings::invert)
    std::size_t pairs = 0;      // the meter samples the chosen lag paired
    double searched_ms = 0.0;   // candidates ran from -searched_ms to +searched_ms
    std::vector<double> lags_ms;       // every candidate,
    std::vector<double> correlations;  // and its correlation (not-a-number: too little overlap or no variance)
};

// The sense an estimate was sought in, as its reports say it: "taken to
// rise as the water warms" or "taken to fall as the water warms".
const char* lag_sense_text(const lag_estimate& estimate);

// Both series in time order (times in ms, not decreasing). Throws
// brinmar::failure "The lag search found no lag at which the meter and CTD
// series overlap and vary." when no candidate has a correlation, "The lag
// search needs a positive step and a maximum lag of at least 0." for bad
// settings (and a maximum lag of more than a million steps), when no
// candidate correlates in the chosen sense (rises: the highest correlation
// is 0 or less; falls: the lowest is 0 or more) "No CTD lag correlates the
// meter series with the CTD temperature in the sense chosen (rises: the
// highest correlation, -0.9509 at -7500 ms, is not positive).  Choose the
// other sense or give the lag." (with invert: "falls: the lowest
// correlation, ... is not negative"), and, when the
// best candidate lies at ±max_lag_ms, "The best CTD lag, 30000 ms
// (correlation 0.9876, rises), lies at the limit of the search (±30000 ms): the
// true lag may lie beyond it.  Search further or give the lag."
lag_estimate estimate_ctd_lag(std::span<const double> meter_time_ms, std::span<const double> meter_values,
                              std::span<const double> ctd_time_ms, std::span<const double> ctd_values,
                              const lag_settings& settings);

}  // namespace brinmar
