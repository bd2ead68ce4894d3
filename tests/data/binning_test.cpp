#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/binning.h"
#include "instrument/failure.h"

namespace brinmar {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Binning, ByPoints) {
    struct {
        const char* name;
        std::size_t records, points;
        std::vector<bin_range> bins;
    } cases[] = {
        {"whole bins", 12, 6, {{0, 6}, {6, 6}}},
        {"the last bin holds what is left", 13, 6, {{0, 6}, {6, 6}, {12, 1}}},
        {"fewer records than one bin", 4, 6, {{0, 4}}},
        {"one record per bin", 3, 1, {{0, 1}, {1, 1}, {2, 1}}},
        {"no records", 0, 6, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(bins_by_points(c.records, c.points), c.bins) << c.name;
    EXPECT_THROW(bins_by_points(5, 0), failure);
}

TEST(Binning, ByTime) {
    struct {
        const char* name;
        std::vector<double> times_ms;
        double seconds;
        std::vector<bin_range> bins;
    } cases[] = {
        // Minute bins [0, 60000), [60000, 120000), ...: an edge time opens the next bin.
        {"edges", {0, 59999, 60000, 119999.9, 120000}, 60, {{0, 2}, {2, 2}, {4, 1}}},
        {"empty minutes give no bin", {1000, 2000, 250000, 250001}, 60, {{0, 2}, {2, 2}}},
        {"a bin holding one record", {10, 70000, 80000}, 60, {{0, 1}, {1, 2}}},
        {"equal times share a bin", {500, 500, 500}, 1, {{0, 3}}},
        {"times before zero", {-1500, -500, 200}, 1, {{0, 1}, {1, 1}, {2, 1}}},
        {"no records", {}, 60, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(bins_by_time(c.times_ms, c.seconds), c.bins) << c.name;
    try {
        bins_by_time(std::vector<double>{0, 2000, 1000}, 60);
        FAIL() << "records out of time order were binned";
    } catch (const failure& f) {
        EXPECT_STREQ(f.what(), "Binning by time needs the records in time order.");
    }
    EXPECT_THROW(bins_by_time(std::vector<double>{0}, 0.0), failure);
}

TEST(Binning, StatisticsOfOneBin) {
    struct {
        const char* name;
        std::vector<double> values;
        double mean, median, spread;
        std::size_t count;
    } cases[] = {
        // sd of 1..4: sqrt((2.25 + 0.25 + 0.25 + 2.25) / 3) = sqrt(5/3)
        {"four values", {4, 1, 3, 2}, 2.5, 2.5, 1.2909944487358056, 4},
        {"odd count: the middle value", {3, 10, 2}, 5.0, 3.0, 4.358898943540674, 3},  // sd sqrt(19)
        {"one value: no spread", {5}, 5, 5, 0, 1},
        {"values not finite take no part", {nan, 2, 4, std::numeric_limits<double>::infinity()}, 3, 3,
         1.4142135623730951, 2},
    };
    std::vector<double> scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bin_value mean = summarize_bin(c.values, bin_statistic::mean, scratch);
        const bin_value median = summarize_bin(c.values, bin_statistic::median, scratch);
        EXPECT_DOUBLE_EQ(mean.value, c.mean);
        EXPECT_DOUBLE_EQ(median.value, c.median);
        EXPECT_DOUBLE_EQ(mean.spread, c.spread);
        EXPECT_DOUBLE_EQ(median.spread, c.spread);
        EXPECT_EQ(mean.count, c.count);
    }
    const bin_value none = summarize_bin(std::vector<double>{nan}, bin_statistic::mean, scratch);
    EXPECT_EQ(none.count, 0u);
    EXPECT_TRUE(std::isnan(none.value));
}

TEST(Binning, SettingsFromText) {
    const bin_settings six = bin_settings_from_text("6", bin_statistic::median);
    EXPECT_FALSE(six.by_time);
    EXPECT_EQ(six.points, 6u);
    EXPECT_EQ(six.statistic, bin_statistic::median);
    const bin_settings minute = bin_settings_from_text("60s", bin_statistic::mean);
    EXPECT_TRUE(minute.by_time);
    EXPECT_EQ(minute.seconds, 60.0);
    EXPECT_EQ(bin_settings_from_text("0.5s", bin_statistic::mean).seconds, 0.5);
    for (const char* bad : {"", "s", "0", "-6", "6m", "6 s", "0s", "1e999s", " 6"}) {
        try {
            bin_settings_from_text(bad, bin_statistic::mean);
            ADD_FAILURE() << '"' << bad << "\" was taken";
        } catch (const failure& f) {
            EXPECT_EQ(std::string(f.what()), "\"" + std::string(bad) + "\" is not a number of records (6) or of seconds (60s).");
        }
    }
}

TEST(Binning, ColumnOverBins) {
    const std::vector<double> column = {1, 3, 10, 20, 30, 7};
    const std::vector<bin_value> got = bin_column(column, {{0, 2}, {2, 3}, {5, 1}}, bin_statistic::mean);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_DOUBLE_EQ(got[0].value, 2.0);
    EXPECT_DOUBLE_EQ(got[1].value, 20.0);
    EXPECT_DOUBLE_EQ(got[1].spread, 10.0);
    EXPECT_DOUBLE_EQ(got[2].value, 7.0);
    EXPECT_EQ(got[2].count, 1u);
}

}  // namespace
}  // namespace brinmar
