#include "views/value_range.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <utility>

namespace brinmar {

namespace {

// `count` values from 0.30 to 0.39 in steps of 0.01, over and over: the
// quartiles are 0.32 and 0.37 (nearest rank), the far-out fences
// 0.32 - 3 * 0.05 = 0.17 and 0.37 + 0.15 = 0.52.
std::deque<double> steady(int count) {
    std::deque<double> values;
    for (int i = 0; i < count; ++i) values.push_back(0.30 + 0.01 * (i % 10));
    return values;
}

std::deque<double> with(std::deque<double> values, std::initializer_list<std::pair<int, double>> changes) {
    for (const auto& [at, value] : changes) values[static_cast<std::size_t>(at)] = value;
    return values;
}

TEST(ValueRange, OnlyIsolatedFarOutliersAreLeftOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct {
        const char* name;
        std::deque<double> values;
        std::optional<value_range> expected;
    } cases[] = {
        {"nothing beyond the fences", steady(100), value_range{0.30, 0.39}},
        {"one 999 among a hundred", with(steady(100), {{40, 999.0}}), value_range{0.30, 0.39}},
        {"one -999 among a hundred", with(steady(100), {{40, -999.0}}), value_range{0.30, 0.39}},
        {"just inside the fence", with(steady(100), {{40, 0.51}}), value_range{0.30, 0.51}},
        {"just beyond it", with(steady(100), {{40, 0.53}}), value_range{0.30, 0.39}},
        // More than one in a hundred: the trace really goes there.
        {"two spikes among a hundred", with(steady(100), {{10, 5.0}, {60, 6.0}}), value_range{0.30, 6.0}},
        {"two spikes among two hundred", with(steady(200), {{10, 5.0}, {160, -6.0}}), value_range{0.30, 0.39}},
        {"a fifth of the cast in turbid water",
         with(steady(100), {{80, 3.0}, {81, 3.0}, {82, 3.0}, {83, 3.0}, {84, 3.0}, {85, 3.0}, {86, 3.0}, {87, 3.0},
                            {88, 3.0}, {89, 3.0}, {90, 3.0}, {91, 3.0}, {92, 3.0}, {93, 3.0}, {94, 3.0}, {95, 3.0},
                            {96, 3.0}, {97, 3.0}, {98, 3.0}, {99, 3.0}}),
         value_range{0.30, 3.0}},
        // Nineteen values are too few to call any of them an outlier.
        {"one 999 among nineteen", with(steady(19), {{5, 999.0}}), value_range{0.30, 999.0}},
        {"one 999 among twenty", with(steady(20), {{5, 999.0}}), value_range{0.30, 0.39}},
        {"values that are not numbers do not count", with(steady(100), {{1, nan}, {2, inf}, {3, -inf}}),
         value_range{0.30, 0.39}},
        {"no number at all", std::deque<double>{nan, inf}, std::nullopt},
        {"nothing", std::deque<double>{}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = range_without_outliers(c.values);
        ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.name;
        if (!found) continue;
        EXPECT_NEAR(found->lo, c.expected->lo, 1e-12) << c.name;
        EXPECT_NEAR(found->hi, c.expected->hi, 1e-12) << c.name;
    }
}

}  // namespace
}  // namespace brinmar
