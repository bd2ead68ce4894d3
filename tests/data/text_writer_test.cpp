/*
 * Checks the text writers of the data set: the instrument header, the value lines and their column
 * order, raw text, selected lines, and continuous saving with its start, append and resume. Two
 * fixture data sets feed them: a three-channel continuous-spectrum set with formatting edge cases,
 * and a nine-channel set whose values reveal which channel a column carries. Continuous saving
 * keeps its state in cont_stream, cont_saved_count and cont_saved_bytes. A start writes the
 * header, and each append writes the records past the saved count. A resume continues after the
 * last whole line. Refusals throw a failure before anything reaches the stream or file.
 */
#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data_set_fixtures.h"
#include "writer_fixtures.h"

namespace brinmar {
namespace {

using testing::failure_of;
using testing::file_text;
using testing::record;

// A continuous-spectrum data set as an acquisition leaves it: the device
// file's lines, three channels per tube (a and c at different wavelengths so
// that a swap shows). Record 1 exercises the data format (10 significant
// digits): 0.123456789012 -> 0.123456789, 12345.678901234 -> 12345.6789,
// 1e-7 -> 1e-07, 86400000.25 -> 86400000.25, 1.0 -> 1, 0.0 -> 0.
HYP_Data hyp_acquisition() {
    HYP_Data d;
    d.kind = HYP_Data::hyp_kind;
    d.a_wl = {412.3, 555.1, 715.6};
    d.c_wl = {412.0, 554.7, 715.2};
    d.assign_ts_coefficients();
    // Needs the wavelengths set above, or it throws.
    d.set_scat_ref(715);
    // The writer leaves out the last two lines, so neither appears in hyp_header.
    d.header_lines = {"HYP\tcontinuous-spectrum meter",
                      "0x530001DD\t; serial number",
                      "C412.0\tA412.3\t40\t0.55\t0.35",
                      "C554.7\tA555.1\t43\t0.54\t0.34",
                      "C715.2\tA715.6\t46\t0.53\t0.33",
                      "; end of channel lines",
                      "; last line"};
    // Record 1 is out of time order and holds the values the overview of this fixture traces
    // through the ten-digit format.
    d.records = {record(1000, {0.5, 0.3, 0.2}, {1.5, 1.0, 0.8}),
                 record(86400000.25, {0.123456789012, -0.0001, 1e-7}, {12345.678901234, 2.5e-12, 0.0}),
                 record(1500, {0.75, 0.5, 0.25}, {2.5, 1.5, 1.0})};
    return d;
}

// A water blank that comes off exactly: the water and factory temperatures
// agree, so the corrected values are the stored ones minus the blank.
void subtract_blank(HYP_Data& d) {
    // do_water asks for the subtraction; water_loaded says a blank is present.
    d.do_water = d.water_loaded = true;
    // Equal temperatures leave the blank unadjusted. With blanks of 0.125, 0.25 and 0.0625, every
    // corrected value is exact in binary, so the text can be compared exactly.
    d.factory_temp = d.water_temp = 20.5;
    d.water_a = {0.125, 0.25, 0.0625};
    d.water_c = {0.25, 0.5, 0.125};
}

// Program line, device lines without the last two, bin-size line, then titles with c before a.
// Wavelengths are written in short form, 412.0 as 412, and every line ends with a tab before the
// newline.
constexpr const char* hyp_header =
    "Brinmar Release Candidate 1\n"
    "HYP\tcontinuous-spectrum meter\n"
    "0x530001DD\t; serial number\n"
    "C412.0\tA412.3\t40\t0.55\t0.35\n"
    "C554.7\tA555.1\t43\t0.54\t0.34\n"
    "C715.2\tA715.6\t46\t0.53\t0.33\n"
    "1\t\t\t; acquisition bin size\n"
    "Time(ms)\tC412\tC554.7\tC715.2\tA412.3\tA555.1\tA715.6\t\n";

// c values, then a values, for record 0.
constexpr const char* hyp_line0 = "1000\t1.5\t1\t0.8\t0.5\t0.3\t0.2\t\n";
constexpr const char* hyp_line1 = "86400000.25\t12345.6789\t2.5e-12\t0\t0.123456789\t-0.0001\t1e-07\t\n";
constexpr const char* hyp_line2 = "1500\t2.5\t1.5\t1\t0.75\t0.5\t0.25\t\n";

// The nine-channel meter as its device file orders the channels:
//   a676 a412 a440 c715 a488 c412 a510 c440 a532 c488 a555 c510 a650 c532
//   a715 c555 c650 c676
// so the a columns carry, by rank, 676 412 440 488 510 532 555 650 715 and
// the c columns 715 412 440 488 510 532 555 650 676. a_order gives, for each
// sorted channel, its rank: 412 is the a column of rank 1, 676 of rank 0.
// Values: a = wavelength / 1000, c = wavelength / 100, so a column shows
// which channel it carries.
HYP_Data flt_acquisition() {
    // Nine channels at these wavelengths, of the nine-channel kind.
    HYP_Data d = testing::data_set_with({412, 440, 488, 510, 532, 555, 650, 676, 715}, HYP_Data::flt_kind);
    // Instrument column order, 1 for an a column and 0 for a c column: the a a a c a c ... c c c
    // pattern of the channel list above.
    d.column_kinds = {1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0};
    // Index is the sorted channel, value its rank among the a columns: 676 nm, sorted index 7, has
    // rank 0.
    d.a_order = {1, 2, 3, 4, 5, 6, 7, 0, 8};
    // Same for c: 715 nm, sorted index 8, is the first c column.
    d.c_order = {1, 2, 3, 4, 5, 6, 7, 8, 0};
    d.header_lines = {"FLT\tnine-channel meter", "217\t; serial number"};
    d.records = {record(500, {0.412, 0.44, 0.488, 0.51, 0.532, 0.555, 0.65, 0.676, 0.715},
                        {4.12, 4.4, 4.88, 5.1, 5.32, 5.55, 6.5, 6.76, 7.15})};
    return d;
}

// Record 0 as the instrument orders it, a and c interleaved by column_kinds and ranks.
constexpr const char* flt_instrument_values =
    "0.676\t0.412\t0.44\t7.15\t0.488\t4.12\t0.51\t4.4\t0.532\t4.88\t0.555\t5.1\t0.65\t5.32\t0.715\t5.55\t6.5\t6.76\t";
// Record 0 in wavelength order, all c values and then all a values.
constexpr const char* flt_sorted_values =
    "4.12\t4.4\t4.88\t5.1\t5.32\t5.55\t6.5\t6.76\t7.15\t0.412\t0.44\t0.488\t0.51\t0.532\t0.555\t0.65\t0.676\t0.715\t";

// Each case replaces the header lines before the header is written.
TEST(TextWriterInstrumentHeader, ByModel) {
    struct {
        const char* name;
        std::function<HYP_Data()> make;
        std::deque<std::string> header_lines;
        const char* expected;
    } cases[] = {
        {"continuous-spectrum: the last two lines left out, column titles",
         hyp_acquisition,
         {"HYP\tmeter", "C412.0\tA412.3", "; next to last", "; last"},
         "Brinmar Release Candidate 1\n"
         "HYP\tmeter\n"
         "C412.0\tA412.3\n"
         "1\t\t\t; acquisition bin size\n"
         "Time(ms)\tC412\tC554.7\tC715.2\tA412.3\tA555.1\tA715.6\t\n"},
        {"continuous-spectrum with a single kept line",
         hyp_acquisition,
         {"HYP\tmeter"},
         "Brinmar Release Candidate 1\n"
         "1\t\t\t; acquisition bin size\n"
         "Time(ms)\tC412\tC554.7\tC715.2\tA412.3\tA555.1\tA715.6\t\n"},
        {"nine-channel: every line, no column titles",
         flt_acquisition,
         {"FLT\tmeter", "217", "; next to last", "; last"},
         "Brinmar Release Candidate 1\n"
         "FLT\tmeter\n"
         "217\n"
         "; next to last\n"
         "; last\n"
         "1\t\t\t; acquisition bin size\n"},
    };
    // The expected header holds one device line in the single-line case and none of the last two
    // in the four-line case; the nine-channel case keeps all four lines and has no title row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = c.make();
        d.header_lines = c.header_lines;
        std::ostringstream out;
        d.write_instrument_header(out);
        EXPECT_EQ(out.str(), c.expected);
    }
}

// An averaged line has time 0, the channel means in the chosen order, and no newline.
TEST(TextWriterLines, AveragedLineStartsWithZeroAndHasNoLineEnd) {
    struct {
        const char* name;
        std::function<HYP_Data()> make;
        std::vector<int> lines;
        bool instrument_order;
        std::string expected;
    } cases[] = {
        // c (1.5 + 2.5) / 2, (1 + 1.5) / 2, (0.8 + 1) / 2; a (0.5 + 0.75) / 2, (0.3 + 0.5) / 2, (0.2 + 0.25) / 2.
        {"continuous-spectrum, lines 0 and 2", hyp_acquisition, {0, 2}, true, "0\t2\t1.25\t0.9\t0.625\t0.4\t0.225\t"},
        {"nine-channel in instrument order", flt_acquisition, {}, true, std::string("0\t") + flt_instrument_values},
        {"nine-channel in wavelength order", flt_acquisition, {}, false, std::string("0\t") + flt_sorted_values},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = c.make();
        std::ostringstream out;
        // CTD and chlorophyll columns are never averaged: none is asked for here.
        d.write_lines(out, c.lines, false, true, true, c.instrument_order, true);
        EXPECT_EQ(out.str(), c.expected);
    }
}

// An empty list writes every record in stored order; a listed line is written each time it
// appears.
TEST(TextWriterLines, ListedLinesInListOrderOrAll) {
    struct {
        const char* name;
        std::vector<int> lines;
        std::string expected;
    } cases[] = {
        {"empty list: every record", {}, std::string(hyp_line0) + hyp_line1 + hyp_line2},
        {"in the order given", {2, 0}, std::string(hyp_line2) + hyp_line0},
        {"a line twice", {1, 1}, std::string(hyp_line1) + hyp_line1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = hyp_acquisition();
        std::ostringstream out;
        d.write_lines(out, c.lines, false, false, false, true, false);
        EXPECT_EQ(out.str(), c.expected);
    }
}

// Writing a continuous-spectrum line sets column_kinds to the c channels then the a channels.
TEST(TextWriterLines, ContinuousSpectrumColumnKindsBecomeCThenA) {
    HYP_Data d = hyp_acquisition();
    std::ostringstream out;
    d.write_lines(out, {0}, false, false, false, true, false);
    EXPECT_EQ(d.column_kinds, (std::deque<char>{0, 0, 0, 1, 1, 1}));
}

// Each refusal leaves the stream empty: the checks run before any line is written.
TEST(TextWriterLines, Refusals) {
    struct {
        const char* name;
        std::function<void(HYP_Data&)> set_up;
        std::vector<int> lines;
        bool with_ctd;
        const char* text;
    } cases[] = {
        {"line past the records", [](HYP_Data&) {}, {0, 3}, false,
         "Line 3 is not in the data set: its records are numbered 0 to 2."},
        {"negative line", [](HYP_Data&) {}, {-1}, false,
         "Line -1 is not in the data set: its records are numbered 0 to 2."},
        {"no records at all", [](HYP_Data& d) { d.records.clear(); }, {0}, false,
         "Line 0 is not in the data set: it holds no records."},
        {"CTD row missing", [](HYP_Data& d) { d.ctd_per_line.rows.resize(1); }, {0, 1}, true,
         "No CTD values for line 1."},
        {"record shorter than the wavelengths", [](HYP_Data& d) {
             // record_store is changed through replace, with a copy one a value short.
             hyp_data shorter = d.records[2];
             shorter.a.pop_back();
             d.records.replace(2, shorter);
         }, {}, false,
         "Line 2 has fewer values than there are wavelengths."},
        {"nine-channel column order unknown",
         [](HYP_Data& d) {
             // A nine-channel kind with no column kinds, whose column order cannot be worked out.
             d.kind = HYP_Data::flt_kind;
             d.column_kinds.clear();
         },
         {}, false, "The column order of the nine-channel meter is not known.  Load its device file or data file again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = hyp_acquisition();
        c.set_up(d);
        std::ostringstream out;
        EXPECT_EQ(failure_of([&] { d.write_lines(out, c.lines, false, false, c.with_ctd, true, false); }), c.text);
        EXPECT_EQ(out.str(), "");
    }
}

// Each spoiling makes the column kinds or ranks inconsistent, and write_lines gives the same
// refusal for every one.
TEST(TextWriterLines, NineChannelOrderMustNameEveryChannelOnce) {
    struct {
        const char* name;
        std::function<void(HYP_Data&)> spoil;
    } cases[] = {
        {"no column kinds (a raw capture imported into a fresh data set)",
         [](HYP_Data& d) { d.column_kinds.clear(); }},
        {"ten a columns", [](HYP_Data& d) { d.column_kinds[3] = 1; }},
        {"a rank taken twice", [](HYP_Data& d) { d.a_order[0] = 0; }},
        {"a rank past the columns", [](HYP_Data& d) { d.c_order[8] = 9; }},
        {"no c order", [](HYP_Data& d) { d.c_order.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = flt_acquisition();
        c.spoil(d);
        std::ostringstream out;
        EXPECT_EQ(failure_of([&] { d.write_lines(out, {}, false, false, false, true, false); }),
                  "The column order of the nine-channel meter is not known.  Load its device file or data file "
                  "again.");
    }
}

// The helper given to the data set collects progress messages: one per written line, in list
// order.
TEST(TextWriterLines, ReportsEachLine) {
    std::vector<std::string> progress;
    HYP_Data d(std::make_unique<testing::recording_helper>(progress));
    d.kind = HYP_Data::hyp_kind;
    d.a_wl = d.c_wl = {412.0};
    d.records = {record(0, {0.1}, {0.2}), record(250, {0.1}, {0.2}), record(500, {0.1}, {0.2})};
    std::ostringstream out;
    d.write_lines(out, {2, 0}, false, false, false, true, false);
    EXPECT_EQ(progress, (std::vector<std::string>{"Writing line 2", "Writing line 0"}));
}

using TextWriter = testing::writer_test;

// Raw text ignores the water blank and writes the stored values.
TEST_F(TextWriter, RawTextContinuousSpectrumIsUncorrected) {
    HYP_Data d = hyp_acquisition();
    subtract_blank(d);
    d.write_raw_text(path("raw.txt"));
    EXPECT_EQ(file_text(path("raw.txt")), std::string(hyp_header) + hyp_line0 + hyp_line1 + hyp_line2);
}

// The nine-channel raw text has no title row, and its value line keeps the instrument's column
// order.
TEST_F(TextWriter, RawTextNineChannelInInstrumentOrder) {
    HYP_Data d = flt_acquisition();
    d.write_raw_text(path("raw.txt"));
    EXPECT_EQ(file_text(path("raw.txt")), std::string("Brinmar Release Candidate 1\n"
                                                      "FLT\tnine-channel meter\n"
                                                      "217\t; serial number\n"
                                                      "1\t\t\t; acquisition bin size\n"
                                                      "500\t") +
                                              flt_instrument_values + "\n");
}

// With the meter's temperatures: the announcing line before the bin-size
// line, the titles after the value columns (the nine-channel file gets a
// title row for them), external then internal on every line, "nan" for a
// record without them; the nine-channel meter has no external sensor.
TEST_F(TextWriter, RawTextWithTheMetersTemperatures) {
    constexpr const char* announcement =
        "\t; the meter's temperatures (degrees C) after the a and c columns\n";
    struct {
        const char* name;
        std::function<HYP_Data()> make;
        std::string expected;
    } cases[] = {
        {"continuous-spectrum", hyp_acquisition,
         std::string("Brinmar Release Candidate 1\n"
                     "HYP\tcontinuous-spectrum meter\n"
                     "0x530001DD\t; serial number\n"
                     "C412.0\tA412.3\t40\t0.55\t0.35\n"
                     "C554.7\tA555.1\t43\t0.54\t0.34\n"
                     "C715.2\tA715.6\t46\t0.53\t0.33\n"
                     "ExtTemp(C)\tIntTemp(C)") +
             announcement +
             "1\t\t\t; acquisition bin size\n"
             "Time(ms)\tC412\tC554.7\tC715.2\tA412.3\tA555.1\tA715.6\tExtTemp(C)\tIntTemp(C)\t\n"
             "1000\t1.5\t1\t0.8\t0.5\t0.3\t0.2\t12.25\t21.5\t\n"
             "86400000.25\t12345.6789\t2.5e-12\t0\t0.123456789\t-0.0001\t1e-07\t-1.5\tnan\t\n"
             "1500\t2.5\t1.5\t1\t0.75\t0.5\t0.25\tnan\tnan\t\n"},
        {"nine-channel", flt_acquisition,
         std::string("Brinmar Release Candidate 1\n"
                     "FLT\tnine-channel meter\n"
                     "217\t; serial number\n"
                     "IntTemp(C)") +
             announcement +
             "1\t\t\t; acquisition bin size\n"
             "Time(ms)\tA676\tA412\tA440\tC715\tA488\tC412\tA510\tC440\tA532\tC488\tA555\tC510\tA650\tC532\tA715"
             "\tC555\tC650\tC676\tIntTemp(C)\t\n"
             "500\t" + flt_instrument_values + "21.5\t\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = c.make();
        // Default checks carry no temperatures and are written as nan; cold sets only the external
        // one.
        decoder_check warm, cold;
        warm.internal_temp = 21.5f;
        warm.external_temp = 12.25f;
        cold.external_temp = -1.5f;
        // The third record has no check: the store's own, which knows nothing.
        d.record_checks = {warm, cold};
        d.write_meter_temperatures = true;
        d.write_raw_text(path("raw.txt"));
        EXPECT_EQ(file_text(path("raw.txt")), c.expected);
    }
}

// Corrected values go into a processed file, whose header says what was
// applied; under the instrument's header they would be read back as raw and
// corrected twice.
TEST_F(TextWriter, SelectedLinesCorrectedInListOrderUnderAProcessedHeader) {
    HYP_Data d = hyp_acquisition();
    subtract_blank(d);
    d.write_selected(path("chunk.dat"), {2, 0});
    // Line 2: c 2.5 - 0.25, 1.5 - 0.5, 1 - 0.125; a 0.75 - 0.125, 0.5 - 0.25, 0.25 - 0.0625.
    // Line 0: c 1.5 - 0.25, 1 - 0.5, 0.8 - 0.125; a 0.5 - 0.125, 0.3 - 0.25, 0.2 - 0.0625.
    EXPECT_EQ(file_text(path("chunk.dat")), "Output of hyp/flt data\n"
                                            "Brinmar Release Candidate 1\n"
                                            "This file was created from the following files:\n"
                                            "HYP file: \n"
                                            "No CTD file used.\n"
                                            "Water file: \n"
                                            "\n"
                                            "\n"
                                            "Factory Calibration temperature: 20.5\n"
                                            "Field Water Calibration temperature: 20.5\n"
                                            "Using constant temperature 0.0 degrees.\n"
                                            "Using constant salinity 0.0 psu.\n"
                                            "\n"
                                            "\n"
                                            "Water file subtraction applied.\n"
                                            "\n"
                                            "\n"
                                            "3\t\t ; number of wavelengths\n"
                                            "\n"
                                            "\n"
                                            "Time(ms)\tc412\tc554.7\tc715.2\ta412.3\ta555.1\ta715.6\t\n"
                                            "1500\t2.25\t1\t0.875\t0.625\t0.25\t0.1875\t\n"
                                            "1000\t1.25\t0.5\t0.675\t0.375\t0.05\t0.1375\t\n");
}

// Without corrections, the selected lines file starts with exactly the instrument header that raw
// text gets.
TEST_F(TextWriter, SelectedLinesWithoutCorrectionsKeepTheInstrumentHeader) {
    HYP_Data d = hyp_acquisition();
    d.write_selected(path("chunk.dat"), {0});
    EXPECT_EQ(file_text(path("chunk.dat")).rfind(std::string(hyp_header), 0), 0u);
}

TEST_F(TextWriter, SelectedLinesNineChannelInInstrumentOrder) {
    HYP_Data d = flt_acquisition();
    d.write_selected(path("chunk.dat"), {0});
    EXPECT_EQ(file_text(path("chunk.dat")), std::string("Brinmar Release Candidate 1\n"
                                                        "FLT\tnine-channel meter\n"
                                                        "217\t; serial number\n"
                                                        "1\t\t\t; acquisition bin size\n"
                                                        "500\t") +
                                                flt_instrument_values + "\n");
}

// Both refusals come before the output file is created, so no file is left behind.
TEST_F(TextWriter, RefusedBeforeTheFileIsCreated) {
    struct {
        const char* name;
        std::function<void(HYP_Data&, const std::string&)> write;
        const char* text;
    } cases[] = {
        {"selected line not in the data",
         [](HYP_Data& d, const std::string& p) { d.write_selected(p, {0, 5}); },
         "Line 5 is not in the data set: its records are numbered 0 to 2."},
        {"nine-channel column order unknown",
         [](HYP_Data& d, const std::string& p) {
             // hyp_acquisition leaves column_kinds empty, so switching the kind makes the column
             // order unknown.
             d.kind = HYP_Data::flt_kind;
             d.write_raw_text(p);
         },
         "The column order of the nine-channel meter is not known.  Load its device file or data file again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = hyp_acquisition();
        EXPECT_EQ(failure_of([&] { c.write(d, path("out.txt")); }), c.text);
        EXPECT_FALSE(std::filesystem::exists(path("out.txt")));
    }
}

TEST_F(TextWriter, UnwritablePaths) {
    struct {
        const char* name;
        std::function<void(HYP_Data&, const std::string&)> write;
    } cases[] = {
        {"raw text", [](HYP_Data& d, const std::string& p) { d.write_raw_text(p); }},
        {"selected lines", [](HYP_Data& d, const std::string& p) { d.write_selected(p, {0}); }},
        {"continuous saving", [](HYP_Data& d, const std::string& p) { d.start_cont_saving(p); }},
    };
    for (const auto& c : cases) {
        // Three targets: an unwritable path, the fixture path of an empty name, and an empty
        // string; each gives the same open refusal.
        for (const std::string& target : {unwritable_path(), path(""), std::string()}) {
            SCOPED_TRACE(std::string(c.name) + " to '" + target + "'");
            HYP_Data d = hyp_acquisition();
            EXPECT_EQ(failure_of([&] { c.write(d, target); }),
                      "Unable to open file for saving.  Is this file opened in another program?");
        }
    }
}

#ifdef __linux__
// /dev/full takes the open and refuses every byte, as a full disk does.
TEST_F(TextWriter, FullDiskIsReported) {
    // Opening /dev/full succeeds and writing fails. Raw text reports it when finishing the file,
    // while continuous saving reports it as soon as the header is written.
    HYP_Data d = hyp_acquisition();
    EXPECT_EQ(failure_of([&] { d.write_raw_text("/dev/full"); }), "Unable to finish writing /dev/full.  Is the disk full?");
    EXPECT_EQ(failure_of([&] { d.start_cont_saving("/dev/full"); }),
              "Unable to write to the file being saved.  Is the disk full?");
}
#endif

using TextWriterContinuous = testing::writer_test;

// Starting writes only the header. Each append writes the records past cont_saved_count and makes
// them readable while the stream stays open. A tick with nothing new writes nothing.
TEST_F(TextWriterContinuous, EachRecordWrittenOnceAndReadableAfterEveryTick) {
    HYP_Data d = hyp_acquisition();
    const std::deque<hyp_data> arriving(d.records.begin(), d.records.end());
    d.records.clear();
    d.start_cont_saving(path("live.dat"));
    EXPECT_EQ(file_text(path("live.dat")), hyp_header);

    // Each tick: how many records the reader holds by then, and the file
    // read while the stream is still open.
    struct {
        const char* name;
        std::size_t records;
        std::string expected;
    } ticks[] = {
        {"first record", 1, std::string(hyp_header) + hyp_line0},
        {"nothing new", 1, std::string(hyp_header) + hyp_line0},
        {"two more", 3, std::string(hyp_header) + hyp_line0 + hyp_line1 + hyp_line2},
        {"nothing new again", 3, std::string(hyp_header) + hyp_line0 + hyp_line1 + hyp_line2},
    };
    for (const auto& t : ticks) {
        SCOPED_TRACE(t.name);
        d.records.assign(arriving.begin(), arriving.begin() + static_cast<std::ptrdiff_t>(t.records));
        d.append_cont_saving();
        EXPECT_EQ(file_text(path("live.dat")), t.expected);
        EXPECT_EQ(d.cont_saved_count, t.records);
    }
}

// The lines match the header the file was started with, whatever the
// switch says by the time they are appended.
TEST_F(TextWriterContinuous, LinesKeepTheMeterTemperaturesTheFileWasStartedWith) {
    // The header decides whether temperatures are written; changing write_meter_temperatures after
    // the start changes nothing.
    for (const bool started_with : {true, false}) {
        SCOPED_TRACE(started_with);
        HYP_Data d = hyp_acquisition();
        decoder_check check;
        check.internal_temp = 20.0f;
        check.external_temp = 10.0f;
        d.record_checks.assign(3, check);
        d.write_meter_temperatures = started_with;
        d.start_cont_saving(path("live.dat"));
        d.write_meter_temperatures = !started_with;
        d.append_cont_saving();
        const std::string text = file_text(path("live.dat"));
        EXPECT_EQ(text.find("ExtTemp(C)\tIntTemp(C)\t; the meter's") != std::string::npos, started_with);
        // The last line carries external 10 and internal 20 after its values.
        EXPECT_EQ(text.ends_with("1\t0.75\t0.5\t0.25\t10\t20\t\n"), started_with);
        if (!started_with) {
            EXPECT_EQ(text, std::string(hyp_header) + hyp_line0 + hyp_line1 + hyp_line2);
        }
    }
}

TEST_F(TextWriterContinuous, ValuesAreNeverCorrected) {
    HYP_Data d = hyp_acquisition();
    subtract_blank(d);
    d.start_cont_saving(path("live.dat"));
    d.append_cont_saving();
    EXPECT_EQ(file_text(path("live.dat")), std::string(hyp_header) + hyp_line0 + hyp_line1 + hyp_line2);
}

// A fresh data set starts its saved count at zero, so it writes all four of its records. The block
// ends the first data set, with its stream, before the second starts.
TEST_F(TextWriterContinuous, NewAcquisitionStartsFromItsFirstRecord) {
    {
        HYP_Data first = hyp_acquisition();
        first.start_cont_saving(path("first.dat"));
        first.append_cont_saving();
    }
    // A new data set whose reader already holds more records than the first
    // acquisition wrote: none of them may be skipped.
    HYP_Data second = hyp_acquisition();
    second.records.push_back(record(2000, {1, 2, 3}, {4, 5, 6}));
    second.start_cont_saving(path("second.dat"));
    second.append_cont_saving();
    EXPECT_EQ(file_text(path("second.dat")),
              std::string(hyp_header) + hyp_line0 + hyp_line1 + hyp_line2 + "2000\t4\t5\t6\t1\t2\t3\t\n");
}

// Starting again resets the count, so the second file gets every record too.
TEST_F(TextWriterContinuous, StartingAgainFillsTheNewFileFromTheFirstRecord) {
    HYP_Data d = hyp_acquisition();
    d.start_cont_saving(path("one.dat"));
    d.append_cont_saving();
    d.start_cont_saving(path("two.dat"));
    d.append_cont_saving();
    EXPECT_EQ(file_text(path("one.dat")), std::string(hyp_header) + hyp_line0 + hyp_line1 + hyp_line2);
    EXPECT_EQ(file_text(path("two.dat")), std::string(hyp_header) + hyp_line0 + hyp_line1 + hyp_line2);
}

// With fewer records than already saved, append writes the whole list again and sets the count to
// 2.
TEST_F(TextWriterContinuous, ShorterRecordListIsWrittenWhole) {
    HYP_Data d = hyp_acquisition();
    d.start_cont_saving(path("live.dat"));
    d.append_cont_saving();
    d.records.pop_back();
    d.append_cont_saving();
    EXPECT_EQ(file_text(path("live.dat")),
              std::string(hyp_header) + hyp_line0 + hyp_line1 + hyp_line2 + hyp_line0 + hyp_line1);
    EXPECT_EQ(d.cont_saved_count, 2u);
}

TEST_F(TextWriterContinuous, AppendWithoutStartIsRefused) {
    HYP_Data d = hyp_acquisition();
    EXPECT_EQ(failure_of([&] { d.append_cont_saving(); }), "Continuous saving has not been started.");
}

// A failed open leaves no saving started, so a following append is refused.
TEST_F(TextWriterContinuous, OpenFailureLeavesNothingToAppendTo) {
    HYP_Data d = hyp_acquisition();
    EXPECT_EQ(failure_of([&] { d.start_cont_saving(unwritable_path()); }),
              "Unable to open file for saving.  Is this file opened in another program?");
    EXPECT_EQ(failure_of([&] { d.append_cont_saving(); }), "Continuous saving has not been started.");
}

// Taking saving up again after the stream was closed or a write failed: the
// records that follow reach the file once, after the last whole line.
TEST_F(TextWriterContinuous, ResumingAppendsAfterTheLastWholeRecord) {
    const std::string full = std::string(hyp_header) + hyp_line0 + hyp_line1 + hyp_line2;
    struct {
        const char* name;
        std::function<void(const std::string& file)> meanwhile;  // after record 0 was saved and the stream closed
        std::string expected;
    } cases[] = {
        {"left as it was", [](const std::string&) {}, full},
        {"part of a line left by a failed write",
         [](const std::string& file) { std::ofstream(file, std::ios::app) << "750\t0.12"; }, full},
        {"removed: written anew", [](const std::string& file) { std::filesystem::remove(file); }, full},
        {"cut short by someone: written anew",
         [](const std::string& file) { std::filesystem::resize_file(file, 10); }, full},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = hyp_acquisition();
        const std::deque<hyp_data> arriving(d.records.begin(), d.records.end());
        const std::string file = path("live.dat");
        d.records.assign(arriving.begin(), arriving.begin() + 1);
        d.start_cont_saving(file);
        d.append_cont_saving();
        d.cont_stream.close();
        c.meanwhile(file);

        d.records.assign(arriving.begin(), arriving.end());
        d.resume_cont_saving(file);
        d.append_cont_saving();
        EXPECT_EQ(file_text(file), c.expected);
        EXPECT_EQ(d.cont_saved_count, 3u);
        // The saved byte count must match the file, since a later resume cuts back to it.
        EXPECT_EQ(d.cont_saved_bytes, std::filesystem::file_size(file)) << "where a later resume cuts back to";
    }
}

// Both the start and the resume fail on a full disk. A file holding only part of the header is
// then taken up by starting it again from the header.
TEST_F(TextWriterContinuous, ResumingAFileThatNeverGotItsHeaderStartsItAgain) {
    HYP_Data d = hyp_acquisition();
    EXPECT_EQ(failure_of([&] { d.start_cont_saving("/dev/full"); }),
              "Unable to write to the file being saved.  Is the disk full?");
    EXPECT_EQ(failure_of([&] { d.resume_cont_saving("/dev/full"); }),
              "Unable to write to the file being saved.  Is the disk full?");
    const std::string file = path("live.dat");
    std::ofstream(file) << "Brinmar Rel";  // what the full disk took
    d.resume_cont_saving(file);
    d.append_cont_saving();
    EXPECT_EQ(file_text(file), std::string(hyp_header) + hyp_line0 + hyp_line1 + hyp_line2);
}

}  // namespace
}  // namespace brinmar
