#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <deque>
#include <optional>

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

}  // namespace brinmar
