#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <deque>
#include <initializer_list>
#include <optional>
#include <vector>

namespace brinmar {

// The values a plot's value axis is fitted to.
struct value_range {
    double lo = 0.0;
    double hi = 0.0;
    friend bool operator==(const value_range&, const value_range&) = default;
};

// A trace's far outliers are the values beyond Tukey's far-out fences
// (Q1 - 3 IQR, Q3 + 3 IQR; Tukey, Exploratory Data Analysis, 1977), and they
// count as such only where they are isolated: at most one value in a
// hundred (one at least) of a trace of min_points or more. A trace that
// really moves (a layer of turbid water, a fifth of the cast) has far more
// values out there, and keeps them all. Only finite values count.
struct outlier_rule {
    double fence_iqr = 3.0;
    std::size_t min_points = 20;
    std::size_t per_hundred = 1;
};

// The smallest and largest finite value of `values` that is not a far
// outlier; nothing when no value is finite.
std::optional<value_range> range_without_outliers(const std::deque<double>& values, const outlier_rule& rule = {});
std::optional<value_range> range_without_outliers(const std::vector<double>& values, const outlier_rule& rule = {});

// A value axis fitted to the traces of a plot: every finite value but each
// trace's isolated far outliers, with a margin on either side as the plot's
// own zoom_to_fit leaves it (a twentieth of the span; of a single value, a
// twentieth of its size, or 1 when it is 0). Every view that draws values
// against such an axis fits it this way, whether it draws anew or a live
// tick appends, so that one 999 never squashes the traces in either case.
struct value_fit {
    static constexpr double margin_share = 0.05;

    value_range kept;        // the values in sight
    double margin = 0;       // left on either side of them
    bool off_scale = false;  // some value lies beyond the axis and is marked

    double lower() const { return kept.lo - margin; }
    double upper() const { return kept.hi + margin; }
    // Where a value beyond the axis is marked: halfway into the margin at
    // the edge it lies past, in sight and apart from the traces' points;
    // nothing for a value in sight or not finite.
    std::optional<double> mark(double value) const;
};

// The fit of the traces together; nothing when no value is finite. A value
// left out but within the margin is in sight all the same and no outlier.
std::optional<value_fit> fit_values(std::initializer_list<const std::vector<double>*> traces,
                                    const outlier_rule& rule = {});

}  // namespace brinmar
