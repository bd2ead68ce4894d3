/*
 * Tests read_valve_schedule, which reads a text file of start and end pairs into a vector of
 * periods and refuses any line it cannot read whole, with a message naming the file, the line and,
 * where one field is at fault, its column. Files are written into the fixture's folder through
 * path().
 */
#include "data/valve_schedule.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "writer_fixtures.h"

namespace brinmar {
namespace {

using ValveSchedule = testing::writer_test;
using periods = std::vector<std::pair<double, double>>;

TEST_F(ValveSchedule, ReadsPeriodsPassingOverTitlesCommentsAndBlankLines) {
    // Binary mode lets the carriage returns reach the reader; the text mixes a title, a comment, a
    // blank line, tab and leading blanks, a trailing blank, no final line end and 7.8e6 in
    // exponent form.
    std::ofstream(path("valve.txt"), std::ios::binary)
        << "start end\r\n# hourly, ten minutes\r\n0 600000\r\n\r\n  3600000\t4200000 \r\n7200000 7.8e6";
    EXPECT_EQ(read_valve_schedule(path("valve.txt")), (periods{{0, 600000}, {3600000, 4200000}, {7200000, 7800000}}));
    // An empty file gives no periods rather than a refusal.
    std::ofstream(path("empty.txt")) << "";
    EXPECT_TRUE(read_valve_schedule(path("empty.txt")).empty());
}

TEST_F(ValveSchedule, RefusesWhatItCannotReadWholeNamingFileLineAndColumn) {
    const std::string file = path("valve.txt");
    const struct {
        const char* name;
        const char* text;
        std::string refusal;
    } cases[] = {
        {"a letter inside the end", "0 600\n1000 12o0\n", file + ", line 2, column 2: \"12o0\" is not a number."},
        {"a decimal comma", "0,5 600\n", file + ", line 1, column 1: \"0,5\" is not a number."},
        {"a title below a period", "0 600\nstart end\n", file + ", line 2, column 1: \"start\" is not a number."},
        {"no end", "0 600\n1000\n", file + ", line 2: a filtered period needs its start and its end."},
        {"a third field", "0 600 x\n", file + ", line 1, column 3: \"x\" follows the period's end."},
        {"ends before it starts", "600 0\n", file + ", line 1: the period ends before it starts."},
        {"beyond the range of a number", "0 1e999\n", file + ", line 1, column 2: \"1e999\" is not a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Truncating makes each case's text the whole file; columns in the refusals count fields,
        // not characters, so "12o0" is column 2.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_EQ(testing::failure_of([&] { read_valve_schedule(file); }), c.refusal);
    }
    // A file that cannot be opened is refused without its name.
    EXPECT_EQ(testing::failure_of([&] { read_valve_schedule(path("missing.txt")); }), "Unable to open file.");
}

}  // namespace
}  // namespace brinmar
