/*
 * Fits a plot's value axis to its traces while leaving out isolated far outliers. range_of finds
 * one trace's kept span for both container overloads; fit_values joins the spans of all traces and
 * adds the margin. It then tests every value with mark to set off_scale, so mark needs kept and
 * margin already set.
 */
#include "views/value_range.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <vector>

namespace brinmar {
namespace {

template <typename Values>
std::optional<value_range> range_of(const Values& values, const outlier_rule& rule) {
    // The finite values are copied because nth_element below reorders them in place, and NaN or
    // infinity would spoil both minmax_element and the quartiles.
    std::vector<double> finite;
    finite.reserve(values.size());
    for (const double v : values)
        if (std::isfinite(v)) finite.push_back(v);
    if (finite.empty()) return std::nullopt;
    const auto [min, max] = std::minmax_element(finite.begin(), finite.end());
    const value_range all{*min, *max};
    const std::size_t n = finite.size();
    // Below min_points no value counts as an outlier, and the whole finite span is returned.
    if (n < rule.min_points) return all;

    // Quartiles by nearest rank: no value is made up between two.
    const auto rank = [&finite](std::size_t k) {
        std::nth_element(finite.begin(), finite.begin() + static_cast<std::ptrdiff_t>(k), finite.end());
        return finite[k];
    };
    // Nearest ranks (n-1)/4 and (3(n-1)+3)/4 in integer division: for n = 20 they are 4 and 15,
    // for n = 21 they are 5 and 15. Each call of rank partitions the whole vector again, so it
    // does not rely on the order left by the call before.
    const double q1 = rank((n - 1) / 4);
    const double q3 = rank((3 * (n - 1) + 3) / 4);
    const double iqr = q3 - q1;
    const double low_fence = q1 - rule.fence_iqr * iqr;
    const double high_fence = q3 + rule.fence_iqr * iqr;

    // Starts inverted, lo at the high fence and hi at the low one, so the first value inside the
    // fences sets both ends.
    value_range kept{high_fence, low_fence};
    std::size_t beyond = 0;
    for (const double v : finite) {
        if (v < low_fence || v > high_fence) {
            ++beyond;
            continue;
        }
        kept.lo = std::min(kept.lo, v);
        kept.hi = std::max(kept.hi, v);
    }
    // For n = 20 and per_hundred 1, 20 / 100 is 0, and the floor of 1 still allows one outlier;
    // for n = 250 two are allowed.
    const std::size_t allowed = std::max<std::size_t>(1, n * rule.per_hundred / 100);
    // More values past the fences than allowed means the trace really moves there, so every value
    // is kept.
    if (beyond == 0 || beyond > allowed) return all;
    return kept;
}

}  // namespace

std::optional<value_range> range_without_outliers(const std::deque<double>& values, const outlier_rule& rule) {
    return range_of(values, rule);
}

std::optional<value_range> range_without_outliers(const std::vector<double>& values, const outlier_rule& rule) {
    return range_of(values, rule);
}

std::optional<double> value_fit::mark(double value) const {
    if (!std::isfinite(value) || (value >= lower() && value <= upper())) return std::nullopt;
    // With kept 0 to 10 and margin 0.5, a value of 999 is marked at 10.25 and -5 at -0.25; 10.3
    // lies within the margin and gets no mark.
    return value < kept.lo ? kept.lo - margin / 2 : kept.hi + margin / 2;
}

std::optional<value_fit> fit_values(std::initializer_list<const std::vector<double>*> traces, const outlier_rule& rule) {
    std::optional<value_range> kept;
    for (const std::vector<double>* trace : traces) {
        const auto range = range_without_outliers(*trace, rule);
        // A trace with no finite value adds nothing to the union.
        if (!range) continue;
        if (!kept) {
            kept = range;
        } else {
            kept->lo = std::min(kept->lo, range->lo);
            kept->hi = std::max(kept->hi, range->hi);
        }
    }
    if (!kept) return std::nullopt;
    value_fit fit;
    fit.kept = *kept;
    fit.margin = (kept->hi - kept->lo) * value_fit::margin_share;
    // A zero span, when all kept values are equal, takes a twentieth of that value's size instead:
    // 4 or -4 gives 0.2, and 0 gives 1.
    if (!(fit.margin > 0)) fit.margin = kept->lo == 0 ? 1 : std::abs(kept->lo) * value_fit::margin_share;
    // Every value of every trace is tested against the finished axis, including traces that added
    // nothing; non-finite values never set off_scale.
    for (const std::vector<double>* trace : traces)
        fit.off_scale = fit.off_scale ||
                        std::any_of(trace->begin(), trace->end(), [&fit](double v) { return fit.mark(v).has_value(); });
    return fit;
}

}  // namespace brinmar
