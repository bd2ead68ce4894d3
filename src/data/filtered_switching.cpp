/*
 * Separates filtered records from total-water records and derives the dissolved part. Filtered
 * periods come either from a valve schedule or from sharp steps down and up in one c channel. Each
 * period's trimmed middle becomes a reference holding its median time and median a and c spectra.
 * dissolved_at interpolates between those references, and particulate_roles labels every record
 * for the particulate file. Periods are inclusive record-index ranges into times_ms, which the
 * binary searches need sorted in ascending order. References come out in the order of the periods,
 * and the interpolation and role marking need that order to be time order.
 */
#include "data/filtered_switching.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>

#include "instrument/failure.h"

namespace brinmar {

// Slade et al. 2010, J. Atmos. Oceanic Technol. 27(10):1733-1746,
// doi:10.1175/2010JTECHO755.1: filtered-switching separation of particulate
// and dissolved signals.

std::vector<filtered_period> periods_from_schedule(std::span<const double> times_ms,
                                                   std::span<const std::pair<double, double>> schedule_ms) {
    std::vector<filtered_period> periods;
    for (const auto& [start, end] : schedule_ms) {
        // The binary searches need times_ms in ascending order. first is the earliest record at or
        // after start and past is the first record after end, so both ends are inclusive. With
        // times 0, 1000, 2000, 3000 and the interval [500, 2000], first is 1 and past is 3, giving
        // period {1, 2}.
        const auto first = std::lower_bound(times_ms.begin(), times_ms.end(), start);
        const auto past = std::upper_bound(times_ms.begin(), times_ms.end(), end);
        // No record falls in this interval.
        if (first >= past) continue;
        periods.push_back({static_cast<std::size_t>(first - times_ms.begin()),
                           static_cast<std::size_t>(past - times_ms.begin()) - 1});
    }
    return periods;
}

namespace {

// Takes its values by copy so that nth_element leaves the caller's order alone. The rank is
// floor(share × (n − 1)) with no interpolation, so 21 values give rank 1 for 0.05 and rank 19 for
// 0.95. Callers pass at least two values.
double percentile(std::vector<double> values, double share) {
    const auto k = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

// Reorders the caller's vector in place. For an even count, nth_element leaves only values no
// greater than the upper middle before it, so their maximum is the lower middle: {4, 1, 3, 2}
// gives 3 and 2, so the median is 2.5.
double median(std::vector<double>& values) {
    const std::size_t half = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half), values.end());
    const double upper = values[half];
    if (values.size() % 2 == 1) return upper;
    return (*std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half)) + upper) / 2.0;
}

}  // namespace

namespace {

// The median of the finite c of records [first, past); NaN when there is none.
double finite_median(std::span<const double> c, std::size_t first, std::size_t past) {
    std::vector<double> values;
    for (std::size_t i = first; i < past; ++i)
        if (std::isfinite(c[i])) values.push_back(c[i]);
    return values.empty() ? std::nan("") : median(values);
}

// The records either side of one end of a run below the level, each
// [first, past): those within max_edge_ms outside it and inside it.
struct run_edge {
    std::size_t outside_first, outside_past;
    std::size_t inside_first, inside_past;
};

// Whether c steps sharply at the edge; an edge with nothing finite beside it
// is no evidence either way.
bool sharp(std::span<const double> c, const run_edge& edge, double run_median, const switching_detection& detection) {
    const double outside = finite_median(c, edge.outside_first, edge.outside_past);
    if (std::isnan(outside)) return true;
    // A NaN inside median makes step NaN, so both comparisons fail and the edge counts as not
    // sharp.
    const double step = outside - finite_median(c, edge.inside_first, edge.inside_past);
    // Example: water beside at 0.30, inside at 0.12 and run median 0.10 give a step of 0.18
    // against 0.75 × 0.20 = 0.15, so the edge is sharp. A gradual fall with inside at 0.25 gives a
    // step of 0.05 and fails.
    return step >= detection.min_step && step >= detection.sharp_share * (outside - run_median);
}

}  // namespace

std::vector<filtered_period> periods_from_steps(std::span<const double> times_ms, std::span<const double> c,
                                                const switching_detection& detection) {
    std::vector<filtered_period> periods;
    std::vector<double> finite;
    for (const double x : c)
        if (std::isfinite(x)) finite.push_back(x);
    // Fewer than two finite values give no percentiles to compare.
    if (finite.size() < 2) return periods;
    const double low = percentile(finite, 0.05), high = percentile(finite, 0.95);
    // With a 5th percentile of 0.10 and a 95th of 0.30, the level is 0.20, which sits 0.10 below
    // high and so passes a min_step of 0.05.
    const double level = (low + high) / 2.0;
    if (high - level < detection.min_step) return periods;
    // The runs below the level, whether long enough or not: the water beside
    // a run reaches no further than the next run.
    std::vector<filtered_period> runs;
    for (std::size_t i = 0; i < c.size();) {
        // A NaN c is never below the level, so it ends a run.
        if (!(c[i] < level)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < c.size() && c[j + 1] < level) ++j;
        // Runs are maximal, inclusive and in record order.
        runs.push_back({i, j});
        i = j + 1;
    }
    const double edge_ms = detection.max_edge_ms;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const auto [i, j] = runs[r];
        // Duration runs from the run's first record's time to its last; a NaN time fails the test
        // and skips the run.
        if (!(times_ms[j] - times_ms[i] >= detection.min_duration_ms)) continue;
        const double run_median = finite_median(c, i, j + 1);
        // The records timed from from_ms to to_ms among [low_end, high_end).
        const auto within = [&](double from_ms, double to_ms, std::size_t low_end, std::size_t high_end) {
            // Searches only [low_end, high_end) and returns a half-open index pair; an empty pair
            // gives a NaN median in sharp.
            const auto first = std::lower_bound(times_ms.begin() + static_cast<std::ptrdiff_t>(low_end),
                                                times_ms.begin() + static_cast<std::ptrdiff_t>(high_end), from_ms);
            const auto past = std::upper_bound(first, times_ms.begin() + static_cast<std::ptrdiff_t>(high_end), to_ms);
            return std::pair{static_cast<std::size_t>(first - times_ms.begin()),
                             static_cast<std::size_t>(past - times_ms.begin())};
        };
        bool is_period = true;
        // A run that starts at record 0 has no step down to check.
        if (i > 0) {
            // The water before the step reaches back only to just past the previous run, so that
            // run's filtered water cannot lower the outside median.
            const std::size_t after_previous = r > 0 ? runs[r - 1].last + 1 : 0;
            const auto [of, op] = within(times_ms[i] - edge_ms, times_ms[i], after_previous, i);
            const auto [inf, inp] = within(times_ms[i], times_ms[i] + edge_ms, i, j + 1);
            is_period = sharp(c, {of, op, inf, inp}, run_median, detection);
        }
        // The step up is checked only once the step down has passed, and not for a run that ends
        // the series.
        if (is_period && j + 1 < c.size()) {
            const std::size_t before_next = r + 1 < runs.size() ? runs[r + 1].first : c.size();
            const auto [of, op] = within(times_ms[j], times_ms[j] + edge_ms, j + 1, before_next);
            const auto [inf, inp] = within(times_ms[j] - edge_ms, times_ms[j], i, j + 1);
            is_period = sharp(c, {of, op, inf, inp}, run_median, detection);
        }
        if (is_period) periods.push_back({i, j});
    }
    return periods;
}

std::vector<filtered_reference> filtered_references(std::span<const double> times_ms, std::size_t channels,
                                                    const void* context, spectrum_source value,
                                                    const std::vector<filtered_period>& periods,
                                                    const switching_settings& settings) {
    std::vector<filtered_reference> references;
    std::vector<double> column;
    for (const filtered_period& p : periods) {
        const std::size_t length = p.last - p.first + 1;
        // cut = floor(trim × length) records are dropped from each end: 40 records at trim 0.25
        // keep first+10 through last−10, which is 20 records.
        const auto cut = static_cast<std::size_t>(settings.trim * static_cast<double>(length));
        const std::size_t first = p.first + cut, last = p.last - cut;
        // A period too short for its trim leaves nothing, for example 2 records at trim 0.5.
        if (first > last) continue;
        filtered_reference r;
        column.assign(times_ms.begin() + static_cast<std::ptrdiff_t>(first),
                      times_ms.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        // The time is the median of the kept records' times, not of the period's ends.
        r.time_ms = median(column);
        // All a channels are pushed before any c channel, and column is reused for each one.
        for (const bool is_a : {true, false}) {
            for (std::size_t k = 0; k < channels; ++k) {
                column.clear();
                for (std::size_t i = first; i <= last; ++i) column.push_back(value(context, i, k, is_a));
                (is_a ? r.a : r.c).push_back(median(column));
            }
        }
        references.push_back(std::move(r));
    }
    return references;
}

void dissolved_at(const std::vector<filtered_reference>& references, double time_ms, std::vector<double>& a,
                  std::vector<double>& c) {
    if (references.empty()) throw failure("No filtered period was found to take the dissolved part from.");
    // Finds the first reference strictly later than time_ms.
    const auto after = std::upper_bound(references.begin(), references.end(), time_ms,
                                        [](double t, const filtered_reference& r) { return t < r.time_ms; });
    // Before the first reference both sides are the front, and after the last both are the back,
    // so span is 0 and w is 0, which holds the nearest reference. Between references, with left at
    // 1000, right at 5000 and time 2000, w is 0.25.
    const filtered_reference& right = after == references.end() ? references.back() : *after;
    const filtered_reference& left = after == references.begin() ? references.front() : *(after - 1);
    const double span = right.time_ms - left.time_ms;
    const double w = span > 0 ? std::clamp((time_ms - left.time_ms) / span, 0.0, 1.0) : 0.0;
    // Sized by the left reference, so right must have as many channels.
    a.resize(left.a.size());
    c.resize(left.c.size());
    for (std::size_t k = 0; k < a.size(); ++k) a[k] = left.a[k] + w * (right.a[k] - left.a[k]);
    for (std::size_t k = 0; k < c.size(); ++k) c[k] = left.c[k] + w * (right.c[k] - left.c[k]);
}

std::vector<particulate_role> particulate_roles(std::span<const double> times_ms,
                                                const std::vector<filtered_period>& periods,
                                                const std::vector<filtered_reference>& references,
                                                const switching_settings& settings) {
    const std::size_t n = times_ms.size();
    // Every record starts as between; with no reference, no record becomes outside.
    std::vector<particulate_role> roles(n, particulate_role::between);
    if (!references.empty())
        for (std::size_t i = 0; i < n; ++i)
            if (times_ms[i] < references.front().time_ms || times_ms[i] > references.back().time_ms)
                roles[i] = particulate_role::outside;
    for (const filtered_period& p : periods) {
        // A period that starts beyond the records adds nothing, and its last record is held to the
        // final record.
        if (p.first >= n) continue;
        const std::size_t last = std::min(p.last, n - 1);
        // Walks back from the record before p.first while within flush_ms of it; i-- > 0 stops at
        // record 0 without unsigned wrap. With records every 10 s and a 30 s flush, the three
        // records before the period are marked. Flushing overrides outside.
        for (std::size_t i = p.first; i-- > 0 && times_ms[p.first] - times_ms[i] <= settings.flush_ms;)
            roles[i] = particulate_role::flushing;
        for (std::size_t i = last + 1; i < n && times_ms[i] - times_ms[last] <= settings.flush_ms; ++i)
            roles[i] = particulate_role::flushing;
    }
    // Filtered last: a period's records stay filtered whatever flushes beside them.
    for (const filtered_period& p : periods)
        for (std::size_t i = p.first; i <= p.last && i < n; ++i) roles[i] = particulate_role::filtered;
    return roles;
}

}  // namespace brinmar
