// SPDX-License-Identifier: GPL-3.0-or-later
// The start of an acquisition in UTC, as the text files carry it: the line,
// where the writers put it, and what the readers make of it.

#include "data/meter_clock_start.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data/raw_capture_import.h"
#include "data/utc_time.h"
#include "writer_fixtures.h"

namespace brinmar {
namespace {

const std::string examples = BRINMAR_EXAMPLES_DIR;

// 2026-06-01 08:00:00 UTC: to 2026-01-01 56 years with 14 leap days
// (1972 ... 2024), 20,454 days; then 31 + 28 + 31 + 30 + 31 = 151 days to
// 1 June: 20,605 days, and 8 hours.
constexpr std::int64_t june_1_2026_0800 = 20605LL * 86400 + 8 * 3600;

TEST(UtcTime, TextsAndStampsOfTheCalendar) {
    const struct {
        std::int64_t seconds;
        const char* iso;
        const char* stamp;
    } cases[] = {
        {0, "1970-01-01T00:00:00Z", "19700101T000000Z"},
        {june_1_2026_0800, "2026-06-01T08:00:00Z", "20260601T080000Z"},
        // 2000-02-29: 10,957 days to 2000-01-01, + 31 + 28.
        {(10957LL + 59) * 86400 + 23 * 3600 + 59 * 60 + 59, "2000-02-29T23:59:59Z", "20000229T235959Z"},
        {-1, "1969-12-31T23:59:59Z", "19691231T235959Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iso);
        EXPECT_EQ(iso_utc_text(c.seconds), c.iso);
        EXPECT_EQ(utc_stamp(c.seconds), c.stamp);
        const auto read = read_utc_stamp(c.stamp);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(utc_seconds(*read), c.seconds);
    }
    for (const char* bad : {"20260601T080000", "20260601080000Z", "20260631T080000Z", "20260601T240000Z",
                            "2026061T080000Z", "20260601t080000Z", "20260601T080000Z_"})
        EXPECT_EQ(read_utc_stamp(bad), std::nullopt) << bad;
}

TEST(MeterClockStart, LineSaysTheStartInUtcAndTheMetersTimeThen) {
    const meter_clock_start start{june_1_2026_0800, 123456.0};
    EXPECT_EQ(start_line_text(start),
              "2026-06-01T08:00:00Z\t123456\t; acquisition start (UTC) and the meter's time then (ms)");
    const struct {
        const char* name;
        std::string line;
        std::optional<meter_clock_start> expected;
    } cases[] = {
        {"as written", start_line_text(start), start},
        {"a line end of the other platform", start_line_text(start) + "\r", start},
        {"a meter time with a fraction",
         "2026-06-01T08:00:00Z\t0.5\t; acquisition start (UTC) and the meter's time then (ms)",
         meter_clock_start{june_1_2026_0800, 0.5}},
        {"no zone", "2026-06-01T08:00:00\t0\t; acquisition start (UTC) and the meter's time then (ms)", std::nullopt},
        {"no date", "2026-02-30T08:00:00Z\t0\t; acquisition start (UTC) and the meter's time then (ms)", std::nullopt},
        {"no meter time", "2026-06-01T08:00:00Z\t\t; acquisition start (UTC) and the meter's time then (ms)",
         std::nullopt},
        {"a meter time in words", "2026-06-01T08:00:00Z\tsoon\t; acquisition start (UTC) and the meter's time then (ms)",
         std::nullopt},
        {"another line", "1\t\t\t; acquisition bin size", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(read_start_line(c.line), c.expected) << c.name;
}

class StartLine : public testing::writer_test {};

// Every text file Brinmar writes of an acquisition carries the start, and
// reading one back gives it again, the records and the device file's lines
// untouched.
TEST_F(StartLine, TextFilesCarryTheStartAndReadersTakeIt) {
    const meter_clock_start start{june_1_2026_0800, 1500.0};
    const struct {
        const char* name;
        const char* model;
        bool processed;
        std::size_t line_number;  // of the start line, counted from 1
    } cases[] = {
        // Ten device lines before the channel lines: the release line, then
        // 10 + 83 header lines, then the start line before "; acquisition
        // bin size".
        {"continuous-spectrum instrument file", "hyp", false, 1 + 10 + 83 + 1},
        // Nine lines, 18 column lines and the device file's two trailing ones.
        {"nine-channel instrument file", "flt", false, 1 + 9 + 18 + 2 + 1},
        // Line 7 of the processed file, which was empty.
        {"continuous-spectrum processed file", "hyp", true, 7},
        {"nine-channel processed file", "flt", true, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string model = c.model;
        HYP_Data written;
        import_raw_capture(examples + "/" + model + "_example.dev", examples + "/" + model + "_example.bin", written);
        const std::string without = path(model + "_without.dat"), with = path(model + "_with.dat");
        if (c.processed) {
            written.write_processed(without, false, false);
            written.start = start;
            written.write_processed(with, false, false);
        } else {
            written.write_raw_text(without);
            written.start = start;
            written.write_raw_text(with);
        }
        std::vector<std::string> lines_without = testing::lines_of(testing::file_text(without));
        const std::vector<std::string> lines_with = testing::lines_of(testing::file_text(with));
        ASSERT_GE(lines_with.size(), c.line_number);
        EXPECT_EQ(lines_with[c.line_number - 1], start_line_text(start));
        // Nothing else changes: the line is added (instrument) or fills an
        // empty one (processed).
        if (c.processed)
            lines_without[c.line_number - 1] = start_line_text(start);
        else
            lines_without.insert(lines_without.begin() + static_cast<std::ptrdiff_t>(c.line_number - 1),
                                 start_line_text(start));
        EXPECT_EQ(lines_with, lines_without);

        HYP_Data read, read_without;
        read.load_file(with, false);
        read_without.load_file(without, false);
        EXPECT_EQ(read.start, start);
        EXPECT_EQ(read_without.start, std::nullopt);
        EXPECT_EQ(read.header_lines, read_without.header_lines) << "the start line is no device file line";
        ASSERT_EQ(read.records.size(), written.records.size());
        ASSERT_EQ(read_without.records.size(), written.records.size());
        for (std::size_t i = 0; i < read.records.size(); ++i) {
            EXPECT_EQ(read.records[i].time, read_without.records[i].time) << i;
            EXPECT_EQ(read.records[i].a[0], read_without.records[i].a[0]) << i;
        }

        if (c.processed) continue;
        // What was read is written again with the same start.
        read.write_raw_text(path(model + "_again.dat"));
        HYP_Data again;
        again.load_file(path(model + "_again.dat"), false);
        EXPECT_EQ(again.start, start);
    }
}

}  // namespace
}  // namespace brinmar
