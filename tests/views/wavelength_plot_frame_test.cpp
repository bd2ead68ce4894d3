/*
 * Tests the spectral view frame, TFr_Spectral, against the recording_plot fake, which keeps every
 * title, style, point and zoom the frame sends it. Each test builds a data set with the fixtures,
 * constructs the frame over the plot and calls attach_data, then drives it through the scroll bar
 * (browse_to), the real-time and zoom check boxes, set_live and refresh. It then reads back the
 * plot's channels and axes and the frame's captions. Values are spectra of one record against
 * wavelength: channel 0 is a, channel 1 is c, and a third channel holds off-scale marks only once
 * one is needed.
 */
#include "views/wavelength_plot_frame.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "data_set_fixtures.h"
#include "plot_fakes.h"
#include "view_fixtures.h"
#include "writer_fixtures.h"

namespace brinmar {
namespace {

using fakes::recording_plot;
using points = std::vector<std::pair<double, double>>;

// `count` records one second apart over channels at 412, 440 and 488 nm;
// record r (from 0) holds a = r + 1 + channel / 4 and c = a + 10.
HYP_Data numbered_records(int count) {
    // Three channels, so each record below holds three a and three c values.
    HYP_Data d = testing::data_set_with({412.0, 440.0, 488.0});
    for (int r = 0; r < count; ++r) {
        const double a = r + 1.0;
        // Records are 1000 ms apart. Record 0 gives a = {1, 1.25, 1.5} and c = {11, 11.25, 11.5};
        // record r adds r to each.
        d.append_record(testing::record(1000.0 * r, {a, a + 0.25, a + 0.5}, {a + 10, a + 10.25, a + 10.5}));
    }
    return d;
}

// Sets the position first and then calls the change handler by hand, in the order a user's scroll
// gives, so the handler sees the new number.
void browse_to(TFr_Spectral& frame, int number) {
    frame.SB_Number.Position = number;
    frame.SB_NumberChange();
}

// Checks what construction alone sets up, with no data attached: a line-with-markers channel each
// for a and c under their titles and colours, no cursor button, smooth x tracking and min-max y
// tracking, the scroll bar at 1, zoom on, real time off and blank CTD labels.
TEST(SpectralFrame, PlotsTwoSpectraUnderTheirTitles) {
    recording_plot plot;
    TFr_Spectral frame(plot, "BuiltinGraph1");
    EXPECT_EQ(plot.title, "Spectral View");
    ASSERT_EQ(plot.channels.size(), 2u);
    EXPECT_EQ(plot.channels[0].title, "Absorption");
    EXPECT_EQ(plot.channels[0].style, ui::channel_style::lines_with_markers);
    EXPECT_EQ(plot.channels[0].colour, recording_plot::palette[0]);
    EXPECT_EQ(plot.channels[1].title, "Attenuation");
    EXPECT_EQ(plot.channels[1].style, ui::channel_style::lines_with_markers);
    EXPECT_EQ(plot.channels[1].colour, ui::blue);
    EXPECT_FALSE(plot.cursor_button);
    EXPECT_EQ(plot.x.tracking, ui::axis_tracking::smooth_scrolling);
    EXPECT_EQ(plot.y.tracking, ui::axis_tracking::min_max_scaling);
    EXPECT_EQ(frame.SB_Number.Min, 1);
    EXPECT_EQ(frame.SB_Number.Position, 1);
    EXPECT_FALSE(frame.CB_RealTime.Checked);
    EXPECT_TRUE(frame.CB_Zoom.Checked);
    EXPECT_EQ(frame.L_Temp.Caption, "");
    EXPECT_EQ(frame.L_Saln.Caption, "");
}

// A spectrum of `channels` channels from 400 nm, 5 nm apart: a from 0.30 to
// 0.39 over and over and c one more; `a_changes` replaces some a values.
HYP_Data one_spectrum(int channels, std::initializer_list<std::pair<int, double>> a_changes) {
    std::vector<double> wavelengths, a, c;
    for (int j = 0; j < channels; ++j) {
        wavelengths.push_back(400.0 + 5 * j);
        // j % 10 repeats 0.30 to 0.39, the same pattern as steady() in the value-range tests, and
        // c is that plus 1.
        a.push_back(0.30 + 0.01 * (j % 10));
        c.push_back(1.30 + 0.01 * (j % 10));
    }
    for (const auto& [at, value] : a_changes) a[static_cast<std::size_t>(at)] = value;
    HYP_Data d = testing::data_set_with(wavelengths);
    d.append_record(testing::record(0.0, a, c));
    return d;
}

// A spectrum's value axis is fitted as the time plot's: one channel's 999
// (a bubble, a bad count) is marked at the edge at its wavelength, and the
// two spectra keep the plot. Nine channels are too few to call any of them
// an outlier.
TEST(SpectralFrame, AnIsolatedOutlierIsMarkedAtTheEdgeAtItsWavelength) {
    // marked_nm lists the wavelengths expected to carry a mark (empty when none is), and lower and
    // upper give the expected value axis.
    struct {
        const char* name;
        HYP_Data data;
        bool zoom;
        std::vector<double> marked_nm;
        double lower, upper;
    } cases[] = {
        // a 0.30 to 0.39 and c 1.30 to 1.39: a margin of 0.05 * 1.09.
        {"a 999 among eighty channels", one_spectrum(80, {{12, 999.0}}), true, {460.0}, 0.30 - 0.0545, 1.39 + 0.0545},
        {"none among eighty", one_spectrum(80, {}), true, {}, 0.30, 1.39},
        {"a 999 among nine channels", one_spectrum(9, {{2, 999.0}}), true, {}, 0.30, 999.0},
        // Browsing without zooming: fitted once, when attached.
        {"a 999 among eighty, not zooming", one_spectrum(80, {{12, 999.0}}), false, {460.0}, 0.30 - 0.0545,
         1.39 + 0.0545},
    };
    // By reference, because each case appends a record to its own data set further down.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        recording_plot plot;
        TFr_Spectral frame(plot);
        frame.CB_Zoom.Checked = c.zoom;
        // Attaching fits the value axis even when zoom is off, which is why the last case still
        // expects the fitted axis.
        frame.attach_data(&c.data);
        // recording_plot zooms without a margin.
        EXPECT_NEAR(plot.y.min, c.lower, 1e-9);
        // The plot keeps the axis as min and span, so the upper end is their sum. With nothing off
        // scale the axis is the bare 0.30 to 1.39, and the margin appears only with a mark.
        EXPECT_NEAR(plot.y.min + plot.y.span, c.upper, 1e-9);
        if (c.marked_nm.empty()) {
            EXPECT_EQ(plot.channels.size(), 2u) << "no layer asked for";
            continue;
        }
        // The mark layer is a third channel, added only when a value lies off scale.
        ASSERT_EQ(plot.channels.size(), 3u);
        EXPECT_EQ(plot.channels[2].title, "Off scale: 1 value");
        EXPECT_TRUE(plot.channels[2].in_legend);
        ASSERT_EQ(plot.channels[2].points.size(), 1u);
        // Channel 12 lies at 400 + 5 * 12 = 460 nm.
        EXPECT_EQ(plot.channels[2].points[0].first, c.marked_nm[0]);
        // Halfway into the upper margin: 1.39 + 0.0545 / 2 = 1.41725.
        EXPECT_NEAR(plot.channels[2].points[0].second, 1.39 + 0.0545 / 2, 1e-9);

        // The next record, live or browsed, has none: the mark goes.
        c.data.append_record(testing::record(1000.0, std::vector<double>(80, 0.35), std::vector<double>(80, 1.35)));
        // Checks real time directly instead of calling the click handler, and then refresh draws
        // the newest record. Its flat 0.35 and 1.35 leave nothing off scale, so the layer empties
        // and leaves the legend but stays as a channel.
        frame.CB_RealTime.Checked = true;
        frame.refresh();
        EXPECT_TRUE(plot.channels[2].points.empty());
        EXPECT_FALSE(plot.channels[2].in_legend);
    }
}

// Three numbered records. The scroll bar's maximum follows the record count, and each browse
// redraws both spectra from the chosen record.
TEST(SpectralFrame, ShowsTheBrowsedRecordAgainstWavelength) {
    HYP_Data d = numbered_records(3);
    recording_plot plot;
    TFr_Spectral frame(plot);
    frame.attach_data(&d);
    EXPECT_EQ(frame.L_xofxxx.Caption, "Line number 1 of 3");
    EXPECT_EQ(plot.channels[0].points, (points{{412.0, 1.0}, {440.0, 1.25}, {488.0, 1.5}}));
    EXPECT_EQ(plot.channels[1].points, (points{{412.0, 11.0}, {440.0, 11.25}, {488.0, 11.5}}));
    EXPECT_EQ(frame.SB_Number.Max, 3);

    browse_to(frame, 2);
    EXPECT_EQ(frame.L_xofxxx.Caption, "Line number 2 of 3");
    EXPECT_EQ(plot.channels[0].points, (points{{412.0, 2.0}, {440.0, 2.25}, {488.0, 2.5}}));
    EXPECT_EQ(plot.channels[1].points, (points{{412.0, 12.0}, {440.0, 12.25}, {488.0, 12.5}}));

    // A new data set without records (the next Start) counts no line of
    // the one before.
    HYP_Data next = numbered_records(0);
    // The caption goes blank rather than keeping "of 3" from the data set before.
    frame.attach_data(&next);
    EXPECT_EQ(frame.L_xofxxx.Caption, "");
}

// With 250 records the scroll bar stays visible. Once real time is on, refresh shows the last
// record even though the bar still stands at 3.
TEST(SpectralFrame, TheLastOf250RecordsWithOrWithoutFollowingTheNewest) {
    HYP_Data d = numbered_records(250);
    const points last_a = {{412.0, 250.0}, {440.0, 250.25}, {488.0, 250.5}};
    recording_plot plot;
    TFr_Spectral frame(plot);
    frame.attach_data(&d);

    browse_to(frame, 250);
    EXPECT_EQ(frame.L_xofxxx.Caption, "Line number 250 of 250");
    EXPECT_TRUE(frame.SB_Number.Visible);
    EXPECT_EQ(plot.channels[0].points, last_a);

    browse_to(frame, 3);
    frame.CB_RealTime.Checked = true;
    // The click handler, not the check alone, is what hides the scroll bar here.
    frame.CB_RealTimeClick();
    EXPECT_FALSE(frame.SB_Number.Visible);
    frame.refresh();
    EXPECT_EQ(frame.L_xofxxx.Caption, "Line number 250 of 250");
    EXPECT_FALSE(frame.SB_Number.Visible);
    EXPECT_EQ(plot.channels[0].points, last_a);
}

// set_live(true) checks the real-time box and hides the scroll bar. Each refresh then follows the
// newest record, here a third one appended at 2000 ms.
TEST(SpectralFrame, AcquisitionFollowsTheNewestRecordAndBrowsingResumesAfterwards) {
    HYP_Data d = numbered_records(2);
    recording_plot plot;
    TFr_Spectral frame(plot);
    frame.attach_data(&d);
    frame.set_live(true);
    EXPECT_TRUE(frame.CB_RealTime.Checked);
    EXPECT_FALSE(frame.SB_Number.Visible);
    d.append_record(testing::record(2000.0, {0.5, 0.6, 0.7}, {1.5, 1.6, 1.7}));
    frame.refresh();
    EXPECT_EQ(frame.L_xofxxx.Caption, "Line number 3 of 3");
    EXPECT_EQ(plot.channels[0].points, (points{{412.0, 0.5}, {440.0, 0.6}, {488.0, 0.7}}));

    // Stop: live mode off, then the data set attached again. The last
    // spectrum stays (it once jumped back to line 1).
    frame.set_live(false);
    frame.attach_data(&d);
    EXPECT_FALSE(frame.CB_RealTime.Checked);
    EXPECT_TRUE(frame.SB_Number.Visible);
    frame.refresh();
    EXPECT_EQ(frame.L_xofxxx.Caption, "Line number 3 of 3");
    EXPECT_EQ(plot.channels[0].points, (points{{412.0, 0.5}, {440.0, 0.6}, {488.0, 0.7}}));

    // Another data set starts at its first record.
    HYP_Data other = numbered_records(2);
    frame.attach_data(&other);
    EXPECT_EQ(frame.L_xofxxx.Caption, "Line number 1 of 2");
}

TEST(SpectralFrame, AttachingGoesBackToTheFirstRecordAndFitsTheValueAxis) {
    HYP_Data first = numbered_records(5);
    HYP_Data second = numbered_records(4);
    recording_plot plot;
    TFr_Spectral frame(plot);
    frame.attach_data(&first);
    browse_to(frame, 5);
    const int y_zooms = plot.y.zooms;
    const int x_zooms = plot.x.zooms;
    frame.attach_data(&second);
    EXPECT_EQ(frame.SB_Number.Position, 1);
    EXPECT_EQ(frame.L_xofxxx.Caption, "Line number 1 of 4");
    EXPECT_GT(plot.y.zooms, y_zooms);
    EXPECT_GT(plot.x.zooms, x_zooms);  // "Zoom to fit" is checked
    EXPECT_DOUBLE_EQ(plot.y.min, 1.0);  // record 1: a from 1, c up to 11.5
    EXPECT_DOUBLE_EQ(plot.y.span, 10.5);
}

TEST(SpectralFrame, WithoutZoomToFitSteppingKeepsTheAxes) {
    HYP_Data d = numbered_records(3);
    recording_plot plot;
    TFr_Spectral frame(plot);
    frame.attach_data(&d);
    // Zoom is turned off only after attaching, so the attach still fits the axes. Browsing
    // afterwards changes the points but leaves the zoom counts and the axis alone.
    frame.CB_Zoom.Checked = false;
    const int y_zooms = plot.y.zooms;
    const int x_zooms = plot.x.zooms;
    const double y_min = plot.y.min;
    browse_to(frame, 3);
    EXPECT_EQ(plot.y.zooms, y_zooms);
    EXPECT_EQ(plot.x.zooms, x_zooms);
    EXPECT_DOUBLE_EQ(plot.y.min, y_min);
    EXPECT_EQ(plot.channels[0].points, (points{{412.0, 3.0}, {440.0, 3.25}, {488.0, 3.5}}));
}

TEST(SpectralFrame, MergedCtdDataShowTheRecordsTemperatureAndSalinity) {
    // Under this locale the captions are still expected with a decimal point.
    const testing::comma_decimal_locale comma;
    HYP_Data d = numbered_records(3);
    // time, pressure, salinity, temperature
    testing::merge_ctd_rows(d, {{0.0, 1.0, 34.51, 12.34}, {1000.0, 2.0, 34.46, 12.96}, {2000.0, 3.0, 0.04, -1.57}});
    struct {
        int number;
        const char* temp;
        const char* saln;
    } const cases[] = {
        {1, "Temp: 12.3 C", "Saln: 34.5 psu"},
        {2, "Temp: 13.0 C", "Saln: 34.5 psu"},
        {3, "Temp: -1.6 C", "Saln: 0.0 psu"},
    };
    recording_plot plot;
    TFr_Spectral frame(plot);
    frame.attach_data(&d);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        browse_to(frame, c.number);
        EXPECT_EQ(frame.L_Temp.Caption, c.temp);
        EXPECT_EQ(frame.L_Saln.Caption, c.saln);
        EXPECT_TRUE(frame.L_Temp.Visible);
        EXPECT_TRUE(frame.L_Saln.Visible);
    }
}

TEST(SpectralFrame, WithoutMergedCtdDataTheLabelsStayBlank) {
    HYP_Data merged = numbered_records(2);
    testing::merge_ctd_rows(merged, {{0.0, 1.0, 34.5, 12.0}});
    // Rows sit in ctd_per_line, but ctd_merged is not set, unlike after merge_ctd_rows. The labels
    // stay blank even on a line that has a row.
    HYP_Data unmerged = numbered_records(2);  // its onboard rows are no CTD data
    unmerged.ctd_per_line.rows.assign(2, CTD_Data::ctd_struct{0.0, 5.0, 30.0, 20.0});
    recording_plot plot;
    TFr_Spectral frame(plot);
    frame.attach_data(&merged);
    // Asserting that the merged set did fill the label first shows that the blank labels further
    // down come from clearing them.
    ASSERT_EQ(frame.L_Temp.Caption, "Temp: 12.0 C");
    frame.attach_data(&unmerged);
    browse_to(frame, 2);
    EXPECT_EQ(frame.L_Temp.Caption, "");
    EXPECT_EQ(frame.L_Saln.Caption, "");
}

TEST(SpectralFrame, ARecordTheMergeDidNotReachHasNoTemperatureOrSalinity) {
    HYP_Data d = numbered_records(3);
    d.ctd_per_line.rows.assign(2, CTD_Data::ctd_struct{0.0, 5.0, 30.0, 20.0});
    d.ctd_merged = true;
    recording_plot plot;
    TFr_Spectral frame(plot);
    frame.attach_data(&d);
    browse_to(frame, 2);
    ASSERT_EQ(frame.L_Temp.Caption, "Temp: 20.0 C");
    browse_to(frame, 3);
    EXPECT_EQ(frame.L_Temp.Caption, "");
    EXPECT_EQ(frame.L_Saln.Caption, "");
}

TEST(SpectralFrame, NothingIsDrawnWithoutDataOrRecords) {
    HYP_Data no_records = testing::data_set_with({412.0, 440.0});
    // The cast gives the braced list a single element type, so it can hold both the null pointer
    // and the address.
    for (HYP_Data* d : {static_cast<HYP_Data*>(nullptr), &no_records}) {
        SCOPED_TRACE(d == nullptr ? "no data set" : "no records");
        recording_plot plot;
        TFr_Spectral frame(plot);
        frame.attach_data(d);
        // Refreshing both browsed and live must draw nothing and leave the caption blank, whether
        // the set is missing or has no records.
        frame.refresh();
        frame.set_live(true);
        frame.refresh();
        EXPECT_TRUE(plot.channels[0].points.empty());
        EXPECT_TRUE(plot.channels[1].points.empty());
        EXPECT_EQ(frame.L_xofxxx.Caption, "");
    }
}

TEST(SpectralFrame, AttachingAnEmptyDataSetClearsTheLastDrawing) {
    HYP_Data d = numbered_records(2);
    HYP_Data fresh = testing::data_set_with({412.0, 440.0, 488.0});  // acquisition just started
    recording_plot plot;
    TFr_Spectral frame(plot);
    frame.attach_data(&d);
    // Attaching a set with no records clears the points already drawn from the set before.
    frame.attach_data(&fresh);
    EXPECT_TRUE(plot.channels[0].points.empty());
    EXPECT_TRUE(plot.channels[1].points.empty());
}

}  // namespace
}  // namespace brinmar
