#include "views/value_range.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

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


std::vector<double> as_vector(const std::deque<double>& values) { return {values.begin(), values.end()}; }

// The axis a view fits to two traces: a from 0.30 to 0.39 and c from 1.30
// to 1.39 (steady() plus 1), span 1.09, margin 0.05 * 1.09 = 0.0545 on
// either side, so the axis runs from 0.2455 to 1.4445 and a mark beyond it
// lies at 0.27275 or 1.41725 (halfway into the margin).
TEST(ValueFit, TheTracesTogetherWithAMarginAndTheirOutliersMarkedAtTheEdge) {
    std::deque<double> c_steady;
    for (const double v : steady(100)) c_steady.push_back(v + 1.0);
    struct {
        const char* name;
        std::vector<double> a, c;
        double lower, upper;
        bool off_scale;
        std::vector<std::pair<double, std::optional<double>>> marks;  // value, where it is marked
    } cases[] = {
        {"nothing off scale", as_vector(steady(100)), as_vector(c_steady), 0.2455, 1.4445, false,
         {{0.30, std::nullopt}, {1.39, std::nullopt}, {1.44, std::nullopt}}},
        {"a 999 in a", as_vector(with(steady(100), {{40, 999.0}})), as_vector(c_steady), 0.2455, 1.4445, true,
         {{999.0, 1.41725}, {-999.0, 0.27275}, {1.4446, 1.41725}, {1.4444, std::nullopt}}},
        {"a -999 in c", as_vector(steady(100)), as_vector(with(c_steady, {{7, -999.0}})), 0.2455, 1.4445, true,
         {{-999.0, 0.27275}}},
        // c's outlier lies between the traces: in sight, nothing to mark.
        {"c's outlier within a's values", as_vector(steady(100)), as_vector(with(c_steady, {{7, 0.35}})), 0.2455,
         1.4445, false, {{0.35, std::nullopt}}},
        // A value the rule leaves out but the margin holds is in sight.
        {"left out yet within the margin", as_vector(with(steady(100), {{40, 1.44}})), as_vector(c_steady), 0.2455,
         1.4445, false, {{1.44, std::nullopt}}},
        {"one trace of no number", as_vector(steady(100)),
         std::vector<double>(100, std::numeric_limits<double>::quiet_NaN()), 0.30 - 0.0045, 0.39 + 0.0045, false,
         {{std::numeric_limits<double>::quiet_NaN(), std::nullopt}}},
        // A single value: a twentieth of its size, or 1 for 0.
        {"one value", {2.0}, {}, 1.9, 2.1, false, {{2.2, 2.05}}},
        {"zero alone", {0.0, 0.0}, {0.0}, -1.0, 1.0, false, {{-3.0, -0.5}}},
    };
    for (const auto& c : cases) {
        const auto fit = fit_values({&c.a, &c.c});
        ASSERT_TRUE(fit.has_value()) << c.name;
        EXPECT_NEAR(fit->lower(), c.lower, 1e-9) << c.name;
        EXPECT_NEAR(fit->upper(), c.upper, 1e-9) << c.name;
        EXPECT_EQ(fit->off_scale, c.off_scale) << c.name;
        for (const auto& [value, marked] : c.marks) {
            const auto at = fit->mark(value);
            ASSERT_EQ(at.has_value(), marked.has_value()) << c.name << ", value " << value;
            if (at) {
                EXPECT_NEAR(*at, *marked, 1e-9) << c.name << ", value " << value;
            }
        }
    }
    const std::vector<double> none{std::numeric_limits<double>::infinity()}, empty;
    EXPECT_FALSE(fit_values({&none, &empty}).has_value()) << "no finite value: nothing to fit";
}

}  // namespace
}  // namespace brinmar
