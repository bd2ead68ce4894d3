/*
 * These tests check the processed text file that HYP_Data::write_processed writes when binning or
 * the residual temperature fit is turned on. Each test builds a small data set, writes the file
 * into the fixture's directory and compares whole lines by index: the processing note, the column
 * header and the data rows. The first test then reads the binned file back with load_file, so the
 * written columns must still load as records. One test checks that processing_lines returns
 * nothing when every step is off.
 */
#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data_set_fixtures.h"
#include "writer_fixtures.h"

namespace brinmar {
namespace {

using testing::file_text;
using testing::lines_of;
using testing::record;

using ProcessingOutput = testing::writer_test;

// One channel per tube at 715 nm, nothing corrected, five records.
HYP_Data five_records() {
    // One 715 nm channel keeps each row short, so the expected lines can be written out in full.
    HYP_Data d = testing::data_set_with({715.0});
    d.data_file = "cast9.dat";
    d.factory_temp = 20.0;
    d.const_temp = 20.0;
    d.const_saln = 34.0;
    // The times 0, 30000, 59999, 60000 and 200000 ms put three records in the first 60 s bin,
    // leave the third minute empty and give two single-record bins.
    d.records = {record(0, {0.1}, {0.5}), record(30000, {0.2}, {0.7}), record(59999, {0.3}, {0.6}),
                 record(60000, {0.4}, {0.4}), record(200000, {0.5}, {0.9})};
    return d;
}

TEST_F(ProcessingOutput, BinnedByTimeSaysSoAndHoldsStatisticSpreadAndCount) {
    HYP_Data d = five_records();
    d.do_bin = true;
    d.binning.by_time = true;
    d.binning.seconds = 60;
    d.write_processed(path("binned.txt"), true, false);
    const std::vector<std::string> lines = lines_of(file_text(path("binned.txt")));
    // The file has 25 lines: the header lines through 21, then one row for each of the three
    // non-empty bins.
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[17], "1\t\t ; number of wavelengths");
    EXPECT_EQ(lines[18], "");
    EXPECT_EQ(lines[19],
              "Processing: binned every 60 s of record time, mean per bin; sd_ columns hold the sample standard "
              "deviation (n - 1) in the bin, 0 for a bin of one record; n the records in the bin.");
    EXPECT_EQ(lines[20], "");
    EXPECT_EQ(lines[21], "Time(ms)\tc715\ta715\tsd_c715\tsd_a715\tn\t");
    // Minute 0: (0 + 30000 + 59999) / 3 ms, c 0.5 0.7 0.6, a 0.1 0.2 0.3 (sd 0.1 each);
    // minute 1: the record at 60000 alone; minutes 2 of none; minute 3: 200000 alone.
    EXPECT_EQ(lines[22], "29999.66667\t0.6\t0.2\t0.1\t0.1\t3\t");
    // A bin of one record writes 0 in its sd_ columns rather than nan, because n - 1 is zero.
    EXPECT_EQ(lines[23], "60000\t0.4\t0.4\t0\t0\t1\t");
    EXPECT_EQ(lines[24], "200000\t0.9\t0.5\t0\t0\t1\t");

    HYP_Data back;
    back.load_file(path("binned.txt"), false);
    // Only the three written rows load back; the sd_ and n columns do not become extra records.
    ASSERT_EQ(back.records.size(), 3u);
    EXPECT_EQ(back.records[0].a, std::vector<double>{0.2});
    EXPECT_EQ(back.records[2].c, std::vector<double>{0.9});
}

TEST_F(ProcessingOutput, BinnedByPointsWithMedianAndCtdColumns) {
    HYP_Data d = five_records();
    d.ctd_merged = true;
    d.ctd_file.file_name = "ctd.txt";
    // As traced through the expected row, the second value of each CTD row is written as pres, the
    // third as saln and the fourth as temp.
    d.ctd_per_line.rows = {{0, 1, 30, 10}, {0, 2, 30, 11}, {0, 3, 31, 15}, {0, 4, 31, 12}, {0, 5, 32, 13}};
    d.do_bin = true;
    // Bins of two records: 0 and 1, 2 and 3, then record 4 alone.
    d.binning.points = 2;
    d.binning.statistic = bin_statistic::median;
    d.write_processed(path("binned.txt"), true, false);
    const std::vector<std::string> lines = lines_of(file_text(path("binned.txt")));
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[19], "Processing: binned every 2 records, median per bin; sd_ columns hold the sample standard "
                         "deviation (n - 1) in the bin, 0 for a bin of one record; n the records in the bin.");
    EXPECT_EQ(lines[21], "Time(ms)\tc715\ta715\ttemp\tsaln\tpres\tsd_c715\tsd_a715\tsd_temp\tsd_saln\tsd_pres\tn\t");
    // The median of two is their mean; sd of two values x, y is |x - y| / sqrt(2).
    EXPECT_EQ(lines[22], "15000\t0.6\t0.15\t10.5\t30\t1.5\t0.1414213562\t0.07071067812\t0.7071067812\t0\t0.7071067812\t2\t");
    EXPECT_EQ(lines[24], "200000\t0.9\t0.5\t13\t32\t5\t0\t0\t0\t0\t0\t1\t");
}

TEST_F(ProcessingOutput, EverythingOffLeavesNoProcessingLines) {
    const HYP_Data d = five_records();
    // When every step is off there are no processing lines, so the file has no Processing line at
    // all.
    EXPECT_TRUE(d.processing_lines().empty());
}

TEST_F(ProcessingOutput, ResidualColumnHoldsTheFittedDifference) {
    std::vector<double> wl;
    // This builds 83 channels from 400.6 nm in 4.3 nm steps, up to 753.2 nm, so the 710 to 750 nm
    // fit window holds enough channels.
    for (int k = 0; k < 83; ++k) wl.push_back(400.6 + 4.3 * k);
    HYP_Data d = testing::data_set_with(wl);
    d.data_file = "cast9.dat";
    d.factory_temp = d.const_temp = 20.0;
    d.do_temp = true;
    d.do_residual = true;
    for (int i = 0; i < 2; ++i) {
        hyp_data r{1000.0 * i, {}, {}};
        for (std::size_t k = 0; k < wl.size(); ++k) {
            // Particulate b 0.5 with 14 % of it missed by the a tube, water 0.25 degrees warmer than said.
            r.a.push_back(0.07 + d.tsc_a[k].temp_coef_a * 0.25);
            r.c.push_back(0.5 + d.tsc_c[k].temp_coef_c * 0.25);
        }
        d.records.push_back(r);
    }
    d.write_processed(path("residual.txt"), true, false);
    const std::vector<std::string> lines = lines_of(file_text(path("residual.txt")));
    // Without binning there are no sd_ or n columns: 22 header lines and two data rows.
    ASSERT_EQ(lines.size(), 24u);
    // Channels at 727.4 and 731.7 nm: the latter is nearer to 730.
    EXPECT_EQ(lines[19],
              "Processing: residual temperature and scattering correction (Slade et al. 2010) fitted from 710 to 750 "
              "nm, reference 731.7 nm, dT searched from -3 to 3 C, widened up to +-15 C; c interpolated to the a "
              "wavelengths; column dT in degrees C.");
    EXPECT_TRUE(lines[21].ends_with("a753.2\tdT\t")) << lines[21];
    const std::string& data_line = lines[22];
    // Each row ends in a tab, so the search starts before that last tab and finds the tab in front
    // of the dT value.
    const std::size_t last_tab = data_line.rfind('\t', data_line.size() - 2);
    EXPECT_NEAR(std::stod(data_line.substr(last_tab + 1)), 0.25, 0.005);
    // The residual fit brings its own scattering term: no scattering method is named.
    EXPECT_EQ(lines[15], "");
}

}  // namespace
}  // namespace brinmar
