#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <limits>
#include <vector>

#include "data/data_set.h"
#include "data/quality_flags.h"
#include "data_set_fixtures.h"
#include "writer_fixtures.h"

namespace brinmar {
namespace {

using flags = std::vector<std::uint8_t>;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(QualityFlags, EachTestOnATableOfValues) {
    // Gross range: fail outside [-0.1, 10], suspect outside [0, 8].
    EXPECT_EQ(gross_range_flags(std::vector<double>{0.5, -0.2, 12, 9, nan, 0, 8}, -0.1, 10, 0, 8),
              (flags{1, 4, 4, 3, 9, 1, 1}));
    // Spike: |x - mean of neighbours| above 2 fails, above 0.2 is suspect:
    // 2, 4, 2, 0.15, 0.3 for the inner values; the ends are not evaluated.
    // The good values beside the spike of 5 depart by 2 only because of it:
    // the larger departure beside them is the spike, and they pass. (The
    // earlier expectation failed them too, the fault mended here.)
    EXPECT_EQ(spike_flags(std::vector<double>{1, 1, 5, 1, 1, 1.3, 1}, 0.2, 2), (flags{2, 1, 4, 1, 1, 3, 2}));
    // Flat line: 2 equal values before: suspect; 3: fail.
    EXPECT_EQ(flat_line_flags(std::vector<double>{1, 1, 1, 1, 2, 2}, 2, 3, 0.0), (flags{1, 1, 3, 4, 1, 1}));
    EXPECT_EQ(flat_line_flags(std::vector<double>{1, 1.001, 0.999, 1}, 3, 0, 0.002), (flags{1, 1, 1, 3}));
    // Gap: more than 1000 ms after the record before: suspect; backwards: fail.
    EXPECT_EQ(gap_flags(std::vector<double>{0, 250, 500, 2000, 1900}, 1000), (flags{1, 1, 1, 3, 4}));
    flags worst = {1, 3, 4, 2, 1};
    combine_flags(worst, flags{9, 1, 3, 3, 2});
    EXPECT_EQ(worst, (flags{9, 3, 4, 3, 1}));
}

using QualityFlagsOfTheDataSet = testing::writer_test;

TEST_F(QualityFlagsOfTheDataSet, FlagsRecordsAndWritesAndExcludesThem) {
    HYP_Data d = testing::data_set_with({715.0});
    d.records = {testing::record(0, {0.1}, {0.5}), testing::record(250, {0.2}, {0.6}),
                 testing::record(500, {40.0}, {0.7}), testing::record(5000, {0.3}, {0.8})};
    // Record 2: a far out of range (fail) and a spike of 39.75 from its
    // neighbours' mean; record 1 beside it departs 19.85, by the spike alone,
    // and passes; record 3 comes after a gap of 4.5 s (suspect).
    EXPECT_EQ(d.record_flags(), (flags{1, 1, 4, 3}));
    d.do_flags = true;
    d.write_processed(path("flagged.txt"), true, false);
    const auto lines = testing::lines_of(testing::file_text(path("flagged.txt")));
    EXPECT_TRUE(lines[20].starts_with("Processing: flag thresholds, a and c in 1/m: gross range fail outside -0.5 to 15"))
        << lines[20];
    EXPECT_EQ(lines[22], "Time(ms)\tc715\ta715\tflag\t");
    EXPECT_EQ(lines[25], "500\t0.7\t40\t4\t");

    d.do_bin = true;
    d.binning.points = 4;
    d.flags_exclude = true;
    d.write_processed(path("binned.txt"), true, false);
    const auto binned = testing::lines_of(testing::file_text(path("binned.txt")));
    EXPECT_EQ(binned[19], "Processing: QARTOD-style flags (1 pass, 3 suspect, 4 fail, 9 missing); records flagged 4 or 9 "
                          "left out of the bins.");
    EXPECT_EQ(binned[20],
              "Processing: flag thresholds, a and c in 1/m: gross range fail outside -0.5 to 15, suspect outside -0.05 "
              "to 10; spike (departure from the mean of the two neighbours, the largest of three in a row) suspect "
              "above 0.05, fail above 0.5; flat line suspect after 10, fail after 40 values within 0; time gap suspect "
              "above 1000 ms, fail where time runs back; a value that is not finite: missing.");
    EXPECT_TRUE(binned[21].starts_with("Processing: binned every 4 records")) << binned[21];
    EXPECT_EQ(binned[23], "Time(ms)\tc715\ta715\tsd_c715\tsd_a715\tn\t");
    // Record 2 failed and takes no part: records 0, 1 and 3, time (0 + 250 +
    // 5000) / 3; c 0.5, 0.6, 0.8 (mean 0.6333, sd sqrt(0.046667 / 2) =
    // 0.1527525); a 0.1, 0.2, 0.3 (sd 0.1).
    EXPECT_EQ(binned.back(), "1750\t0.6333333333\t0.2\t0.1527525232\t0.1\t3\t");
}

}  // namespace
}  // namespace brinmar

namespace brinmar {
namespace {

// Each record's flag from its stored values, on QARTOD's scale: a record
// whose a is not finite at all is missing (9), never pass.
TEST(QualityFlags, ARecordFlagFollowsQartodOnATableOfCases) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::vector<double> a;  // the middle record's a at 555 and 715 nm; its neighbours hold 0.1 and 0.05
        std::uint8_t expected;
    } cases[] = {
        {"good values", {0.11, 0.06}, 1},
        {"every a not a number", {nan, nan}, 9},
        {"every a infinite", {inf, -inf}, 9},
        {"one a not a number", {0.11, nan}, 9},
        {"a suspect value: below -0.05", {0.11, -0.1}, 3},
        {"a spike of 0.6 over its neighbours: fail", {0.7, 0.05}, 4},
        {"a spike of 0.1: suspect", {0.2, 0.05}, 3},
        {"out of the gross range: fail", {16.0, 0.05}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = testing::data_set_with({555.0, 715.0});
        d.records = {testing::record(0, {0.1, 0.05}, {0.5, 0.3}), testing::record(250, c.a, {0.5, 0.3}),
                     testing::record(500, {0.1, 0.05}, {0.5, 0.3})};
        const flags got = d.record_flags();
        EXPECT_EQ(got[1], c.expected);
        // The neighbours pass whatever the middle record holds.
        EXPECT_EQ(got[0], 1);
        EXPECT_EQ(got[2], 1);
    }
}

TEST(QualityFlags, InternalTemperatureOutsideTheBinsAndTheDecodersLosses) {
    // Bins 10, 20, 30 in file order or not: the ends themselves pass.
    const struct {
        const char* name;
        std::vector<double> bins;
        std::vector<double> temperatures;
        flags expected;
    } cases[] = {
        {"inside, at the ends, outside", {10, 20, 30}, {15, 10, 30, 9.99, 30.01, nan}, {1, 1, 1, 3, 3, 2}},
        {"bins in any order", {30, 10, 20}, {5, 25, 35}, {3, 1, 3}},
        {"no bins known", {}, {5, 25}, {2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(temperature_bin_flags(c.temperatures, c.bins), c.expected);
    }
    EXPECT_EQ(decoder_loss_flags(std::vector<std::uint32_t>{0, 1, 0, 10}), (flags{1, 3, 1, 3}));
}

using DecoderChecksOfTheDataSet = testing::writer_test;

TEST_F(DecoderChecksOfTheDataSet, FlagRecordsOnlyWhenEveryRecordHasOne) {
    HYP_Data d = testing::data_set_with({715.0});
    d.records = {testing::record(0, {0.1}, {0.5}), testing::record(250, {0.1}, {0.5}),
                 testing::record(500, {0.1}, {0.5}), testing::record(750, {0.1}, {0.5})};
    d.quality.flat_suspect = d.quality.flat_fail = 0;  // the values repeat on purpose
    d.temp_bins = {10, 20, 30};
    EXPECT_EQ(d.record_flags(), (flags{1, 1, 1, 1}));
    // Record 1 at 35 degrees (outside the bins), record 3 after two lost.
    d.record_checks = {{20.0f, 0}, {35.0f, 0}, {20.0f, 0}, {25.0f, 2}};
    EXPECT_EQ(d.record_flags(), (flags{1, 3, 1, 3}));
    // Checks that do not line up with the records are not used.
    d.record_checks.pop_back();
    EXPECT_EQ(d.record_flags(), (flags{1, 1, 1, 1}));
}

}  // namespace
}  // namespace brinmar
