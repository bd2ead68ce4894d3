/*
 * Tests how CTD_Data::load reads CTD text files and how HYP_Data::merge_ctd matches CTD rows to a
 * data set's records. Each file test writes its bytes with the file_test fixture's write and calls
 * load with 1-based column numbers in the order time, temperature, salinity, pressure. It then
 * compares the rows field by field with expect_rows. failure_text turns each refusal into text,
 * and a refusal must leave the rows and file name as they were. The merge tests build records and
 * CTD rows directly with merge_case, so each record's matched row shows in its pressure, which is
 * the row's time / 100.
 */
#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/ctd_data.h"
#include "data/data_set.h"
#include "data_set_fixtures.h"
#include "reader_fixtures.h"

namespace brinmar {
namespace {

using testing::failure_text;

// The columns the program starts with: time 1, pressure 2, temperature 3,
// salinity 5 (load takes them as time, temperature, salinity, pressure).
constexpr int time_col = 1, temp_col = 3, saln_col = 5, pres_col = 2;

// Expected values of one CTD row, braced in the order time, pressure, salinity, temperature. This
// is neither the column order of the files nor the order of load's column arguments, so a case
// must be written with care.
struct row {
    double time, pres, saln, temp;
};

// The count is checked with ASSERT so that a size mismatch stops the test before either vector is
// indexed past its end. The fields are then compared exactly, because every expected value is the
// number written in the file.
void expect_rows(const CTD_Data& ctd, const std::vector<row>& expected) {
    ASSERT_EQ(ctd.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Names the row index in any failure message from the four checks below.
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(ctd.rows[i].time, expected[i].time);
        EXPECT_EQ(ctd.rows[i].pres, expected[i].pres);
        EXPECT_EQ(ctd.rows[i].saln, expected[i].saln);
        EXPECT_EQ(ctd.rows[i].temp, expected[i].temp);
    }
}

using Ctd = testing::file_test;

// The first three lines all hold letters and are skipped. The fourth line is the first without
// letters, so it starts the data. Blanks and tabs both separate fields.
TEST_F(Ctd, SkipsTheLinesWithLettersBeforeTheFirstLineWithout) {
    CTD_Data ctd;
    const std::string file = write("cast.ctd",
                                   "Time Pres Temp Cond Saln\n"
                                   "ms dbar degC mS/cm psu\n"
                                   "-- cast 12 --\n"
                                   "1000 1.5 12.25 40 34.5\n"
                                   "2000\t2.5\t12.5\t41\t34.75\n");
    // With the default columns, "1000 1.5 12.25 40 34.5" gives time 1000, pressure 1.5,
    // temperature 12.25 and salinity 34.5. The fourth field, 40, is in no chosen column and is not
    // read.
    ctd.load(file, time_col, temp_col, saln_col, pres_col);
    expect_rows(ctd, {{1000, 1.5, 34.5, 12.25}, {2000, 2.5, 34.75, 12.5}});
    // file_name holds the path of the file just loaded.
    EXPECT_EQ(ctd.file_name, file);
}

// Each case is a file's bytes and the rows it must give. The cases show that a line with any
// letter counts as a header only until the first line without letters. After that, "+1e3" is a
// data field that reads as 1000, yet before it "3.45e1 1 2 3 4" was still a header line because of
// its "e".
TEST_F(Ctd, HeaderAndDataLines) {
    struct {
        const char* name;
        std::string bytes;
        std::vector<row> rows;
    } cases[] = {
        {"no header", "1000 1.5 12.25 40 34.5\n", {{1000, 1.5, 34.5, 12.25}}},
        {"header only", "Time Pres Temp\nms dbar degC\n", {}},
        {"empty file", "", {}},
        {"a blank line among the titles", "Time Pres\n\nms dbar\n1000 1.5 12.25 40 34.5\n",
         {{1000, 1.5, 34.5, 12.25}}},
        {"numbers with a sign and an exponent", "0 0 0 0 0\n+1e3 1.5 -12.25 40 3.45e1\n",
         {{0, 0, 0, 0}, {1000, 1.5, 34.5, -12.25}}},
        // The letter of an exponent counts: such a line is still header.
        {"an exponent before the first data line", "3.45e1 1 2 3 4\n1000 1.5 12.25 40 34.5\n",
         {{1000, 1.5, 34.5, 12.25}}},
        {"fields no column names are not read", "1000 1.5 12.25 *** 34.5\n", {{1000, 1.5, 34.5, 12.25}}},
    };
    // Each case loads into a fresh CTD_Data, so earlier cases' rows cannot add to its count. The
    // same file name is rewritten for every case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTD_Data ctd;
        ctd.load(write("cast.ctd", c.bytes), time_col, temp_col, saln_col, pres_col);
        expect_rows(ctd, c.rows);
    }
}

// A chosen field is read whole or the file is refused, naming the line and
// the column (counted from 1, as the column chooser counts them); nothing of
// the file is kept. A prefix read would merge 0 degrees for "l4.7483",
// 14.67 for "14.67O0" and 33 for "33,5500" without a word.
TEST_F(Ctd, NumbersAreReadWholeOrTheFileIsRefused) {
    struct {
        const char* name;
        std::string line;  // line 5, the third data line; column 3 is the temperature
        std::string message;
    } cases[] = {
        {"a letter l for a one", "3000 3.5 l4.7483 42 33.55", "line 5, column 3: \"l4.7483\" is not a number."},
        {"a letter O for a zero", "3000 3.5 14.67O0 42 33.55", "line 5, column 3: \"14.67O0\" is not a number."},
        {"a decimal comma", "3000 3.5 14.67 42 33,5500", "line 5, column 5: \"33,5500\" is not a number."},
        {"beyond the range of double", "3000 1e999 14.67 42 33.55", "line 5, column 2: \"1e999\" is not a number."},
        {"infinity", "3000 3.5 inf 42 33.55", "line 5, column 3: \"inf\" is not a number."},
        {"not a number", "nan 3.5 14.67 42 33.55", "line 5, column 1: \"nan\" is not a number."},
        {"a word after the header", "end of cast", "line 5, column 1: \"end\" is not a number."},
        {"salinity beyond the line", "3000 3.5 14.67 42",
         "line 5: column 5 (salinity) is beyond the line's 4 fields."},
        {"time alone", "3000", "line 5: column 2 (pressure) is beyond the line's 1 fields."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = write("cast.ctd", "Time Pres Temp Cond Saln\n1000 1.5 14.25 40 33.5\n\n2000 2.5 14.5 41 "
                                                   "33.75\n" + c.line + "\n4000 4.5 14.75 43 33.6\n");
        CTD_Data ctd;
        ctd.rows.push_back({1, 2, 3, 4});
        // The refusal is the file's path, a comma and a blank, then the case's message. In the
        // "time alone" case, several chosen columns are missing, but the expected message names
        // only column 2, the pressure.
        EXPECT_EQ(failure_text([&] { ctd.load(file, time_col, temp_col, saln_col, pres_col); }), file + ", " + c.message);
        EXPECT_EQ(ctd.rows.size(), 1u);
    }
}

// A spreadsheet's comma-separated export is one field per line to a reader
// of blank-separated columns; the refusal says so and what to do, naming
// the first data line, and keeps nothing.
TEST_F(Ctd, CommaSeparatedFilesAreRefusedWithWhatToDo) {
    // Appended to each comma- or semicolon-separated refusal below. The check compares the whole
    // text, so a change of wording must be made in both places.
    const std::string what_to_do =
        "; Brinmar reads CTD columns separated by blanks or tabs.  Save the file with tabs between its columns (a "
        "spreadsheet's \"Text (Tab delimited)\") and load it again.";
    struct {
        const char* name;
        std::string bytes;
        std::string message;  // after the file's name
    } cases[] = {
        {"commas", "Time,Pres,Temp,Cond,Saln\n1000,1.5,14.25,40,33.5\n2000,2.5,14.5,41,33.75\n",
         ", line 2: the columns are separated by commas" + what_to_do},
        {"semicolons, CR LF", "Time;Pres;Temp\r\n\r\n1000;1.5;14.25;40;33.5\r\n",
         ", line 3: the columns are separated by semicolons" + what_to_do},
        {"blanks around a comma-separated line", "  1000,1.5,14.25,40,33.5 \n",
         ", line 1: the columns are separated by commas" + what_to_do},
        // Fields apart already: a decimal comma is a number that is not one.
        {"a decimal comma between blanks", "1000 1,5 14.25 40 33.5\n", ", line 1, column 2: \"1,5\" is not a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = write("cast.csv", c.bytes);
        CTD_Data ctd;
        EXPECT_EQ(failure_text([&] { ctd.load(file, time_col, temp_col, saln_col, pres_col); }), file + c.message);
        // A refused file leaves the rows empty.
        EXPECT_TRUE(ctd.rows.empty());
    }
    // One column chosen does not let a comma-separated line through as a
    // time either.
    CTD_Data ctd;
    // Even with only the time column chosen (the other three given as 0), the single field
    // "1000,1.5" is refused as comma-separated rather than read as a time.
    const std::string file = write("cast.csv", "1000,1.5\n");
    EXPECT_EQ(failure_text([&] { ctd.load(file, 1, 0, 0, 0); }),
              file + ", line 1: the columns are separated by commas" + what_to_do);
}

// The line "1 2 3 4 5" makes each field equal to its column number, so every expected row simply
// lists the columns that were chosen.
TEST_F(Ctd, ColumnsAreChosenByNumberFromOne) {
    struct {
        const char* name;
        int time, temp, saln, pres;
        row expected;
    } cases[] = {
        {"the program's defaults", 1, 3, 5, 2, {1, 2, 5, 3}},
        {"in another order", 2, 1, 4, 3, {2, 3, 4, 1}},
        {"one column for two quantities", 1, 4, 4, 2, {1, 2, 4, 4}},
        {"column 0 and a negative column", 1, 0, -1, 2, {1, 2, 0, 0}},
    };
    // For example, "in another order" chooses time 2, temperature 1, salinity 4 and pressure 3.
    // This gives time 2, pressure 3, salinity 4 and temperature 1. Column 0 and column -1 give 0
    // without a refusal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTD_Data ctd;
        ctd.load(write("cast.ctd", "1 2 3 4 5\n"), c.time, c.temp, c.saln, c.pres);
        expect_rows(ctd, {c.expected});
    }
}

// Each file holds the same two data lines. A missing final line end, CR LF line ends and lines of
// only blanks, tabs or a CR must add no row and change no value.
TEST_F(Ctd, EmptyLinesAddNoRow) {
    const std::vector<row> two = {{1000, 1.5, 34.5, 12.25}, {2000, 2.5, 34.75, 12.5}};
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"the file ends with a line end", "1000 1.5 12.25 40 34.5\n2000 2.5 12.5 41 34.75\n"},
        {"the last line has no line end", "1000 1.5 12.25 40 34.5\n2000 2.5 12.5 41 34.75"},
        {"CR LF", "T\r\n1000 1.5 12.25 40 34.5\r\n2000 2.5 12.5 41 34.75\r\n"},
        {"empty lines between and after", "1000 1.5 12.25 40 34.5\n\n \t\n\r\n2000 2.5 12.5 41 34.75\n\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTD_Data ctd;
        ctd.load(write("cast.ctd", c.bytes), time_col, temp_col, saln_col, pres_col);
        expect_rows(ctd, two);
    }
}

// A second load appends its rows after the first file's rows, and file_name becomes the second
// path.
TEST_F(Ctd, ASecondFileIsAppended) {
    CTD_Data ctd;
    ctd.load(write("one.ctd", "1000 1.5 12.25 40 34.5\n"), time_col, temp_col, saln_col, pres_col);
    const std::string second = write("two.ctd", "2000 2.5 12.5 41 34.75\n");
    ctd.load(second, time_col, temp_col, saln_col, pres_col);
    expect_rows(ctd, {{1000, 1.5, 34.5, 12.25}, {2000, 2.5, 34.75, 12.5}});
    EXPECT_EQ(ctd.file_name, second);
}

// A missing file, a directory and an empty path all give the same text, with no file name in it.
// The rows already present and the empty file_name are left unchanged.
TEST_F(Ctd, RefusesWhatCannotBeOpened) {
    for (const std::string& bad : {path("missing.ctd"), dir(), std::string()}) {
        SCOPED_TRACE(bad);
        CTD_Data ctd;
        ctd.rows.push_back({1, 2, 3, 4});
        EXPECT_EQ(failure_text([&] { ctd.load(bad, time_col, temp_col, saln_col, pres_col); }), "Unable to open file.");
        EXPECT_EQ(ctd.rows.size(), 1u);
        EXPECT_TRUE(ctd.file_name.empty());
    }
}

// 20000 bytes from a fixed seed, so every run loads the same noise.
TEST_F(Ctd, BinaryGarbageIsRefusedWithoutHarm) {
    std::mt19937 random(7);
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes += static_cast<char>(random() % 256);
    CTD_Data ctd;
    const std::string refusal =
        failure_text([&] { ctd.load(write("noise.ctd", bytes), time_col, temp_col, saln_col, pres_col); });
    // Noise holds words among its numbers: refused, naming where, and
    // nothing kept.
    EXPECT_EQ(refusal.rfind(path("noise.ctd") + ", line ", 0), 0u) << refusal;
    EXPECT_TRUE(ctd.rows.empty());
}

// One line of numbers as long as a file: refused once it passes 4 MiB
// (4,194,304 characters), before it is split, with nothing kept. A line of
// exactly that length is read.
TEST_F(Ctd, LinesLongerThanAnyCtdFileHasAreRefused) {
    // The length refusal names no file and no line, unlike the refusals for fields.
    const std::string refusal = "A line of more than 4194304 characters: this is not a text file Brinmar reads.";
    struct {
        const char* name;
        std::size_t length;
        // The cases sit on both sides of the limit: 4 << 20 is 4,194,304 characters exactly, and
        // one more character is refused.
        bool refused_for_length;
    } cases[] = {{"4 MiB", std::size_t{4} << 20, false}, {"4 MiB and one", (std::size_t{4} << 20) + 1, true},
                 {"50 MB", 50'000'000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "1 2 3 4 5 " repeated, cut at the length.
        std::string line;
        // One extra character is reserved for the line end added when the file is written.
        line.reserve(c.length + 1);
        while (line.size() < c.length) line += "1 2 3 4 5 ";
        line.resize(c.length);
        CTD_Data ctd;
        const std::string text =
            failure_text([&] { ctd.load(write("long.ctd", "0 1 2 3 4\n" + line + "\n"), time_col, temp_col, saln_col, pres_col); });
        // The accepted length may still be refused for another reason. The test only requires that
        // this reason is not the length.
        if (c.refused_for_length) {
            EXPECT_EQ(text, refusal);
        } else {
            EXPECT_NE(text, refusal);
        }
        // When the line is refused for its length, the data line "0 1 2 3 4" before it is not kept
        // either.
        EXPECT_TRUE(ctd.rows.empty() || !c.refused_for_length);
    }
}

// --- Merging ---------------------------------------------------------------

// Records at the given times, one channel each, with no CTD or onboard rows
// (as acquisition leaves them), and CTD rows at the given times whose
// pressure is their time / 100, salinity 30 and temperature 10.
HYP_Data merge_case(const std::vector<double>& record_times, const std::vector<double>& ctd_times) {
    // Each record has one a and one c channel, and only its time matters to the merge.
    HYP_Data d;
    for (const double t : record_times) d.append_record(testing::record(t, {0.1}, {0.2}));
    // Every CTD row shares salinity 30 and temperature 10, so only the pressure, time / 100, tells
    // which row a record received.
    for (const double t : ctd_times) d.ctd_file.rows.push_back({t, t / 100, 30, 10});
    return d;
}

// In "rows with a gap", record 1000 is 100 from row 900 and 900 from row 1900, so it takes 900.
// Record 2000 is 100 from both 1900 and 2100, and the tie keeps the earlier row, 1900. Record 3000
// is 900 from 2100 and 500 from 3500, so it takes 3500.
TEST(CtdMerge, EachRecordGetsTheRowNearestInTime) {
    struct {
        const char* name;
        std::vector<double> records, ctd, expected;  // expected: the time of each record's row
    } cases[] = {
        {"rows with a gap", {1000, 2000, 3000}, {900, 1900, 2100, 3500}, {900, 1900, 3500}},
        {"ties keep the earlier row", {0, 250, 500, 750, 1000}, {0, 1000, 2000}, {0, 0, 0, 1000, 1000}},
        {"records before the first row", {-500, 0, 120}, {100, 200}, {100, 100, 100}},
        {"records after the last row, one within", {200, 5000, 6000}, {100, 200}, {200, 200, 200}},
        {"one row", {1, 2, 3}, {50}, {50, 50, 50}},
        {"rows sharing a time", {900, 950}, {0, 0, 1000, 1000}, {1000, 1000}},
        {"several rows between two records", {0, 1000}, {0, 100, 200, 300, 990, 2000}, {0, 990}},
        {"a record exactly on a row", {300}, {100, 200, 300, 400}, {300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = merge_case(c.records, c.ctd);
        d.merge_ctd();
        // A successful merge sets ctd_merged and fills ctd_per_line with one row per record.
        EXPECT_TRUE(d.ctd_merged);
        ASSERT_EQ(d.ctd_per_line.rows.size(), c.records.size());
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i));
            const CTD_Data::ctd_struct& merged = d.ctd_per_line.rows[i];
            // The merged row takes the record's own time, not the time of the CTD row it was
            // matched to.
            EXPECT_EQ(merged.time, c.records[i]);
            // The matched row shows in the pressure. For example, record 3000 in "rows with a gap"
            // must carry 3500 / 100 = 35.
            EXPECT_EQ(merged.pres, c.expected[i] / 100);
            EXPECT_EQ(merged.saln, 30.0);
            EXPECT_EQ(merged.temp, 10.0);
        }
    }
}

// Compares the merge with a search of every row over 50 random rounds. Each round has 1 to 200
// records and 1 to 100 rows, at whole milliseconds from 0 to 2999. The strict < in the search
// keeps the first of any equally near rows, which is the earlier-row rule for ties.
TEST(CtdMerge, AgreesWithASearchOfEveryRow) {
    std::mt19937 random(11);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<double> records(1 + random() % 200), ctd(1 + random() % 100);
        // Whole milliseconds on a short span, so that ties and shared times occur.
        for (double& t : records) t = static_cast<double>(random() % 3000);
        for (double& t : ctd) t = static_cast<double>(random() % 3000);
        // Both lists are sorted, as load requires CTD times to run forward.
        std::sort(records.begin(), records.end());
        std::sort(ctd.begin(), ctd.end());
        HYP_Data d = merge_case(records, ctd);
        d.merge_ctd(false);  // the nearest row is sought whether or not the spans overlap
        for (std::size_t i = 0; i < records.size(); ++i) {
            std::size_t nearest = 0;
            for (std::size_t j = 1; j < ctd.size(); ++j)
                if (std::abs(records[i] - ctd[j]) < std::abs(records[i] - ctd[nearest])) nearest = j;
            // ASSERT ends the round at the first record whose pressure differs from that of the
            // nearest row.
            ASSERT_EQ(d.ctd_per_line.rows[i].pres, ctd[nearest] / 100) << "record " << i << " at " << records[i];
        }
    }
}

// Only the first two records have onboard rows. Their temperatures are 15 and 16, in the time,
// pressure, salinity, temperature field order.
TEST(CtdMerge, RecordsWithoutRowsGetRowsFirst) {
    HYP_Data d = merge_case({1000, 2000, 3000, 4000}, {1000, 4000});
    // Two records came from a file with their onboard rows, two from an acquisition.
    d.onboard_per_line.rows = {{0, 5, 0, 15}, {0, 6, 0, 16}};
    // ctd_per_line starts as a copy of the onboard rows. After the merge it must hold merged
    // values, not these copies.
    d.ctd_per_line.rows = d.onboard_per_line.rows;
    // The merge first pads onboard_per_line to the four records with zero rows (records 3 and 4
    // have temperature 0 and pressure 0). It then matches every record: record 2000 is 1000 from
    // row 1000 and 2000 from row 4000, so it takes pressure 10. Record 4000 takes pressure 40.
    d.merge_ctd();
    ASSERT_EQ(d.ctd_per_line.rows.size(), 4u);
    ASSERT_EQ(d.onboard_per_line.rows.size(), 4u);
    EXPECT_EQ(d.onboard_per_line.rows[1].temp, 16.0);
    EXPECT_EQ(d.onboard_per_line.rows[3].temp, 0.0);
    EXPECT_EQ(d.onboard_per_line.rows[3].pres, 0.0);
    EXPECT_EQ(d.ctd_per_line.rows[3].pres, 40.0);
    EXPECT_EQ(d.ctd_per_line.rows[1].pres, 10.0);
}

// With neither records nor rows, the message is the one for no CTD rows. The plain merge_ctd()
// refuses spans that do not overlap, and its message gives both spans in milliseconds.
TEST(CtdMerge, Refusals) {
    struct {
        const char* name;
        std::vector<double> records, ctd;
        const char* text;
    } cases[] = {
        {"no CTD rows", {1000}, {}, "The CTD file holds no data."},
        {"no records", {}, {1000}, "There are no records to merge CTD data with."},
        {"neither", {}, {}, "The CTD file holds no data."},
        // A CTD whose time is in seconds against records in milliseconds.
        {"records after the last row", {5000, 6000}, {100, 200},
         "The CTD file's times (100 to 200 ms) do not overlap the records' (5000 to 6000 ms, the lag included).  "
         "Is the CTD time in seconds, or on another clock?"},
        {"records before the first row", {0, 250}, {1000, 1400, 16800},
         "The CTD file's times (1000 to 16800 ms) do not overlap the records' (0 to 250 ms, the lag included).  "
         "Is the CTD time in seconds, or on another clock?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = merge_case(c.records, c.ctd);
        EXPECT_EQ(failure_text([&] { d.merge_ctd(); }), c.text);
        // A refused merge leaves ctd_merged false and ctd_per_line empty.
        EXPECT_FALSE(d.ctd_merged);
        EXPECT_TRUE(d.ctd_per_line.rows.empty());
    }
}

using testing::warning_recorder;

// Records beyond a partly overlapping CTD get its end rows, and are counted.
TEST(CtdMerge, CountsTheRecordsOutsideThePartlyOverlappingCtd) {
    // Records outside the CTD's span give one warning with their count, passed to the helper. "One
    // row serves every record" expects no warning, although its records lie on both sides of the
    // single row.
    struct {
        const char* name;
        std::vector<double> records, ctd;
        double lag_ms;
        std::vector<std::string> warnings;
    } cases[] = {
        {"all within", {1000, 1500, 2000}, {1000, 2000}, 0, {}},
        {"one before, two after", {500, 1000, 1500, 2500, 3000}, {1000, 2000}, 0,
         {"3 of 5 records lie outside the CTD file's times (1000 to 2000 ms); they were given its first or last row."}},
        {"the lag moves one out", {1000, 1500, 2000}, {1000, 2000}, 250,
         {"1 of 3 records lie outside the CTD file's times (1000 to 2000 ms); they were given its first or last row."}},
        {"one row serves every record", {0, 5000}, {2000}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = merge_case(c.records, c.ctd);
        std::vector<std::string> warnings;
        // warning_recorder appends each warning text to the local vector.
        d.helper = std::make_unique<warning_recorder>(warnings);
        // A lag of 250 ms moves one of the three records outside the span 1000 to 2000, as the
        // warning count shows.
        d.ctd_lag_ms = c.lag_ms;
        d.merge_ctd();
        EXPECT_TRUE(d.ctd_merged);
        EXPECT_EQ(warnings, c.warnings);
    }
    // A part of a file read in parts may lie wholly beyond the CTD: counted, not refused.
    HYP_Data part = merge_case({5000, 6000}, {100, 200});
    std::vector<std::string> warnings;
    part.helper = std::make_unique<warning_recorder>(warnings);
    // Unlike the plain merge_ctd() in Refusals, this merge of spans that do not overlap succeeds
    // and counts both records.
    part.merge_ctd(false);
    EXPECT_TRUE(part.ctd_merged);
    EXPECT_EQ(warnings, (std::vector<std::string>{"2 of 2 records lie outside the CTD file's times (100 to 200 ms); "
                                                  "they were given its first or last row."}));
}

TEST(CtdMerge, ReportsItsProgress) {
    testing::reports r;
    auto d = testing::reporting_data_set(r);
    // Record times are 0 to 2499 ms, and a single CTD row serves all of them.
    for (int i = 0; i < 2500; ++i) d->append_record(testing::record(i, {0.1}, {0.2}));
    d->ctd_file.rows.push_back({0, 1, 2, 3});
    d->merge_ctd();
    EXPECT_EQ(r.progress, (std::vector<std::string>{"Merging line 0 to CTD", "Merging line 1000 to CTD",
                                                    "Merging line 2000 to CTD", "Merging line 2499 to CTD",
                                                    "Merge complete."}));
    EXPECT_EQ(d->status_text, "Merge complete.");
}

// Times in seconds, as many CTD programs write them, are kept in the
// records' milliseconds.
TEST_F(Ctd, TimesInSecondsAreKeptInMilliseconds) {
    // In seconds, the time field 0.4 becomes 400 ms and 1.25 becomes 1250 ms. The other columns
    // are read unchanged.
    CTD_Data ctd;
    ctd.load(write("cast.ctd", "t_s pres temp x saln\n0.4 1.5 12.25 40 34.5\n1.25 2.5 12.5 41 34.75\n"), time_col,
             temp_col, saln_col, pres_col, CTD_Data::time_unit::seconds);
    expect_rows(ctd, {{400, 1.5, 34.5, 12.25}, {1250, 2.5, 34.75, 12.5}});
}

// One time written as 60 instead of 6000 once held every later record on
// the row before it.
TEST_F(Ctd, TimesThatGoBackAreRefusedWithTheLine) {
    struct {
        const char* name;
        std::string bytes;
        CTD_Data::time_unit unit;
        std::string message;  // after the file's name; empty: accepted
    } cases[] = {
        {"one time out of order", "time pres temp x saln\n5200 2.06 13.55 0 34\n5600 2.18 13.51 0 34\n60 2.3 13.46 0 34\n",
         CTD_Data::time_unit::milliseconds,
         ", line 4: the time 60 ms comes before 5600 ms on the data line before; the CTD times must run forward."},
        {"in seconds", "1 0 0 0 0\n\n0.5 0 0 0 0\n", CTD_Data::time_unit::seconds,
         ", line 3: the time 500 ms comes before 1000 ms on the data line before; the CTD times must run forward."},
        {"equal times are kept", "1000 0 0 0 0\n1000 1 1 1 1\n2000 2 2 2 2\n", CTD_Data::time_unit::milliseconds, ""},
        {"a time that is no number", "1000 0 0 0 0\nnan 1 1 1 1\n", CTD_Data::time_unit::milliseconds,
         ", line 2, column 1: \"nan\" is not a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTD_Data ctd;
        const std::string file = write("cast.ctd", c.bytes);
        // failure_text gives "(no failure)" when the load throws nothing, which the accepted case
        // compares against.
        const std::string got = failure_text([&] { ctd.load(file, time_col, temp_col, saln_col, pres_col, c.unit); });
        if (c.message.empty()) {
            EXPECT_EQ(got, "(no failure)");
        } else {
            EXPECT_EQ(got, file + c.message);
            // A file refused for its order keeps none of its rows.
            EXPECT_TRUE(ctd.rows.empty());
        }
    }
}

// The file ends with a line end. Record 9000 lies past the last row, 2000, so it must receive that
// row's pressure 20 and salinity 35. It must not receive a zero row read from an empty last line.
TEST_F(Ctd, AFileEndingWithALineEndMergesWithoutAPhantomRow) {
    HYP_Data d = merge_case({1000, 2000, 9000}, {});
    d.ctd_file.load(write("cast.ctd", "Time Pres Temp\n1000 10 12 0 34\n2000 20 13 0 35\n"), time_col, temp_col,
                    saln_col, pres_col);
    d.merge_ctd();
    // Exactly two rows: the trailing line end added none.
    ASSERT_EQ(d.ctd_file.rows.size(), 2u);
    EXPECT_EQ(d.ctd_per_line.rows[2].time, 9000.0);
    EXPECT_EQ(d.ctd_per_line.rows[2].pres, 20.0);
    EXPECT_EQ(d.ctd_per_line.rows[2].saln, 35.0);
    EXPECT_EQ(d.ctd_per_line.rows[0].temp, 12.0);
}

}  // namespace
}  // namespace brinmar
