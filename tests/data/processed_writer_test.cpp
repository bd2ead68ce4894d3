/*
 * Tests the writer that turns an HYP_Data set into a processed text file, along with the
 * chlorophyll estimate and nearest-wavelength lookup it relies on. Each test builds a data set,
 * either by hand or through the fixture builders, and writes it into the writer_test folder with
 * write_processed, write_selected or save_processed. It then reads the file back with file_text
 * and lines_of and compares the whole text or chosen lines. The header reflects the loaded files,
 * the do_ flags, the temperature and salinity sources and the scattering method. Refusals come
 * back as message text through failure_of. save_processed refreshes corrected_records before
 * writing whenever chlorophyll is asked for, and chl_a reads only those copies.
 */
#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data/nearest_index.h"
#include "data_set_fixtures.h"
#include "writer_fixtures.h"

namespace brinmar {
namespace {

using testing::failure_of;
using testing::file_text;
using testing::lines_of;
using testing::record;

// Three channels per tube, a and c at different wavelengths so that a swap
// shows. The values exercise the data format (10 significant digits):
//   0.123456789012 -> 0.123456789, 12345.678901234 -> 12345.6789,
//   1e-7 -> 1e-07, 86400000.25 -> 86400000.25, 1.0 -> 1, 0.0 -> 0.
HYP_Data three_channel_cast(int kind = HYP_Data::hyp_kind) {
    HYP_Data d;
    // The kind decides the spacing before the column titles: hyp_kind gets two lines after the
    // wavelength count, while water_kind and flt_kind get one, as later tests check.
    d.kind = kind;
    // The written titles list every c channel before every a channel, so c412.0 appears first, as
    // "c412", ahead of a412.3.
    d.a_wl = {412.3, 555.1, 715.6};
    d.c_wl = {412.0, 554.7, 715.2};
    d.num_wl = 3;
    // Every builder in this file calls this only after a_wl and c_wl are set.
    d.assign_ts_coefficients();
    d.set_scat_ref(715);
    d.data_file = "cast7.dat";
    d.factory_temp = 20.6123456;  // 6 significant digits in the header: 20.6123
    d.const_temp = 21.26;         // one decimal: 21.3
    // Salinity is printed with one decimal, so this shows as "34.0 psu".
    d.const_saln = 34.0;
    d.records = {record(1000, {0.5, 0.3, 0.2}, {1.5, 1.0, 0.8}),
                 record(86400000.25, {0.123456789012, -0.0001, 1e-7}, {12345.678901234, 2.5e-12, 0.0})};
    return d;
}

using ProcessedWriter = testing::writer_test;

TEST_F(ProcessedWriter, NothingAppliedHyp) {
    // Only hyp_kind and the default parameter matter here; the third argument of write_processed
    // is false, so no chlorophyll column is asked for.
    HYP_Data d = three_channel_cast();
    // A CTD file was loaded but not merged: no CTD file named, no CTD columns.
    d.ctd_loaded = true;
    d.ctd_file.file_name = "ctd3.txt";
    // Each CTD row is time, pressure, salinity, temperature, as the merged tests show by reading
    // them back as temp, saln, pres.
    d.ctd_per_line.rows = {{0, 5.0, 33.0, 12.0}, {0, 6.0, 33.5, 11.0}};
    d.write_processed(path("out.txt"), true, false);
    // The five lines after the constant salinity line stay empty because no correction flag is
    // set. Every data line ends in a tab, and 1.0 and 0.0 are printed as "1" and "0".
    EXPECT_EQ(file_text(path("out.txt")),
              "Output of hyp/flt data\n"
              "Brinmar Release Candidate 1\n"
              "This file was created from the following files:\n"
              "HYP file: cast7.dat\n"
              "No CTD file used.\n"
              "No Water file used.\n"
              "\n"
              "\n"
              "Factory Calibration temperature: 20.6123\n"
              "\n"
              "Using constant temperature 21.3 degrees.\n"
              "Using constant salinity 34.0 psu.\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "3\t\t ; number of wavelengths\n"
              "\n"
              "\n"
              "Time(ms)\tc412\tc554.7\tc715.2\ta412.3\ta555.1\ta715.6\t\n"
              "1000\t1.5\t1\t0.8\t0.5\t0.3\t0.2\t\n"
              "86400000.25\t12345.6789\t2.5e-12\t0\t0.123456789\t-0.0001\t1e-07\t\n");
}

// Four channels, so that the chlorophyll line can name 650 and 676 nm.
HYP_Data everything_applied(int scat_method) {
    HYP_Data d;
    // Four wavelengths are used instead of three so that channels exist nearest 650, 676 and 715
    // nm for the ChlA line.
    d.kind = HYP_Data::hyp_kind;
    d.a_wl = {412.3, 650.4, 676.2, 715.6};
    d.c_wl = {412.0, 649.8, 676.0, 715.2};
    d.num_wl = 4;
    d.assign_ts_coefficients();
    // The a channel nearest 715 is 715.6, which is the wavelength the scattering header line
    // names.
    d.set_scat_ref(715);
    d.data_file = "cast7.dat";
    d.factory_temp = 20.6;
    d.records = {record(1000, {0.5, 0.3, 0.35, 0.2}, {1.5, 1.0, 1.1, 0.8}),
                 record(1250, {0.6, 0.4, 0.45, 0.3}, {1.6, 1.1, 1.2, 0.9})};
    // Loaded and merged are both needed: NothingAppliedHyp shows that loaded alone names no CTD
    // file and writes no CTD columns.
    d.ctd_loaded = d.ctd_merged = true;
    d.ctd_file.file_name = "ctd3.txt";
    d.ctd_per_line.rows = {{1000, 7.75, 33.25, 12.5}, {1250, 8.5, 33.5, 12.25}};
    d.water_loaded = true;
    d.water_file = "blank.wcf";
    d.water_a = {0.01, 0.02, 0.03, 0.04};
    d.water_c = {0.015, 0.025, 0.035, 0.045};
    // Differs from factory_temp, so the header prints this as its own Field Water Calibration line
    // (19.25).
    d.water_temp = 19.25;
    d.do_temp = d.do_saln = d.do_water = d.do_scat = true;
    // Source 2 means the CTD file, as the SourceLines cases show.
    d.temp_source = d.saln_source = 2;
    d.scat_method = scat_method;
    d.scat_skip_negative = true;
    // chl_a reads only corrected_records, so these copies must exist before write_processed is
    // asked for chlorophyll; without them it refuses (see Refusals).
    for (int i = 0; i < 2; ++i) d.corrected_records.push_back(d.correct_one_line(i));  // as Save does
    return d;
}

TEST_F(ProcessedWriter, EverythingAppliedHeaderNamesEachMethod) {
    struct {
        const char* name;
        int method;
        bool label_baseline;
        const char* line16;
        const char* line17;
    } cases[] = {
        {"baseline", 1, false, "Scattering correction by baseline subtraction applied at 715.6 nm",
         "Scattering corrections resulting in negative values not applied."},
        {"proportional", 2, false, "Scattering correction by proportional subtraction applied at 715.6 nm",
         "Scattering corrections resulting in negative values not applied."},
        {"proportional, whatever the label says", 2, true,
         "Scattering correction by proportional subtraction applied at 715.6 nm",
         "Scattering corrections resulting in negative values not applied."},
        {"percentage of b", 3, false, "Scattering correction by percentage of b subtraction applied at 715.6 nm",
         "Scattering corrections resulting in negative values not applied."},
        {"no method chosen: nothing applied, nothing claimed", 0, true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = everything_applied(c.method);
        // Case three keeps method 2 and sets the label flag; the header still says proportional,
        // so the text follows scat_method alone.
        d.scat_label_baseline = c.label_baseline;
        // The third argument is true here, so the ChlA line and the Chl_a column are written.
        d.write_processed(path("out.txt"), true, true);
        const std::vector<std::string> lines = lines_of(file_text(path("out.txt")));
        const std::vector<std::string> expected = {
            "Output of hyp/flt data",
            "Brinmar Release Candidate 1",
            "This file was created from the following files:",
            "HYP file: cast7.dat",
            "CTD file: ctd3.txt",
            "Water file: blank.wcf",
            "",
            "",
            "Factory Calibration temperature: 20.6",
            "Field Water Calibration temperature: 19.25",
            "Using CTD file for temperature.",
            "Using CTD file for salinity.",
            "Temperature correction applied.",
            "Salinity correction applied.",
            "Water file subtraction applied.",
            c.line16,
            c.line17,
            "4\t\t ; number of wavelengths",
            "Calculated ChlA by ( a(676.2) - a(650.4) ) / c(649.8)",
            "",
            "Time(ms)\tc412\tc649.8\tc676\tc715.2\ta412.3\ta650.4\ta676.2\ta715.6\ttemp\tsaln\tpres\tChl_a\t",
        };
        // 21 header lines plus one line for each of the two records gives 23.
        ASSERT_EQ(lines.size(), expected.size() + 2);
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
        // Time, 8 channels, temperature, salinity, pressure, chlorophyll.
        EXPECT_TRUE(lines[21].starts_with("1000\t")) << lines[21];
        // The CTD row for 1000 ms, {1000, 7.75, 33.25, 12.5}, is written as temperature 12.5,
        // salinity 33.25, pressure 7.75.
        EXPECT_NE(lines[21].find("\t12.5\t33.25\t7.75\t"), std::string::npos) << lines[21];
        EXPECT_NE(lines[22].find("\t12.25\t33.5\t8.5\t"), std::string::npos) << lines[22];
        // Time, 8 channels, 3 CTD values and Chl_a make 13 values, each followed by a tab, so each
        // line holds 13 tabs.
        for (const std::string& line : {lines[21], lines[22]})
            EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 13) << line;
    }
}

TEST_F(ProcessedWriter, SourceLines) {
    struct {
        const char* name;
        int temp_source, saln_source;
        const char* line11;
        const char* line12;
    } cases[] = {
        {"constant", 1, 1, "Using constant temperature 21.3 degrees.", "Using constant salinity 34.0 psu."},
        {"CTD file", 2, 2, "Using CTD file for temperature.", "Using CTD file for salinity."},
        {"onboard sensors", 3, 3, "Using onboard sensors for temperature.", "Using onboard sensors for salinity."},
        {"fitted", 4, 4, "Using fitted temperature.", "Using fitted salinity."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = three_channel_cast();
        // With no records, the file holds only the 21 header lines of a hyp_kind set.
        d.records.clear();
        d.temp_source = c.temp_source;
        d.saln_source = c.saln_source;
        d.write_processed(path("out.txt"), false, false);
        const std::vector<std::string> lines = lines_of(file_text(path("out.txt")));
        ASSERT_EQ(lines.size(), 21u);
        // lines[10] and lines[11] are the file's 11th and 12th lines, the temperature and salinity
        // source lines.
        EXPECT_EQ(lines[10], c.line11);
        EXPECT_EQ(lines[11], c.line12);
    }
}

TEST_F(ProcessedWriter, UnknownSourceStopsAfterTheLinesBeforeIt) {
    struct {
        const char* name;
        int temp_source, saln_source;
        const char* text;
        std::size_t lines_written;
    } cases[] = {
        {"temperature", 0, 1, "Temperature source not recognized.", 10},
        {"salinity", 1, 5, "Salinity source not recognized.", 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = three_channel_cast();
        d.temp_source = c.temp_source;
        d.saln_source = c.saln_source;
        EXPECT_EQ(failure_of([&] { d.write_processed(path("out.txt"), false, false); }), c.text);
        // The refusal leaves a partial file behind, holding every line before the unknown source.
        EXPECT_EQ(lines_of(file_text(path("out.txt"))).size(), c.lines_written);
    }
}

TEST_F(ProcessedWriter, MergedCtdColumnsAndCorrectedValues) {
    HYP_Data d = three_channel_cast();
    // One record, at 1000 ms, matches the single CTD row below.
    d.records.pop_back();
    d.factory_temp = d.water_temp = 20.5;  // the blank is subtracted as it is
    d.do_water = d.water_loaded = true;
    d.water_file = "blank.wcf";
    d.water_a = {0.125, 0.25, 0.0625};
    d.water_c = {0.25, 0.5, 0.125};
    d.ctd_loaded = d.ctd_merged = true;
    d.ctd_file.file_name = "ctd3.txt";
    d.ctd_per_line.rows = {{1000, 7.75, 33.25, 12.5}};
    // No corrected_records are prepared here, yet the output values are corrected, so
    // write_processed corrects each line itself when no chlorophyll is asked for.
    d.write_processed(path("out.txt"), true, false);
    // a: 0.5 - 0.125, 0.3 - 0.25, 0.2 - 0.0625; c: 1.5 - 0.25, 1.0 - 0.5, 0.8 - 0.125.
    EXPECT_EQ(file_text(path("out.txt")),
              "Output of hyp/flt data\n"
              "Brinmar Release Candidate 1\n"
              "This file was created from the following files:\n"
              "HYP file: cast7.dat\n"
              "CTD file: ctd3.txt\n"
              "Water file: blank.wcf\n"
              "\n"
              "\n"
              "Factory Calibration temperature: 20.5\n"
              "Field Water Calibration temperature: 20.5\n"
              "Using constant temperature 21.3 degrees.\n"
              "Using constant salinity 34.0 psu.\n"
              "\n"
              "\n"
              "Water file subtraction applied.\n"
              "\n"
              "\n"
              "3\t\t ; number of wavelengths\n"
              "\n"
              "\n"
              "Time(ms)\tc412\tc554.7\tc715.2\ta412.3\ta555.1\ta715.6\ttemp\tsaln\tpres\t\n"
              "1000\t1.25\t0.5\t0.675\t0.375\t0.05\t0.1375\t12.5\t33.25\t7.75\t\n");
}

// Only continuous-spectrum data get the empty line before the titles; the
// titles name every column, the time first, whatever the kind.
TEST_F(ProcessedWriter, OtherKindsHaveNoLineBeforeTheTitlesButTitleTheTime) {
    // water_kind differs from hyp_kind only in the layout checked here.
    HYP_Data d = three_channel_cast(HYP_Data::water_kind);
    d.records.pop_back();
    d.write_processed(path("out.txt"), false, false);
    const std::vector<std::string> lines = lines_of(file_text(path("out.txt")));
    // One record and 20 header lines give 21: one line fewer than hyp_kind.
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[17], "3\t\t ; number of wavelengths");
    EXPECT_EQ(lines[18], "");
    EXPECT_EQ(lines[19], "Time(ms)\tc412\tc554.7\tc715.2\ta412.3\ta555.1\ta715.6\t");
    EXPECT_EQ(lines[20], "1000\t1.5\t1\t0.8\t0.5\t0.3\t0.2\t");
}

// Processed values carry the corrections their own header named: a new
// header could only claim them again ("Temperature correction applied."
// over unchanged values) or hide them. Neither file is written.
TEST_F(ProcessedWriter, ProcessedDataAreNotWrittenAsProcessedAgain) {
    HYP_Data d = three_channel_cast(HYP_Data::processed_kind);
    d.is_processed = true;
    d.do_temp = true;
    // Both writers are tried in turn, and each must refuse before the output file is created.
    for (const auto& write : {std::function<void()>([&] { d.write_processed(path("out.txt"), true, false); }),
                              std::function<void()>([&] { d.write_selected(path("out.txt"), {0}); })}) {
        EXPECT_EQ(failure_of(write),
                  "This data set holds processed data: its values already carry the corrections its file's header "
                  "names, so it is not written as processed again.  Open the instrument data file it came from to "
                  "process it anew.");
        // The file's absence shows that the refusal comes before any opening of the file.
        EXPECT_FALSE(std::filesystem::exists(path("out.txt")));
    }
}

TEST_F(ProcessedWriter, NineChannelInWavelengthOrder) {
    HYP_Data d = testing::data_set_with({412, 440, 488, 510, 532, 555, 650, 676, 715}, HYP_Data::flt_kind);
    d.data_file = "flt.dat";
    d.factory_temp = 19.4;
    // The instrument sends a676 a412 a440 c715 a488 c412 a510 c440 a532 c488
    // a555 c510 a650 c532 a715 c555 c650 c676; the processed file ignores it.
    d.column_kinds = {1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0};
    d.a_order = {1, 2, 3, 4, 5, 6, 7, 0, 8};
    d.c_order = {1, 2, 3, 4, 5, 6, 7, 8, 0};
    d.records = {record(500, {0.412, 0.44, 0.488, 0.51, 0.532, 0.555, 0.65, 0.676, 0.715},
                        {4.12, 4.4, 4.88, 5.1, 5.32, 5.55, 6.5, 6.76, 7.15})};
    const std::deque<char> kinds_before = d.column_kinds;
    // The records hold their values in wavelength order, and the writer keeps that order rather
    // than the instrument's.
    d.write_processed(path("out.txt"), false, false);
    // const_temp and const_saln are left unset, so the constant lines read 0.0. flt_kind has one
    // empty line between the count and the titles.
    EXPECT_EQ(file_text(path("out.txt")),
              "Output of hyp/flt data\n"
              "Brinmar Release Candidate 1\n"
              "This file was created from the following files:\n"
              "HYP file: flt.dat\n"
              "No CTD file used.\n"
              "No Water file used.\n"
              "\n"
              "\n"
              "Factory Calibration temperature: 19.4\n"
              "\n"
              "Using constant temperature 0.0 degrees.\n"
              "Using constant salinity 0.0 psu.\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "9\t\t ; number of wavelengths\n"
              "\n"
              "Time(ms)\tc412\tc440\tc488\tc510\tc532\tc555\tc650\tc676\tc715\t"
              "a412\ta440\ta488\ta510\ta532\ta555\ta650\ta676\ta715\t\n"
              "500\t4.12\t4.4\t4.88\t5.1\t5.32\t5.55\t6.5\t6.76\t7.15\t"
              "0.412\t0.44\t0.488\t0.51\t0.532\t0.555\t0.65\t0.676\t0.715\t\n");
    // Later instrument-style files still need the instrument's order.
    EXPECT_EQ(d.column_kinds, kinds_before);
}

TEST_F(ProcessedWriter, NumbersIgnoreTheProgramLocale) {
    // The locale object stays alive to the end of the test, so the write happens under a comma
    // decimal separator.
    const testing::comma_decimal_locale comma;
    HYP_Data d = three_channel_cast();
    d.write_processed(path("out.txt"), false, false);
    const std::vector<std::string> lines = lines_of(file_text(path("out.txt")));
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[8], "Factory Calibration temperature: 20.6123");
    EXPECT_EQ(lines[10], "Using constant temperature 21.3 degrees.");
    EXPECT_EQ(lines[20], "Time(ms)\tc412\tc554.7\tc715.2\ta412.3\ta555.1\ta715.6\t");
    // The decimal points and exponent forms here match NothingAppliedHyp, unaffected by the
    // locale.
    EXPECT_EQ(lines[22], "86400000.25\t12345.6789\t2.5e-12\t0\t0.123456789\t-0.0001\t1e-07\t");
}

TEST_F(ProcessedWriter, ReportsProgress) {
    std::vector<std::string> progress;
    // The helper appends each progress message to the vector, which lets the test read the
    // messages back.
    HYP_Data d(std::make_unique<testing::recording_helper>(progress));
    d.kind = HYP_Data::hyp_kind;
    d.a_wl = d.c_wl = {412.0};
    d.assign_ts_coefficients();
    d.records = {record(0, {0.1}, {0.2}), record(250, {0.1}, {0.2})};
    d.write_processed(path("out.txt"), false, false);
    EXPECT_EQ(progress, (std::vector<std::string>{"Writing headers...", "Writing line 0", "Writing line 1",
                                                  "Finished writing output to " + path("out.txt")}));
    // The last progress message is also left in status_text.
    EXPECT_EQ(d.status_text, "Finished writing output to " + path("out.txt"));
}

TEST_F(ProcessedWriter, EachLineReportsThePartWritten) {
    std::vector<std::string> progress;
    std::vector<double> fractions;
    // The second pointer also collects the fraction passed with each message.
    HYP_Data d(std::make_unique<testing::recording_helper>(progress, &fractions));
    d.kind = HYP_Data::hyp_kind;
    d.a_wl = d.c_wl = {412.0};
    d.assign_ts_coefficients();
    d.records = {record(0, {0.1}, {0.2}), record(250, {0.1}, {0.2}), record(500, {0.1}, {0.2}),
                 record(750, {0.1}, {0.2})};
    d.write_processed(path("out.txt"), false, false);
    EXPECT_EQ(progress, (std::vector<std::string>{"Writing headers...", "Writing line 0", "Writing line 1",
                                                  "Writing line 2", "Writing line 3",
                                                  "Finished writing output to " + path("out.txt")}));
    // Lines written of four; the header and the end say no part.
    EXPECT_EQ(fractions, (std::vector<double>{-1.0, 0.25, 0.5, 0.75, 1.0, -1.0}));

    // The listed lines only: the part is of the list.
    progress.clear();
    fractions.clear();
    d.write_selected(path("some.txt"), {1, 3});
    // Two listed lines give 1/2 and 2/2, so the fraction counts list positions, not record
    // indices. The first fraction is 0.5, with no -1 before it.
    EXPECT_EQ(fractions, (std::vector<double>{0.5, 1.0, -1.0}));
}

// One record at wavelengths whose nearest to 650, 676 and 715 nm are
// channels 1, 2 and 3; the chlorophyll estimate (a(676) - a(650)) / c(650)
// is 0.5 / 2 = 0.25 as stored. The blank (taken at the factory temperature,
// so that no temperature term joins it) lowers a(650) by 0.125, a(676) by
// 0.25 and c(650) by 1: (0.5 - 0.125) / 1 = 0.375 with the blank applied.
HYP_Data chlorophyll_cast() {
    // The default kind is used. a(715) = 0.0 is below a(650), so the zero rule tested in
    // ZeroRuleAndFormula does not apply.
    HYP_Data d = testing::data_set_with({412.0, 650.0, 676.0, 715.0});
    d.data_file = "cast9.dat";
    d.factory_temp = 20.0;
    d.records = {record(0, {0.6, 0.25, 0.75, 0.0}, {1.0, 2.0, 3.0, 4.0})};
    d.water_loaded = true;
    d.water_file = "blank.wcf";
    d.water_a = {0.0, 0.125, 0.25, 0.0};
    d.water_c = {0.0, 1.0, 0.0, 0.0};
    d.water_temp = 20.0;
    return d;
}

// The estimate, the last value of the file's last line.
std::string chlorophyll_written(const std::string& file) {
    const std::vector<std::string> lines = lines_of(file_text(file));
    const std::string& last = lines.back();
    const std::size_t end = last.size() - 1;  // the line ends in a tab
    return last.substr(last.rfind('\t', end - 1) + 1, end - last.rfind('\t', end - 1) - 1);
}

TEST_F(ProcessedWriter, SaveWithChlorophyllEstimatesFromTheRecordsAsCorrectedNow) {
    HYP_Data d = chlorophyll_cast();
    // do_water is false, so the corrected copy equals the record, and (0.75 - 0.25) / 2 = 0.25.
    d.save_processed(path("first.dat"), true, true);
    EXPECT_EQ(chlorophyll_written(path("first.dat")), "0.25");
    EXPECT_EQ(d.corrected_records.size(), 1u);

    d.do_water = true;
    // With do_water now true, the copies are rebuilt: (0.5 - 0.125) / (2 - 1) = 0.375.
    d.save_processed(path("second.dat"), true, true);
    EXPECT_EQ(chlorophyll_written(path("second.dat")), "0.375") << "the copy made for the first save is stale";
    EXPECT_EQ(d.corrected_records.size(), 1u) << "replaced, not appended";

    // A save without the estimate reads no copy and keeps none.
    d.save_processed(path("third.dat"), true, false);
    // A save without the estimate empties corrected_records.
    EXPECT_TRUE(d.corrected_records.empty());
    // Water subtraction still applies: c is 1, 2 - 1, 3, 4 and a is 0.6, 0.25 - 0.125, 0.75 -
    // 0.25, 0. No Chl_a value follows.
    EXPECT_EQ(lines_of(file_text(path("third.dat"))).back(), "0\t1\t1\t3\t4\t0.6\t0.125\t0.5\t0\t");
}

TEST_F(ProcessedWriter, SaveWithChlorophyllReportsTheCorrectedCopies) {
    std::vector<std::string> progress;
    std::vector<double> fractions;
    HYP_Data d(std::make_unique<testing::recording_helper>(progress, &fractions));
    d.kind = HYP_Data::hyp_kind;
    d.a_wl = d.c_wl = {650.0, 676.0, 715.0};
    d.assign_ts_coefficients();
    // Reported on the first, every thousandth and the last.
    for (int i = 0; i < 2001; ++i) d.records.push_back(record(250.0 * i, {0.1, 0.2, 0.0}, {1, 1, 1}));
    // Every line is corrected before any header is written, so the Correcting messages come first.
    d.save_processed(path("out.txt"), false, true);
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(progress.begin(), progress.begin() + 4),
              (std::vector<std::string>{"Correcting line 0", "Correcting line 1000", "Correcting line 2000",
                                        "Writing headers..."}));
    EXPECT_EQ(std::vector<double>(fractions.begin(), fractions.begin() + 3),
              (std::vector<double>{1.0 / 2001.0, 1001.0 / 2001.0, 1.0}));
}

TEST_F(ProcessedWriter, Refusals) {
    struct {
        const char* name;
        std::function<std::string(ProcessedWriter&)> target;
        std::function<void(HYP_Data&)> set_up;
        bool with_chl;
        const char* text;
    } cases[] = {
        {"folder does not exist", [](ProcessedWriter& t) { return t.unwritable_path(); }, [](HYP_Data&) {}, false,
         "Unable to open file for saving.  Is this file opened in another program?"},
        {"a folder in the way", [](ProcessedWriter& t) { return t.path(""); }, [](HYP_Data&) {}, false,
         "Unable to open file for saving.  Is this file opened in another program?"},
        {"chlorophyll before the corrected copies exist",
         [](ProcessedWriter& t) { return t.path("out.txt"); },
         [](HYP_Data& d) {
             // The wavelengths are replaced for this case only. The chlorophyll refusal comes from
             // the empty corrected_records left by three_channel_cast.
             d.a_wl = {650.0, 676.0, 715.0};
             d.c_wl = {650.0, 676.0, 715.0};
         },
         true, "Line 0 has no corrected copy to estimate chlorophyll from.  Save the corrected data first."},
        {"correction refused", [](ProcessedWriter& t) { return t.path("out.txt"); },
         [](HYP_Data& d) { d.temp_source = 2; }, false, "CTD data not merged"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = three_channel_cast();
        c.set_up(d);
        // The target is built inside the lambda, so each case names its own path from the fixture.
        EXPECT_EQ(failure_of([&] { d.write_processed(c.target(*this), false, c.with_chl); }), c.text);
    }
}

TEST(ProcessedWriterChlA, ZeroRuleAndFormula) {
    // Channels nearest 650, 676 and 715 nm: a 650.4, 676.2, 715.6; c 649.8.
    struct {
        const char* name;
        std::vector<double> a;  // 412.3, 650.4, 676.2, 715.6
        double expected;
    } cases[] = {
        {"a(715) well above a(650): 0", {0.6, 0.25, 0.75, 0.5}, 0.0},
        {"a(715) 0.0011 above a(650): 0", {0.6, 0.25, 0.75, 0.2511}, 0.0},
        {"a(715) 0.0009 above a(650): (0.75 - 0.25) / 2", {0.6, 0.25, 0.75, 0.2509}, 0.25},
        {"a(715) below a(650): (0.75 - 0.25) / 2", {0.6, 0.25, 0.75, 0.2}, 0.25},
        {"negative difference: (0.125 - 0.25) / 2", {0.6, 0.25, 0.125, 0.0}, -0.0625},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d;
        d.a_wl = {412.3, 650.4, 676.2, 715.6};
        d.c_wl = {412.0, 649.8, 676.0, 715.2};
        // The stored record differs: the estimate reads the corrected copy.
        d.records = {record(0, {9, 9, 9, 9}, {9, 9, 9, 9})};
        d.corrected_records = {record(0, c.a, {1.0, 2.0, 3.0, 4.0})};
        EXPECT_DOUBLE_EQ(d.chl_a(0), c.expected);
    }
}

TEST(ProcessedWriterChlA, LineWithoutCorrectedCopy) {
    HYP_Data d;
    d.a_wl = d.c_wl = {650.0, 676.0, 715.0};
    d.corrected_records = {record(0, {0.1, 0.2, 0.3}, {1, 1, 1})};
    for (const int line : {1, -1}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(failure_of([&] { d.chl_a(line); }),
                  "Line " + std::to_string(line) +
                      " has no corrected copy to estimate chlorophyll from.  Save the corrected data first.");
    }
}

TEST(NearestIndex, FirstOfTheNearest) {
    struct {
        const char* name;
        std::deque<double> list;
        double value;
        int expected;
    } cases[] = {
        {"empty list", {}, 650.0, 0},
        {"exact", {400.0, 500.0, 600.0}, 500.0, 1},
        {"nearer to the later", {400.0, 500.0, 600.0}, 560.0, 2},
        {"below every entry", {400.0, 500.0}, 10.0, 0},
        {"above every entry", {400.0, 500.0}, 9000.0, 1},
        {"tie keeps the lower index", {640.0, 660.0}, 650.0, 0},
        {"tie in an unsorted list", {700.0, 400.0, 650.25, 650.75}, 650.5, 2},
        {"repeated entry keeps the first", {500.0, 600.0, 600.0}, 600.0, 1},
        {"one entry", {715.0}, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nearest_index(c.value, c.list), c.expected);
    }
}

}  // namespace
}  // namespace brinmar
