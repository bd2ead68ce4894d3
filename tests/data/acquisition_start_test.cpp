#include "data/acquisition_start.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

namespace brinmar {
namespace {

TEST(acquisition_start, read_from_the_names_the_program_gives_whole_acquisitions) {
    struct case_ {
        const char* name;
        const char* path;
        bool found;
        int year, month, day, hour, minute, second;  // as written in the stamp
    };
    const case_ cases[] = {
        {"continuous file", "hyp_7_20100318140509.dat", true, 2010, 3, 18, 14, 5, 9},
        {"continuous file in a folder", "/data/cruise/flt_1234_20261213235959.dat", true, 2026, 12, 13, 23, 59, 59},
        {"scheduled raw capture", "C:\\data\\hyp007_20100318140509.bin", true, 2010, 3, 18, 14, 5, 9},
        {"scheduled, unknown model", "acx042_20000101000000.dat", true, 2000, 1, 1, 0, 0, 0},
        {"processed file of it", "hyp_7_20100318140509_corrected_20261213101010.dat", true, 2010, 3, 18, 14, 5, 9},
        {"preview of it", "hyp_7_20100318140509_previewcorrected.dat", true, 2010, 3, 18, 14, 5, 9},
        {"raw capture saved after it", "hyp_7_20100318140509.bin", true, 2010, 3, 18, 14, 5, 9},
        {"a chunk starts later", "hyp_7_20100318140509_chunk.dat", false, 0, 0, 0, 0, 0, 0},
        {"a user's own name", "cast01.dat", false, 0, 0, 0, 0, 0, 0},
        {"stamp too short", "hyp_7_2010031814050.dat", false, 0, 0, 0, 0, 0, 0},
        {"month 13", "hyp_7_20101318140509.dat", false, 0, 0, 0, 0, 0, 0},
        {"hour 24", "hyp_7_20100318240509.dat", false, 0, 0, 0, 0, 0, 0},
        {"letters in the serial", "hyp_x7_20100318140509.dat", false, 0, 0, 0, 0, 0, 0},
        {"other tag", "abc_7_20100318140509.dat", false, 0, 0, 0, 0, 0, 0},
        {"empty", "", false, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto start = acquisition_start_from_file_name(c.path);
        ASSERT_EQ(start.has_value(), c.found) << c.name;
        if (!start) continue;
        EXPECT_EQ(start->tm_year, c.year - 1900) << c.name;
        EXPECT_EQ(start->tm_mon, c.month - 1) << c.name;
        EXPECT_EQ(start->tm_mday, c.day) << c.name;
        EXPECT_EQ(start->tm_hour, c.hour) << c.name;
        EXPECT_EQ(start->tm_min, c.minute) << c.name;
        EXPECT_EQ(start->tm_sec, c.second) << c.name;
    }
}

}  // namespace
}  // namespace brinmar
