#include "views/data_frame.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../data/data_set_fixtures.h"
#include "../data/writer_fixtures.h"
#include "../tools/full_file_system.h"
#include "../tools/scratch_directory.h"
#include "data/data_set.h"
#include "instrument/failure.h"
#include "plot_fakes.h"
#include "ui_fakes.h"
#include "views/selected_data_window.h"

namespace brinmar {
namespace {

using point = std::pair<double, double>;
using points = std::vector<point>;
using shown_box = fakes::scripted_message_boxes::shown;
using testing::failure_of;
using testing::file_text;
using testing::lines_of;

// Record k: time 250 k + 0.25 ms; a = k, k + 1, k + 2 and c = 10 k, 10 k + 1,
// 10 k + 2 on the three channels; merged pressure 0.5 k + 0.0625. No
// correction is switched on, so corrected copies equal the records.
// Means over records 100 to 109 (k averages 104.5): a 104.5, 105.5, 106.5;
// c 1045, 1046, 1047.
constexpr int record_count = 120;

const shown_box nothing_to_save{
    "The highlighted rows hold no records.  Highlight a picked line or a range that holds records, then save again.",
    "Selected Data", ui::button::ok};

// A continuous-spectrum device file of three channels, as a data set keeps
// it after an acquisition started with it.
const std::deque<std::string> device_lines{
    "HYP\tcontinuous-spectrum a/c meter; test device file",
    "0x530001DD\t; serial number",
    "3\t; structure version",
    "tcal: 20.5 C, ical: 20.8 C.\t; factory calibration temperatures",
    "0.8\t1.2\t; depth calibration",
    "115200\t; baud rate",
    "0.25\t; path length (m)",
    "3\t; number of output wavelengths",
    "2\t; number of internal temperature bins",
    "\t8.5\t26.8",
    "C412.0\tA412.3\t40\t0.550000\t0.350000\t\t0.001200\t0.007605\t\t0.000800\t0.005375\t; C and A wavelength",
    "C554.7\tA555.1\t43\t0.546951\t0.347500\t\t0.001210\t0.007662\t\t0.000807\t0.005427",
    "C715.2\tA715.6\t46\t0.543899\t0.344999\t\t0.001220\t0.007718\t\t0.000815\t0.005479",
    "; end of channel lines",
    "; Brinmar test device file",
};

class SelectedData : public ::testing::Test {
protected:
    SelectedData() {
        data.kind = HYP_Data::hyp_kind;
        data.serial = 477;
        data.a_wl = {412.3, 555.1, 715.6};
        data.c_wl = {412.0, 554.7, 715.2};
        data.num_wl = 3;
        data.assign_ts_coefficients();
        data.set_scat_ref(715);
        data.header_lines = device_lines;
        for (int k = 0; k < record_count; ++k) {
            data.records.push_back(testing::record(250.0 * k + 0.25, {k + 0.0, k + 1.0, k + 2.0},
                                                   {10.0 * k, 10.0 * k + 1, 10.0 * k + 2}));
            data.ctd_per_line.rows.push_back({250.0 * k + 0.25, 0.5 * k + 0.0625, 34.0, 12.0});
        }
        data.data_file = scratch.path("cast01.dat");
        frame.attach_data(&data);
    }

    void highlight(int top, int bottom) {
        frame.SG_List.Selection = {top, bottom};
        frame.SG_List.Row = top;
    }

    std::vector<std::string> row(int r) const {
        const auto& cells = frame.SG_List.Rows.at(static_cast<std::size_t>(r));
        return {cells.begin(), cells.end()};
    }

    testing::scratch_directory scratch;
    HYP_Data data;
    fakes::recording_plot plot;
    fakes::scripted_save_file_dialog save_dialog;
    fakes::scripted_message_boxes boxes;
    fakes::scripted_modal_host modal;
    TF_MakeWater make_water{boxes};
    list_box scattering{{"Proportional Correction", "Baseline Correction", "Percentage of b (14%)"}, 1};
    edit_box scattering_wl{"700"};
    TFr_Data frame{{plot, save_dialog, boxes, modal, make_water, scattering, scattering_wl}};
};

TEST_F(SelectedData, RowsListLinesThenRanges) {
    // Picks are listed lines first whatever the order of picking; the same
    // record picked twice is listed twice. A range's time cell shows the
    // times of its first record and of its last (which it does not average).
    frame.add_range(100, 110, true);
    frame.add_line(12, true);
    frame.add_line(12, false);

    ASSERT_EQ(frame.SG_List.RowCount, 3);
    EXPECT_EQ(row(0), (std::vector<std::string>{"Line 12", "3000.25", "n/a"}));
    EXPECT_EQ(row(1), (std::vector<std::string>{"Line 12", "3000.25", "n/a"}));
    EXPECT_EQ(row(2), (std::vector<std::string>{"Lines 100 - 110", "25000.250000 - 27500.250000", "n/a"}));
}

TEST_F(SelectedData, DepthColumnShowsMergedPressure) {
    // Line 12: 0.5 * 12 + 0.0625 = 6.0625 in general format; range 100 - 110:
    // 50.0625 and 55.0625 to two decimals.
    data.ctd_merged = true;
    frame.add_line(12, true);
    frame.add_range(100, 110, true);
    EXPECT_EQ(frame.SG_List.cell(2, 0), "6.0625");
    EXPECT_EQ(frame.SG_List.cell(2, 1), "50.06 - 55.06");
}

TEST_F(SelectedData, NumbersIgnoreTheProgramLocale) {
    const testing::comma_decimal_locale comma;
    data.ctd_merged = true;
    frame.add_line(12, true);
    frame.add_range(100, 110, true);
    EXPECT_EQ(row(0), (std::vector<std::string>{"Line 12", "3000.25", "6.0625"}));
    EXPECT_EQ(row(1), (std::vector<std::string>{"Lines 100 - 110", "25000.250000 - 27500.250000", "50.06 - 55.06"}));
}

TEST_F(SelectedData, EachRowPlotsItsAAndCSpectrumInTwoShadesOfOneColour) {
    frame.add_line(12, true);
    frame.add_range(100, 110, true);

    ASSERT_EQ(plot.channels.size(), 4u);
    const struct {
        const char* title;
        bool in_legend;
        points expected;
    } channels[] = {
        {"Line 12 a", true, {{412.3, 12}, {555.1, 13}, {715.6, 14}}},
        {"Line 12 c", true, {{412.0, 120}, {554.7, 121}, {715.2, 122}}},
        // The mean of records 100 to 109, not 110.
        {"Lines 100 - 110 a", true, {{412.3, 104.5}, {555.1, 105.5}, {715.6, 106.5}}},
        {"Lines 100 - 110 c", true, {{412.0, 1045}, {554.7, 1046}, {715.2, 1047}}},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("channel " + std::to_string(i));
        EXPECT_EQ(plot.channels[i].title, channels[i].title);
        EXPECT_EQ(plot.channels[i].in_legend, channels[i].in_legend);
        EXPECT_EQ(plot.channels[i].points, channels[i].expected);
    }
    // The c channel takes half of each component of the colour the plot gave
    // the a channel (a and c were once the same colour under one legend
    // entry): red (255, 0, 0) gives (127, 0, 0); channel 2 gets the plot's
    // third colour, (128, 0, 128), and channel 3 (64, 0, 64).
    EXPECT_EQ(plot.channels[0].colour, fakes::recording_plot::palette[0]);
    EXPECT_EQ(plot.channels[1].colour, (ui::colour{127, 0, 0}));
    EXPECT_EQ(plot.channels[2].colour, fakes::recording_plot::palette[2]);
    EXPECT_EQ(plot.channels[3].colour, (ui::colour{64, 0, 64}));
    EXPECT_EQ(plot.title, "");

    // Both axes fitted to every point: x 412 to 715.6, y 12 to 1047.
    EXPECT_DOUBLE_EQ(plot.x.min, 412.0);
    EXPECT_DOUBLE_EQ(plot.x.span, 303.6);
    EXPECT_DOUBLE_EQ(plot.y.min, 12.0);
    EXPECT_DOUBLE_EQ(plot.y.span, 1035.0);
}

TEST_F(SelectedData, RangeWithoutRecordsIsMarkedAndDrawsNothing) {
    frame.add_range(5, 5, true);
    frame.add_line(12, true);

    EXPECT_EQ(row(1), (std::vector<std::string>{"Lines 5 - 5 (no records)", "1250.250000 - 1250.250000", "n/a"}));
    ASSERT_EQ(plot.channels.size(), 4u);
    EXPECT_EQ(plot.channels[2].title, "Lines 5 - 5 a");
    EXPECT_TRUE(plot.channels[2].points.empty());
    EXPECT_TRUE(plot.channels[3].points.empty());
    EXPECT_FALSE(plot.channels[3].in_legend);
    // Only line 12 counts for the fit: y 12 to 122.
    EXPECT_DOUBLE_EQ(plot.y.min, 12.0);
    EXPECT_DOUBLE_EQ(plot.y.span, 110.0);
    highlight(1, 1);
    EXPECT_TRUE(frame.selected_lines().empty());
}

TEST_F(SelectedData, SaveButtonsAreEnabledExactlyWhileTheListHasRows) {
    const auto save_buttons = [this] {
        return std::vector<bool>{frame.B_SaveSelected.Enabled, frame.B_SaveWater.Enabled, frame.B_SaveDev.Enabled};
    };
    EXPECT_EQ(save_buttons(), (std::vector<bool>{false, false, false})) << "after attach";
    frame.add_line(3, true);
    EXPECT_EQ(save_buttons(), (std::vector<bool>{true, true, true})) << "one row";
    frame.B_RemoveAllClick();
    EXPECT_EQ(save_buttons(), (std::vector<bool>{false, false, false})) << "after Remove All";
    EXPECT_EQ(frame.SG_List.RowCount, 1);
    EXPECT_EQ(row(0), (std::vector<std::string>{"", "", ""}));
    EXPECT_TRUE(plot.channels.empty());
    EXPECT_FALSE(frame.B_STD.Visible);
}

TEST_F(SelectedData, AttachingADataSetForgetsThePicks) {
    frame.add_line(3, true);
    frame.add_range(10, 20, true);
    HYP_Data other = testing::data_set_with({412, 555, 715});
    frame.attach_data(&other);

    EXPECT_EQ(frame.data, &other);
    EXPECT_TRUE(frame.lines.empty());
    EXPECT_TRUE(frame.ranges.empty());
    EXPECT_TRUE(plot.channels.empty());
    EXPECT_EQ(frame.SG_List.RowCount, 1);
    EXPECT_EQ(row(0), (std::vector<std::string>{"", "", ""}));
    EXPECT_FALSE(frame.B_SaveSelected.Enabled);
    // A data set without records draws nothing, before or after picks.
    frame.refresh();
    EXPECT_TRUE(plot.channels.empty());
}

TEST_F(SelectedData, SelectedLinesOfTheHighlightedRows) {
    struct pick {
        bool is_range;
        int first, last;
    };
    const struct {
        const char* name;
        std::vector<pick> picks;
        string_grid::rows_span selection;
        int current_row;
        std::vector<int> expected;
    } cases[] = {
        {"same record twice", {{false, 12, 0}, {false, 12, 0}}, {0, 1}, 0, {12}},
        {"line inside a range", {{false, 105, 0}, {true, 100, 110}}, {0, 1}, 0,
         {100, 101, 102, 103, 104, 105, 106, 107, 108, 109}},
        {"unsorted lines", {{false, 30, 0}, {false, 7, 0}, {false, 19, 0}}, {0, 2}, 0, {7, 19, 30}},
        {"only the highlighted rows", {{false, 30, 0}, {false, 7, 0}, {true, 40, 43}}, {1, 2}, 1, {7, 40, 41, 42}},
        {"no rectangle: the current row", {{false, 30, 0}, {false, 7, 0}}, {-1, -1}, 1, {7}},
        {"range of one record", {{true, 50, 51}}, {0, 0}, 0, {50}},
        {"empty range", {{true, 50, 50}}, {0, 0}, 0, {}},
        {"empty list", {}, {0, 0}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame.B_RemoveAllClick();
        for (const pick& p : c.picks) {
            if (p.is_range)
                frame.add_range(p.first, p.last, true);
            else
                frame.add_line(p.first, true);
        }
        frame.SG_List.Selection = c.selection;
        frame.SG_List.Row = c.current_row;
        EXPECT_EQ(frame.selected_lines(), c.expected);
    }
}

TEST_F(SelectedData, RemoveSelectedTakesTheHighlightedRows) {
    // Lines 1, 2, 3 in rows 0-2; ranges 10-12 and 20-22 in rows 3-4.
    const struct {
        const char* name;
        string_grid::rows_span selection;
        int current_row;
        std::vector<std::string> remaining;  // first cells, top down
    } cases[] = {
        {"a line and a range", {2, 3}, 2, {"Line 1", "Line 2", "Lines 20 - 22"}},
        {"lines only", {0, 1}, 0, {"Line 3", "Lines 10 - 12", "Lines 20 - 22"}},
        {"ranges only", {3, 4}, 3, {"Line 1", "Line 2", "Line 3"}},
        {"every row", {0, 4}, 0, {""}},
        {"the current row", {-1, -1}, 1, {"Line 1", "Line 3", "Lines 10 - 12", "Lines 20 - 22"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame.B_RemoveAllClick();
        frame.add_line(1, true);
        frame.add_line(2, true);
        frame.add_line(3, true);
        frame.add_range(10, 12, true);
        frame.add_range(20, 22, true);
        frame.SG_List.Selection = c.selection;
        frame.SG_List.Row = c.current_row;
        frame.B_RemoveSelectedClick();

        std::vector<std::string> first_cells;
        for (int r = 0; r < frame.SG_List.RowCount; ++r) first_cells.push_back(frame.SG_List.cell(0, r));
        EXPECT_EQ(first_cells, c.remaining);
        const std::size_t rows = frame.lines.size() + frame.ranges.size();
        EXPECT_EQ(plot.channels.size(), 2 * rows);
    }
}

TEST_F(SelectedData, RemovingFromAnEmptyListDoesNothing) {
    highlight(0, 3);
    frame.B_RemoveSelectedClick();
    EXPECT_TRUE(frame.lines.empty());
    EXPECT_TRUE(frame.ranges.empty());
    EXPECT_EQ(frame.SG_List.RowCount, 1);
    EXPECT_FALSE(frame.B_SaveSelected.Enabled);
}

TEST_F(SelectedData, ProposedFileNames) {
    // What each save proposes for a data file name; the dialogs are cancelled.
    const struct {
        const char* name;
        std::string data_file;
        std::vector<std::string> proposed;  // Save Selected Range, Save As Water File, Save As Dev File
    } cases[] = {
        {"dat file", "cast01.dat", {"cast01_chunk.dat", "cast01_water.wcf", "cast01.dev"}},
        {"with folder", "/data/2026/cast01.dat", {"/data/2026/cast01_chunk.dat", "/data/2026/cast01_water.wcf",
                                                  "/data/2026/cast01.dev"}},
        {"three characters", "abc", {"_chunk.dat", "_water.wcf", "dev"}},
        {"two characters", "ab", {"_chunk.dat", "_water.wcf", "dev"}},
        {"no data file", "", {"_chunk.dat", "_water.wcf", "dev"}},
    };
    frame.add_line(12, true);
    highlight(0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data.data_file = c.data_file;
        save_dialog.proposed.clear();
        modal.steps = {[this] {
            make_water.E_Temp = "20";
            make_water.B_OKClick();
        }};
        frame.B_SaveSelectedClick();
        frame.B_SaveWaterClick();
        frame.B_SaveDevClick();
        EXPECT_EQ(save_dialog.proposed, c.proposed);
    }
}

TEST_F(SelectedData, SaveSelectedRangeWritesEachRecordOnce) {
    frame.add_line(12, true);
    frame.add_line(12, true);
    frame.add_range(100, 102, true);
    frame.add_line(101, true);  // row 2, above the range
    highlight(0, 3);
    const std::string target = scratch.path("chosen.dat");
    save_dialog.answers = {target};
    frame.B_SaveSelectedClick();

    EXPECT_EQ(save_dialog.title(), "Save Selected Range");
    EXPECT_EQ(save_dialog.filter(), "Data Files (*.dat)|*.dat|All Files|*.*");
    // The data lines follow the header: records 12, 100 and 101, each once,
    // as time, c channels, then a channels.
    const std::vector<std::string> written = lines_of(file_text(target));
    ASSERT_GE(written.size(), 3u);
    const std::vector<std::string> data_lines(written.end() - 3, written.end());
    EXPECT_EQ(data_lines, (std::vector<std::string>{"3000.25\t120\t121\t122\t12\t13\t14\t",
                                                    "25000.25\t1000\t1001\t1002\t100\t101\t102\t",
                                                    "25250.25\t1010\t1011\t1012\t101\t102\t103\t"}));
    EXPECT_EQ(written.end()[-4].rfind("Time(ms)", 0), 0u) << "the line before the data is the column titles";
    // The file has no chlorophyll column: no corrected copy is made for it.
    EXPECT_TRUE(data.corrected_records.empty());
}

TEST_F(SelectedData, SaveSelectedRangeCancelledWritesNothing) {
    frame.add_line(12, true);
    highlight(0, 0);
    frame.B_SaveSelectedClick();
    EXPECT_EQ(save_dialog.showings, 1);
    EXPECT_TRUE(data.corrected_records.empty());
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(scratch.path(""))));
}

TEST_F(SelectedData, WaterFileFromTheMeanOfTheSelection) {
    frame.add_range(100, 110, true);
    highlight(0, 0);
    // Corrections the data could not take (no CTD merge): the command must
    // switch them off before it averages.
    data.do_temp = data.do_saln = data.do_scat = true;
    data.temp_source = 2;
    const double before_temp = data.const_temp;
    const bool before_label = data.scat_label_baseline;
    make_water.E_Temp = "18.5";  // left from the last showing
    make_water.PD_Scattering_ItemIndex = 0;

    const std::string target = scratch.path("blank.wcf");
    save_dialog.answers = {target};
    modal.steps = {[this] {
        // What the dialog shows when it comes up.
        EXPECT_EQ(make_water.E_Temp, "");
        EXPECT_EQ(make_water.PD_Scattering_ItemIndex, 1) << "the post-processing tab's choice";
        EXPECT_EQ(make_water.E_ScatWL, "700");
        EXPECT_EQ(make_water.absorption.wavelengths_nm, (std::vector<double>{412.3, 555.1, 715.6}));
        EXPECT_EQ(make_water.absorption.values, (std::vector<double>{104.5, 105.5, 106.5}));
        EXPECT_EQ(make_water.attenuation.wavelengths_nm, (std::vector<double>{412.0, 554.7, 715.2}));
        EXPECT_EQ(make_water.attenuation.values, (std::vector<double>{1045, 1046, 1047}));
        make_water.E_Temp = "20.5";
        make_water.B_OKClick();
    }};
    frame.B_SaveWaterClick();

    EXPECT_EQ(modal.showings, 1);
    EXPECT_EQ(save_dialog.title(), "Save As Water File");
    EXPECT_EQ(save_dialog.filter(), "Water Calibration Files (*.wcf)|*.wcf|All Files|*.*");
    const std::vector<std::string> written = lines_of(file_text(target));
    ASSERT_EQ(written.size(), 8u);
    EXPECT_EQ(written[4], "Water Calibration Temperature: 20.5");
    EXPECT_EQ(written[7], "0\t1045\t1046\t1047\t104.5\t105.5\t106.5\t");
    EXPECT_TRUE(data.corrected_records.empty());
    // The blank was taken without them, but the user's corrections are the
    // data set's again: a Save afterwards carries what the tab shows.
    EXPECT_TRUE(data.do_temp);
    EXPECT_TRUE(data.do_saln);
    EXPECT_TRUE(data.do_scat);
    EXPECT_EQ(data.temp_source, 2);
    EXPECT_EQ(data.const_temp, before_temp);
    EXPECT_EQ(data.scat_label_baseline, before_label);
}

TEST_F(SelectedData, WaterFileCancelled) {
    // Cancelled in the make-water dialog or in the save dialog: no file, and
    // the data set's corrections as the user left them.
    const struct {
        const char* name;
        std::function<void(TF_MakeWater&)> in_dialog;
        int save_showings;
    } cases[] = {
        {"cancel button", [](TF_MakeWater& d) { d.B_CancelClick(); }, 0},
        {"close box", [](TF_MakeWater&) {}, 0},
        {"no temperature, then close box", [](TF_MakeWater& d) { d.B_OKClick(); }, 0},
        {"save dialog cancelled",
         [](TF_MakeWater& d) {
             d.E_Temp = "4";
             d.B_OKClick();
         },
         1},
    };
    frame.add_line(12, true);
    highlight(0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data.do_temp = data.do_saln = data.do_scat = true;
        data.temp_source = 3;
        data.const_temp = 12.25;
        data.scat_label_baseline = false;
        make_water.E_Temp = "x";
        make_water.PD_Scattering_ItemIndex = 1;
        save_dialog.showings = 0;
        modal.showings = 0;
        modal.steps = {[&] { c.in_dialog(make_water); }};
        frame.B_SaveWaterClick();

        EXPECT_EQ(modal.showings, 1);
        EXPECT_EQ(save_dialog.showings, c.save_showings);
        EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(scratch.path(""))));
        EXPECT_TRUE(data.do_temp);
        EXPECT_TRUE(data.do_saln);
        EXPECT_TRUE(data.do_scat);
        EXPECT_EQ(data.temp_source, 3);
        EXPECT_EQ(data.const_temp, 12.25);
        EXPECT_FALSE(data.scat_label_baseline);
    }
}

TEST_F(SelectedData, DeviceFileWithOffsetsLoweredByTheMean) {
    // Records 20 and 21 hold small values: their means are c 0.0123456789,
    // 0.375, -0.125 and a 0.25, 0.0625, 0.5. New offsets, 6 significant
    // digits: c 0.55 - 0.0123456789 -> 0.537654, 0.546951 - 0.375 = 0.171951,
    // 0.543899 + 0.125 = 0.668899; a 0.35 - 0.25 = 0.1, 0.3475 - 0.0625 = 0.285,
    // 0.344999 - 0.5 = -0.155001.
    data.records.replace(20, testing::record(5000, {0.125, 0.0625, 0.75}, {0.0123456789, 0.25, -0.25}));
    data.records.replace(21, testing::record(5250, {0.375, 0.0625, 0.25}, {0.0123456789, 0.5, 0.0}));
    frame.add_range(20, 22, true);
    highlight(0, 0);
    const std::string target = scratch.path("new.dev");
    save_dialog.answers = {target};
    frame.B_SaveDevClick();

    EXPECT_EQ(save_dialog.title(), "Save As Dev File");
    EXPECT_EQ(save_dialog.filter(), "Device Files (*.dev)|*.dev|All Files|*.*");
    const std::vector<std::string> written = lines_of(file_text(target));
    ASSERT_EQ(written.size(), 14u);
    EXPECT_EQ(written[0], "HYP\tcontinuous-spectrum a/c meter; test device file");
    EXPECT_EQ(written[10],
              "C412\tA412.3\t40\t0.537654\t0.1\t\t0.001200\t0.007605\t\t0.000800\t0.005375\t; C and A wavelength");
    EXPECT_EQ(written[11], "C554.7\tA555.1\t43\t0.171951\t0.285\t\t0.001210\t0.007662\t\t0.000807\t0.005427");
    EXPECT_EQ(written[12], "C715.2\tA715.6\t46\t0.668899\t-0.155001\t\t0.001220\t0.007718\t\t0.000815\t0.005479");
}

TEST_F(SelectedData, WriterFailuresReachTheCaller) {
    frame.add_line(12, true);
    highlight(0, 0);
    const std::string unwritable = scratch.path("no such folder/out.dev");
    save_dialog.answers = {unwritable};
    // The file and the system's reason.
    EXPECT_EQ(failure_of([this] { frame.B_SaveDevClick(); }), "Unable to write " + unwritable + ": No such file or directory");
}

// Each save of the window as every save of the program: never over the
// data file the records came from, whatever name reaches it; complete under
// its name or not there at all; on a full disk (a real one) the earlier file
// of that name whole and the failure naming it with the system's reason.
TEST_F(SelectedData, EverySaveKeepsTheDataFileAndTheEarlierFileWhole) {
    const struct {
        const char* name;
        std::function<void()> save;
        std::string file_name;
    } kinds[] = {
        {"Save Selected Range", [this] { frame.B_SaveSelectedClick(); }, "chunk.dat"},
        {"Save As Water File",
         [this] {
             modal.steps = {[this] {
                 make_water.E_Temp = "20";
                 make_water.B_OKClick();
             }};
             frame.B_SaveWaterClick();
         },
         "blank.wcf"},
        {"Save As Dev File", [this] { frame.B_SaveDevClick(); }, "new.dev"},
    };
    const auto write_text_file = [](const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    frame.add_range(10, 20, true);
    highlight(0, 0);
    const std::string data_bytes = "the data file's bytes\n";
    write_text_file(data.data_file, data_bytes);
    const std::string linked = scratch.path("linked.dat");
    std::filesystem::create_hard_link(data.data_file, linked);
    const std::string earlier = "an earlier file\n";

    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        for (const std::string& target : {data.data_file, linked}) {
            save_dialog.answers = {target};
            EXPECT_EQ(failure_of(kind.save),
                      target + " is one of the files it would be made from: an output never replaces its input.");
            EXPECT_EQ(file_text(data.data_file), data_bytes);
            EXPECT_TRUE(data.corrected_records.empty()) << "the water file's mean is no record";
        }

        const std::string full = scratch.path(kind.file_name + ".full");
        std::filesystem::create_directories(full);
        const std::string target = full + "/" + kind.file_name;
        const std::string result = testing::on_full_file_system(full, {{kind.file_name, earlier}}, [&] {
            save_dialog.answers = {target};
            return failure_of(kind.save) + "\n";
        });
        std::vector<std::string> listed = {"file " + kind.file_name + " (earlier, whole)", "file fill"};
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(result, "Unable to write " + target + ": No space left on device\n" + listed[0] + "\n" + listed[1] + "\n");

        // Room enough: the earlier file replaced by the whole of what the
        // same save writes where nothing was, nothing else left beside it.
        const std::string fresh = scratch.path(kind.file_name);
        save_dialog.answers = {fresh};
        EXPECT_EQ(failure_of(kind.save), "(no failure)");
        const std::string roomy = scratch.path(kind.file_name + ".roomy");
        std::filesystem::create_directories(roomy);
        write_text_file(roomy + "/" + kind.file_name, earlier);
        save_dialog.answers = {roomy + "/" + kind.file_name};
        EXPECT_EQ(failure_of(kind.save), "(no failure)");
        const auto written = lines_of(file_text(roomy + "/" + kind.file_name)), whole = lines_of(file_text(fresh));
        ASSERT_GT(whole.size(), 3u);
        EXPECT_EQ(written.size(), whole.size());
        EXPECT_EQ(written.back(), whole.back());
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(roomy)) names.push_back(entry.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{kind.file_name});
    }
}

TEST_F(SelectedData, SavingNothingIsRefused) {
    // Only a range without records is highlighted: each save says so and
    // asks for nothing, changes nothing and writes nothing.
    const struct {
        const char* name;
        void (TFr_Data::*command)();
    } cases[] = {
        {"Save Selected Range", &TFr_Data::B_SaveSelectedClick},
        {"Save As Water File", &TFr_Data::B_SaveWaterClick},
        {"Save As Dev File", &TFr_Data::B_SaveDevClick},
    };
    frame.add_line(12, true);
    frame.add_range(30, 30, true);
    highlight(1, 1);
    data.do_temp = true;
    data.temp_source = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.showings.clear();
        (frame.*c.command)();
        EXPECT_EQ(boxes.showings, (std::vector<shown_box>{nothing_to_save}));
    }
    EXPECT_EQ(save_dialog.showings, 0);
    EXPECT_EQ(modal.showings, 0);
    EXPECT_TRUE(data.do_temp);
    EXPECT_EQ(data.temp_source, 2);
    EXPECT_TRUE(data.corrected_records.empty());
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(scratch.path(""))));
}

TEST(SelectedDataWindow, CloseOnlyHides) {
    fakes::recording_plot plot;
    fakes::scripted_save_file_dialog save_dialog;
    fakes::scripted_message_boxes boxes;
    fakes::scripted_modal_host modal;
    TF_MakeWater make_water{boxes};
    const list_box scattering{};
    const edit_box scattering_wl{};
    TFr_Data frame{{plot, save_dialog, boxes, modal, make_water, scattering, scattering_wl}};
    TF_FData window(frame);

    EXPECT_EQ(window.Caption, "Selected Data");
    EXPECT_EQ(TF_FData::client_width, 769);
    EXPECT_EQ(TF_FData::client_height, 537);
    EXPECT_FALSE(window.Visible) << "created hidden";
    EXPECT_EQ(&window.frame(), &frame);

    window.Show();
    EXPECT_TRUE(window.Visible);
    EXPECT_EQ(window.brought_to_front, 1);
    window.Close();
    EXPECT_FALSE(window.Visible);
    EXPECT_EQ(&window.frame(), &frame);
}

}  // namespace
}  // namespace brinmar

namespace brinmar {
namespace {

TEST_F(SelectedData, ARangeAveragesOnlyTheRecordsTheFlagsKeep) {
    // Gross range failing above 1045: record k's c (10 k to 10 k + 2) fails
    // from record 105 on, so the range 100 - 110 keeps records 100 to 104.
    data.quality.fail_max = 1045;
    data.quality.suspect_max = 1e9;
    data.flags_exclude = true;
    frame.add_range(100, 110, true);
    ASSERT_EQ(plot.channels.size(), 2u);
    EXPECT_EQ(plot.channels[0].points, (points{{412.3, 102}, {555.1, 103}, {715.6, 104}}));
    EXPECT_EQ(plot.channels[1].points, (points{{412.0, 1020}, {554.7, 1021}, {715.2, 1022}}));

    // Every record of the range left out: marked as holding none.
    data.quality.fail_max = 900;
    frame.refresh();
    EXPECT_EQ(row(0)[0], "Lines 100 - 110 (no records)");
    // Without the exclusion, all ten again.
    data.flags_exclude = false;
    frame.refresh();
    EXPECT_EQ(plot.channels[0].points, (points{{412.3, 104.5}, {555.1, 105.5}, {715.6, 106.5}}));
}

}  // namespace
}  // namespace brinmar
