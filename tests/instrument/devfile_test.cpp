/*
 * Tests devfile's reading of two device-file layouts. The continuous-spectrum layout is tagged
 * HYP, with a C and an A wavelength, two offsets and per-bin c and a values on each channel line.
 * The nine-channel layout is tagged FLT, with separate a and c lines that parse sorts by
 * wavelength. It also tests temp_adjustment, which looks a value up across the temperature bins,
 * and device_file_model, which tells the layout from the first line. The devfile_files fixture
 * gives each test its own temporary directory; helpers build line lists whose values show where
 * they came from, write them and parse them, and failure_text turns a thrown failure into its
 * message so tables of cases compare exact texts.
 */
#include "instrument/devfile.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <deque>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "instrument/failure.h"

namespace brinmar {
namespace {

namespace fs = std::filesystem;

// The messages parse throws. The two unexpected-error texts differ only in the final period, which
// tells a refusal in the continuous-spectrum layout from one in the nine-channel layout.
constexpr const char* unable_to_open_text = "Unable to open device file";
constexpr const char* not_open_text = "Unable to open devfile.";
constexpr const char* not_a_devfile_text = "This file does not seem to be an FLT or HYP devfile.";
constexpr const char* bins_text = "Number of temperature bins misidentified in devfile.";
constexpr const char* hyp_error_text = "Unexpected error in devfile.";
constexpr const char* flt_error_text = "Unexpected error in devfile";
// The value device_file_model returns for a file it does not recognise, as the model tests expect.
constexpr int unknown_model = 9999999;

// Each test gets a directory of its own under the system's temporary directory.
class devfile_files : public ::testing::Test {
protected:
    // The directory name joins suite, test and a random number, so repeated and parallel runs of
    // the same test do not share files.
    devfile_files() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / (std::string("brinmar_") + info->test_suite_name() + "_" + info->name() +
                                            "_" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~devfile_files() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // path("") yields the directory itself with a trailing separator, which the unreadable-path
    // cases hand to parse as a file.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Binary mode writes CR, LF and NUL bytes exactly as given. A later write with the same name
    // replaces the file, which the case loops rely on.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string file = path(name);
        std::ofstream out(file, std::ios::binary);
        out << bytes;
        EXPECT_TRUE(out.good()) << file;
        return file;
    }

private:
    fs::path dir_;
};

using DevfileParse = devfile_files;
using DevfileTokens = devfile_files;
using DevfileNineChannel = devfile_files;
using DevfileTempAdjustment = devfile_files;
using DevfileFailure = devfile_files;
using DevfileRobustness = devfile_files;
using DevfileModel = devfile_files;
using DevfileExamples = devfile_files;

// Every line, the last included, gets line_end, so joined({"a", "b"}) is "a\nb\n".
std::string joined(const std::vector<std::string>& lines, const std::string& line_end = "\n") {
    std::string text;
    for (const auto& line : lines) text += line + line_end;
    return text;
}

// Takes the lines by value and replaces one; at throws on an index past the end.
std::vector<std::string> with_line(std::vector<std::string> lines, std::size_t index, const std::string& text) {
    lines.at(index) = text;
    return lines;
}

// A small continuous-spectrum file: three channels, two bins. The c block of
// channel k is {4k+1, 4k+2} and its a block {4k+3, 4k+4}, so every value says
// where it came from. Index = line number - 1.
std::vector<std::string> hyp_lines() {
    // Index 0 is the tag, 1 the serial in hex, 2 a header number, 3 the factory temperature text,
    // 4 a pair of numbers, 5 the baud rate, 6 the path length, 7 the channel count, 8 the bin
    // count and 9 the bins. One line per channel follows, then two lines kept as text. A channel
    // line holds the C and A wavelengths, a kept field, the c and a offsets, then one c value per
    // bin and one a value per bin; empty fields between tabs are skipped.
    return {
        "HYP\ttest meter",
        "0x53000086\t; serial",
        "7",
        "tcal: 20.6 C, ical: 20.8 C.",
        "1.5\t2.5",
        "115200\t; baud",
        "0.25\t; path length",
        "3",
        "2",
        "10\t20",
        "C400.0\tA400.5\t1\t0.1\t0.2\t\t1\t2\t\t3\t4",
        "C410.0\tA410.5\t2\t0.3\t0.4\t\t5\t6\t\t7\t8\t; comment",
        "C420.0\tA420.5\t3\t0.5\t0.6\t\t9\t10\t\t11\t12",
        "; after 1",
        "; after 2",
    };
}
// Indexes into hyp_lines of the bin count, the bin line and the first channel line.
constexpr std::size_t hyp_bin_count_index = 8;
constexpr std::size_t hyp_bins_index = 9;
constexpr std::size_t hyp_first_channel_index = 10;

// One nine-channel line: its letter and its wavelength.
struct flt_channel {
    char letter;
    int wavelength_nm;
};

// File order: a676 before the other a lines, c715 first of the c lines, the
// two kinds interleaved.
constexpr std::array<flt_channel, 18> flt_file_order{{
    {'a', 676}, {'a', 412}, {'a', 440}, {'c', 715}, {'a', 488}, {'c', 412},
    {'a', 510}, {'c', 440}, {'a', 532}, {'c', 488}, {'a', 555}, {'c', 510},
    {'a', 650}, {'c', 532}, {'a', 715}, {'c', 555}, {'c', 650}, {'c', 676},
}};
// The a and c lines cover the same nine wavelengths, so after the sort both wavelength lists equal
// this one.
constexpr std::array<double, 9> flt_sorted_nm{412, 440, 488, 510, 532, 555, 650, 676, 715};

// An a line for w nm has offset 0.w and bin values w.1, w.2, ...; a c line
// has offset 1.w and the values negated.
std::string flt_channel_line(char letter, int wavelength_nm, int bins) {
    // Example: flt_channel_line('c', 412, 2) gives "c412\tkept\t1.412\t-412.1\t-412.2".
    const bool is_a = letter == 'a' || letter == 'A';
    const std::string nm = std::to_string(wavelength_nm);
    std::string line = letter + nm + "\tkept\t" + (is_a ? "0." : "1.") + nm;
    for (int j = 0; j < bins; ++j) line += "\t" + std::string(is_a ? "" : "-") + nm + "." + std::to_string(j + 1);
    return line;
}

double flt_offset(bool is_a, double nm) { return (is_a ? 0.0 : 1.0) + nm / 1000.0; }
double flt_value(bool is_a, double nm, int bin) { return (is_a ? 1.0 : -1.0) * (nm + (bin + 1) / 10.0); }

std::vector<std::string> flt_lines(int bins) {
    // The nine-channel header has no channel count: the bin count sits at index 7, the bins at 8
    // and the 18 channel lines from 9, 29 lines in all.
    std::vector<std::string> lines{
        "FLT\ttest meter", "217\t; serial", "5", "tcal: 19.5 C", "0.5\t1.0", "19200", "0.25", std::to_string(bins),
    };
    std::string bin_line;
    // Bins 10, 20, and so on, each after a tab, so the bin line starts with one.
    for (int j = 0; j < bins; ++j) bin_line += "\t" + std::to_string(10 * (j + 1));
    lines.push_back(bin_line);
    for (const auto& channel : flt_file_order) {
        lines.push_back(flt_channel_line(channel.letter, channel.wavelength_nm, bins));
    }
    lines.push_back("; after 1");
    lines.push_back("; after 2");
    return lines;
}
constexpr std::size_t flt_first_channel_index = 9;

// The text parse fails with, or "" when it succeeds.
std::string failure_text(const std::string& path) {
    // Only failure is caught; any other exception leaves the helper and fails the test.
    devfile dev;
    try {
        dev.parse(path);
    } catch (const failure& error) {
        return error.what();
    }
    return "";
}

// Lets a failure escape, so a case expected to parse fails the test if it does not.
devfile parsed(const std::string& path) {
    devfile dev;
    dev.parse(path);
    return dev;
}

TEST_F(DevfileParse, ContinuousSpectrumFileFillsEveryMember) {
    const std::string file = write("hyp.dev", joined(hyp_lines()));
    const devfile dev = parsed(file);

    // parse sets model 0 for the HYP tag; the nine-channel tests expect 1 for FLT.
    EXPECT_EQ(dev.model, 0);
    EXPECT_EQ(dev.model_name, "HYP");
    EXPECT_EQ(dev.serial, 134);  // 0x86
    EXPECT_EQ(dev.header_number, 7);
    EXPECT_FLOAT_EQ(dev.factory_temp, 20.6f);
    EXPECT_FALSE(dev.factory_temp_missing);
    EXPECT_FLOAT_EQ(dev.header_pair[0], 1.5f);
    EXPECT_FLOAT_EQ(dev.header_pair[1], 2.5f);
    EXPECT_EQ(dev.baud_rate, 115200);
    EXPECT_DOUBLE_EQ(dev.path_length, 0.25);
    EXPECT_EQ(dev.num_tempbins, 2u);
    EXPECT_EQ(dev.temp_bins, (std::vector<double>{10, 20}));
    EXPECT_EQ(dev.c_wl, (std::vector<double>{400.0, 410.0, 420.0}));
    EXPECT_EQ(dev.a_wl, (std::vector<double>{400.5, 410.5, 420.5}));
    EXPECT_EQ(dev.c_offsets, (std::vector<double>{0.1, 0.3, 0.5}));
    EXPECT_EQ(dev.a_offsets, (std::vector<double>{0.2, 0.4, 0.6}));
    // The adjustment lists run channel by channel, both bins of a channel together.
    EXPECT_EQ(dev.temp_adjustments_c, (std::vector<double>{1, 2, 5, 6, 9, 10}));
    EXPECT_EQ(dev.temp_adjustments_a, (std::vector<double>{3, 4, 7, 8, 11, 12}));
    EXPECT_EQ(dev.lines, hyp_lines());
    EXPECT_EQ(dev.file_path, file);
    // Members filled only by the nine-channel layout stay empty.
    EXPECT_TRUE(dev.a_order.empty());
    EXPECT_TRUE(dev.c_order.empty());
    EXPECT_TRUE(dev.column_kinds.empty());
    EXPECT_TRUE(dev.flt_a_wl.empty());
    EXPECT_TRUE(dev.flt_adjust_c.empty());
}

// dev.lines holds the lines without the CR, so they equal those of the LF version.
TEST_F(DevfileParse, CrLfLineEndsReadLikeLf) {
    const devfile dev = parsed(write("crlf.dev", joined(hyp_lines(), "\r\n")));

    EXPECT_EQ(dev.lines, hyp_lines());
    EXPECT_EQ(dev.model_name, "HYP");
    EXPECT_EQ(dev.serial, 134);
    EXPECT_DOUBLE_EQ(dev.path_length, 0.25);
    EXPECT_EQ(dev.temp_adjustments_a, (std::vector<double>{3, 4, 7, 8, 11, 12}));
}

// A HYP serial is read in hex, with or without 0x, and lowered by 0x53000000 into a signed 32-bit
// value, so 0x52FFFFFF gives -1. A FLT serial is decimal, and a leading zero does not switch it to
// octal.
TEST_F(DevfileParse, SerialNumberByModel) {
    struct serial_case {
        const char* name;
        bool hyp;
        const char* line;
        std::int32_t serial;
    };
    const serial_case cases[] = {
        {"hex with 0x", true, "0x53000086", 134},
        {"hex without 0x", true, "53000086", 134},
        {"upper-case 0X, comment", true, "0X53000086\t; serial", 134},
        {"leading blanks", true, "  0x530001dd", 477},  // 0x1DD
        {"model byte alone", true, "0x53000000", 0},
        {"below the model byte wraps", true, "0x52FFFFFF", -1},
        {"decimal", false, "217", 217},
        {"decimal with comment", false, "217\t; serial", 217},
        {"decimal leading zero is not octal", false, "0217", 217},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = c.hyp ? hyp_lines() : flt_lines(2);
        lines[1] = c.line;
        EXPECT_EQ(parsed(write("serial.dev", joined(lines))).serial, c.serial);
    }
}

// Each case changes one line of hyp_lines, so the other fields keep their base values: header
// number 7, pair 1.5 and 2.5, baud 115200, path length 0.25. The header number reads like %i,
// taking 0x as hex and a leading 0 as octal. The pair may be split by blanks or tabs, and text
// after a number is ignored.
TEST_F(DevfileParse, HeaderNumbersFollowScanfRules) {
    struct header_case {
        const char* name;
        std::size_t index;
        const char* line;
        std::int32_t header_number;
        std::array<float, 2> header_pair;
        std::int32_t baud_rate;
        double path_length;
    };
    const header_case cases[] = {
        {"%i decimal", 2, "12\tcomment", 12, {1.5f, 2.5f}, 115200, 0.25},
        {"%i hexadecimal", 2, "0x1F", 31, {1.5f, 2.5f}, 115200, 0.25},
        {"%i octal", 2, "010", 8, {1.5f, 2.5f}, 115200, 0.25},
        {"%i negative", 2, " -3", -3, {1.5f, 2.5f}, 115200, 0.25},
        {"pair split by a blank", 4, "1 2", 7, {1.0f, 2.0f}, 115200, 0.25},
        {"pair with signs and comment", 4, "+1.5\t-2.5\t; pair", 7, {1.5f, -2.5f}, 115200, 0.25},
        {"pair with exponents, double tab", 4, " 1e1\t\t2E-1", 7, {10.0f, 0.2f}, 115200, 0.25},
        {"baud with text after it", 5, "  9600 baud", 7, {1.5f, 2.5f}, 9600, 0.25},
        {"path length with exponent", 6, "2.5e-1\t; m", 7, {1.5f, 2.5f}, 115200, 0.25},
        {"path length with plus, no leading digit", 6, "+.1", 7, {1.5f, 2.5f}, 115200, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const devfile dev = parsed(write("header.dev", joined(with_line(hyp_lines(), c.index, c.line))));
        EXPECT_EQ(dev.header_number, c.header_number);
        EXPECT_FLOAT_EQ(dev.header_pair[0], c.header_pair[0]);
        EXPECT_FLOAT_EQ(dev.header_pair[1], c.header_pair[1]);
        EXPECT_EQ(dev.baud_rate, c.baud_rate);
        EXPECT_DOUBLE_EQ(dev.path_length, c.path_length);
    }
}

// The line's first word is skipped and the next token read as a number. "tcal:20.6" is a single
// word, leaving nothing to read, so the temperature stays 0 and is flagged missing.
TEST_F(DevfileParse, FactoryTemperatureFollowsTheFirstWord) {
    struct temp_case {
        const char* name;
        const char* line;
        float factory_temp;
        bool missing;
    };
    const temp_case cases[] = {
        {"word, number, comment", "tcal: 20.6 C, ical: 20.8 C.", 20.6f, false},
        {"word and tab", "tcal:\t21.25", 21.25f, false},
        {"leading blanks and plus", "  tcal: +19.5 C", 19.5f, false},
        {"negative", "tcal: -1.5", -1.5f, false},
        {"bare number is the skipped word", "20.6", 0.0f, true},
        {"word glued to number", "tcal:20.6 C", 0.0f, true},
        {"word without number", "tcal: unknown", 0.0f, true},
        {"empty line", "", 0.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const devfile dev = parsed(write("temp.dev", joined(with_line(hyp_lines(), 3, c.line))));
        EXPECT_FLOAT_EQ(dev.factory_temp, c.factory_temp);
        EXPECT_EQ(dev.factory_temp_missing, c.missing);
        // The parse goes on past a missing temperature.
        EXPECT_EQ(dev.baud_rate, 115200);
        EXPECT_EQ(dev.c_wl.size(), 3u);
    }
}

// The bin count decides how many tokens are read. The first token ends at a blank or a tab, later
// ones only at tabs, and each is converted like atof, so " 20 C" gives 20, "30x" gives 30 and "x"
// gives 0. Tokens past the count are ignored.
TEST_F(DevfileParse, BinLineReadsExactlyTheCountedTokens) {
    struct bin_case {
        const char* name;
        const char* count;
        const char* line;
        std::vector<double> bins;
    };
    // Channel lines below carry three c and three a values, enough for every count.
    const bin_case cases[] = {
        {"leading tab", "2", "\t10\t20", {10, 20}},
        {"double tabs and trailing comment", "2", "10\t\t20\t; bins", {10, 20}},
        {"more tokens than bins", "2", "10\t20\t30\t40", {10, 20}},
        {"first token ends at a blank", "2", " 10 20", {10, 20}},
        {"later tokens keep blanks", "3", "10\t 20 C\t30x", {10, 20, 30}},
        {"unreadable token is zero", "2", "x\t20", {0, 20}},
        {"single bin", "1", "15.5", {15.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = hyp_lines();
        lines[hyp_bin_count_index] = c.count;
        lines[hyp_bins_index] = c.line;
        // After the offsets, the first count values are the c values and the next count the a
        // values; with two bins that is c 1, 2 and a 3, 4.
        lines[10] = "C400\tA400.5\t1\t0.1\t0.2\t1\t2\t3\t4\t5\t6";
        lines[11] = "C410\tA410.5\t1\t0.1\t0.2\t1\t2\t3\t4\t5\t6";
        lines[12] = "C420\tA420.5\t1\t0.1\t0.2\t1\t2\t3\t4\t5\t6";
        const devfile dev = parsed(write("bins.dev", joined(lines)));
        EXPECT_EQ(dev.temp_bins, c.bins);
        EXPECT_EQ(dev.num_tempbins, c.bins.size());
    }
}

TEST_F(DevfileTokens, ContinuousSpectrumChannelFields) {
    struct channel_case {
        const char* name;
        const char* line;
        double c_wl, a_wl, c_offset, a_offset;
        std::vector<double> c_values, a_values;
    };
    const channel_case cases[] = {
        {"single tabs", "C400\tA400.5\t1\t0.1\t0.2\t1\t2\t3\t4", 400, 400.5, 0.1, 0.2, {1, 2}, {3, 4}},
        {"runs of tabs", "C400\tA400.5\t\t1\t\t0.1\t\t\t0.2\t\t1\t2\t\t3\t4", 400, 400.5, 0.1, 0.2, {1, 2}, {3, 4}},
        {"kept field with blanks", "C400\tA400.5\tkept with blanks\t0.1\t0.2\t1\t2\t3\t4", 400, 400.5, 0.1, 0.2,
         {1, 2}, {3, 4}},
        {"blank ends the first token", "C400 A400.5\t1\t0.1\t0.2\t1\t2\t3\t4", 400, 400.5, 0.1, 0.2, {1, 2}, {3, 4}},
        {"leading white space", " \tC400\tA400.5\t1\t0.1\t0.2\t1\t2\t3\t4", 400, 400.5, 0.1, 0.2, {1, 2}, {3, 4}},
        {"trailing comment ignored", "C400\tA400.5\t1\t0.1\t0.2\t1\t2\t3\t4\t99\t; note", 400, 400.5, 0.1, 0.2,
         {1, 2}, {3, 4}},
        {"atof conversion", "C400\tA400.5\t1\tabc\t 0.2 x\t1e-3\t+2\t-3.5m\t.5", 400, 400.5, 0.0, 0.2, {0.001, 2},
         {-3.5, 0.5}},
    };
    // Leading white space before C is skipped, and a blank may end the first token. Values convert
    // like atof: "abc" gives 0, " 0.2 x" gives 0.2 and "-3.5m" gives -3.5. With two bins, a fifth
    // value such as 99 is ignored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = hyp_lines();
        // One channel: the count drops to 1 and the second and third channel lines go, leaving the
        // case line at index 10 as the only channel line.
        lines[7] = "1";
        lines.erase(lines.begin() + 11, lines.begin() + 13);
        lines[hyp_first_channel_index] = c.line;
        const devfile dev = parsed(write("tokens.dev", joined(lines)));
        EXPECT_EQ(dev.c_wl, std::vector<double>{c.c_wl});
        EXPECT_EQ(dev.a_wl, std::vector<double>{c.a_wl});
        EXPECT_EQ(dev.c_offsets, std::vector<double>{c.c_offset});
        EXPECT_EQ(dev.a_offsets, std::vector<double>{c.a_offset});
        EXPECT_EQ(dev.temp_adjustments_c, c.c_values);
        EXPECT_EQ(dev.temp_adjustments_a, c.a_values);
    }
}

// parse sorts both kinds by wavelength into a_wl, c_wl, the offsets and the adjustments. a_order
// and c_order give, for each sorted channel, its position among the file's a or c lines.
// column_kinds gives 1 for an a line and 0 for a c line in file order, and the flt_ lists keep
// file order. Example: a_order[7] is 0, since 676 nm, eighth by wavelength, was the first a line.
TEST_F(DevfileNineChannel, ChannelsAreSortedByWavelength) {
    for (const int bins : {1, 2, 3}) {
        SCOPED_TRACE("num_tempbins " + std::to_string(bins));
        const devfile dev = parsed(write("flt.dev", joined(flt_lines(bins))));

        EXPECT_EQ(dev.model, 1);
        EXPECT_EQ(dev.model_name, "FLT");
        EXPECT_EQ(dev.serial, 217);
        EXPECT_EQ(dev.baud_rate, 19200);
        EXPECT_EQ(dev.num_tempbins, static_cast<std::uint32_t>(bins));
        // 29 lines: 9 header lines, 18 channel lines and the two kept ones.
        EXPECT_EQ(dev.lines.size(), 29u);
        EXPECT_EQ(dev.lines.back(), "; after 2");

        const std::vector<double> sorted(flt_sorted_nm.begin(), flt_sorted_nm.end());
        EXPECT_EQ(dev.a_wl, sorted);
        EXPECT_EQ(dev.c_wl, sorted);
        // Positions among the a lines: a676 0, a412 1, a440 2, ... a650 7, a715 8.
        EXPECT_EQ(dev.a_order, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 0, 8}));
        // Among the c lines: c715 0, c412 1, ... c676 8.
        EXPECT_EQ(dev.c_order, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
        EXPECT_EQ(dev.column_kinds,
                  (std::vector<std::uint8_t>{1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0}));
        EXPECT_EQ(dev.flt_a_wl, (std::vector<double>{676, 412, 440, 488, 510, 532, 555, 650, 715}));
        EXPECT_EQ(dev.flt_c_wl, (std::vector<double>{715, 412, 440, 488, 510, 532, 555, 650, 676}));

        ASSERT_EQ(dev.a_offsets.size(), 9u);
        ASSERT_EQ(dev.c_offsets.size(), 9u);
        ASSERT_EQ(dev.temp_adjustments_a.size(), 9u * bins);
        ASSERT_EQ(dev.temp_adjustments_c.size(), 9u * bins);
        EXPECT_DOUBLE_EQ(dev.a_offsets[0], 0.412);  // written on the a412 line, the file's second
        EXPECT_DOUBLE_EQ(dev.temp_adjustments_a[0], 412.1);
        // Sorted channel i, bin j sits at index i * bins + j.
        for (std::size_t i = 0; i < 9; ++i) {
            const double nm = flt_sorted_nm[i];
            SCOPED_TRACE("sorted channel " + std::to_string(i));
            EXPECT_DOUBLE_EQ(dev.a_offsets[i], flt_offset(true, nm));
            EXPECT_DOUBLE_EQ(dev.c_offsets[i], flt_offset(false, nm));
            for (int j = 0; j < bins; ++j) {
                EXPECT_DOUBLE_EQ(dev.temp_adjustments_a[i * bins + j], flt_value(true, nm, j));
                EXPECT_DOUBLE_EQ(dev.temp_adjustments_c[i * bins + j], flt_value(false, nm, j));
            }
        }
        // The working lists keep file order: the a676 line comes first.
        EXPECT_DOUBLE_EQ(dev.flt_a_offsets[0], 0.676);
        EXPECT_DOUBLE_EQ(dev.flt_adjust_a[0], 676.1);
        EXPECT_DOUBLE_EQ(dev.flt_c_offsets[0], 1.715);
    }
}

// parse takes upper-case letters, a sign after the letter ("a+412"), a kept field with blanks,
// runs of tabs and CR LF ends. With two bins, temp_adjustments_c[17] is channel 8 (715 nm), bin 1,
// and temp_adjustments_a[15] is channel 7 (676 nm), bin 1.
TEST_F(DevfileNineChannel, UpperCaseChannelLettersAndLayoutDetails) {
    auto lines = flt_lines(2);
    lines[flt_first_channel_index] = "A676\tkept\t0.676\t676.1\t676.2";
    lines[flt_first_channel_index + 3] = "C715\tkept field\t\t1.715\t\t-715.1\t-715.2\t; comment";
    lines[flt_first_channel_index + 1] = "a+412\tkept\t0.412\t412.1\t412.2";
    const devfile dev = parsed(write("upper.dev", joined(lines, "\r\n")));

    EXPECT_EQ(dev.column_kinds[0], 1);
    EXPECT_EQ(dev.column_kinds[3], 0);
    EXPECT_EQ(dev.a_wl[0], 412.0);
    EXPECT_EQ(dev.a_wl[7], 676.0);
    EXPECT_EQ(dev.c_wl[8], 715.0);
    EXPECT_DOUBLE_EQ(dev.c_offsets[8], 1.715);
    EXPECT_DOUBLE_EQ(dev.temp_adjustments_c[17], -715.2);
    EXPECT_DOUBLE_EQ(dev.temp_adjustments_a[15], 676.2);
    EXPECT_EQ(dev.lines, lines);
}

// The sort keeps file order among equal wavelengths: the new a412 line, first in the file, stays
// ahead of the other. With every a line now in wavelength order, a_order runs 0 to 8.
TEST_F(DevfileNineChannel, EqualWavelengthsKeepFileOrder) {
    auto lines = flt_lines(1);
    lines[flt_first_channel_index] = "a412\tkept\t0.9\t9";  // replaces a676, before the other a412
    const devfile dev = parsed(write("equal.dev", joined(lines)));
    EXPECT_EQ(dev.a_order, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_DOUBLE_EQ(dev.a_offsets[0], 0.9);
    EXPECT_DOUBLE_EQ(dev.a_offsets[1], 0.412);
    EXPECT_DOUBLE_EQ(dev.temp_adjustments_a[0], 9);
}

// Two channels over bins 10, 20, 30 degrees C. Channel 0: c {1, 2, 4},
// a {-1, -3, -7}; channel 1: c {10, 20, 40}, a {100, 300, 700}.
std::vector<std::string> three_bin_lines() {
    // Channel count 2 and the third channel line erased; all offsets are 0.
    auto lines = hyp_lines();
    lines[7] = "2";
    lines[hyp_bin_count_index] = "3";
    lines[hyp_bins_index] = "10\t20\t30";
    lines[10] = "C400\tA400.5\t1\t0\t0\t1\t2\t4\t-1\t-3\t-7";
    lines[11] = "C410\tA410.5\t2\t0\t0\t10\t20\t40\t100\t300\t700";
    lines.erase(lines.begin() + 12);
    return lines;
}

// temp_adjustment returns a channel's value at a bin's temperature exactly and interpolates
// linearly between the two bins around any other temperature. Outside the bins it holds the first
// or last value.
TEST_F(DevfileTempAdjustment, ExactInterpolatedAndHeld) {
    const devfile dev = parsed(write("three_bins.dev", joined(three_bin_lines())));
    struct lookup_case {
        const char* name;
        bool is_a;
        int channel;
        double temperature;
        double expected;
    };
    const lookup_case cases[] = {
        {"exact first bin, c", false, 0, 10, 1},
        {"exact middle bin, a", true, 1, 20, 300},
        {"exact last bin, c", false, 1, 30, 40},
        {"exact first bin, a", true, 0, 10, -1},
        {"halfway 10-20 is the mean, c", false, 0, 15, 1.5},     // (1 + 2) / 2
        {"halfway 20-30 is the mean, a", true, 1, 25, 500},      // (300 + 700) / 2
        {"a quarter of the way, c", false, 1, 12.5, 12.5},       // 10 + 0.25 * (20 - 10)
        {"three quarters of the way, a", true, 0, 27.5, -6},     // -3 + 0.75 * (-7 - -3)
        {"just above a bin", false, 1, 20.5, 21},                // 20 + 0.05 * (40 - 20)
        {"above the last bin holds it, c", false, 0, 35, 4},
        {"far above the last bin, a", true, 1, 1000, 700},
        {"below the first bin holds it, c", false, 1, 5, 10},
        {"far below the first bin, a", true, 0, -40, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(dev.temp_adjustment(c.is_a, c.channel, c.temperature), c.expected);
    }
}

TEST_F(DevfileTempAdjustment, RepeatedBinAndSingleBin) {
    auto repeated = three_bin_lines();
    repeated[hyp_bins_index] = "10\t10\t20";
    const devfile dev = parsed(write("repeated.dev", joined(repeated)));
    // The first of two equal bins wins; above them the last one below is the lower end.
    EXPECT_DOUBLE_EQ(dev.temp_adjustment(false, 0, 10), 1);
    EXPECT_DOUBLE_EQ(dev.temp_adjustment(false, 0, 15), 3);  // 2 + 0.5 * (4 - 2)

    // Bins out of order paired temperatures with the wrong bins (this
    // expected an exact bin to win among them): now refused with the line.
    auto unsorted = three_bin_lines();
    unsorted[hyp_bins_index] = "20\t10\t30";
    EXPECT_EQ(failure_text(write("unsorted.dev", joined(unsorted))),
              "Line 10 of the device file: the temperature bins go back (10 after 20).");

    auto single = hyp_lines();
    single[hyp_bin_count_index] = "1";
    single[hyp_bins_index] = "20";
    const devfile one = parsed(write("single.dev", joined(single)));
    // Channel 1 of the base file: c offset 0.3, a offset 0.4, then c value 5, then a value 6.
    for (const double temperature : {-5.0, 20.0, 45.0}) {
        SCOPED_TRACE(temperature);
        EXPECT_DOUBLE_EQ(one.temp_adjustment(false, 1, temperature), 5);
        EXPECT_DOUBLE_EQ(one.temp_adjustment(true, 1, temperature), 6);
    }
}

// Grouped by text. The tag must be exactly HYP or FLT at the start of the first line. Anything
// wrong with the bin count or the bins, including too few readable bins or a nan, gives bins_text.
// Any other unreadable field or channel line gives the unexpected-error text of its layout.
TEST_F(DevfileFailure, EachRefusalHasItsText) {
    struct failure_case {
        const char* name;
        std::vector<std::string> lines;
        const char* text;
    };
    const auto hyp = hyp_lines();
    const auto flt = flt_lines(2);
    const std::size_t fc = flt_first_channel_index;
    // Header values must fit 32 bits. A channel count of 0 or below, more channels counted than
    // written, a wavelength that is not finite and a missing value are all refused. A HYP channel
    // needs an upper-case C and A. Turning a c line into a tenth a line, or an a line into a tenth
    // c line, breaks the nine-and-nine rule.
    const failure_case cases[] = {
        {"lower-case hyp", with_line(hyp, 0, "hyp\ttest"), not_a_devfile_text},
        {"mixed-case Flt", with_line(flt, 0, "Flt\ttest"), not_a_devfile_text},
        {"blank before the tag", with_line(hyp, 0, " HYP"), not_a_devfile_text},
        {"other tag", with_line(hyp, 0, "ACS\ttest"), not_a_devfile_text},
        {"empty first line", with_line(hyp, 0, ""), not_a_devfile_text},

        {"bin count 0", with_line(hyp, hyp_bin_count_index, "0"), bins_text},
        {"bin count negative", with_line(hyp, hyp_bin_count_index, "-2"), bins_text},
        {"bin count unreadable", with_line(hyp, hyp_bin_count_index, "two"), bins_text},
        {"bin count empty", with_line(hyp, hyp_bin_count_index, ""), bins_text},
        {"fewer bins than counted", with_line(hyp, hyp_bins_index, "10"), bins_text},
        // Out of order, the interpolation would take a temperature between
        // the wrong bins and shift every decoded value.
        {"bins out of order", with_line(hyp, hyp_bins_index, "20\t10"),
         "Line 10 of the device file: the temperature bins go back (10 after 20)."},
        {"bins below freezing going back", with_line(hyp, hyp_bins_index, "-1\t-2"),
         "Line 10 of the device file: the temperature bins go back (-2 after -1)."},
        {"fewer bins, trailing tabs", with_line(hyp, hyp_bins_index, "\t10\t\t"), bins_text},
        {"empty bin line", with_line(hyp, hyp_bins_index, ""), bins_text},
        {"bin temperature nan", with_line(hyp, hyp_bins_index, "10\tnan"), bins_text},
        {"nine-channel bin count 0", with_line(flt, 7, "0"), bins_text},
        {"nine-channel fewer bins", with_line(flt, 8, "\t10"), bins_text},

        {"serial unreadable", with_line(hyp, 1, "serial 134"), hyp_error_text},
        {"serial beyond 32 bits", with_line(hyp, 1, "0x153000086"), hyp_error_text},
        {"header number unreadable", with_line(hyp, 2, "seven"), hyp_error_text},
        {"header pair with one number", with_line(hyp, 4, "1.5"), hyp_error_text},
        {"header pair with comma", with_line(hyp, 4, "1.5,2.5"), hyp_error_text},
        {"baud rate unreadable", with_line(hyp, 5, "fast"), hyp_error_text},
        {"path length empty", with_line(hyp, 6, ""), hyp_error_text},
        {"channel count 0", with_line(hyp, 7, "0"), hyp_error_text},
        {"channel count negative", with_line(hyp, 7, "-3"), hyp_error_text},
        {"channel count unreadable", with_line(hyp, 7, "many"), hyp_error_text},

        {"more channels counted than written", with_line(hyp, 7, "4"), hyp_error_text},
        {"channel without C", with_line(hyp, 10, "X400\tA400.5\t1\t0.1\t0.2\t1\t2\t3\t4"), hyp_error_text},
        {"channel with lower-case c", with_line(hyp, 10, "c400\tA400.5\t1\t0.1\t0.2\t1\t2\t3\t4"), hyp_error_text},
        {"channel without A", with_line(hyp, 10, "C400\t400.5\t1\t0.1\t0.2\t1\t2\t3\t4"), hyp_error_text},
        {"channel c wavelength unreadable", with_line(hyp, 10, "Cx\tA400.5\t1\t0.1\t0.2\t1\t2\t3\t4"),
         hyp_error_text},
        {"channel a wavelength unreadable", with_line(hyp, 10, "C400\tAx\t1\t0.1\t0.2\t1\t2\t3\t4"), hyp_error_text},
        {"channel wavelength infinite", with_line(hyp, 11, "C410\tAinf\t1\t0.1\t0.2\t1\t2\t3\t4"), hyp_error_text},
        {"channel missing last a value", with_line(hyp, 12, "C420\tA420.5\t3\t0.5\t0.6\t9\t10\t11"), hyp_error_text},
        {"channel missing the offsets", with_line(hyp, 12, "C420\tA420.5\t3"), hyp_error_text},
        {"channel wavelengths only", with_line(hyp, 12, "C420\tA420.5"), hyp_error_text},
        {"channel line empty", with_line(hyp, 12, ""), hyp_error_text},

        {"nine-channel serial unreadable", with_line(flt, 1, "x217"), flt_error_text},
        {"nine-channel serial beyond 32 bits", with_line(flt, 1, "4294967513"), flt_error_text},
        {"nine-channel header number empty", with_line(flt, 2, ""), flt_error_text},
        {"nine-channel header pair unreadable", with_line(flt, 4, "a\tb"), flt_error_text},
        {"nine-channel baud rate unreadable", with_line(flt, 5, "\t"), flt_error_text},
        {"nine-channel path length unreadable", with_line(flt, 6, "m"), flt_error_text},
        {"channel letter b", with_line(flt, fc, "b676\tkept\t0.676\t1\t2"), flt_error_text},
        {"blank before the letter", with_line(flt, fc, " a676\tkept\t0.676\t1\t2"), flt_error_text},
        {"wavelength unreadable", with_line(flt, fc, "ax676\tkept\t0.676\t1\t2"), flt_error_text},
        {"wavelength not a number", with_line(flt, fc, "anan\tkept\t0.676\t1\t2"), flt_error_text},
        {"missing last value", with_line(flt, fc, "a676\tkept\t0.676\t1"), flt_error_text},
        {"missing offset", with_line(flt, fc, "a676\tkept"), flt_error_text},
        {"nine-channel line empty", with_line(flt, fc + 17, ""), flt_error_text},
        {"ten a lines", with_line(flt, fc + 3, "a700\tkept\t0.7\t1\t2"), flt_error_text},
        {"ten c lines", with_line(flt, fc, "c700\tkept\t1.7\t1\t2"), flt_error_text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_text(write("case.dev", joined(c.lines))), c.text);
    }
}

// A meter reports its channel count in one byte: 255 channel lines are read,
// 256 are refused although every line is whole.
TEST_F(DevfileFailure, MoreChannelsThanAMeterSendsAreRefused) {
    for (const int count : {255, 256}) {
        SCOPED_TRACE(std::to_string(count) + " channels");
        std::vector<std::string> lines = hyp_lines();
        lines[7] = std::to_string(count);
        lines.erase(lines.begin() + 10, lines.begin() + 13);
        // Lines are inserted in reverse at index 10, so the channels end up ascending from 400 nm
        // and the 255th lies at 400 + 254 = 654 nm.
        for (int k = count - 1; k >= 0; --k)
            lines.insert(lines.begin() + 10, "C" + std::to_string(400 + k) + "\tA" + std::to_string(400 + k) +
                                                 ".5\t1\t0.1\t0.2\t\t1\t2\t\t3\t4");
        const std::string path = write("wide.dev", joined(lines));
        if (count == 255) {
            devfile dev;
            dev.parse(path);
            EXPECT_EQ(dev.a_wl.size(), 255u);
            EXPECT_EQ(dev.c_wl.back(), 654.0);
        } else {
            EXPECT_EQ(failure_text(path), hyp_error_text);
        }
    }
}

TEST_F(DevfileFailure, PathsThatCannotBeRead) {
    struct path_case {
        const char* name;
        std::string path;
        const char* text;
    };
    // The three unopenable paths share not_open_text; the path with a NUL gets unable_to_open_text
    // instead, although its part before the NUL would open.
    const path_case cases[] = {
        {"no such file", path("absent.dev"), not_open_text},
        {"directory", path(""), not_open_text},
        {"empty path", "", not_open_text},
        // The part before the NUL names a readable device file.
        {"NUL inside the path", write("real.dev", joined(hyp_lines())) + std::string(1, '\0') + "x",
         unable_to_open_text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_text(c.path), c.text);
    }
}

TEST_F(DevfileFailure, FileEndingEarlyFailsOnTheFirstLineItNeeds) {
    struct layout {
        const char* name;
        std::vector<std::string> lines;
        // expected[k]: the text when only the first k lines are present ("" = parsed).
        std::vector<const char*> expected;
    };
    // Single-letter aliases keep the expected tables short.
    const char* const h = hyp_error_text;
    const char* const f = flt_error_text;
    const char* const n = not_a_devfile_text;
    const char* const b = bins_text;
    std::vector<const char*> flt_expected{n, f, f, f, f, f, f, b, b};  // 0 lines, lines 2-7, bin count, bins
    flt_expected.insert(flt_expected.end(), 18, f);                   // the channel lines
    flt_expected.insert(flt_expected.end(), 3, "");                   // the two kept lines may be missing
    // For hyp_lines: an empty file is not a devfile. A file that ends before the channel count, or
    // inside the channel lines, fails with h. One that ends before the bin count or the bins fails
    // with b. One missing only the kept lines parses.
    const layout layouts[] = {
        {"continuous-spectrum", hyp_lines(), {n, h, h, h, h, h, h, h, b, b, h, h, h, "", "", ""}},
        {"nine-channel", flt_lines(2), flt_expected},
    };
    for (const auto& l : layouts) {
        // expected holds one entry per cut, from no lines to all of them.
        ASSERT_EQ(l.expected.size(), l.lines.size() + 1) << l.name;
        for (std::size_t k = 0; k <= l.lines.size(); ++k) {
            SCOPED_TRACE(std::string(l.name) + " cut after " + std::to_string(k) + " lines");
            const std::vector<std::string> head(l.lines.begin(), l.lines.begin() + static_cast<std::ptrdiff_t>(k));
            const std::string file = write("cut.dev", joined(head));
            EXPECT_EQ(failure_text(file), l.expected[k]);
            // An empty text marks a cut the parse accepts.
            if (l.expected[k][0] == '\0') {
                const devfile dev = parsed(file);
                // Missing kept lines are kept as empty texts.
                std::vector<std::string> kept = head;
                // resize pads with empty strings up to the full line count.
                kept.resize(l.lines.size());
                EXPECT_EQ(dev.lines, kept);
            }
        }
    }
}

// Both layouts, HYP with CR LF and FLT with three bins, are cut after every byte. Each cut must
// parse or fail with a text from the known list.
TEST_F(DevfileRobustness, CutAtEveryByteFailsWithAKnownTextOrParses) {
    const std::vector<std::string> known{not_a_devfile_text, bins_text, hyp_error_text, flt_error_text, ""};
    for (const auto& text : {joined(hyp_lines(), "\r\n"), joined(flt_lines(3))}) {
        for (std::size_t size = 0; size <= text.size(); ++size) {
            SCOPED_TRACE(text.substr(0, 3) + " cut at byte " + std::to_string(size));
            const std::string result = failure_text(write("cut.dev", text.substr(0, size)));
            // A bins line cut in its last number ("10\t2") holds bins that go back.
            const bool bins_going_back = result.starts_with("Line ") && result.find("temperature bins") != std::string::npos;
            EXPECT_TRUE(std::find(known.begin(), known.end(), result) != known.end() || bins_going_back) << result;
        }
    }
}

// Bytes from a fixed linear congruential sequence, NULs, CRs and LFs included.
std::string garbage(std::size_t count, std::uint32_t seed) {
    // A fixed 32-bit linear congruential step whose top eight bits give each byte. A seed always
    // gives the same bytes, so a failing case reproduces.
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes.push_back(static_cast<char>(seed >> 24));
    }
    return bytes;
}

// Each hostile file stops at the first line it breaks and gets that line's text. Garbage after a
// tag fails on the serial line, and garbage in place of channels fails on the channel lines. Huge
// counts are refused with a text. A file of line ends alone has an empty first line.
TEST_F(DevfileRobustness, HostileContentGetsItsExactText) {
    const std::string long_run(5000, 'x');
    auto hyp_head = hyp_lines();
    hyp_head.resize(hyp_first_channel_index);
    auto flt_head = flt_lines(2);
    flt_head.resize(flt_first_channel_index);
    struct hostile_case {
        const char* name;
        std::string bytes;
        const char* text;
    };
    const hostile_case cases[] = {
        {"empty file", "", not_a_devfile_text},
        {"garbage from a NUL", std::string(1, '\0') + garbage(4096, 1), not_a_devfile_text},
        {"garbage after the tag", "HYP\n\xff" + garbage(4096, 2), hyp_error_text},
        {"garbage after a nine-channel tag", "FLT\n\xff" + garbage(4096, 3), flt_error_text},
        {"garbage channel lines", joined(hyp_head) + "\xff" + garbage(4096, 4), hyp_error_text},
        {"garbage nine-channel lines", joined(flt_head) + "\x01" + garbage(4096, 5), flt_error_text},
        {"long serial line", joined(with_line(hyp_lines(), 1, long_run)), hyp_error_text},
        {"long channel line", joined(with_line(hyp_lines(), 11, long_run)), hyp_error_text},
        {"long nine-channel line", joined(with_line(flt_lines(2), flt_first_channel_index, "a" + long_run)),
         flt_error_text},
        {"long bin line", joined(with_line(hyp_lines(), hyp_bins_index, std::string(5000, '\t'))), bins_text},
        {"huge channel count", joined(with_line(hyp_lines(), 7, "2000000000")), hyp_error_text},
        {"huge bin count", joined(with_line(hyp_lines(), hyp_bin_count_index, "2000000000")), bins_text},
        {"only line ends", std::string(100, '\n'), not_a_devfile_text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_text(write("hostile.dev", c.bytes)), c.text);
    }
}

// Length and NUL bytes pass where no number is read from them. The model name is the whole first
// token up to the tab, and a long comment or kept line leaves the values as they were. The serial
// reading stops at the NUL. dev.lines keeps every line whole.
TEST_F(DevfileRobustness, LongLinesAndNulBytesWhereTheyDoNoHarm) {
    const std::string long_comment = "\t; " + std::string(5000, 'z');
    auto lines = hyp_lines();
    lines[0] = "HYP" + std::string(5000, 'x') + "\tmodel";
    lines[hyp_bins_index] += long_comment;
    lines[11] += long_comment;
    lines[14] = std::string(6000, 'k');
    lines[1] = std::string("0x53000086\0junk", 15);
    const devfile dev = parsed(write("long.dev", joined(lines)));

    EXPECT_EQ(dev.model_name, "HYP" + std::string(5000, 'x'));
    EXPECT_EQ(dev.serial, 134);
    EXPECT_EQ(dev.temp_bins, (std::vector<double>{10, 20}));
    EXPECT_EQ(dev.temp_adjustments_a, (std::vector<double>{3, 4, 7, 8, 11, 12}));
    EXPECT_EQ(dev.lines, lines);

    auto nul_name = hyp_lines();
    // A NUL inside the first token ends the model name there.
    nul_name[0] = std::string("HYP\0junk\tcomment", 16);
    EXPECT_EQ(parsed(write("nul.dev", joined(nul_name))).model_name, "HYP");
}

// device_file_model compares the first three characters of the file's first line without regard to
// case, giving 1 for HYP and 0 for FLT. A shorter or different start, a blank before the tag, an
// empty or missing file, or a directory gives unknown_model.
TEST_F(DevfileModel, FirstThreeCharactersIgnoringCase) {
    struct model_case {
        const char* name;
        std::string first_line;
        int model;
    };
    const model_case cases[] = {
        {"HYP", "HYP\ttest", 1},      {"hyp", "hyp", 1},   {"Hyp", "Hyp-x", 1},
        {"FLT", "FLT\ttest", 0},      {"flt", "flt", 0},   {"fLt", "fLt", 0},
        {"other tag", "ACS", unknown_model}, {"two characters", "HY", unknown_model},
        {"blank first", " HYP", unknown_model}, {"tag on line 2", "\nHYP", unknown_model},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(device_file_model(write("model.dev", c.first_line + "\r\nrest\r\n")), c.model);
    }
    EXPECT_EQ(device_file_model(write("empty.dev", "")), unknown_model);
    EXPECT_EQ(device_file_model(path("absent.dev")), unknown_model);
    EXPECT_EQ(device_file_model(path("")), unknown_model);
}

// device_file_model accepts a mixed-case tag that parse refuses, so a file can pass the first
// check and still fail to parse.
TEST_F(DevfileModel, ModelTestIgnoresCaseWhileParseDoesNot) {
    const std::string mixed = write("mixed.dev", joined(with_line(flt_lines(2), 0, "Flt\ttest meter")));
    EXPECT_EQ(device_file_model(mixed), 0);
    EXPECT_EQ(failure_text(mixed), not_a_devfile_text);

    const std::string upper = write("upper.dev", joined(flt_lines(2)));
    EXPECT_EQ(device_file_model(upper), 0);
    EXPECT_EQ(failure_text(upper), "");
}

// The shipped example is read as is and as a copy with CR LF line ends; both must give the same
// members.
TEST_F(DevfileExamples, ContinuousSpectrumExample) {
    const std::string example = std::string(BRINMAR_EXAMPLES_DIR) + "/hyp_example.dev";
    std::ifstream in(example, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty()) << example;
    std::string crlf;
    // Each LF becomes CR LF; other bytes are copied unchanged.
    for (const char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);

    for (const auto& file : {example, write("hyp_example_crlf.dev", crlf)}) {
        SCOPED_TRACE(file);
        const devfile dev = parsed(file);
        EXPECT_EQ(dev.model, 0);
        EXPECT_EQ(dev.serial, 477);  // 0x1DD
        EXPECT_EQ(dev.header_number, 3);
        EXPECT_FLOAT_EQ(dev.factory_temp, 20.6f);
        EXPECT_FALSE(dev.factory_temp_missing);
        EXPECT_EQ(dev.baud_rate, 115200);
        EXPECT_DOUBLE_EQ(dev.path_length, 0.25);
        EXPECT_EQ(dev.num_tempbins, 4u);
        EXPECT_EQ(dev.temp_bins, (std::vector<double>{8.5, 14.6, 20.7, 26.8}));
        ASSERT_EQ(dev.c_wl.size(), 83u);
        ASSERT_EQ(dev.a_wl.size(), 83u);
        ASSERT_EQ(dev.c_offsets.size(), 83u);
        ASSERT_EQ(dev.a_offsets.size(), 83u);
        ASSERT_EQ(dev.temp_adjustments_c.size(), 83u * 4);
        ASSERT_EQ(dev.temp_adjustments_a.size(), 83u * 4);
        EXPECT_EQ(dev.lines.size(), 95u);  // 10 header lines, 83 channels, 2 kept
        // First channel line: C400.0 A400.6, offsets 0.55 and 0.35.
        EXPECT_DOUBLE_EQ(dev.c_wl.front(), 400.0);
        EXPECT_DOUBLE_EQ(dev.a_wl.front(), 400.6);
        EXPECT_DOUBLE_EQ(dev.c_offsets.front(), 0.55);
        EXPECT_DOUBLE_EQ(dev.a_offsets.front(), 0.35);
        EXPECT_DOUBLE_EQ(dev.temp_adjustments_c[0], 0.0012);
        EXPECT_DOUBLE_EQ(dev.temp_adjustments_a[3], 0.005375);
        // Last channel line: C752.6 A753.2 (400 + 82 * 4.3 nm).
        EXPECT_DOUBLE_EQ(dev.c_wl.back(), 752.6);
        EXPECT_DOUBLE_EQ(dev.a_wl.back(), 753.2);
        EXPECT_DOUBLE_EQ(dev.c_offsets.back(), 0.157056);
        EXPECT_DOUBLE_EQ(dev.a_offsets.back(), 0.087954);
        EXPECT_DOUBLE_EQ(dev.temp_adjustments_c.back(), 0.012248);
        EXPECT_DOUBLE_EQ(dev.temp_adjustments_a.back(), 0.009635);
        // 20.7 is the third bin exactly, so its stored value comes back. 30.0 lies above the last
        // bin, 26.8, so the last value is held.
        EXPECT_DOUBLE_EQ(dev.temp_adjustment(true, 0, 20.7), 0.00385);
        EXPECT_DOUBLE_EQ(dev.temp_adjustment(false, 82, 30.0), 0.012248);
        EXPECT_EQ(dev.lines.back(), "; Brinmar example, not a real instrument");
    }
}

// The nine-channel example gives the same order vectors as flt_lines, since its lines come in the
// same file order, with three bins per channel.
TEST_F(DevfileExamples, NineChannelExample) {
    const devfile dev = parsed(std::string(BRINMAR_EXAMPLES_DIR) + "/flt_example.dev");
    EXPECT_EQ(dev.model, 1);
    EXPECT_EQ(dev.serial, 217);
    EXPECT_FLOAT_EQ(dev.factory_temp, 19.4f);
    EXPECT_EQ(dev.baud_rate, 19200);
    EXPECT_DOUBLE_EQ(dev.path_length, 0.25);
    EXPECT_EQ(dev.temp_bins, (std::vector<double>{10.1, 18.3, 26.5}));
    const std::vector<double> sorted(flt_sorted_nm.begin(), flt_sorted_nm.end());
    EXPECT_EQ(dev.a_wl, sorted);
    EXPECT_EQ(dev.c_wl, sorted);
    EXPECT_EQ(dev.a_order, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 0, 8}));
    EXPECT_EQ(dev.c_order, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
    ASSERT_EQ(dev.temp_adjustments_a.size(), 27u);
    ASSERT_EQ(dev.temp_adjustments_c.size(), 27u);
    // a412 line: offset 0.300000, values 0.001000 0.003460 0.005920.
    EXPECT_DOUBLE_EQ(dev.a_offsets.front(), 0.3);
    EXPECT_DOUBLE_EQ(dev.temp_adjustments_a[0], 0.001);
    EXPECT_DOUBLE_EQ(dev.temp_adjustments_a[2], 0.00592);
    // c715 line, the file's first c line: offset 0.220000, values 0.002400 0.006992 0.011584.
    EXPECT_DOUBLE_EQ(dev.c_offsets.back(), 0.22);
    // Channel 8, 715 nm, holds indexes 24 to 26 of the three-bin list.
    EXPECT_DOUBLE_EQ(dev.temp_adjustments_c[24], 0.0024);
    EXPECT_DOUBLE_EQ(dev.temp_adjustments_c[26], 0.011584);
    EXPECT_EQ(dev.lines.size(), 29u);
    // dev.lines keeps the lines as written: index 9 is the file's first channel line, a676.
    EXPECT_EQ(dev.lines[9].substr(0, 5), "a676\t");
}

}  // namespace
}  // namespace brinmar
