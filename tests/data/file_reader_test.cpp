/*
 * Tests HYP_Data::load_file on the files it reads. These are continuous-spectrum (HYP) and
 * nine-channel (FLT) instrument files, files processed by the program, and water calibrations
 * loaded with the second argument true. The string builders below assemble each file from its
 * release line, device header, channel lines, bin-size line, titles and records. A case can
 * therefore replace one line and check the fields read, the kept header_lines, the onboard and CTD
 * rows, and the notices, progress and fractions that a reporting data set records. Refusals are
 * taken as text by failure_text and must leave the data set as it was. The fuzz tests at the end
 * require records, wavelength lists and per-line rows to stay consistent after any outcome.
 */
#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "reader_fixtures.h"

namespace brinmar {
namespace {

using testing::failure_text;
using testing::reporting_data_set;
using testing::reports;

// The exact texts load_file is expected to give for each kind of refusal. They are compared whole,
// so a change of wording must be made in both places.
constexpr const char* unable_to_open_text = "Unable to open file.";
constexpr const char* not_instrument_text = "File does not appear to be an HYP or FLT file.";
constexpr const char* lost_text = "can't figure out where I am";
constexpr const char* water_as_data_text =
    "You can not load water files as data.  This will be changed in the next release.\n";
constexpr const char* other_device_text = "Water file not from the same device as data file";
constexpr const char* other_count_text = "Water has differing number of wavelengths than data file!";
constexpr const char* processed_as_water_text = "A processed file cannot be used as a water calibration.";
constexpr const char* incomplete_water_text = "The water calibration file is incomplete.";

// --- A continuous-spectrum file of three channels -------------------------

// The device file's ten header lines: serial 0x530001DD (477), factory
// calibration at 20.6 degrees C, three wavelengths.
const std::string hyp_device_header =
    "HYP\tcontinuous-spectrum a/c meter\n"
    "0x530001DD\t; serial number\n"
    "3\t; structure version\n"
    "tcal: 20.6 C, ical: 20.8 C.\t; factory calibration temperatures\n"
    "0.8\t1.2\t; depth calibration\n"
    "115200\t; baud rate\n"
    "0.25\t; path length (m)\n"
    "3\t; number of output wavelengths\n"
    "2\t; number of internal temperature bins\n"
    "\t10\t20\n";
// c 400, 550, 715 nm; a 400.5, 550.5, 715.5 nm.
const std::string hyp_channel_lines =
    "C400\tA400.5\t40\t0.55\t0.35\t\t0.001\t0.002\t\t0.003\t0.004\n"
    "C550\tA550.5\t41\t0.45\t0.25\t\t0.001\t0.002\t\t0.003\t0.004\n"
    "C715\tA715.5\t42\t0.35\t0.15\t\t0.001\t0.002\t\t0.003\t0.004\n";
// The two lines that follow the channel lines in a device file. hyp_file leaves them out, and
// flt_file keeps them.
const std::string device_trailing_lines = "; end of channel lines\n; Brinmar example, not a real instrument\n";
// The bin-size line. The header tests below show that it may be missing or have other wording.
const std::string bin_size_line = "1\t\t\t; acquisition bin size\n";
// Column titles with a tab after each, the last one included. The tab-separated records below
// follow the same pattern.
const std::string hyp_titles = "Time(ms)\tC400\tC550\tC715\tA400.5\tA550.5\tA715.5\t\n";
// Time, the three c values, the three a values, each followed by a tab.
const std::string hyp_records =
    "1000\t0.11\t0.12\t0.13\t0.21\t0.22\t0.23\t\n"
    "2000\t1.11\t1.12\t1.13\t1.21\t1.22\t1.23\t\n";
// The first record line is line 17 of the file.
constexpr int hyp_first_record_line = 17;

// As our writers lay it out: the release line, the device file's header and
// channel lines, the bin-size line, the titles, the records.
std::string hyp_file(const std::string& records = hyp_records) {
    return "Brinmar Release Candidate 1\n" + hyp_device_header + hyp_channel_lines + bin_size_line + hyp_titles +
           records;
}

// The record count is asserted first, so the indexes below stay in range. The expected values are
// those of hyp_records, compared exactly as read. The c values come before the a values in each
// data line.
void expect_hyp_records(const HYP_Data& d, const std::string& name) {
    SCOPED_TRACE(name);
    ASSERT_EQ(d.records.size(), 2u);
    EXPECT_EQ(d.records[0].time, 1000.0);
    EXPECT_EQ(d.records[0].c, (std::vector<double>{0.11, 0.12, 0.13}));
    EXPECT_EQ(d.records[0].a, (std::vector<double>{0.21, 0.22, 0.23}));
    EXPECT_EQ(d.records[1].time, 2000.0);
    EXPECT_EQ(d.records[1].c, (std::vector<double>{1.11, 1.12, 1.13}));
    EXPECT_EQ(d.records[1].a, (std::vector<double>{1.21, 1.22, 1.23}));
}

// --- A nine-channel file --------------------------------------------------

const std::string flt_device_header =
    "FLT\tnine-channel a/c meter\n"
    "217\t; serial number\n"
    "2\t; structure version\n"
    "tcal: 19.4 C, ical: 19.9 C.\t; factory calibration temperatures\n"
    "0.5\t1.0\t; depth calibration\n"
    "19200\t; baud rate\n"
    "0.25\t; path length (m)\n"
    "3\t; number of internal temperature bins\n"
    "\t10.1\t18.3\t26.5\n";

// One column line per name, each followed by the same five calibration fields.
std::string flt_column_lines(const std::vector<std::string>& columns) {
    std::string lines;
    for (const std::string& column : columns) lines += column + "\t20\t0.3\t0.001\t0.0035\t0.006\n";
    return lines;
}

// Nine c names, then nine a names, already in rising wavelength. The interleaved lists further
// down test the sorting.
const std::vector<std::string> c_then_a_columns = {"c412", "c440", "c488", "c510", "c532", "c555",
                                                   "c650", "c676", "c715", "a412", "a440", "a488",
                                                   "a510", "a532", "a555", "a650", "a676", "a715"};
// In each data line below, a c column holds its wavelength / 1000 and an a
// column its wavelength / 10000; then temperature 19.5, a skipped field and
// pressure 4.5.
const std::string c_then_a_record =
    "1000\t0.412\t0.44\t0.488\t0.51\t0.532\t0.555\t0.65\t0.676\t0.715\t"
    "0.0412\t0.044\t0.0488\t0.051\t0.0532\t0.0555\t0.065\t0.0676\t0.0715\t19.5\t0\t4.5\n";

std::string flt_file(const std::vector<std::string>& columns = c_then_a_columns,
                     const std::string& records = c_then_a_record) {
    return "Brinmar Release Candidate 1\n" + flt_device_header + flt_column_lines(columns) + device_trailing_lines +
           bin_size_line + records;
}

// The nine wavelengths after sorting. Both a_wl and c_wl must equal this list.
const std::deque<double> flt_wavelengths = {412, 440, 488, 510, 532, 555, 650, 676, 715};

// --- Processed files ------------------------------------------------------

// Lines 1 to 17.
const std::string processed_header =
    "Output of hyp/flt data\n"
    "Brinmar Release Candidate 1\n"
    "This file was created from the following files:\n"
    "HYP file: cast.dat\n"
    "No CTD file used.\n"
    "No Water file used.\n"
    "\n"
    "\n"
    "Factory Calibration temperature: 20.6\n"
    "\n"
    "Using constant temperature 21.0 degrees.\n"
    "Using constant salinity 34.0 psu.\n"
    "Temperature correction applied.\n"
    "\n"
    "\n"
    "\n"
    "\n";

// Continuous-spectrum data: the count on line 18, lines 19 and 20 empty, the
// titles on line 21, records from line 22.
const std::string processed_hyp = processed_header +
                                  "3\t\t ; number of wavelengths\n"
                                  "\n"
                                  "\n"
                                  "Time(ms)\tc400\tc550\tc715\ta400.5\ta550.5\ta715.5\ttemp\tsaln\tpres\t\n"
                                  "1000\t0.11\t0.12\t0.13\t0.21\t0.22\t0.23\t12.5\t34\t3.25\t\n"
                                  "2000\t1.11\t1.12\t1.13\t1.21\t1.22\t1.23\t13.5\t35\t4.25\t\n";

// Nine-channel data: no time title and no empty line before the titles,
// which stand on line 20; the data lines still start with the time.
const std::string processed_flt =
    processed_header +
    "9\t\t ; number of wavelengths\n"
    "\n"
    "c412\tc440\tc488\tc510\tc532\tc555\tc650\tc676\tc715\t"
    "a412\ta440\ta488\ta510\ta532\ta555\ta650\ta676\ta715\t\n"
    "1000\t0.412\t0.44\t0.488\t0.51\t0.532\t0.555\t0.65\t0.676\t0.715\t"
    "0.0412\t0.044\t0.0488\t0.051\t0.0532\t0.0555\t0.065\t0.0676\t0.0715\t\n";

// Returns the text up to and including the count-th line end. If the text has fewer lines, it
// returns the whole text, and a count of 0 gives an empty string. For example,
// first_lines(processed_hyp, 18) ends just after the count line, "3\t\t ; number of wavelengths".
std::string first_lines(const std::string& text, int count) {
    std::size_t end = 0;
    for (int i = 0; i < count && end != std::string::npos; ++i) {
        end = text.find('\n', end);
        // Steps past the '\n' so that the next search starts on the following line and the
        // substring keeps the line end.
        if (end != std::string::npos) ++end;
    }
    return end == std::string::npos ? text : text.substr(0, end);
}

// --- Water calibration files ----------------------------------------------

struct water_lines {
    // The defaults match hyp_file: serial 477 and three wavelengths. A water file built from them
    // fits the data, and a case changes one line to test one refusal.
    std::string serial = "Serial Number: 477";
    std::string temperature = "Water Calibration Temperature: 19.8";
    std::string count = "Number of wavelengths: 3";
    std::string values = "0\t0.011\t0.012\t0.013\t0.021\t0.022\t0.023\t";  // no line end, as written
};

std::string water_file(const water_lines& w = {}) {
    return "Brinmar Release Candidate 1\n"
           "Water Calibration File: 1.0\n"
           "This file was created on Sun Dec 13 01:13:39 2026\n" +
           w.serial + "\n" + w.temperature + "\n" + w.count + "\n" +
           "0\tc400\tc550\tc715\ta400.5\ta550.5\ta715.5\t\n" + w.values;
}

// Every record as long as the wavelength lists, one onboard and CTD row each.
void expect_consistent(const HYP_Data& d, const std::string& name) {
    // Checks the invariants every load must keep, whether it succeeds or is refused. Each record's
    // a and c match the wavelength lists, each water record has as many a values as c values, and
    // each record has one onboard row and one CTD row.
    SCOPED_TRACE(name);
    EXPECT_EQ(d.a_wl.size(), d.c_wl.size());
    for (const hyp_data& r : d.records) {
        ASSERT_EQ(r.a.size(), d.a_wl.size());
        ASSERT_EQ(r.c.size(), d.c_wl.size());
    }
    for (const hyp_data& r : d.water_records) {
        ASSERT_EQ(r.a.size(), r.c.size());
    }
    EXPECT_EQ(d.onboard_per_line.rows.size(), d.records.size());
    EXPECT_EQ(d.ctd_per_line.rows.size(), d.records.size());
}

using FileReader = testing::file_test;

TEST_F(FileReader, ReadsAContinuousSpectrumFileOfOurWriters) {
    reports r;
    auto d = reporting_data_set(r);
    const std::string file = write("cast.dat", hyp_file());
    // false loads the file as data, and true would load it as a water calibration.
    d->load_file(file, false);

    EXPECT_EQ(d->kind, HYP_Data::hyp_kind);
    EXPECT_FALSE(d->is_processed);
    // The serial 0x530001DD is read as 477, which is 0x1DD. The serial test below shows that the
    // 0x53000000 part is dropped.
    EXPECT_EQ(d->serial, 477);
    EXPECT_EQ(d->factory_temp, 20.6);
    EXPECT_EQ(d->num_wl, 3);
    EXPECT_EQ(d->c_wl, (std::deque<double>{400, 550, 715}));
    EXPECT_EQ(d->a_wl, (std::deque<double>{400.5, 550.5, 715.5}));
    expect_hyp_records(*d, "our file");
    EXPECT_EQ(d->data_file, file);
    EXPECT_TRUE(d->water_file.empty());
    // Temperature and salinity coefficients are assigned for each of the three a channels.
    EXPECT_EQ(d->tsc_a.size(), 3u);
    // The scattering reference is 715.5 nm for a and 715 nm for c, the last channel of each.
    EXPECT_EQ(d->scat_ref_wl_a, 715.5);
    EXPECT_EQ(d->scat_ref_wl_c, 715.0);

    // Line 2 on: the device file's ten header lines and three channel lines,
    // then its two trailing lines, which our files leave out: kept empty.
    ASSERT_EQ(d->header_lines.size(), 15u);
    EXPECT_EQ(d->header_lines[0], "HYP\tcontinuous-spectrum a/c meter");
    EXPECT_EQ(d->header_lines[1], "0x530001DD\t; serial number");
    EXPECT_EQ(d->header_lines[9], "\t10\t20");
    EXPECT_EQ(d->header_lines[10], "C400\tA400.5\t40\t0.55\t0.35\t\t0.001\t0.002\t\t0.003\t0.004");
    EXPECT_EQ(d->header_lines[12], "C715\tA715.5\t42\t0.35\t0.15\t\t0.001\t0.002\t\t0.003\t0.004");
    EXPECT_EQ(d->header_lines[13], "");
    EXPECT_EQ(d->header_lines[14], "");

    // No onboard columns: zero rows, one per record.
    ASSERT_EQ(d->onboard_per_line.rows.size(), 2u);
    ASSERT_EQ(d->ctd_per_line.rows.size(), 2u);
    EXPECT_EQ(d->onboard_per_line.rows[1].temp, 0.0);
    EXPECT_EQ(d->onboard_per_line.rows[1].pres, 0.0);

    EXPECT_EQ(r.notices, (std::vector<std::string>{"This is an HYP file.\n"}));
    ASSERT_FALSE(r.progress.empty());
    EXPECT_EQ(r.progress.front(), "Reading line 0");
    EXPECT_EQ(r.progress.back(), "Finished loading " + file + ".");
    EXPECT_EQ(d->status_text, "Finished loading " + file + ".");
}

TEST_F(FileReader, TellsTheModelByLineTwoWhateverItsCase) {
    struct {
        const char* name;
        std::string second_line;
        bool nine_channel;
    } cases[] = {
        {"HYP", "HYP\tmeter", false}, {"hyp", "hyp\tmeter", false}, {"Hyp", "Hyp", false},
        {"FLT", "FLT\tmeter", true},  {"flt", "flt meter", true},   {"fLt", "fLt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.nine_channel ? flt_file() : hyp_file();
        // The second line starts after the first '\n'. Only up to the next '\n' is replaced, so
        // the rest of the file is kept.
        const std::size_t line_two = text.find('\n') + 1;
        text.replace(line_two, text.find('\n', line_two) - line_two, c.second_line);
        reports r;
        auto d = reporting_data_set(r);
        d->load_file(write("cast.dat", text), false);
        EXPECT_EQ(d->kind, c.nine_channel ? HYP_Data::flt_kind : HYP_Data::hyp_kind);
        EXPECT_EQ(d->header_lines.front(), c.second_line);
        EXPECT_EQ(r.notices.front(), c.nine_channel ? "This is an FLT file.\n" : "This is an HYP file.\n");
        // flt_file holds one record, and hyp_file holds two.
        EXPECT_EQ(d->records.size(), c.nine_channel ? 1u : 2u);
    }
}

TEST_F(FileReader, RefusesFilesOfNoKnownKindWithoutTouchingTheDataSet) {
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"one line", "Brinmar Release Candidate 1\n"},
        {"empty line 2", "Brinmar Release Candidate 1\n\n" + hyp_device_header},
        {"line 2 starts with a blank", "Brinmar Release Candidate 1\n HYP\n"},
        {"tag cut short", "x\nHY\n"},
        {"a device file", hyp_device_header + hyp_channel_lines},
        {"a CTD file", "time pres temp\n0 1 2\n"},
        {"binary bytes", std::string("\x00\xff\x13\n\x01HQ\x00P\r\n\x7f", 13)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d;
        // Values set before the load. The refusal must leave them unchanged.
        d.header_lines = {"kept"};
        d.kind = HYP_Data::hyp_kind;
        EXPECT_EQ(failure_text([&] { d.load_file(write("x.dat", c.bytes), false); }), not_instrument_text);
        EXPECT_EQ(d.kind, HYP_Data::hyp_kind);
        EXPECT_EQ(d.header_lines, std::deque<std::string>{"kept"});
    }
}

// The same text is given whether the file is loaded as data or as water. This includes a path with
// a NUL byte inside it, which is not the path of the file written above.
TEST_F(FileReader, RefusesWhatCannotBeOpened) {
    write("there.dat", hyp_file());
    struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing file", path("missing.dat")},
        {"a directory", dir()},
        {"empty path", ""},
        {"NUL inside the path", path("there.dat") + std::string(1, '\0') + "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d;
        EXPECT_EQ(failure_text([&] { d.load_file(c.path, false); }), unable_to_open_text);
        EXPECT_EQ(failure_text([&] { d.load_file(c.path, true); }), unable_to_open_text);
    }
}

TEST_F(FileReader, FactoryTemperatureIsTheSecondWordOfLineFive) {
    struct {
        const char* name;
        std::string line;
        double expected;
    } cases[] = {
        {"word, number, comment", "tcal: 21.3 C, ical: 20.8 C.\t; factory calibration temperatures", 21.3},
        {"separated by a tab", "tcal:\t21.3", 21.3},
        {"negative", "tcal: -1.5 C", -1.5},
        {"a single number", "21.3", 0.0},
        {"a single word", "tcal:", 0.0},
        {"no number after the word", "tcal: warm", 0.0},
        {"empty", "", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = hyp_file();
        const std::string old_line = "tcal: 20.6 C, ical: 20.8 C.\t; factory calibration temperatures";
        text.replace(text.find(old_line), old_line.size(), c.line);
        HYP_Data d;
        d.load_file(write("cast.dat", text), false);
        EXPECT_EQ(d.factory_temp, c.expected);
        EXPECT_EQ(d.header_lines[3], c.line);
    }
}

// Hexadecimal serials with 0x or 0X lose their 0x53000000 part: 0x530001dd gives 477 and
// 0x53000086 gives 134. Decimal serials are read as decimal even with a leading zero, so 0217 is
// 217. A line with no number gives 0.
TEST_F(FileReader, SerialFromLineThreeAsTheDeviceFileWritesIt) {
    struct {
        const char* name;
        std::string line;
        long expected;
    } cases[] = {
        {"hexadecimal, model byte 0x53", "0x530001dd", 0x1dd},
        {"upper-case hexadecimal and a comment", "0X530001DD\t; serial number", 477},
        {"0x53000000 plus 134", "0x53000086", 134},
        {"decimal", "217\t; serial number", 217},
        {"decimal with a leading zero is not octal", "0217", 217},
        {"leading blanks", "  478", 478},
        {"no number", "; serial", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = hyp_file();
        const std::string old_line = "0x530001DD\t; serial number";
        text.replace(text.find(old_line), old_line.size(), c.line);
        HYP_Data d;
        d.load_file(write("cast.dat", text), false);
        EXPECT_EQ(d.serial, c.expected);
    }
}

// A header number that runs into other characters is refused, naming the
// line: "2O.6" would otherwise be read as 2 degrees.
TEST_F(FileReader, HeaderNumbersThatRunIntoLettersAreRefused) {
    struct {
        const char* name;
        std::string old_line, line;
        int line_number;
        std::string field;
    } cases[] = {
        {"factory temperature", "tcal: 20.6 C, ical: 20.8 C.\t; factory calibration temperatures", "tcal: 2O.6 C", 5,
         "2O.6"},
        {"serial", "0x530001DD\t; serial number", "0x5300O1DD\t; serial number", 3, "0x5300O1DD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = hyp_file();
        text.replace(text.find(c.old_line), c.old_line.size(), c.line);
        const std::string file = write("cast.dat", text);
        HYP_Data d;
        EXPECT_EQ(failure_text([&] { d.load_file(file, false); }),
                  file + ", line " + std::to_string(c.line_number) + ": \"" + c.field + "\" is not a number.");
    }
}

// After the six values, the 8th field is the onboard temperature, the 9th is skipped and the 10th
// is the pressure. Fields after the 10th are ignored, and missing fields give 0.
TEST_F(FileReader, OnboardTemperatureAndPressureFollowTheValues) {
    struct {
        const char* name;
        std::string tail;  // after the six values
        double temp, pres;
        bool has_temperature;  // the onboard source can be used
    } cases[] = {
        {"temperature, skipped field, pressure", "12.5\t7\t3.25\t", 12.5, 3.25, true},
        {"blanks instead of tabs", "12.5 7 3.25", 12.5, 3.25, true},
        {"more fields after the pressure", "12.5\t7\t3.25\t99\t98", 12.5, 3.25, true},
        {"temperature only", "12.5\t", 12.5, 0.0, true},
        {"temperature and skipped field", "12.5\t7", 12.5, 0.0, true},
        {"none", "", 0.0, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d;
        d.load_file(write("cast.dat", hyp_file("1000\t0.11\t0.12\t0.13\t0.21\t0.22\t0.23\t" + c.tail + "\n")), false);
        ASSERT_EQ(d.records.size(), 1u);
        EXPECT_EQ(d.records[0].a, (std::vector<double>{0.21, 0.22, 0.23}));
        // The onboard row and the CTD row each receive the temperature and pressure read here,
        // with time and salinity 0.
        for (const CTD_Data* rows : {&d.onboard_per_line, &d.ctd_per_line}) {
            ASSERT_EQ(rows->rows.size(), 1u);
            EXPECT_EQ(rows->rows[0].time, 0.0);
            EXPECT_EQ(rows->rows[0].saln, 0.0);
            EXPECT_EQ(rows->rows[0].temp, c.temp);
            EXPECT_EQ(rows->rows[0].pres, c.pres);
        }
        // Without the column the onboard source would read 0 degrees for
        // every record: refused, for the correction and the lag alike.
        EXPECT_EQ(d.onboard_temperatures, c.has_temperature);
        // With temperature correction on and a CTD row present, only a missing onboard temperature
        // column can cause the refusal checked below.
        d.temp_source = 3;
        d.do_temp = true;
        d.ctd_file.rows.push_back({1000.0, 1.0, 34.0, 12.0});
        if (c.has_temperature) {
            EXPECT_NO_THROW(d.correct_one_line(0));
            EXPECT_NO_THROW(d.corrected_series(0, true));
        } else {
            // In the "none" case the same refusal comes from the one-line correction, the
            // corrected series and the onboard lag estimate alike.
            const std::string refused = HYP_Data::onboard_temperature_missing_text;
            EXPECT_EQ(failure_text([&] { d.correct_one_line(0); }), refused);
            EXPECT_EQ(failure_text([&] { d.corrected_series(0, true); }), refused);
            EXPECT_EQ(failure_text([&] { d.estimate_ctd_lag(HYP_Data::lag_source_onboard, 0, lag_settings{}); }),
                      refused);
        }
    }
}

// Each form shown reads as the same value as plain notation: a plus sign, an exponent, a minus
// sign or a whole number.
TEST_F(FileReader, FieldsAreReadAsWholeNumbers) {
    struct {
        const char* name;
        std::string field;
        double expected;
    } cases[] = {
        {"plain", "0.25", 0.25}, {"plus sign", "+0.25", 0.25}, {"exponent", "2.5e-1", 0.25},
        {"negative", "-0.25", -0.25}, {"whole number", "3", 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d;
        // The case's field is the first c value, so the check reads c[0].
        d.load_file(write("cast.dat", hyp_file("1000\t" + c.field + "\t0.12\t0.13\t0.21\t0.22\t0.23\n")), false);
        ASSERT_EQ(d.records.size(), 1u);
        EXPECT_EQ(d.records[0].c[0], c.expected);
    }
}

// A value read by its prefix would load a wrong record without a word: the
// file is refused, naming the line and column (the time is column 1).
TEST_F(FileReader, AFieldThatIsNoWholeNumberRefusesTheFile) {
    const std::string line = std::to_string(hyp_first_record_line + 1);
    struct {
        const char* name;
        std::string record;  // the second record line
        std::string where;
        // Columns are counted from 1, with the time as column 1. The onboard temperature is column
        // 8, and it is refused in the same way.
        std::string field;
    } cases[] = {
        {"trailing text", "2000\t0.25x\t0.12\t0.13\t0.21\t0.22\t0.23\n", "column 2", "0.25x"},
        {"a letter l for a one", "2000\t0.11\tl.12\t0.13\t0.21\t0.22\t0.23\n", "column 3", "l.12"},
        {"no number", "2000\t0.11\t0.12\tabc\t0.21\t0.22\t0.23\n", "column 4", "abc"},
        {"two signs", "2000\t0.11\t0.12\t0.13\t+-1\t0.22\t0.23\n", "column 5", "+-1"},
        {"a decimal comma", "2000\t0.11\t0.12\t0.13\t0.21\t0,22\t0.23\n", "column 6", "0,22"},
        {"beyond the range of double", "2000\t0.11\t0.12\t0.13\t0.21\t0.22\t1e999\n", "column 7", "1e999"},
        {"not a number", "nan\t0.11\t0.12\t0.13\t0.21\t0.22\t0.23\n", "column 1", "nan"},
        {"an onboard temperature", "2000\t0.11\t0.12\t0.13\t0.21\t0.22\t0.23\t2l.5\n", "column 8", "2l.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = write("cast.dat", hyp_file("1000\t0.11\t0.12\t0.13\t0.21\t0.22\t0.23\n" + c.record));
        HYP_Data d;
        EXPECT_EQ(failure_text([&] { d.load_file(file, false); }),
                  file + ", line " + line + ", " + c.where + ": \"" + c.field + "\" is not a number.");
    }
}

// A last line cut short is skipped and said so, also where the cut leaves
// half a number; the program shows what load_file keeps of the notices.
TEST_F(FileReader, ALastLineCutShortIsSkippedAndSaidSo) {
    HYP_Data d;
    d.load_file(write("cast.dat", hyp_file("1000\t0.11\t0.12\t0.13\t0.21\t0.22\t0.23\n2000\t1.11\t1.12\t1.1")),
                false);
    EXPECT_EQ(d.records.size(), 1u);
    EXPECT_EQ(d.skipped_lines_text, "Line " + std::to_string(hyp_first_record_line + 1) +
                                        " holds fewer values than there are channels; it was skipped.\n");
    // A new load starts skipped_lines_text empty again, so a whole file leaves it empty.
    d.load_file(write("whole.dat", hyp_file("1000\t0.11\t0.12\t0.13\t0.21\t0.22\t0.23\n")), false);
    EXPECT_EQ(d.skipped_lines_text, "");
}

// Empty lines, and lines of only blanks, tabs or a CR, are passed over without a notice. They are
// not counted as short lines.
TEST_F(FileReader, EmptyDataLinesAreSkipped) {
    reports r;
    auto reporting = reporting_data_set(r);
    const std::string records = "\n1000\t0.11\t0.12\t0.13\t0.21\t0.22\t0.23\t\n\n \t \n\r\n"
                                "2000\t1.11\t1.12\t1.13\t1.21\t1.22\t1.23\t\n\n";
    reporting->load_file(write("cast.dat", hyp_file(records)), false);
    expect_hyp_records(*reporting, "empty lines between records");
    EXPECT_EQ(r.notices, (std::vector<std::string>{"This is an HYP file.\n"}));
}

TEST_F(FileReader, ShortDataLinesAreSkippedCountedAndNoticed) {
    reports r;
    auto d = reporting_data_set(r);
    const std::string records =
        "1000\t0.11\t0.12\t0.13\t0.21\t0.22\t0.23\t\n"  // line 17
        "1500\t0.11\t0.12\t0.13\t0.21\t0.22\n"          // 18: five values for six columns
        "2000\t1.11\t1.12\t1.13\t1.21\t1.22\t1.23\t\n"  // 19
        "2500\n";                                       // 20: the time alone
    d->load_file(write("cast.dat", hyp_file(records)), false);
    expect_hyp_records(*d, "two short lines");
    expect_consistent(*d, "two short lines");
    // The notices come in order: the kind, one per short line, then the count.
    EXPECT_EQ(r.notices,
              (std::vector<std::string>{
                  "This is an HYP file.\n",
                  "Line " + std::to_string(hyp_first_record_line + 1) +
                      " holds fewer values than there are channels; it was skipped.\n",
                  "Line " + std::to_string(hyp_first_record_line + 3) +
                      " holds fewer values than there are channels; it was skipped.\n",
                  "2 lines were skipped for holding fewer values than there are channels.\n",
              }));
}

TEST_F(FileReader, ManyShortLinesAreNamedTenTimesThenCounted) {
    reports r;
    auto d = reporting_data_set(r);
    std::string records;
    for (int i = 0; i < 25; ++i) records += "1000\t0.11\n";
    d->load_file(write("cast.dat", hyp_file(records)), false);
    EXPECT_TRUE(d->records.empty());
    ASSERT_EQ(r.notices.size(), 1u + 10u + 1u);
    EXPECT_EQ(r.notices[1], "Line 17 holds fewer values than there are channels; it was skipped.\n");
    EXPECT_EQ(r.notices[10], "Line 26 holds fewer values than there are channels; it was skipped.\n");
    EXPECT_EQ(r.notices.back(), "25 lines were skipped for holding fewer values than there are channels.\n");
}

TEST_F(FileReader, LinesMayEndInCrLfOrLfAndTheLastMayLackOne) {
    const auto with_crlf = [](std::string text) {
        // After "\n" becomes "\r\n", the '\n' sits one place later, so the search resumes two
        // places on and never converts the same line end twice.
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
            text.replace(at, 1, "\r\n");
        return text;
    };
    const std::string lf = hyp_file();
    // The same file without its final '\n'.
    const std::string cut = lf.substr(0, lf.size() - 1);
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"LF", lf},
        {"CR LF", with_crlf(lf)},
        {"last line without a line end", cut},
        {"CR LF, last line without a line end", with_crlf(cut)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d;
        d.load_file(write("cast.dat", c.bytes), false);
        expect_hyp_records(d, c.name);
        EXPECT_EQ(d.serial, 477);
        EXPECT_EQ(d.c_wl, (std::deque<double>{400, 550, 715}));
        ASSERT_EQ(d.header_lines.size(), 15u);
        // No '\r' may remain at the end of a kept header line.
        for (const std::string& line : d.header_lines) EXPECT_EQ(line.find('\r'), std::string::npos) << line;
    }
}

// A gap of 300000 blanks separates two fields like one tab. A million ';' after the pressure field
// do not stop the record. A header line of over 100000 characters is kept whole.
TEST_F(FileReader, OverlongLinesAreReadWhole) {
    const std::string long_gap(300000, ' ');
    std::string text = hyp_file("1000\t0.11" + long_gap + "0.12\t0.13\t0.21\t0.22\t0.23\t12.5\t0\t3.25\t" +
                                std::string(1000000, ';') + "\n" + "2000\t1.11\t1.12\t1.13\t1.21\t1.22\t1.23\t\n");
    const std::string comment = "\t; structure version";
    text.replace(text.find(comment), comment.size(), "\t" + std::string(100000, 'v'));
    HYP_Data d;
    d.load_file(write("cast.dat", text), false);
    expect_hyp_records(d, "overlong lines");
    EXPECT_EQ(d.onboard_per_line.rows[0].pres, 3.25);
    EXPECT_EQ(d.header_lines[2].size(), 2u + 100000u);
}

// header_lines always ends with two entries after the ten header lines and three channel lines. A
// trailing device line fills its entry, and an entry with no trailing line stays empty. None of
// the other lines between the channels and the records is kept there.
TEST_F(FileReader, FindsTheEndOfTheHeaderInFilesOfEitherSoftware) {
    const std::string trailing_1 = "; end of channel lines";
    const std::string trailing_2 = "; Brinmar example, not a real instrument";
    // After the channel lines, header_lines ends as an acquisition's does:
    // with the device file's two trailing lines, empty when not carried.
    struct {
        const char* name;
        std::string after_channel_lines;
        std::vector<std::string> kept_after_channel_lines;
    } cases[] = {
        {"ours: bin size, titles", bin_size_line + hyp_titles, {"", ""}},
        {"the maker's: device trailing lines, bin size, titles", device_trailing_lines + bin_size_line + hyp_titles,
         {trailing_1, trailing_2}},
        {"the maker's without titles", device_trailing_lines + bin_size_line, {trailing_1, trailing_2}},
        {"one trailing line", "; end of channel lines\n" + bin_size_line + hyp_titles, {trailing_1, ""}},
        {"bin size without titles", bin_size_line, {"", ""}},
        {"a bin size of another wording", "4 ; Acquisition Bin Size\n", {"", ""}},
        {"nothing: the data follow the channel lines", "", {"", ""}},
        {"device trailing lines, no bin size", device_trailing_lines, {trailing_1, trailing_2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d;
        d.load_file(write("cast.dat", "Brinmar Release Candidate 1\n" + hyp_device_header + hyp_channel_lines +
                                          c.after_channel_lines + hyp_records),
                    false);
        expect_hyp_records(d, c.name);
        EXPECT_EQ(d.num_wl, 3);
        // Index 13 is the first entry after the ten header lines and three channel lines.
        const std::vector<std::string> kept(d.header_lines.begin() + 13, d.header_lines.end());
        EXPECT_EQ(kept, c.kept_after_channel_lines);
    }
}

// Without enough channel lines, the file is refused as not an instrument file. This includes a
// header followed by data, 17 nine-channel columns instead of 18, and a column name with no
// wavelength. The kind is reset to nothing and nothing is kept.
TEST_F(FileReader, HeaderWithoutChannelLinesIsRefused) {
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"continuous-spectrum, cut after the header", "x\n" + hyp_device_header},
        {"continuous-spectrum, data right after the header", "x\n" + hyp_device_header + hyp_records},
        {"nine-channel, cut after the header", "x\n" + flt_device_header},
        {"nine-channel, eight a columns",
         "x\n" + flt_device_header +
             flt_column_lines({"c412", "c440", "c488", "c510", "c532", "c555", "c650", "c676", "c715", "a412", "a440",
                               "a488", "a510", "a532", "a555", "a650", "a676"}) +
             device_trailing_lines},
        {"nine-channel, a column without a wavelength",
         "x\n" + flt_device_header + flt_column_lines({"c412", "cx"}) + device_trailing_lines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d;
        EXPECT_EQ(failure_text([&] { d.load_file(write("cast.dat", c.bytes), false); }), not_instrument_text);
        EXPECT_TRUE(d.records.empty());
        EXPECT_TRUE(d.a_wl.empty());
        EXPECT_TRUE(d.header_lines.empty());
        EXPECT_EQ(d.kind, HYP_Data::nothing);
    }
}

// The lists are sorted by wavelength. a_order[k] gives the position among the a columns of the
// k-th sorted a wavelength, and c_order does the same for c. In the interleaved file, a676 is the
// first a column, so sorted a 676 (index 7) maps to 0. c715 is the first c column, so c 715 maps
// to 0.
TEST_F(FileReader, NineChannelColumnsAreSortedAndValuesFollowThem) {
    // a676 before a412: the order of the example device file.
    const std::vector<std::string> interleaved = {"a676", "a412", "a440", "c715", "a488", "c412",
                                                  "a510", "c440", "a532", "c488", "a555", "c510",
                                                  "a650", "c532", "a715", "c555", "c650", "c676"};
    const std::string interleaved_record =
        "1000\t0.0676\t0.0412\t0.044\t0.715\t0.0488\t0.412\t0.051\t0.44\t0.0532\t0.488\t0.0555\t0.51\t"
        "0.065\t0.532\t0.0715\t0.555\t0.65\t0.676\t19.5\t0\t4.5\n";
    struct {
        const char* name;
        std::vector<std::string> columns;
        std::string record;
        std::deque<int> a_order, c_order;
    } cases[] = {
        {"c lines first, then a lines", c_then_a_columns, c_then_a_record, {0, 1, 2, 3, 4, 5, 6, 7, 8},
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        // Sorted a 412 is the second a line, ..., a676 the first.
        {"interleaved", interleaved, interleaved_record, {1, 2, 3, 4, 5, 6, 7, 0, 8}, {1, 2, 3, 4, 5, 6, 7, 8, 0}},
        {"upper-case letters", {"C412", "C440", "C488", "C510", "C532", "C555", "C650", "C676", "C715",
                                "A412", "A440", "A488", "A510", "A532", "A555", "A650", "A676", "A715"},
         c_then_a_record, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports r;
        auto d = reporting_data_set(r);
        d->load_file(write("cast.dat", flt_file(c.columns, c.record)), false);
        EXPECT_EQ(d->kind, HYP_Data::flt_kind);
        EXPECT_EQ(r.notices, (std::vector<std::string>{"This is an FLT file.\n"}));
        EXPECT_EQ(d->serial, 217);
        EXPECT_EQ(d->factory_temp, 19.4);
        EXPECT_EQ(d->num_wl, 9);
        EXPECT_EQ(d->a_wl, flt_wavelengths);
        EXPECT_EQ(d->c_wl, flt_wavelengths);
        // With the c lines first and then the a lines, both orders stay 0 to 8.
        EXPECT_EQ(d->a_order, c.a_order);
        EXPECT_EQ(d->c_order, c.c_order);
        // One kind per column in file order: 1 for an a column and 0 for a c column, whatever the
        // letter's case.
        ASSERT_EQ(d->column_kinds.size(), 18u);
        for (std::size_t j = 0; j < 18; ++j)
            EXPECT_EQ(d->column_kinds[j], (c.columns[j][0] == 'a' || c.columns[j][0] == 'A') ? 1 : 0) << j;
        ASSERT_EQ(d->records.size(), 1u);
        EXPECT_EQ(d->records[0].time, 1000.0);
        // Each record's values are put in sorted wavelength order. Every interleaved case
        // therefore gives the same c and a lists as the c-then-a file.
        EXPECT_EQ(d->records[0].c, (std::vector<double>{0.412, 0.44, 0.488, 0.51, 0.532, 0.555, 0.65, 0.676, 0.715}));
        EXPECT_EQ(d->records[0].a,
                  (std::vector<double>{0.0412, 0.044, 0.0488, 0.051, 0.0532, 0.0555, 0.065, 0.0676, 0.0715}));
        ASSERT_EQ(d->onboard_per_line.rows.size(), 1u);
        // After the 18 values come temperature 19.5, a skipped field and pressure 4.5.
        EXPECT_EQ(d->onboard_per_line.rows[0].temp, 19.5);
        EXPECT_EQ(d->onboard_per_line.rows[0].pres, 4.5);
        EXPECT_EQ(d->tsc_a.size(), 9u);
        EXPECT_EQ(d->scat_ref_wl_a, 715.0);

        // The device file's nine header lines, its 18 column lines and the
        // two lines after them: what the device-file writer needs.
        ASSERT_EQ(d->header_lines.size(), 29u);
        EXPECT_EQ(d->header_lines[0], "FLT\tnine-channel a/c meter");
        EXPECT_EQ(d->header_lines[8], "\t10.1\t18.3\t26.5");
        EXPECT_EQ(d->header_lines[9], c.columns[0] + "\t20\t0.3\t0.001\t0.0035\t0.006");
        EXPECT_EQ(d->header_lines[26], c.columns[17] + "\t20\t0.3\t0.001\t0.0035\t0.006");
        EXPECT_EQ(d->header_lines[27], "; end of channel lines");
        EXPECT_EQ(d->header_lines[28], "; Brinmar example, not a real instrument");
    }
}

// An a channel at 400.15 nm takes the table's 400.1 nm row while its c
// partner at 412 nm takes the 412 nm row: the coefficients cannot be chosen,
// and the file is refused before anything of it is kept.
TEST_F(FileReader, NineChannelWavelengthsTheCoefficientsCannotServeAreRefusedWhole) {
    std::vector<std::string> columns = c_then_a_columns;
    std::replace(columns.begin(), columns.end(), std::string("a412"), std::string("a400.15"));
    HYP_Data d;
    EXPECT_EQ(failure_text([&] { d.load_file(write("cast.dat", flt_file(columns, c_then_a_record)), false); }),
              "grumble grumble");
    EXPECT_TRUE(d.records.empty());
    EXPECT_TRUE(d.a_wl.empty());
    EXPECT_TRUE(d.header_lines.empty());
    EXPECT_EQ(d.kind, HYP_Data::nothing);
    expect_consistent(d, "refused");
}

TEST_F(FileReader, NineChannelShortLinesAreSkipped) {
    reports r;
    auto d = reporting_data_set(r);
    // 17 values for 18 columns, between two whole lines; line 32 is the first record.
    const std::string short_record = "1500\t0.412\t0.44\t0.488\t0.51\t0.532\t0.555\t0.65\t0.676\t0.715\t"
                                     "0.0412\t0.044\t0.0488\t0.051\t0.0532\t0.0555\t0.065\t0.0676\n";
    d->load_file(write("cast.dat", flt_file(c_then_a_columns, c_then_a_record + short_record + c_then_a_record)),
                 false);
    EXPECT_EQ(d->records.size(), 2u);
    expect_consistent(*d, "nine-channel");
    ASSERT_EQ(r.notices.size(), 3u);
    EXPECT_EQ(r.notices[1], "Line 33 holds fewer values than there are channels; it was skipped.\n");
    // With a single short line, the count notice says "1 line was".
    EXPECT_EQ(r.notices[2], "1 line was skipped for holding fewer values than there are channels.\n");
}

// A processed file sets processed_kind and is_processed. Its temperature and pressure columns
// become the onboard values, with salinity 0 even though the file holds 35, and the pressure is
// also copied to ctd_per_line.
TEST_F(FileReader, ReadsProcessedFilesOfEitherModel) {
    reports r;
    auto d = reporting_data_set(r);
    const std::string file = write("cast_corrected.dat", processed_hyp);
    d->load_file(file, false);
    EXPECT_EQ(d->kind, HYP_Data::processed_kind);
    EXPECT_TRUE(d->is_processed);
    EXPECT_EQ(r.notices, (std::vector<std::string>{"This is a Brinmar processed file.\n"}));
    EXPECT_EQ(d->num_wl, 3);
    EXPECT_EQ(d->c_wl, (std::deque<double>{400, 550, 715}));
    EXPECT_EQ(d->a_wl, (std::deque<double>{400.5, 550.5, 715.5}));
    expect_hyp_records(*d, "continuous-spectrum processed file");
    // The CTD columns come back as the onboard values.
    ASSERT_EQ(d->onboard_per_line.rows.size(), 2u);
    EXPECT_EQ(d->onboard_per_line.rows[1].temp, 13.5);
    EXPECT_EQ(d->onboard_per_line.rows[1].saln, 0.0);
    EXPECT_EQ(d->onboard_per_line.rows[1].pres, 4.25);
    EXPECT_EQ(d->ctd_per_line.rows[1].pres, 4.25);
    EXPECT_EQ(d->data_file, file);

    // The nine-channel processed file has no temperature column, so its onboard temperature is 0.
    HYP_Data flt;
    flt.load_file(write("flt_corrected.dat", processed_flt), false);
    EXPECT_EQ(flt.kind, HYP_Data::processed_kind);
    EXPECT_EQ(flt.num_wl, 9);
    EXPECT_EQ(flt.a_wl, flt_wavelengths);
    EXPECT_EQ(flt.c_wl, flt_wavelengths);
    ASSERT_EQ(flt.records.size(), 1u);
    EXPECT_EQ(flt.records[0].time, 1000.0);
    EXPECT_EQ(flt.records[0].c, (std::vector<double>{0.412, 0.44, 0.488, 0.51, 0.532, 0.555, 0.65, 0.676, 0.715}));
    EXPECT_EQ(flt.records[0].a, (std::vector<double>{0.0412, 0.044, 0.0488, 0.051, 0.0532, 0.0555, 0.065, 0.0676, 0.0715}));
    EXPECT_EQ(flt.onboard_per_line.rows[0].temp, 0.0);
}

// The columns after the values are found by their titles, not their places. A chlorophyll column
// alone gives temperature and pressure 0.
TEST_F(FileReader, ProcessedColumnsAfterTheValuesAreFoundByTheirTitles) {
    struct {
        const char* name;
        std::string titles_after_values;
        std::string values_after_values;
        double temp, pres;
    } cases[] = {
        {"CTD columns", "temp\tsaln\tpres\t", "12.5\t34\t3.25\t", 12.5, 3.25},
        {"CTD and chlorophyll columns", "temp\tsaln\tpres\tChl_a\t", "12.5\t34\t3.25\t0.5\t", 12.5, 3.25},
        {"chlorophyll only", "Chl_a\t", "0.5\t", 0.0, 0.0},
        {"none", "", "", 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d;
        d.load_file(write("p.dat", processed_header + "3\t\t ; number of wavelengths\n\n\n" +
                                       "Time(ms)\tc400\tc550\tc715\ta400.5\ta550.5\ta715.5\t" +
                                       c.titles_after_values + "\n" + "1000\t0.11\t0.12\t0.13\t0.21\t0.22\t0.23\t" +
                                       c.values_after_values + "\n"),
                    false);
        ASSERT_EQ(d.records.size(), 1u);
        EXPECT_EQ(d.records[0].a, (std::vector<double>{0.21, 0.22, 0.23}));
        EXPECT_EQ(d.onboard_per_line.rows[0].temp, c.temp);
        EXPECT_EQ(d.onboard_per_line.rows[0].pres, c.pres);
    }
}

// Every correction is switched on with constants unlike the file's own, yet the processed records
// come back unchanged.
TEST_F(FileReader, ProcessedDataAreNotCorrectedAgain) {
    HYP_Data d;
    d.load_file(write("p.dat", processed_hyp), false);
    d.do_temp = d.do_saln = d.do_scat = true;
    d.scat_method = 2;
    d.const_temp = 30.0;
    d.const_saln = 35.0;
    for (int line = 0; line < 2; ++line) {
        const hyp_data corrected = d.correct_one_line(line);
        EXPECT_EQ(corrected.a, d.records[static_cast<std::size_t>(line)].a) << line;
        EXPECT_EQ(corrected.c, d.records[static_cast<std::size_t>(line)].c) << line;
    }
    // Channel 0's series, as selected here, is the a values 0.21 and 1.21 of the two records.
    EXPECT_EQ(d.corrected_series(0, true), (std::deque<double>{0.21, 1.21}));
}

// Unlike an instrument file, a processed file ends its data at the first empty line. The record
// after that line is not read.
TEST_F(FileReader, AnEmptyLineEndsTheProcessedData) {
    HYP_Data d;
    d.load_file(write("p.dat", processed_hyp + "\n3000\t2.11\t2.12\t2.13\t2.21\t2.22\t2.23\t\n"), false);
    expect_hyp_records(d, "records after an empty line");
}

// A processed file cut before its titles, or with an unreadable count or titles, is refused with
// lost_text. The data set is then left empty with kind nothing.
TEST_F(FileReader, TruncatedProcessedFilesAreRefused) {
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut after line 2", first_lines(processed_hyp, 2)},
        {"cut after line 12", first_lines(processed_hyp, 12)},
        {"cut after line 17", first_lines(processed_hyp, 17)},
        {"cut after the count", first_lines(processed_hyp, 18)},
        {"cut after line 19", first_lines(processed_hyp, 19)},
        {"cut after the empty line 20", first_lines(processed_hyp, 20)},
        {"no count on line 18", processed_header + "number of wavelengths\n\n\nTime(ms)\tc400\ta400\t\n"},
        {"fewer titles than the count", processed_header + "3\t\t ; number of wavelengths\n\n\n"
                                                           "Time(ms)\tc400\tc550\tc715\ta400.5\ta550.5\t\n"},
        {"titles out of order", processed_header + "1\t\t ; number of wavelengths\n\n\nTime(ms)\ta400\tc400\t\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d;
        EXPECT_EQ(failure_text([&] { d.load_file(write("p.dat", c.bytes), false); }), lost_text);
        EXPECT_TRUE(d.records.empty());
        EXPECT_TRUE(d.a_wl.empty());
        EXPECT_TRUE(d.header_lines.empty());
        EXPECT_EQ(d.kind, HYP_Data::nothing);
        EXPECT_FALSE(d.is_processed);
    }

    // Cut after the titles: a file without records, not a broken one.
    HYP_Data d;
    // 21 lines end just after the titles. This is accepted, with three wavelengths and no records.
    d.load_file(write("p.dat", first_lines(processed_hyp, 21)), false);
    EXPECT_TRUE(d.records.empty());
    EXPECT_EQ(d.a_wl.size(), 3u);
}

TEST_F(FileReader, ReadsAWaterCalibrationFileIntoTheDataSet) {
    reports r;
    auto d = reporting_data_set(r);
    d->load_file(write("cast.dat", hyp_file()), false);
    r.notices.clear();
    // A water calibration is loaded into a data set that already holds data. Its values line gives
    // water_c and water_a, and it becomes the single water record, at time 0.
    d->load_file(write("pure.wcf", water_file()), true);

    // The data set stays what it was, for the writers of instrument-style
    // and device files; the blank is named for the processed header.
    EXPECT_EQ(d->kind, HYP_Data::hyp_kind);
    EXPECT_EQ(r.notices, (std::vector<std::string>{"This is a Brinmar Water file.\n"}));
    EXPECT_TRUE(d->water_loaded);
    EXPECT_EQ(d->water_temp, 19.8);
    EXPECT_EQ(d->water_c, (std::deque<double>{0.011, 0.012, 0.013}));
    EXPECT_EQ(d->water_a, (std::deque<double>{0.021, 0.022, 0.023}));
    ASSERT_EQ(d->water_records.size(), 1u);
    EXPECT_EQ(d->water_records[0].time, 0.0);
    EXPECT_EQ(d->water_records[0].a, (std::vector<double>{0.021, 0.022, 0.023}));
    EXPECT_EQ(d->water_file, path("pure.wcf"));
    ASSERT_FALSE(d->header_lines.empty());
    EXPECT_EQ(d->header_lines[0].rfind("HYP", 0), 0u) << d->header_lines[0];
    // The data themselves are untouched.
    expect_hyp_records(*d, "data after the water file");
    EXPECT_EQ(d->a_wl.size(), 3u);
    EXPECT_EQ(d->serial, 477);
}

TEST_F(FileReader, RefusesWaterCalibrationFilesThatDoNotFit) {
    // Starts from the fitting defaults and changes the one line a case needs.
    const auto with = [](auto change) {
        water_lines w;
        change(w);
        return water_file(w);
    };
    struct {
        const char* name;
        std::string bytes;
        bool as_water;
        // The cut cases show the order of the checks: the serial, then the count, then the
        // temperature and the values.
        const char* text;
    } cases[] = {
        {"loaded as data", water_file(), false, water_as_data_text},
        {"another serial", with([](water_lines& w) { w.serial = "Serial Number: 478"; }), true, other_device_text},
        {"no serial", with([](water_lines& w) { w.serial = "Serial: 477"; }), true, other_device_text},
        {"two wavelengths", with([](water_lines& w) { w.count = "Number of wavelengths: 2"; }), true,
         other_count_text},
        {"no wavelength count", with([](water_lines& w) { w.count = ""; }), true, other_count_text},
        {"no temperature", with([](water_lines& w) { w.temperature = "Water Temperature: 19.8"; }), true,
         incomplete_water_text},
        {"five values for six channels", with([](water_lines& w) { w.values = "0\t0.011\t0.012\t0.013\t0.021\t0.022"; }),
         true, incomplete_water_text},
        {"no values line", with([](water_lines& w) { w.values = ""; }), true, incomplete_water_text},
        {"cut after the serial", first_lines(water_file(), 4), true, other_count_text},
        {"cut after line 2", first_lines(water_file(), 2), true, other_device_text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d;
        d.load_file(write("cast.dat", hyp_file()), false);
        // A placeholder water record. A refused water load must remove it (size 0), while a water
        // file loaded as data is refused before it and leaves it in place.
        d.water_records.push_back({});
        EXPECT_EQ(failure_text([&] { d.load_file(write("pure.wcf", c.bytes), c.as_water); }), c.text);
        EXPECT_FALSE(d.water_loaded);
        // A refused water load leaves water_temp at -1 and clears water_a.
        EXPECT_EQ(d.water_temp, -1.0);
        EXPECT_TRUE(d.water_a.empty());
        EXPECT_EQ(d.water_records.size(), c.as_water ? 0u : 1u);
        EXPECT_EQ(d.kind, HYP_Data::hyp_kind);
        expect_hyp_records(d, c.name);
    }
}

// Every number of a water calibration is read whole, or the file is refused
// naming the line (and the column of a value): "abc" was 0 degrees before.
TEST_F(FileReader, WaterCalibrationNumbersAreReadWholeOrRefused) {
    const auto with = [](auto change) {
        water_lines w;
        change(w);
        return water_file(w);
    };
    struct {
        const char* name;
        std::string bytes;
        std::string where, field;
    } cases[] = {
        {"temperature abc", with([](water_lines& w) { w.temperature = "Water Calibration Temperature: abc"; }),
         "line 5", "abc"},
        {"empty temperature", with([](water_lines& w) { w.temperature = "Water Calibration Temperature: "; }),
         "line 5", ""},
        {"decimal comma", with([](water_lines& w) { w.temperature = "Water Calibration Temperature: 19,8"; }),
         "line 5", "19,8"},
        {"beyond double", with([](water_lines& w) { w.temperature = "Water Calibration Temperature: 1e999"; }),
         "line 5", "1e999"},
        {"serial with a letter", with([](water_lines& w) { w.serial = "Serial Number: 47l"; }), "line 4", "47l"},
        {"count with a letter", with([](water_lines& w) { w.count = "Number of wavelengths: 3x"; }), "line 6", "3x"},
        {"a value with a letter", with([](water_lines& w) { w.values = "0\t0.011\t0.0l2\t0.013\t0.021\t0.022\t0.023"; }),
         "line 8, column 3", "0.0l2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d;
        d.load_file(write("cast.dat", hyp_file()), false);
        const std::string file = write("pure.wcf", c.bytes);
        EXPECT_EQ(failure_text([&] { d.load_file(file, true); }),
                  file + ", " + c.where + ": \"" + c.field + "\" is not a number.");
        EXPECT_FALSE(d.water_loaded);
        EXPECT_TRUE(d.water_a.empty());
        EXPECT_TRUE(d.water_records.empty());
    }
}

// A data file loaded as water gives, for each channel, the mean of its records. For c this is
// (0.25 + 0.75) / 2 = 0.5, then 1.0 and 1.5. For a it is (2.5 + 3.5) / 2 = 3.0, then 0.25 and 5.0.
TEST_F(FileReader, ADataFileLoadedAsWaterBecomesTheBlank) {
    reports r;
    auto d = reporting_data_set(r);
    const std::string data = write("cast.dat", hyp_file());
    d->load_file(data, false);

    // Serial 478, factory calibration at 21.0; means exact in binary.
    std::string water = "Brinmar Release Candidate 1\n" + hyp_device_header + hyp_channel_lines + bin_size_line +
                        hyp_titles +
                        "5000\t0.25\t0.5\t1.25\t2.5\t0.125\t4\t\n"
                        "6000\t0.75\t1.5\t1.75\t3.5\t0.375\t6\t\n";
    // Replaces the 10 characters "0x530001DD" with a serial that reads as 478.
    water.replace(water.find("0x530001DD"), 10, "0x530001DE");
    water.replace(water.find("tcal: 20.6"), 10, "tcal: 21.0");
    const std::string water_path = write("clean.dat", water);
    d->load_file(water_path, true);

    EXPECT_EQ(d->water_c, (std::deque<double>{0.5, 1.0, 1.5}));
    EXPECT_EQ(d->water_a, (std::deque<double>{3.0, 0.25, 5.0}));
    EXPECT_EQ(d->water_records.size(), 2u);
    EXPECT_TRUE(d->water_loaded);
    EXPECT_EQ(d->water_file, water_path);
    // A data file carries no water temperature, so water_temp stays -1.
    EXPECT_EQ(d->water_temp, -1.0);
    EXPECT_EQ(d->data_file, data);
    // The water file's header replaces the data's.
    EXPECT_EQ(d->serial, 478);
    EXPECT_EQ(d->factory_temp, 21.0);
    EXPECT_EQ(d->header_lines[1], "0x530001DE\t; serial number");
    EXPECT_EQ(d->kind, HYP_Data::hyp_kind);
    // Records, wavelengths and their rows stay those of the data.
    expect_hyp_records(*d, "data after a data file as water");
    expect_consistent(*d, "data after a data file as water");
    EXPECT_EQ(d->a_wl, (std::deque<double>{400.5, 550.5, 715.5}));
    EXPECT_EQ(r.progress.back(), "Finished loading " + water_path + ".");
}

// The water file lists its columns interleaved and has 18 values with no onboard fields. Its
// values are placed by its own columns, while a_order and column_kinds stay those of the c-then-a
// data file.
TEST_F(FileReader, ANineChannelFileLoadedAsWaterIsSortedByItsOwnColumns) {
    HYP_Data d;
    d.load_file(write("cast.dat", flt_file()), false);
    const std::vector<std::string> interleaved = {"a676", "a412", "a440", "c715", "a488", "c412",
                                                  "a510", "c440", "a532", "c488", "a555", "c510",
                                                  "a650", "c532", "a715", "c555", "c650", "c676"};
    d.load_file(write("clean.dat",
                      flt_file(interleaved,
                               "1000\t0.0676\t0.0412\t0.044\t0.715\t0.0488\t0.412\t0.051\t0.44\t0.0532\t0.488\t0.0555\t"
                               "0.51\t0.065\t0.532\t0.0715\t0.555\t0.65\t0.676\n")),
                true);
    EXPECT_EQ(d.water_c, (std::deque<double>{0.412, 0.44, 0.488, 0.51, 0.532, 0.555, 0.65, 0.676, 0.715}));
    EXPECT_EQ(d.water_a, (std::deque<double>{0.0412, 0.044, 0.0488, 0.051, 0.0532, 0.0555, 0.065, 0.0676, 0.0715}));
    // The data keep their own column order.
    EXPECT_EQ(d.a_order, (std::deque<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(d.column_kinds[0], 0);
    EXPECT_EQ(d.records.size(), 1u);
}

// The two-channel file's header still states three wavelengths, yet it is refused for its count.
// In every case the data set's kind, header, serial, temperature, water state and records are left
// as the data file set them.
TEST_F(FileReader, RefusesWaterThatDoesNotFitTheDataWithoutTouchingThem) {
    const std::string two_channels = "Brinmar Release Candidate 1\n" +
                                     hyp_device_header +
                                     "C400\tA400.5\t40\t0.55\t0.35\t\t0.001\t0.002\t\t0.003\t0.004\n"
                                     "C550\tA550.5\t41\t0.45\t0.25\t\t0.001\t0.002\t\t0.003\t0.004\n" +
                                     bin_size_line + "1000\t0.1\t0.2\t0.3\t0.4\t\n";
    struct {
        const char* name;
        std::string bytes;
        const char* text;
    } cases[] = {
        {"two channels for three", two_channels, other_count_text},
        {"nine channels for three", flt_file(), other_count_text},
        {"a processed file", processed_hyp, processed_as_water_text},
        {"no data file at all", "a\nb\n", not_instrument_text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d;
        d.load_file(write("cast.dat", hyp_file()), false);
        const std::deque<std::string> header = d.header_lines;
        EXPECT_EQ(failure_text([&] { d.load_file(write("water.dat", c.bytes), true); }), c.text);
        EXPECT_EQ(d.kind, HYP_Data::hyp_kind);
        EXPECT_FALSE(d.is_processed);
        EXPECT_EQ(d.header_lines, header);
        EXPECT_EQ(d.serial, 477);
        EXPECT_EQ(d.factory_temp, 20.6);
        EXPECT_FALSE(d.water_loaded);
        EXPECT_TRUE(d.water_file.empty());
        EXPECT_EQ(d.a_wl.size(), 3u);
        expect_hyp_records(d, c.name);
    }
}

// Where a file can be cut short that matters: around every line end, in the
// middle of every line, and within the first two lines byte by byte.
std::vector<std::size_t> cut_points(const std::string& text) {
    std::set<std::size_t> cuts;
    // With fewer than two line ends, find returns npos, and the min below then takes every size up
    // to the text's length.
    const std::size_t second_line_end = text.find('\n', text.find('\n') + 1);
    for (std::size_t size = 0; size <= std::min(second_line_end, text.size()); ++size) cuts.insert(size);
    std::size_t line_start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', end + 1)) {
        // end - 1 is used only when end > 1, so a '\n' at position 0 cannot wrap the unsigned size
        // around.
        for (std::size_t size = end > 1 ? end - 1 : 0; size <= end + 1; ++size) cuts.insert(size);
        cuts.insert((line_start + end) / 2);
        line_start = end + 1;
    }
    cuts.insert(text.size());
    std::vector<std::size_t> sizes;
    for (const std::size_t size : cuts)
        if (size <= text.size()) sizes.push_back(size);
    return sizes;
}

// Every cut file must load or be refused with a known text or a "not a number" naming a line.
// Either way, expect_consistent must hold afterwards.
TEST_F(FileReader, EveryCutOfAGoodFileLoadsOrIsRefusedWithItsText) {
    const std::set<std::string> texts = {not_instrument_text, lost_text};
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"continuous-spectrum", hyp_file("1000\t0.11\t0.12\t0.13\t0.21\t0.22\t0.23\t12.5\t0\t3.25\n")},
        {"nine-channel", flt_file()},
        {"processed", processed_hyp},
        {"processed nine-channel", processed_flt},
    };
    for (const auto& c : cases) {
        for (const std::size_t size : cut_points(c.bytes)) {
            SCOPED_TRACE(std::string(c.name) + ", first " + std::to_string(size) + " bytes");
            HYP_Data d;
            const std::string file = write("cut.dat", c.bytes.substr(0, size));
            try {
                d.load_file(file, false);
            } catch (const failure& f) {
                // A cut inside a number ("0x" of a serial) refuses it by name.
                const std::string text = f.what();
                EXPECT_TRUE(texts.count(text) || (text.rfind(file + ", line ", 0) == 0 &&
                                                  text.ends_with("\" is not a number.")))
                    << text;
            }
            expect_consistent(d, c.name);
        }
    }
}

TEST_F(FileReader, GarbageAfterAGoodHeaderNeverBreaksTheRecords) {
    std::mt19937 random(20240601);
    // Digits, signs, exponent letters, blanks and three weighted tabs. The 8 picks past the
    // alphabet's end add a random byte instead, about one pick in four.
    const std::string alphabet = "0123456789.-+eE \t\t\t\n\r;xX";
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string garbage;
        for (int i = 0; i < 2000; ++i) {
            const auto pick = random() % (alphabet.size() + 8);
            garbage += pick < alphabet.size() ? alphabet[pick] : static_cast<char>(random() % 256);
        }
        // Heads with no records, so every data line comes from the noise.
        for (const std::string& head : {hyp_file(""), flt_file(c_then_a_columns, ""), processed_hyp}) {
            HYP_Data d;
            const std::string file = write("noise.dat", head + garbage);
            try {
                d.load_file(file, false);
            } catch (const failure& f) {
                // Words among the numbers are refused, naming where.
                const std::string text = f.what();
                EXPECT_TRUE(text.rfind(file + ", line ", 0) == 0 && text.ends_with("\" is not a number.")) << text;
            }
            // The first 40 characters of the head name the case in the trace.
            expect_consistent(d, head.substr(0, 40));
        }
    }
}

// 83 channels, c at 400 + 4k nm and a at 401 + 4k nm. The titles line holds only the time title.
// Each record carries 166 values followed by the onboard temperature, a skipped field and the
// pressure.
TEST_F(FileReader, LoadsTenThousandRecordsOf83Channels) {
    constexpr int channels = 83;
    constexpr int records = 10000;
    std::string text = "Brinmar Release Candidate 1\n" + hyp_device_header;
    for (int k = 0; k < channels; ++k)
        text += "C" + std::to_string(400 + 4 * k) + "\tA" + std::to_string(401 + 4 * k) + "\t40\t0.5\t0.3\t\t0\t0\t\t0\t0\n";
    text += bin_size_line + "Time(ms)\t\n";
    std::string line;
    for (int k = 0; k < 2 * channels; ++k) line += "0.1234567891\t";
    line += "12.5\t0\t3.25\t\n";
    text.reserve(text.size() + records * (line.size() + 8));
    for (int i = 0; i < records; ++i) text += std::to_string(i * 250) + '\t' + line;

    reports r;
    auto d = reporting_data_set(r);
    d->load_file(write("long.dat", text), false);
    ASSERT_EQ(d->records.size(), static_cast<std::size_t>(records));
    EXPECT_EQ(d->a_wl.size(), static_cast<std::size_t>(channels));
    EXPECT_EQ(d->records.back().time, 250.0 * (records - 1));
    EXPECT_EQ(d->records.back().a[channels - 1], 0.1234567891);
    EXPECT_EQ(d->onboard_per_line.rows.back().pres, 3.25);
    // Progress every thousand records and on the last.
    EXPECT_EQ(r.progress.size(), static_cast<std::size_t>(records / 1000 + 1 + 1));
    EXPECT_EQ(r.progress[r.progress.size() - 2], "Reading line " + std::to_string(records - 1));
}

// Times from 0 to 624750 ms give lines of different lengths. The fraction reported for a line is
// the number of bytes through that line's end divided by the file's size, so the last data line
// reports 1.0.
TEST_F(FileReader, ReadingReportsThePartOfTheFileRead) {
    // Data lines of differing lengths: the part is the bytes read, not the
    // lines. Each report follows the reading of its line.
    constexpr int channels = 2;
    constexpr int records = 2500;
    std::string text = "Brinmar Release Candidate 1\n" + hyp_device_header;
    for (int k = 0; k < channels; ++k)
        text += "C" + std::to_string(400 + 4 * k) + "\tA" + std::to_string(401 + 4 * k) + "\t40\t0.5\t0.3\t\t0\t0\t\t0\t0\n";
    text += bin_size_line + "Time(ms)\t\n";
    std::vector<std::size_t> line_ends;  // bytes up to the end of each data line
    for (int i = 0; i < records; ++i) {
        text += std::to_string(i * 250) + "\t0.5\t0.25\t0.125\t0.0625\t12.5\t0\t3.25\t\n";
        line_ends.push_back(text.size());
    }
    const double file_bytes = static_cast<double>(text.size());

    reports r;
    auto d = reporting_data_set(r);
    const std::string file = write("parts.dat", text);
    d->load_file(file, false);
    ASSERT_EQ(d->records.size(), static_cast<std::size_t>(records));
    // Each progress text has one fraction.
    ASSERT_EQ(r.fractions.size(), r.progress.size());
    struct expected_report {
        std::string text;
        double fraction;
    };
    const std::vector<expected_report> expected = {
        {"Reading line 0", static_cast<double>(line_ends[0]) / file_bytes},
        {"Reading line 1000", static_cast<double>(line_ends[1000]) / file_bytes},
        {"Reading line 2000", static_cast<double>(line_ends[2000]) / file_bytes},
        {"Reading line 2499", 1.0},
        {"Finished loading " + file + ".", 1.0},
    };
    ASSERT_EQ(r.progress.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(r.progress[k], expected[k].text);
        EXPECT_DOUBLE_EQ(r.fractions[k], expected[k].fraction) << expected[k].text;
    }
}

}  // namespace
}  // namespace brinmar

namespace brinmar {
namespace {

// A continuous-spectrum file of `channels` channels per tube, c at 400 + k
// nm and a at 400.5 + k nm, with one record whose values are all 0.5.
std::string hyp_file_of_channels(int channels) {
    // Only the count line "3\t; number of output wavelengths" matches this search, and its single
    // digit is replaced by the count.
    std::string header = hyp_device_header;
    header.replace(header.find("3\t; number"), 1, std::to_string(channels));
    std::string lines, titles = "Time(ms)\t", record = "1000\t";
    for (int k = 0; k < channels; ++k)
        lines += "C" + std::to_string(400 + k) + "\tA" + std::to_string(400 + k) + ".5\t40\t0.55\t0.35\t\t0.001\t0.002\t\t0.003\t0.004\n";
    for (int k = 0; k < channels; ++k) titles += "C" + std::to_string(400 + k) + "\t";
    for (int k = 0; k < channels; ++k) titles += "A" + std::to_string(400 + k) + ".5\t";
    for (int k = 0; k < 2 * channels; ++k) record += "0.5\t";
    // The titles list every c and then every a, in the order of the channel lines, and the one
    // record holds 2 × channels values.
    return "Brinmar Release Candidate 1\n" + header + lines + bin_size_line + titles + "\n" + record + "\n";
}

// A meter reports its channel count in one byte: 255 channels is the most a
// file may list, and one more is refused where the file is read, in every
// build, before a record wider than the store's blocks is kept.
TEST_F(FileReader, ChannelCountsAboveWhatAMeterSendsAreRefused) {
    // A case with an empty failure text must load. The others must give the exact refusal, which
    // names the count listed in the file.
    struct {
        int channels;
        const char* failure;  // empty: read
    } cases[] = {
        {255, ""},
        {256, "The file lists 256 wavelengths; a meter measures at most 255."},
        {4000, "The file lists 4000 wavelengths; a meter measures at most 255."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels");
        reports r;
        auto d = reporting_data_set(r);
        const std::string file = write("wide.dat", hyp_file_of_channels(c.channels));
        if (*c.failure == '\0') {
            d->load_file(file, false);
            ASSERT_EQ(d->records.size(), 1u);
            // At 255 channels, every record keeps all 255 a values and all 255 c values.
            EXPECT_EQ(d->records[0].a.size(), 255u);
            EXPECT_EQ(d->records[0].c[254], 0.5);
        } else {
            EXPECT_EQ(failure_text([&] { d->load_file(file, false); }), c.failure);
            // A refused file keeps no record.
            EXPECT_TRUE(d->records.empty());
        }
    }
}

}  // namespace
}  // namespace brinmar
