#include "views/depth_frame.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "data_set_fixtures.h"
#include "plot_fakes.h"
#include "view_fixtures.h"

namespace brinmar {
namespace {

using fakes::recording_plot;
using points = std::vector<std::pair<double, double>>;
using testing::recording_selection;

// A cast down to 6 dbar and back up, one record a second over channels at 412
// and 440 nm; record r holds a = {1 + r, 2 + r} and c = a + 10.
HYP_Data down_and_up_cast() {
    HYP_Data d = testing::data_set_with({412.0, 440.0});
    for (int r = 0; r < 6; ++r) {
        const double a = 1.0 + r;
        d.append_record(testing::record(1000.0 * r, {a, a + 1}, {a + 10, a + 11}));
    }
    // time, pressure, salinity, temperature
    testing::merge_ctd_rows(d, {{0.0, 2.0, 34.0, 10.0},
                                {1000.0, 4.0, 34.0, 10.0},
                                {2000.0, 6.0, 34.0, 10.0},
                                {3000.0, 5.0, 34.0, 10.0},
                                {4000.0, 3.0, 34.0, 10.0},
                                {5000.0, 1.0, 34.0, 10.0}});
    return d;
}

TEST(DepthFrame, PlotsTwoMarkerSeriesWithPressureGrowingDownwards) {
    recording_plot plot;
    recording_selection selection;
    TFr_Depth frame(plot, selection, "DepthGraph0");
    // Pressure against a and c, not depth against time as the title once said.
    EXPECT_EQ(plot.title, "a, c vs Pressure");
    ASSERT_EQ(plot.channels.size(), 2u);
    EXPECT_EQ(plot.channels[0].title, "Absorption");
    EXPECT_EQ(plot.channels[0].style, ui::channel_style::markers);
    EXPECT_EQ(plot.channels[0].colour, recording_plot::palette[0]);
    EXPECT_EQ(plot.channels[1].title, "Attenuation");
    EXPECT_EQ(plot.channels[1].style, ui::channel_style::markers);
    EXPECT_EQ(plot.channels[1].colour, ui::blue);
    EXPECT_TRUE(plot.y.reversed);
    EXPECT_FALSE(plot.x.reversed);
    EXPECT_TRUE(plot.select_button);
    EXPECT_FALSE(plot.cursor_button);
    EXPECT_EQ(frame.L_awl.Caption, "a wavelength");
    EXPECT_EQ(frame.L_cwl.Caption, "c wavelength");
    EXPECT_TRUE(frame.CB_Sync.Checked);
    EXPECT_TRUE(frame.CB_Zoom.Checked);
}

// A hundred records down a cast, a from 0.30 to 0.39 and c one more, over
// and over, one dbar apart; `a_changes` replaces a's value of some records.
HYP_Data hundred_dbar_cast(std::initializer_list<std::pair<int, double>> a_changes) {
    HYP_Data d = testing::data_set_with({715.0});
    for (int i = 0; i < 100; ++i) {
        double a = 0.30 + 0.01 * (i % 10);
        for (const auto& [at, value] : a_changes)
            if (at == i) a = value;
        d.append_record(testing::record(1000.0 * i, {a}, {1.30 + 0.01 * (i % 10)}));
        d.ctd_file.rows.push_back({1000.0 * i, 1.0 + i, 34.0, 10.0});
    }
    d.merge_ctd();
    return d;
}

// A profile's value axis is fitted as the time plot's: one 999 is marked at
// the edge at its pressure, on the layer that picks its record, and the
// casts keep the plot (acquisition draws the profile anew each tick, so a
// live 999 is marked alike). Without "Zoom to fit" nothing is fitted or
// marked.
TEST(DepthFrame, AnIsolatedOutlierIsMarkedAtTheEdgeAtItsPressure) {
    // a 0.30 to 0.39 and c 1.30 to 1.39: a margin of 0.05 * 1.09 = 0.0545.
    const double lower = 0.30 - 0.0545;
    const double upper = 1.39 + 0.0545;
    struct {
        const char* name;
        HYP_Data data;
        bool zoom;
        std::vector<std::pair<double, double>> marks;  // (value axis, pressure)
    } cases[] = {
        {"one 999", hundred_dbar_cast({{40, 999.0}}), true, {{upper - 0.0545 / 2, 41.0}}},
        {"one -999", hundred_dbar_cast({{40, -999.0}}), true, {{lower + 0.0545 / 2, 41.0}}},
        {"none", hundred_dbar_cast({}), true, {}},
        {"one 999 without zooming", hundred_dbar_cast({{40, 999.0}}), false, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        recording_plot plot;
        recording_selection selection;
        TFr_Depth frame(plot, selection);
        frame.CB_Zoom.Checked = c.zoom;
        frame.attach_data(&c.data);
        EXPECT_EQ(plot.x.tracking, c.zoom ? ui::axis_tracking::held : ui::axis_tracking::min_max_scaling);
        if (c.marks.empty()) {
            EXPECT_EQ(plot.channels.size(), 2u) << "no layer asked for";
            continue;
        }
        EXPECT_NEAR(plot.x.min, lower, 1e-9);
        EXPECT_NEAR(plot.x.min + plot.x.span, upper, 1e-9);
        ASSERT_EQ(plot.channels.size(), 3u);
        EXPECT_EQ(plot.channels[2].title, "Off scale: 1 value");
        ASSERT_EQ(plot.channels[2].points.size(), 1u);
        EXPECT_NEAR(plot.channels[2].points[0].first, c.marks[0].first, 1e-9);
        EXPECT_EQ(plot.channels[2].points[0].second, c.marks[0].second);
        plot.click(2, 0);
        EXPECT_EQ(selection.lines, (std::vector<recording_selection::picked_line>{{true, 40}}));

        // Another cast without it: the mark and its entry go.
        HYP_Data mended = hundred_dbar_cast({});
        frame.attach_data(&mended);
        EXPECT_TRUE(plot.channels[2].points.empty());
        EXPECT_FALSE(plot.channels[2].in_legend);
    }
}

TEST(DepthFrame, BothCastsAreDrawnAgainstPressureAndPickedByPoint) {
    HYP_Data d = down_and_up_cast();
    recording_plot plot;
    recording_selection selection;
    TFr_Depth frame(plot, selection);
    frame.attach_data(&d);
    EXPECT_EQ(plot.channels[0].points,
              (points{{1.0, 2.0}, {2.0, 4.0}, {3.0, 6.0}, {4.0, 5.0}, {5.0, 3.0}, {6.0, 1.0}}));
    EXPECT_EQ(plot.channels[1].points,
              (points{{11.0, 2.0}, {12.0, 4.0}, {13.0, 6.0}, {14.0, 5.0}, {15.0, 3.0}, {16.0, 1.0}}));
    EXPECT_EQ(frame.L_awl.Caption, "A wavelength: 412.0");
    EXPECT_EQ(frame.L_cwl.Caption, "C wavelength: 412.0");
    EXPECT_EQ(plot.title, "a, c vs Pressure: a 412.0 nm, c 412.0 nm");
    EXPECT_DOUBLE_EQ(plot.y.min, 1.0);  // pressures 1 to 6
    EXPECT_DOUBLE_EQ(plot.y.span, 5.0);
    EXPECT_DOUBLE_EQ(plot.x.min, 1.0);  // values 1 to 16
    EXPECT_DOUBLE_EQ(plot.x.span, 15.0);

    plot.click(1, 4);  // on the way up, at 3 dbar
    plot.click(0, 1);
    plot.click(0, 6);  // no such record
    EXPECT_EQ(selection.lines, (std::vector<recording_selection::picked_line>{{false, 4}, {true, 1}}));
}

TEST(DepthFrame, MovingASelectorRedrawsWithTheNearestPartnerChannel) {
    HYP_Data d = down_and_up_cast();
    recording_plot plot;
    recording_selection selection;
    TFr_Depth frame(plot, selection);
    frame.attach_data(&d);
    frame.SB_cwl.Position = 1;
    frame.SB_cwlChange();
    EXPECT_EQ(frame.SB_awl.Position, 1);
    EXPECT_EQ(frame.L_awl.Caption, "A wavelength: 440.0");
    EXPECT_EQ(frame.L_cwl.Caption, "C wavelength: 440.0");
    EXPECT_EQ(plot.channels[0].points,
              (points{{2.0, 2.0}, {3.0, 4.0}, {4.0, 6.0}, {5.0, 5.0}, {6.0, 3.0}, {7.0, 1.0}}));
}

TEST(DepthFrame, WithoutZoomToFitChangingChannelsKeepsTheAxes) {
    HYP_Data d = down_and_up_cast();
    recording_plot plot;
    recording_selection selection;
    TFr_Depth frame(plot, selection);
    frame.attach_data(&d);
    frame.CB_Zoom.Checked = false;
    const int x_zooms = plot.x.zooms;
    const int y_zooms = plot.y.zooms;
    frame.SB_awl.Position = 1;
    frame.SB_awlChange();
    EXPECT_EQ(plot.x.zooms, x_zooms);
    EXPECT_EQ(plot.y.zooms, y_zooms);
    EXPECT_DOUBLE_EQ(plot.x.min, 1.0);
    EXPECT_DOUBLE_EQ(plot.x.span, 15.0);
    EXPECT_EQ(plot.channels[0].points.front(), (std::pair{2.0, 2.0}));
}

TEST(DepthFrame, OnlyRecordsWithAMergedCtdRowAreDrawnAndPicked) {
    HYP_Data d = down_and_up_cast();
    d.ctd_per_line.rows.resize(4);  // the merge reached the first four records only
    recording_plot plot;
    recording_selection selection;
    TFr_Depth frame(plot, selection);
    frame.attach_data(&d);
    EXPECT_EQ(plot.channels[0].points, (points{{1.0, 2.0}, {2.0, 4.0}, {3.0, 6.0}, {4.0, 5.0}}));
    EXPECT_EQ(plot.channels[1].points, (points{{11.0, 2.0}, {12.0, 4.0}, {13.0, 6.0}, {14.0, 5.0}}));
    plot.click(0, 4);
    plot.click(1, 3);
    EXPECT_EQ(selection.lines, (std::vector<recording_selection::picked_line>{{false, 3}}));
}

TEST(DepthFrame, UnmergedDataDrawNothing) {
    HYP_Data d = down_and_up_cast();
    HYP_Data unmerged = testing::data_set_with({412.0, 440.0});  // a data file with onboard pressures
    unmerged.append_record(testing::record(0.0, {1.0, 2.0}, {3.0, 4.0}));
    unmerged.ctd_per_line.rows.assign(1, CTD_Data::ctd_struct{0.0, 7.0, 0.0, 20.0});
    recording_plot plot;
    recording_selection selection;
    TFr_Depth frame(plot, selection);
    frame.attach_data(&d);
    frame.attach_data(&unmerged);
    EXPECT_TRUE(plot.channels[0].points.empty());
    EXPECT_TRUE(plot.channels[1].points.empty());
    plot.click(0, 0);
    EXPECT_TRUE(selection.lines.empty());
}

TEST(DepthFrame, AfterAcquisitionStartsNothingIsShownUntilMergedRecordsExist) {
    HYP_Data d = down_and_up_cast();
    HYP_Data acquired = testing::data_set_with({412.0, 440.0});
    recording_plot plot;
    recording_selection selection;
    TFr_Depth frame(plot, selection);
    frame.attach_data(&d);
    frame.attach_data(&acquired);
    EXPECT_TRUE(plot.channels[0].points.empty());
    EXPECT_TRUE(plot.channels[1].points.empty());

    acquired.append_record(testing::record(0.0, {1.0, 2.0}, {3.0, 4.0}));
    frame.refresh();
    EXPECT_TRUE(plot.channels[0].points.empty());
    plot.click(0, 0);
    EXPECT_TRUE(selection.lines.empty());

    testing::merge_ctd_rows(acquired, {{0.0, 9.0, 34.0, 10.0}});
    frame.refresh();
    EXPECT_EQ(plot.channels[0].points, (points{{1.0, 9.0}}));
    EXPECT_EQ(plot.channels[1].points, (points{{3.0, 9.0}}));
}

TEST(DepthFrame, AttachingKeepsTheChosenChannelsWithinTheNewLists) {
    HYP_Data four = testing::data_set_with({412.0, 440.0, 488.0, 510.0});
    HYP_Data two = testing::data_set_with({412.0, 440.0});
    recording_plot plot;
    recording_selection selection;
    TFr_Depth frame(plot, selection);
    frame.attach_data(&four);
    EXPECT_EQ(frame.SB_awl.Max, 3);
    frame.SB_awl.Position = 3;
    frame.SB_awlChange();
    ASSERT_EQ(frame.SB_cwl.Position, 3);
    frame.attach_data(&two);
    EXPECT_EQ(frame.SB_awl.Max, 1);
    EXPECT_EQ(frame.SB_cwl.Max, 1);
    EXPECT_EQ(frame.SB_awl.Position, 1);
    EXPECT_EQ(frame.SB_cwl.Position, 1);
    frame.attach_data(&four);
    EXPECT_EQ(frame.SB_awl.Position, 1);
}

TEST(DepthFrame, NothingHappensWithoutDataOrRecords) {
    HYP_Data no_records = testing::data_set_with({412.0, 440.0});
    for (HYP_Data* d : {static_cast<HYP_Data*>(nullptr), &no_records}) {
        SCOPED_TRACE(d == nullptr ? "no data set" : "no records");
        recording_plot plot;
        recording_selection selection;
        TFr_Depth frame(plot, selection);
        frame.attach_data(d);
        frame.refresh();
        frame.set_live(true);
        frame.new_data();
        frame.SB_awl.Position = 1;
        frame.SB_awlChange();
        plot.click(0, 0);
        EXPECT_TRUE(plot.channels[0].points.empty());
        EXPECT_TRUE(plot.channels[1].points.empty());
        EXPECT_TRUE(selection.lines.empty());
    }
}

}  // namespace
}  // namespace brinmar
