/*
 * Tests the two files HYP_Data writes from clean-water records: write_water_file averages the
 * chosen records' corrected c and a spectra into a water calibration file, and write_device_file
 * rewrites the device file with each channel's offset less that channel's mean. Data sets come
 * either from hyp_clean_water or from a parsed device file through acquisition_with; each test
 * picks record indices to average, writes into the fixture's folder and compares the whole text.
 * Device files are then parsed back to show that everything other than the offsets survives.
 * Refusal cases check the message and that no file was left behind.
 */
#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data_set_fixtures.h"
#include "instrument/devfile.h"
#include "writer_fixtures.h"

namespace brinmar {
namespace {

using testing::failure_of;
using testing::file_text;
using testing::lines_of;
using testing::record;

// Three records; lines 0 and 2 are the clean water. A blank that comes off
// exactly (water and factory temperatures agree) shows that the means are
// taken of corrected values.
HYP_Data hyp_clean_water() {
    HYP_Data d;
    d.kind = HYP_Data::hyp_kind;
    d.serial = 477;
    d.a_wl = {412.3, 555.1, 715.6};
    d.c_wl = {412.0, 554.7, 715.2};
    // Runs after a_wl and c_wl are set, since the coefficient rows are chosen from those
    // wavelengths.
    d.assign_ts_coefficients();
    d.set_scat_ref(715);
    d.records = {record(1000, {0.5, 0.3, 0.2}, {1.5, 1.0, 0.8}), record(1250, {9, 9, 9}, {9, 9, 9}),
                 record(1500, {0.75, 0.5, 0.25}, {2.5, 1.5, 1.0})};
    // With both flags set and the water and factory temperatures equal, the correction reduces to
    // subtracting water_a and water_c, as the expected means show.
    d.do_water = d.water_loaded = true;
    d.factory_temp = d.water_temp = 20.5;
    d.water_a = {0.125, 0.25, 0.0625};
    d.water_c = {0.25, 0.5, 0.125};
    return d;
}

// The local time as the C library's asctime gives it, without its line end.
std::string asctime_of(std::time_t t) {
    // asctime ends its text with a line end, which pop_back drops; localtime gives the local time
    // the file's stamp is compared with.
    std::string text = std::asctime(std::localtime(&t));
    text.pop_back();
    return text;
}

using WaterCalibration = testing::writer_test;

TEST_F(WaterCalibration, ContinuousSpectrumFile) {
    HYP_Data d = hyp_clean_water();
    // before and after bracket the write, so the stamp may match either if the clock's second
    // turns over during it.
    const std::time_t before = std::time(nullptr);
    d.write_water_file(path("blank.wcf"), {0, 2}, 19.5);
    const std::time_t after = std::time(nullptr);

    std::string text = file_text(path("blank.wcf"));
    const std::vector<std::string> lines = lines_of(text);
    // The expected text has six header lines, the title row and one row of means, the last with no
    // line end.
    ASSERT_EQ(lines.size(), 8u);
    // lines[2] is the creation line; the stamp is everything after its fixed prefix.
    const std::string stamp = lines[2].substr(std::string("This file was created on ").size());
    EXPECT_TRUE(stamp == asctime_of(before) || stamp == asctime_of(after)) << lines[2];
    // Replacing the stamp lets the rest of the file be compared byte for byte.
    text.replace(text.find(stamp), stamp.size(), "<stamp>");
    // Means of the corrected lines 0 and 2:
    //   c ((1.5 - 0.25) + (2.5 - 0.25)) / 2 = 1.75, ((1 - 0.5) + (1.5 - 0.5)) / 2 = 0.75,
    //     ((0.8 - 0.125) + (1 - 0.125)) / 2 = 0.775;
    //   a ((0.5 - 0.125) + (0.75 - 0.125)) / 2 = 0.5, ((0.3 - 0.25) + (0.5 - 0.25)) / 2 = 0.15,
    //     ((0.2 - 0.0625) + (0.25 - 0.0625)) / 2 = 0.1625.
    EXPECT_EQ(text,
              "Brinmar Release Candidate 1\n"
              "Water Calibration File: 1.0\n"
              "This file was created on <stamp>\n"
              "Serial Number: 477\n"
              "Water Calibration Temperature: 19.5\n"
              "Number of wavelengths: 3\n"
              "0\tc412\tc554.7\tc715.2\ta412.3\ta555.1\ta715.6\t\n"
              "0\t1.75\t0.75\t0.775\t0.5\t0.15\t0.1625\t");
}

TEST_F(WaterCalibration, StampHasTheAsctimeShape) {
    HYP_Data d = hyp_clean_water();
    // An empty list of lines is not refused while the data set has records, so the header can be
    // checked on its own.
    d.write_water_file(path("blank.wcf"), {}, 21.0);
    const std::string line = lines_of(file_text(path("blank.wcf")))[2];
    // "Sun Dec 13 01:13:39 2026": day and month names of the C locale, the
    // day of the month padded to two places with a blank.
    EXPECT_TRUE(::testing::internal::RE::FullMatch(
        line, "This file was created on (Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
              "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]+"))
        << line;
}

TEST_F(WaterCalibration, HeaderNumbersToSixDigits) {
    HYP_Data d = hyp_clean_water();
    d.a_wl = {412.34567, 555.1, 715.6};
    // Header numbers keep six significant digits: 19.123456789 prints as 19.1235 and 412.34567 as
    // 412.346, while 412.0 prints as 412.
    d.write_water_file(path("blank.wcf"), {0}, 19.123456789);
    const std::vector<std::string> lines = lines_of(file_text(path("blank.wcf")));
    EXPECT_EQ(lines[4], "Water Calibration Temperature: 19.1235");
    EXPECT_EQ(lines[6], "0\tc412\tc554.7\tc715.2\ta412.346\ta555.1\ta715.6\t");
}

TEST_F(WaterCalibration, NumbersIgnoreTheProgramLocale) {
    // The program's locale uses a decimal comma while comma exists; the file must still show 19.5
    // and 12345 with no separators, so its numbers do not follow that locale.
    const testing::comma_decimal_locale comma;
    HYP_Data d = hyp_clean_water();
    d.serial = 12345;
    d.write_water_file(path("blank.wcf"), {0, 2}, 19.5);
    const std::vector<std::string> lines = lines_of(file_text(path("blank.wcf")));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[3], "Serial Number: 12345");
    EXPECT_EQ(lines[4], "Water Calibration Temperature: 19.5");
    EXPECT_EQ(lines[7], "0\t1.75\t0.75\t0.775\t0.5\t0.15\t0.1625\t");
}

TEST_F(WaterCalibration, NineChannelMeansFollowTheTitles) {
    // The titles and the water-file reader take all c, then all a, by
    // wavelength; the instrument's interleaved order is not used here.
    HYP_Data d = testing::data_set_with({412, 440, 488, 510, 532, 555, 650, 676, 715}, HYP_Data::flt_kind);
    d.serial = 217;
    d.column_kinds = {1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0};
    // a_order and c_order differ from the identity, yet the title and means rows still run in
    // ascending wavelength.
    d.a_order = {1, 2, 3, 4, 5, 6, 7, 0, 8};
    d.c_order = {1, 2, 3, 4, 5, 6, 7, 8, 0};
    d.records = {record(500, {0.412, 0.44, 0.488, 0.51, 0.532, 0.555, 0.65, 0.676, 0.715},
                        {4.12, 4.4, 4.88, 5.1, 5.32, 5.55, 6.5, 6.76, 7.15})};
    d.write_water_file(path("blank.wcf"), {0}, 19.4);
    const std::vector<std::string> lines = lines_of(file_text(path("blank.wcf")));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[3], "Serial Number: 217");
    EXPECT_EQ(lines[5], "Number of wavelengths: 9");
    EXPECT_EQ(lines[6],
              "0\tc412\tc440\tc488\tc510\tc532\tc555\tc650\tc676\tc715\t"
              "a412\ta440\ta488\ta510\ta532\ta555\ta650\ta676\ta715\t");
    EXPECT_EQ(lines[7],
              "0\t4.12\t4.4\t4.88\t5.1\t5.32\t5.55\t6.5\t6.76\t7.15\t"
              "0.412\t0.44\t0.488\t0.51\t0.532\t0.555\t0.65\t0.676\t0.715\t");
}

TEST_F(WaterCalibration, WaterFileRefusals) {
    struct {
        const char* name;
        std::function<void(HYP_Data&)> set_up;
        std::vector<int> lines;
        bool writable;
        const char* text;
    } cases[] = {
        {"line not in the data", [](HYP_Data&) {}, {0, 3}, true,
         "Line 3 is not in the data set: its records are numbered 0 to 2."},
        {"no records", [](HYP_Data& d) { d.records.clear(); }, {}, true, "There are no records to average."},
        {"correction refused", [](HYP_Data& d) { d.temp_source = 2; }, {0}, true, "CTD data not merged"},
        {"folder does not exist", [](HYP_Data&) {}, {0}, false,
         "Unable to open file for saving.  Is this file opened in another program?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = hyp_clean_water();
        c.set_up(d);
        // unwritable_path gives a target in a folder that does not exist.
        const std::string target = c.writable ? path("blank.wcf") : unwritable_path();
        EXPECT_EQ(failure_of([&] { d.write_water_file(target, c.lines, 20.0); }), c.text);
        // Every refusal must come before the file is created, so no file exists afterwards, not
        // even an empty one.
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

// A continuous-spectrum device file of three channels and two temperature
// bins, in the layout the meter maker ships.
constexpr const char* hyp_device_file =
    "HYP\tcontinuous-spectrum a/c meter; test device file\n"
    "0x530001DD\t; serial number\n"
    "3\t; structure version\n"
    "tcal: 20.5 C, ical: 20.8 C.\t; factory calibration temperatures\n"
    "0.8\t1.2\t; depth calibration\n"
    "115200\t; baud rate\n"
    "0.25\t; path length (m)\n"
    "3\t; number of output wavelengths\n"
    "2\t; number of internal temperature bins\n"
    "\t8.5\t26.8\n"
    "C412.0\tA412.3\t40\t0.550000\t0.350000\t\t0.001200\t0.007605\t\t0.000800\t0.005375\t; C and A wavelength\n"
    "C554.7\tA555.1\t43\t0.546951\t0.347500\t\t0.001210\t0.007662\t\t0.000807\t0.005427\n"
    "C715.2\tA715.6\t46\t0.543899\t0.344999\t\t0.001220\t0.007718\t\t0.000815\t0.005479\n"
    "; end of channel lines\n"
    "; Brinmar test device file\n";

// A nine-channel device file, channel lines in the example's order, two bins.
constexpr const char* flt_device_file =
    "FLT\tnine-channel a/c meter; test device file\n"
    "217\t; serial number\n"
    "2\t; structure version\n"
    "tcal: 19.4 C, ical: 19.9 C.\t; factory calibration temperatures\n"
    "0.5\t1.0\t; depth calibration\n"
    "19200\t; baud rate\n"
    "0.25\t; path length (m)\n"
    "2\t; number of internal temperature bins\n"
    "\t10.1\t26.5\n"
    "a676\t20\t0.108317\t0.001610\t0.008673\n"
    "a412\t21\t0.300000\t0.001000\t0.005920\n"
    "a440\t22\t0.279670\t0.001065\t0.006212\n"
    "c715\t23\t0.220000\t0.002400\t0.011584\n"
    "a488\t24\t0.244818\t0.001176\t0.006713\n"
    "c412\t25\t0.520000\t0.001500\t0.008060\n"
    "a510\t26\t0.228845\t0.001226\t0.006942\n"
    "c440\t27\t0.492277\t0.001583\t0.008386\n"
    "a532\t28\t0.212871\t0.001277\t0.007171\n"
    "c488\t29\t0.444752\t0.001726\t0.008944\n"
    "a555\t30\t0.196172\t0.001330\t0.007411\n"
    "c510\t31\t0.422970\t0.001791\t0.009200\n"
    "a650\t32\t0.127195\t0.001550\t0.008402\n"
    "c532\t33\t0.401188\t0.001856\t0.009456\n"
    "a715\t34\t0.080000\t0.001700\t0.009080\n"
    "c555\t35\t0.378416\t0.001925\t0.009723\n"
    "c650\t36\t0.284356\t0.002207\t0.010828\n"
    "c676\t37\t0.258614\t0.002284\t0.011130\n"
    "; end of channel lines\n"
    "; Brinmar test device file\n";

// Opens in text mode, replacing any earlier content of the file.
void write_text(const std::string& path, const char* text) {
    std::ofstream out(path);
    out << text;
}

// Lets a parsed devfile be held in a const declaration or passed straight to acquisition_with.
devfile parsed(const std::string& path) {
    devfile dev;
    dev.parse(path);
    return dev;
}

// A data set as the start of an acquisition leaves it with this device file.
HYP_Data acquisition_with(const devfile& dev) {
    HYP_Data d;
    // Model 0 is read as the continuous-spectrum meter; any other model as the nine-channel one.
    d.kind = dev.model == 0 ? HYP_Data::hyp_kind : HYP_Data::flt_kind;
    d.a_wl.assign(dev.a_wl.begin(), dev.a_wl.end());
    d.c_wl.assign(dev.c_wl.begin(), dev.c_wl.end());
    d.a_order.assign(dev.a_order.begin(), dev.a_order.end());
    d.c_order.assign(dev.c_order.begin(), dev.c_order.end());
    d.column_kinds.assign(dev.column_kinds.begin(), dev.column_kinds.end());
    // write_device_file rebuilds the new file from these header lines, and the refusal tests below
    // show it refuses when any are missing.
    d.header_lines.assign(dev.lines.begin(), dev.lines.end());
    d.serial = dev.serial;
    // Comes after the wavelengths are copied, since the coefficient rows are chosen from them.
    d.assign_ts_coefficients();
    d.set_scat_ref(715);
    return d;
}

TEST_F(WaterCalibration, ContinuousSpectrumDeviceFile) {
    write_text(path("old.dev"), hyp_device_file);
    const devfile old_dev = parsed(path("old.dev"));
    HYP_Data d = acquisition_with(old_dev);
    // Clean water on lines 0 and 2 (the same values); line 1 is not water. A
    // blank of 0.125 on the second c channel shows that corrected values count.
    d.records = {record(0, {0.25, 0.0625, 0.5}, {0.0123456789, 0.375, -0.125}), record(250, {5, 5, 5}, {5, 5, 5}),
                 record(500, {0.25, 0.0625, 0.5}, {0.0123456789, 0.375, -0.125})};
    d.do_water = d.water_loaded = true;
    d.factory_temp = d.water_temp = 20.5;
    d.water_a = {0.0, 0.0, 0.0};
    // Only the second c channel has a blank: its mean is 0.375 - 0.125 = 0.25, so the offset
    // becomes 0.546951 - 0.25 = 0.296951.
    d.water_c = {0.0, 0.125, 0.0};
    d.write_device_file(path("new.dev"), {0, 2});

    // Means: c 0.0123456789, 0.25, -0.125; a 0.25, 0.0625, 0.5. New offsets,
    // 6 significant digits:
    //   c 0.55 - 0.0123456789 = 0.5376543211 -> 0.537654, 0.546951 - 0.25 = 0.296951,
    //     0.543899 + 0.125 = 0.668899;
    //   a 0.35 - 0.25 = 0.1, 0.3475 - 0.0625 = 0.285, 0.344999 - 0.5 = -0.155001.
    // The device file's last line is not written.
    EXPECT_EQ(file_text(path("new.dev")),
              "HYP\tcontinuous-spectrum a/c meter; test device file\n"
              "0x530001DD\t; serial number\n"
              "3\t; structure version\n"
              "tcal: 20.5 C, ical: 20.8 C.\t; factory calibration temperatures\n"
              "0.8\t1.2\t; depth calibration\n"
              "115200\t; baud rate\n"
              "0.25\t; path length (m)\n"
              "3\t; number of output wavelengths\n"
              "2\t; number of internal temperature bins\n"
              "\t8.5\t26.8\n"
              "C412\tA412.3\t40\t0.537654\t0.1\t\t0.001200\t0.007605\t\t0.000800\t0.005375\t; C and A wavelength\n"
              "C554.7\tA555.1\t43\t0.296951\t0.285\t\t0.001210\t0.007662\t\t0.000807\t0.005427\n"
              "C715.2\tA715.6\t46\t0.668899\t-0.155001\t\t0.001220\t0.007718\t\t0.000815\t0.005479\n"
              "; end of channel lines\n");

    const devfile new_dev = parsed(path("new.dev"));
    EXPECT_EQ(new_dev.c_offsets, (std::vector<double>{0.537654, 0.296951, 0.668899}));
    EXPECT_EQ(new_dev.a_offsets, (std::vector<double>{0.1, 0.285, -0.155001}));
    EXPECT_EQ(new_dev.a_wl, old_dev.a_wl);
    EXPECT_EQ(new_dev.c_wl, old_dev.c_wl);
    EXPECT_EQ(new_dev.temp_bins, old_dev.temp_bins);
    EXPECT_EQ(new_dev.temp_adjustments_a, old_dev.temp_adjustments_a);
    EXPECT_EQ(new_dev.temp_adjustments_c, old_dev.temp_adjustments_c);
    EXPECT_EQ(new_dev.serial, old_dev.serial);
    EXPECT_EQ(new_dev.factory_temp, old_dev.factory_temp);
    EXPECT_EQ(new_dev.baud_rate, old_dev.baud_rate);
    EXPECT_EQ(new_dev.path_length, old_dev.path_length);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(new_dev.lines[i], old_dev.lines[i]) << "line " << i + 1;
    EXPECT_EQ(new_dev.lines[13], old_dev.lines[13]);
}

TEST_F(WaterCalibration, NineChannelDeviceFile) {
    write_text(path("old.dev"), flt_device_file);
    const devfile old_dev = parsed(path("old.dev"));
    HYP_Data d = acquisition_with(old_dev);
    // One clean-water record; sorted channel k has mean a 0.01 (k + 1) and
    // mean c 0.1 (k + 1): a412 0.01 ... a715 0.09, c412 0.1 ... c715 0.9.
    d.records = {record(0, {0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09},
                        {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9})};
    // The channel lines keep the old file's order, not wavelength order, their letters are written
    // in capitals, and an empty field follows each offset; both closing lines are kept.
    d.write_device_file(path("new.dev"), {0});

    // Each line's offset less its channel's mean, 6 significant digits, e.g.
    // a676 0.108317 - 0.08 = 0.028317, c715 0.22 - 0.9 = -0.68.
    EXPECT_EQ(file_text(path("new.dev")),
              "FLT\tnine-channel a/c meter; test device file\n"
              "217\t; serial number\n"
              "2\t; structure version\n"
              "tcal: 19.4 C, ical: 19.9 C.\t; factory calibration temperatures\n"
              "0.5\t1.0\t; depth calibration\n"
              "19200\t; baud rate\n"
              "0.25\t; path length (m)\n"
              "2\t; number of internal temperature bins\n"
              "\t10.1\t26.5\n"
              "A676\t20\t0.028317\t\t0.001610\t0.008673\n"
              "A412\t21\t0.29\t\t0.001000\t0.005920\n"
              "A440\t22\t0.25967\t\t0.001065\t0.006212\n"
              "C715\t23\t-0.68\t\t0.002400\t0.011584\n"
              "A488\t24\t0.214818\t\t0.001176\t0.006713\n"
              "C412\t25\t0.42\t\t0.001500\t0.008060\n"
              "A510\t26\t0.188845\t\t0.001226\t0.006942\n"
              "C440\t27\t0.292277\t\t0.001583\t0.008386\n"
              "A532\t28\t0.162871\t\t0.001277\t0.007171\n"
              "C488\t29\t0.144752\t\t0.001726\t0.008944\n"
              "A555\t30\t0.136172\t\t0.001330\t0.007411\n"
              "C510\t31\t0.02297\t\t0.001791\t0.009200\n"
              "A650\t32\t0.057195\t\t0.001550\t0.008402\n"
              "C532\t33\t-0.098812\t\t0.001856\t0.009456\n"
              "A715\t34\t-0.01\t\t0.001700\t0.009080\n"
              "C555\t35\t-0.221584\t\t0.001925\t0.009723\n"
              "C650\t36\t-0.415644\t\t0.002207\t0.010828\n"
              "C676\t37\t-0.541386\t\t0.002284\t0.011130\n"
              "; end of channel lines\n"
              "; Brinmar test device file\n");

    const devfile new_dev = parsed(path("new.dev"));
    // Parsed offsets come back in ascending wavelength, unlike the line order of the file.
    EXPECT_EQ(new_dev.a_offsets,
              (std::vector<double>{0.29, 0.25967, 0.214818, 0.188845, 0.162871, 0.136172, 0.057195, 0.028317, -0.01}));
    EXPECT_EQ(new_dev.c_offsets, (std::vector<double>{0.42, 0.292277, 0.144752, 0.02297, -0.098812, -0.221584,
                                                      -0.415644, -0.541386, -0.68}));
    EXPECT_EQ(new_dev.a_wl, old_dev.a_wl);
    EXPECT_EQ(new_dev.c_wl, old_dev.c_wl);
    EXPECT_EQ(new_dev.a_order, old_dev.a_order);
    EXPECT_EQ(new_dev.c_order, old_dev.c_order);
    EXPECT_EQ(new_dev.column_kinds, old_dev.column_kinds);
    EXPECT_EQ(new_dev.temp_adjustments_a, old_dev.temp_adjustments_a);
    EXPECT_EQ(new_dev.temp_adjustments_c, old_dev.temp_adjustments_c);
    for (const std::size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 27, 28})
        EXPECT_EQ(new_dev.lines[i], old_dev.lines[i]) << "line " << i + 1;
}

TEST_F(WaterCalibration, DeviceFileRefusedBeforeTheFileIsCreated) {
    constexpr const char* lines_missing =
        "The data set does not hold every line of the device file, so no device file can be written from it.  "
        "Load the data again from a file that carries the whole device file, or start an acquisition with it.";
    struct {
        const char* name;
        const char* device_file;
        std::function<void(HYP_Data&)> set_up;
        std::vector<int> lines;
        const char* text;
    } cases[] = {
        {"continuous-spectrum: the line after the channel lines missing", hyp_device_file,
         [](HYP_Data& d) { d.header_lines.resize(13); }, {0}, lines_missing},
        {"nine-channel: only the header lines a data file keeps", flt_device_file,
         [](HYP_Data& d) { d.header_lines.resize(9); }, {0}, lines_missing},
        {"nine-channel: column order unknown", flt_device_file, [](HYP_Data& d) { d.column_kinds.clear(); }, {0},
         "The column order of the nine-channel meter is not known.  Load its device file or data file again."},
        {"a channel line without offsets", hyp_device_file,
         [](HYP_Data& d) { d.header_lines[11] = "C554.7\tA555.1\t43\tnone"; }, {0},
         "Line 12 of the device file is not a channel line, so no device file can be written.  It reads: "
         "C554.7\tA555.1\t43\tnone"},
        {"water calibration loaded last", hyp_device_file, [](HYP_Data& d) { d.kind = HYP_Data::water_kind; }, {0},
         "Unable to determine file type!  This should not happen."},
        {"line not in the data", hyp_device_file, [](HYP_Data&) {}, {1},
         "Line 1 is not in the data set: its only record is line 0."},
        {"no records", hyp_device_file, [](HYP_Data& d) { d.records.clear(); }, {},
         "There are no records to average."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(path("old.dev"), c.device_file);
        HYP_Data d = acquisition_with(parsed(path("old.dev")));
        const std::size_t n = d.a_wl.size();
        // A record of the meter's own channel count means the only refusal comes from set_up.
        d.records = {record(0, std::vector<double>(n, 0.01), std::vector<double>(n, 0.02))};
        c.set_up(d);
        EXPECT_EQ(failure_of([&] { d.write_device_file(path("new.dev"), c.lines); }), c.text);
        // No case may leave a file behind, whichever check refuses.
        EXPECT_FALSE(std::filesystem::exists(path("new.dev")));
    }
}

TEST_F(WaterCalibration, DeviceFileUnwritablePath) {
    write_text(path("old.dev"), hyp_device_file);
    HYP_Data d = acquisition_with(parsed(path("old.dev")));
    d.records = {record(0, {0.1, 0.1, 0.1}, {0.2, 0.2, 0.2})};
    // An unwritable target gives the same message as for the water file.
    EXPECT_EQ(failure_of([&] { d.write_device_file(unwritable_path(), {}); }),
              "Unable to open file for saving.  Is this file opened in another program?");
}

}  // namespace
}  // namespace brinmar
