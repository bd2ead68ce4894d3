#include "data/ctd_lag.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace {

double median_interval(std::span<const double> times) {
    std::vector<double> steps;
    for (std::size_t i = 1; i < times.size(); ++i)
        if (times[i] > times[i - 1]) steps.push_back(times[i] - times[i - 1]);
    if (steps.empty()) return 0.0;
    const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    return *middle;
}

// Pearson correlation of the meter series against the CTD series
// interpolated at the meter's times shifted by `lag`; `pairs` the samples
// paired. Not-a-number below `least_pairs` (and 3).
double correlation_at(std::span<const double> tm, std::span<const double> xm, std::span<const double> tc,
                      std::span<const double> yc, double lag, const lag_settings& s, double least_pairs,
                      std::size_t& pairs) {
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    std::size_t j = 0;  // tc[j] <= t < tc[j + 1]; both run forward
    for (std::size_t i = 0; i < tm.size(); ++i) {
        if (tm[i] < s.span_from_ms || tm[i] > s.span_to_ms) continue;
        const double t = tm[i] + lag;
        if (t < tc.front() || t > tc.back()) continue;
        while (j + 1 < tc.size() && tc[j + 1] <= t) ++j;
        double y = yc[j];
        if (j + 1 < tc.size() && tc[j + 1] > tc[j]) y += (yc[j + 1] - yc[j]) * (t - tc[j]) / (tc[j + 1] - tc[j]);
        const double x = xm[i];
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
    }
    pairs = static_cast<std::size_t>(n);
    if (n < 3 || n < least_pairs) return std::numeric_limits<double>::quiet_NaN();
    const double vx = sxx - sx * sx / n, vy = syy - sy * sy / n;
    if (!(vx > 0) || !(vy > 0)) return std::numeric_limits<double>::quiet_NaN();
    return (sxy - sx * sy / n) / std::sqrt(vx * vy);
}

}  // namespace

const char* lag_sense_text(const lag_estimate& estimate) {
    return estimate.falls ? "taken to fall as the water warms" : "taken to rise as the water warms";
}

lag_estimate estimate_ctd_lag(std::span<const double> meter_time_ms, std::span<const double> meter_values,
                              std::span<const double> ctd_time_ms, std::span<const double> ctd_values,
                              const lag_settings& settings) {
    const double step = settings.step_ms > 0 ? settings.step_ms : median_interval(meter_time_ms);
    if (!(step > 0) || !(settings.max_lag_ms >= 0) || !std::isfinite(settings.max_lag_ms))
        throw failure("The lag search needs a positive step and a maximum lag of at least 0.");
    lag_estimate out;
    out.falls = settings.invert;
    if (ctd_time_ms.empty() || meter_time_ms.size() != meter_values.size() || ctd_time_ms.size() != ctd_values.size())
        throw failure("The lag search found no lag at which the meter and CTD series overlap and vary.");
    // Each candidate costs a pass over the series: a limit of a million
    // steps is beyond any cast, and keeps the count of candidates a number.
    constexpr double most_steps = 1e6;
    if (settings.max_lag_ms / step > most_steps)
        throw failure("The lag search needs a positive step and a maximum lag of at least 0.");
    const auto steps = static_cast<long>(std::floor(settings.max_lag_ms / step));
    out.searched_ms = static_cast<double>(steps) * step;
    std::size_t in_span = 0;
    for (const double t : meter_time_ms)
        if (t >= settings.span_from_ms && t <= settings.span_to_ms) ++in_span;
    const double least_pairs =
        std::max(static_cast<double>(settings.min_pairs), settings.min_overlap_share * static_cast<double>(in_span));
    // Searched on r times the sense's sign, so that one rule picks the best
    // of either sense; reported as r.
    const double sign = settings.invert ? -1.0 : 1.0;
    double best = 0.0;
    bool found = false;
    for (long k = -steps; k <= steps; ++k) {
        const double lag = static_cast<double>(k) * step;
        std::size_t pairs = 0;
        const double r =
            correlation_at(meter_time_ms, meter_values, ctd_time_ms, ctd_values, lag, settings, least_pairs, pairs);
        out.lags_ms.push_back(lag);
        out.correlations.push_back(r);
        if (!(r == r)) continue;
        const double score = sign * r;
        const bool better = !found || score > best ||
                            (score == best && (std::abs(lag) < std::abs(out.lag_ms) ||
                                                      (std::abs(lag) == std::abs(out.lag_ms) && lag < out.lag_ms)));
        if (better) {
            out.lag_ms = lag;
            out.correlation = r;
            best = score;
            out.pairs = pairs;
            found = true;
        }
    }
    if (!found) throw failure("The lag search found no lag at which the meter and CTD series overlap and vary.");
    // The best of the wrong sign is the worst of the right one: a channel
    // that falls as the water warms, correlated as if it rose, peaks at
    // whichever lag mismatches it least, which says nothing of the clocks.
    if (!(best > 0)) {
        throw failure(std::string("No CTD lag correlates the meter series with the CTD temperature in the sense "
                                  "chosen (") +
                      (settings.invert ? "falls: the lowest" : "rises: the highest") + " correlation, " +
                      fixed_text(out.correlation, 4) + " at " + general_text(out.lag_ms, 6) +
                      " ms, is not " + (settings.invert ? "negative" : "positive") +
                      ").  Choose the other sense or give the lag.");
    }
    // The correlation may rise further beyond the limit: the lag found
    // there is no estimate.
    if (steps > 0 && std::abs(out.lag_ms) >= out.searched_ms)
        throw failure("The best CTD lag, " + general_text(out.lag_ms, 6) + " ms (correlation " +
                      fixed_text(out.correlation, 4) + (settings.invert ? ", falls" : ", rises") +
                      "), lies at the limit of the search (\u00b1" +
                      general_text(out.searched_ms, 6) +
                      " ms): the true lag may lie beyond it.  Search further or give the lag.");
    return out;
}

}  // namespace brinmar
