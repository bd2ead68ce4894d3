#include "views/time_frame.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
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
using testing::recording_selection;

// Three channels at 400, 500 and 600 nm (a and c alike), three records a
// quarter of a second apart; value = channel/10 + record/100, c one more.
HYP_Data three_records() {
    HYP_Data d = testing::data_set_with({400.0, 500.0, 600.0});
    d.append_record(testing::record(0.0, {0.10, 0.20, 0.30}, {1.10, 1.20, 1.30}));
    d.append_record(testing::record(250.0, {0.11, 0.21, 0.31}, {1.11, 1.21, 1.31}));
    d.append_record(testing::record(500.0, {0.12, 0.22, 0.32}, {1.12, 1.22, 1.32}));
    return d;
}

// Redraws as a widget layer does: the view's drawing, then its own.
class counting_time_frame : public TFr_Time {
public:
    using TFr_Time::TFr_Time;
    void refresh() override {
        TFr_Time::refresh();
        ++refreshes;
    }
    int refreshes = 0;
};

TEST(TimeFrame, PlotsTwoMarkerSeriesUnderTheirTitles) {
    recording_plot plot;
    recording_selection selection;
    TFr_Time frame(plot, selection, "BuiltinGraph2");
    EXPECT_EQ(plot.title, "Time Plot");
    ASSERT_EQ(plot.channels.size(), 2u);
    EXPECT_EQ(plot.channels[0].title, "Absorption");
    EXPECT_EQ(plot.channels[0].style, ui::channel_style::markers);
    EXPECT_EQ(plot.channels[0].colour, recording_plot::palette[0]);  // the plot's own choice
    EXPECT_EQ(plot.channels[1].title, "Attenuation");
    EXPECT_EQ(plot.channels[1].style, ui::channel_style::markers);
    EXPECT_EQ(plot.channels[1].colour, ui::blue);
    EXPECT_TRUE(plot.select_button);
    EXPECT_TRUE(plot.cursor_button);
    EXPECT_FALSE(frame.B_Grab.Visible);
    EXPECT_TRUE(frame.CB_Sync.Checked);
    EXPECT_EQ(frame.name(), "BuiltinGraph2");
}

TEST(TimeFrame, TheTimeAxisShowsTimeSinceTheFirstRecordOrClockTime) {
    // The file hyp_7_20100318140509.dat began at 14:05:09, 50 709 s after
    // midnight; its first record (time 1000 ms here) was taken then, so the
    // clock reads midnight at 1000 - 50 709 000 ms.
    struct case_ {
        const char* name;
        bool clock_time;
        const char* data_file;  // nullptr: no data set
        const char* title;
        std::optional<ui::clock_ticks> ticks;
    };
    const case_ cases[] = {
        // Off the axis once read the meter's milliseconds, which overlapped
        // at 600 s and read 2.5e6 at 3 h; it counts from the first record.
        {"off", false, "hyp_7_20100318140509.dat", "Time since first record", ui::clock_ticks{1000.0, false}},
        {"on, start known", true, "hyp_7_20100318140509.dat", "Time", ui::clock_ticks{1000.0 - 50709000.0, true}},
        {"on, a name without start", true, "cast01.dat", "Time since first record", ui::clock_ticks{1000.0, false}},
        {"on, no data set", true, nullptr, "Time since first record", ui::clock_ticks{0.0, false}},
    };
    for (const auto& c : cases) {
        recording_plot plot;
        recording_selection selection;
        TFr_Time frame(plot, selection);
        HYP_Data d = testing::data_set_with({400.0});
        d.append_record(testing::record(1000.0, {0.1}, {1.1}));
        d.append_record(testing::record(2000.0, {0.2}, {1.2}));
        d.data_file = c.data_file ? c.data_file : "";
        frame.show_clock_time(c.clock_time);
        frame.attach_data(c.data_file ? &d : nullptr);
        EXPECT_EQ(plot.x.title, c.title) << c.name;
        EXPECT_EQ(plot.x.clock, c.ticks) << c.name;
        EXPECT_EQ(plot.y.title, "a, c (1/m)") << c.name;
    }
}

TEST(TimeFrame, DrawsEveryRecordAtItsTimeForTheChosenChannels) {
    HYP_Data d = three_records();
    recording_plot plot;
    recording_selection selection;
    TFr_Time frame(plot, selection);
    frame.attach_data(&d);
    EXPECT_EQ(plot.channels[0].points, (points{{0.0, 0.10}, {250.0, 0.11}, {500.0, 0.12}}));
    EXPECT_EQ(plot.channels[1].points, (points{{0.0, 1.10}, {250.0, 1.11}, {500.0, 1.12}}));

    frame.CB_Sync.Checked = false;
    frame.SB_awl.Position = 2;
    frame.SB_awlChange();
    frame.SB_cwl.Position = 1;
    frame.SB_cwlChange();
    EXPECT_EQ(plot.channels[0].points, (points{{0.0, 0.30}, {250.0, 0.31}, {500.0, 0.32}}));
    EXPECT_EQ(plot.channels[1].points, (points{{0.0, 1.20}, {250.0, 1.21}, {500.0, 1.22}}));
    EXPECT_EQ(frame.L_awl.Caption, "A wavelength: 600.0");
    EXPECT_EQ(frame.L_cwl.Caption, "C wavelength: 500.0");

    // A record arriving during acquisition is drawn by the next refresh; the
    // chosen channels stay.
    d.append_record(testing::record(750.0, {0.13, 0.23, 0.33}, {1.13, 1.23, 1.33}));
    frame.refresh();
    EXPECT_EQ(plot.channels[0].points, (points{{0.0, 0.30}, {250.0, 0.31}, {500.0, 0.32}, {750.0, 0.33}}));
    EXPECT_EQ(plot.channels[1].points, (points{{0.0, 1.20}, {250.0, 1.21}, {500.0, 1.22}, {750.0, 1.23}}));
}

TEST(TimeFrame, AttachingRecordsStartsAtTheFirstChannelsAndFitsBothAxes) {
    HYP_Data d = three_records();
    recording_plot plot;
    recording_selection selection;
    TFr_Time frame(plot, selection);
    frame.SB_awl.Position = 2;  // left from a data set attached before
    frame.SB_cwl.Position = 2;
    frame.attach_data(&d);
    EXPECT_EQ(frame.SB_awl.Max, 2);
    EXPECT_EQ(frame.SB_cwl.Max, 2);
    EXPECT_EQ(frame.SB_awl.Position, 0);
    EXPECT_EQ(frame.SB_cwl.Position, 0);
    EXPECT_EQ(frame.L_awl.Caption, "A wavelength: 400.0");
    EXPECT_EQ(plot.x.zooms, 1);
    EXPECT_EQ(plot.y.zooms, 1);
    EXPECT_DOUBLE_EQ(plot.x.min, 0.0);  // the times 0 to 500 ms
    EXPECT_DOUBLE_EQ(plot.x.span, 500.0);
    EXPECT_DOUBLE_EQ(plot.y.min, 0.10);  // the values 0.10 to 1.12
    EXPECT_DOUBLE_EQ(plot.y.span, 1.02);
    EXPECT_EQ(plot.x.tracking, ui::axis_tracking::smooth_scrolling);
    EXPECT_EQ(plot.y.tracking, ui::axis_tracking::held) << "fitted by the frame, never stretched by a point";

    // Redrawing keeps the positions and fits the axes to what it drew: the
    // channel at 500 nm holds a 0.20 to 0.22 and c 1.20 to 1.22. (Until the
    // axes followed a redrawing, a redrawing zoomed nothing and a changed
    // correction could leave every point outside the axes.)
    frame.SB_awl.Position = 1;
    frame.SB_awlChange();
    frame.refresh();
    EXPECT_EQ(frame.SB_awl.Position, 1);
    EXPECT_EQ(frame.SB_cwl.Position, 1);
    EXPECT_DOUBLE_EQ(plot.y.min, 0.20);
    EXPECT_DOUBLE_EQ(plot.y.span, 1.02);
    EXPECT_DOUBLE_EQ(plot.x.min, 0.0);
    EXPECT_DOUBLE_EQ(plot.x.span, 500.0);

    // An acquisition tick zooms nothing: the time axis scrolls by its
    // tracking, the value axis follows the values (a 0.20 to 0.23, c 1.20 to
    // 1.23, a margin of 0.0515), leaving a user's zoom alone.
    const int zooms = plot.y.zooms;
    d.append_record(testing::record(750.0, {0.13, 0.23, 0.33}, {1.13, 1.23, 1.33}));
    frame.new_data();
    frame.refresh();
    EXPECT_EQ(plot.y.zooms, zooms);
    EXPECT_EQ(plot.x.zooms, zooms);
    EXPECT_EQ(plot.y.follows, 1);
    EXPECT_NEAR(plot.y.min, 0.20 - 0.0515, 1e-9);
    EXPECT_NEAR(plot.y.min + plot.y.span, 1.23 + 0.0515, 1e-9);
}

// Every correction the user switches on moves the values; the axes must
// follow, or the traces leave the plot (a water blank of 0.8 1/m put both
// traces below a 0.4 to 1.3 range: an empty plot).
TEST(TimeFrame, EveryCorrectionChangeLeavesEveryPointInsideTheAxes) {
    struct case_ {
        const char* name;
        std::function<void(HYP_Data&)> change;
    };
    const case_ cases[] = {
        {"water blank",
         [](HYP_Data& d) {
             d.water_a = {0.8, 0.8, 0.8};
             d.water_c = {0.8, 0.8, 0.8};
             d.water_temp = 20.0;
             d.water_loaded = true;
             d.do_water = true;
         }},
        {"temperature",
         [](HYP_Data& d) {
             d.factory_temp = 5.0;
             d.const_temp = 30.0;
             d.temp_source = 1;
             d.do_temp = true;
         }},
        {"salinity",
         [](HYP_Data& d) {
             d.const_saln = 35.0;
             d.saln_source = 1;
             d.do_saln = true;
         }},
        {"baseline scattering",
         [](HYP_Data& d) {
             d.scat_method = 1;
             d.do_scat = true;
         }},
        {"a record of 999 added", [](HYP_Data& d) { d.append_record(testing::record(800.0, {999, 999, 999}, {999, 999, 999})); }},
    };
    for (const auto& c : cases) {
        // Channels at 700, 715 and 750 nm, so that the scattering reference
        // (715 nm) lies among them.
        HYP_Data d = testing::data_set_with({700.0, 715.0, 750.0});
        d.append_record(testing::record(0.0, {0.5, 0.3, 0.2}, {1.5, 1.0, 0.8}));
        d.append_record(testing::record(500.0, {0.6, 0.35, 0.25}, {1.6, 1.1, 0.9}));
        recording_plot plot;
        recording_selection selection;
        TFr_Time frame(plot, selection);
        frame.attach_data(&d);
        c.change(d);
        frame.refresh();  // as the main window does after a correction control
        for (int channel : {0, 1}) {
            ASSERT_FALSE(plot.channels[channel].points.empty()) << c.name;
            for (const auto& [x, y] : plot.channels[channel].points) {
                EXPECT_GE(x, plot.x.min) << c.name;
                EXPECT_LE(x, plot.x.min + plot.x.span) << c.name;
                EXPECT_GE(y, plot.y.min) << c.name << ", channel " << channel;
                EXPECT_LE(y, plot.y.min + plot.y.span) << c.name << ", channel " << channel;
            }
        }
    }
}

// A hundred records a quarter second apart at 715 nm: a from 0.30 to 0.39
// and c one more, over and over.
HYP_Data hundred_records(std::initializer_list<std::pair<int, double>> a_changes) {
    HYP_Data d = testing::data_set_with({715.0});
    for (int i = 0; i < 100; ++i) {
        double a = 0.30 + 0.01 * (i % 10);
        for (const auto& [at, value] : a_changes)
            if (at == i) a = value;
        d.append_record(testing::record(250.0 * i, {a}, {1.30 + 0.01 * (i % 10)}));
    }
    return d;
}

// One 999 among a hundred values squashed every other into a line at the
// bottom: the value axis fits the rest, and the 999 is marked at the edge
// it lies beyond, on a layer that says so and picks its record. A trace
// that really goes somewhere keeps all of it in sight.
TEST(TimeFrameLayers, AnIsolatedOutlierIsMarkedAtTheEdgeAndSquashesNothing) {
    struct case_ {
        const char* name;
        HYP_Data data;
        std::vector<std::pair<double, bool>> marked;  // record time and whether at the top
        const char* title;
    };
    case_ cases[] = {
        {"one 999", hundred_records({{40, 999.0}}), {{10000.0, true}}, "Off scale: 1 value"},
        {"one -999", hundred_records({{40, -999.0}}), {{10000.0, false}},
         "Off scale: 1 value"},
        {"no outlier", hundred_records({}), {}, nullptr},
        {"a trace that really goes there", hundred_records({{40, 9.0}, {41, 9.0}, {42, 9.0}}), {}, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        recording_plot plot;
        recording_selection selection;
        TFr_Time frame(plot, selection);
        frame.attach_data(&c.data);
        const double top = plot.y.min + plot.y.span;
        if (c.marked.empty()) {
            EXPECT_EQ(plot.y.zooms, 1) << "fitted to every value";
            if (plot.channels.size() > 2) {
                EXPECT_TRUE(plot.channels[2].points.empty());
                EXPECT_FALSE(plot.channels[2].in_legend);
            }
            continue;
        }
        // The rest, 0.30 to 1.39, fills the axis with its 5 % margin.
        EXPECT_NEAR(plot.y.min, 0.30 - 0.05 * 1.09, 1e-9);
        EXPECT_NEAR(top, 1.39 + 0.05 * 1.09, 1e-9);
        ASSERT_EQ(plot.channels.size(), 3u);
        const auto& layer = plot.channels[2];
        EXPECT_EQ(layer.title, c.title);
        EXPECT_TRUE(layer.in_legend);
        ASSERT_EQ(layer.points.size(), c.marked.size());
        for (std::size_t i = 0; i < c.marked.size(); ++i) {
            EXPECT_EQ(layer.points[i].first, c.marked[i].first);
            const double y = layer.points[i].second;
            EXPECT_GT(y, plot.y.min) << "in sight";
            EXPECT_LT(y, top) << "in sight";
            if (c.marked[i].second) {
                EXPECT_GT(y, 1.39) << "above the rest";
            } else {
                EXPECT_LT(y, 0.30) << "below the rest";
            }
        }
        frame.iXYPlot1ClickDataPoint(2, 0);
        EXPECT_EQ(selection.lines, (std::vector<recording_selection::picked_line>{{true, 40}}));

        // The record mended (another file): the mark and its entry go.
        HYP_Data mended = hundred_records({});
        frame.attach_data(&mended);
        EXPECT_TRUE(plot.channels[2].points.empty());
        EXPECT_FALSE(plot.channels[2].in_legend);
    }
}

// A live 999 once stretched the value axis by the axis's tracking until the
// next drawing anew fitted it: every tick fits it by the same rule as a
// drawing anew, so a live outlier is marked and the traces keep the plot.
TEST(TimeFrameLayers, ALiveTickFitsTheValueAxisByTheSameRuleAsADrawingAnew) {
    struct case_ {
        const char* name;
        std::vector<hyp_data> arriving;  // at 715 nm, after hundred_records' 0 to 24750 ms
        double lower, upper;             // the value axis after them
        std::vector<std::pair<double, bool>> marked;  // record time and whether at the top
    };
    // The hundred records' a 0.30 to 0.39 and c 1.30 to 1.39: a margin of
    // 0.05 * 1.09 = 0.0545.
    const double lower = 0.30 - 0.0545;
    const double upper = 1.39 + 0.0545;
    const case_ cases[] = {
        {"an ordinary record", {testing::record(25000.0, {0.35}, {1.35})}, lower, upper, {}},
        {"a 999 in a", {testing::record(25000.0, {999.0}, {1.35})}, lower, upper, {{25000.0, true}}},
        {"a -999 in c", {testing::record(25000.0, {0.35}, {-999.0})}, lower, upper, {{25000.0, false}}},
        {"a 999 in both, then an ordinary record",
         {testing::record(25000.0, {999.0}, {999.0}), testing::record(25250.0, {0.35}, {1.35})}, lower, upper,
         {{25000.0, true}, {25000.0, true}}},
        // Five of a hundred and five: no isolated outlier but water that
        // really changed (c 1.30 to 3.0, a margin of 0.05 * 2.7 = 0.135).
        {"the traces rise for real",
         {testing::record(25000.0, {2.0}, {3.0}), testing::record(25250.0, {2.0}, {3.0}),
          testing::record(25500.0, {2.0}, {3.0}), testing::record(25750.0, {2.0}, {3.0}),
          testing::record(26000.0, {2.0}, {3.0})},
         0.30 - 0.135, 3.0 + 0.135, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = hundred_records({});
        recording_plot plot;
        recording_selection selection;
        TFr_Time frame(plot, selection);
        frame.attach_data(&d);
        frame.set_live(true);
        for (const hyp_data& r : c.arriving) {
            d.append_record(r);
            frame.new_data();
            frame.refresh();
        }
        EXPECT_EQ(plot.y.follows, static_cast<int>(c.arriving.size())) << "every tick";
        EXPECT_NEAR(plot.y.min, c.lower, 1e-9);
        EXPECT_NEAR(plot.y.min + plot.y.span, c.upper, 1e-9);
        const std::size_t records = 100 + c.arriving.size();
        ASSERT_EQ(plot.channels[0].points.size(), records) << "one point per record";
        ASSERT_EQ(plot.channels[1].points.size(), records);
        if (c.marked.empty()) {
            EXPECT_TRUE(plot.channels.size() == 2 || plot.channels[2].points.empty());
            continue;
        }
        ASSERT_EQ(plot.channels.size(), 3u);
        const auto& layer = plot.channels[2];
        EXPECT_TRUE(layer.in_legend);
        EXPECT_EQ(layer.title, c.marked.size() == 1 ? "Off scale: 1 value" : "Off scale: 2 values");
        ASSERT_EQ(layer.points.size(), c.marked.size());
        for (std::size_t i = 0; i < c.marked.size(); ++i) {
            EXPECT_EQ(layer.points[i].first, c.marked[i].first);
            EXPECT_NEAR(layer.points[i].second, c.marked[i].second ? upper - 0.0545 / 2 : lower + 0.0545 / 2, 1e-9);
        }
        // The same records drawn anew (after Stop, a correction changed)
        // give the same axis and the same marks.
        const auto marks = layer.points;
        frame.set_live(false);
        frame.refresh();
        EXPECT_NEAR(plot.y.min, c.lower, 1e-9);
        EXPECT_NEAR(plot.y.min + plot.y.span, c.upper, 1e-9);
        EXPECT_EQ(plot.channels[2].points, marks);
        // A live mark picks its record like any other.
        frame.iXYPlot1ClickDataPoint(2, 0);
        ASSERT_EQ(selection.lines.size(), 1u);
        EXPECT_EQ(selection.lines[0].line, 100);
    }
}

TEST(TimeFrame, TheTitleNamesTheWavelengthsDrawn) {
    // The a and c channels of a continuous-spectrum meter lie a little apart.
    HYP_Data d = testing::data_set_with({440.2, 488.0});
    d.c_wl = {440.8, 487.6};
    d.append_record(testing::record(0.0, {0.1, 0.2}, {1.1, 1.2}));
    recording_plot plot;
    recording_selection selection;
    TFr_Time frame(plot, selection);
    frame.attach_data(&d);
    EXPECT_EQ(plot.title, "Time Plot: a 440.2 nm, c 440.8 nm");
    frame.SB_awl.Position = 1;
    frame.SB_awlChange();
    EXPECT_EQ(plot.title, "Time Plot: a 488.0 nm, c 487.6 nm");
    frame.attach_data(nullptr);
    EXPECT_EQ(plot.title, "Time Plot");
}

TEST(TimeFrame, WavelengthsWithoutRecordsSetTheRangesAndDrawNothing) {
    HYP_Data d = testing::data_set_with({412.0, 440.0, 488.0, 510.0});
    recording_plot plot;
    recording_selection selection;
    TFr_Time frame(plot, selection);
    plot.x.set_min(123.0);  // a drawing of another data set
    plot.y.set_span(7.0);
    frame.attach_data(&d);
    frame.refresh();
    EXPECT_EQ(frame.SB_awl.Max, 3);
    EXPECT_EQ(frame.SB_cwl.Max, 3);
    EXPECT_TRUE(plot.channels[0].points.empty());
    EXPECT_TRUE(plot.channels[1].points.empty());
    EXPECT_DOUBLE_EQ(plot.x.min, 0.0);
    EXPECT_DOUBLE_EQ(plot.x.span, 20000.0);
    EXPECT_DOUBLE_EQ(plot.y.min, 0.0);
    EXPECT_DOUBLE_EQ(plot.y.span, 0.1);
    EXPECT_EQ(plot.x.zooms + plot.y.zooms, 0);
    EXPECT_EQ(frame.L_awl.Caption, "");
}

TEST(TimeFrame, NothingHappensWithoutDataOrRecords) {
    HYP_Data empty;  // neither wavelengths nor records
    HYP_Data no_records = testing::data_set_with({412.0, 440.0});
    for (HYP_Data* d : {static_cast<HYP_Data*>(nullptr), &empty, &no_records}) {
        SCOPED_TRACE(d == nullptr ? "no data set" : d == &empty ? "empty data set" : "no records");
        recording_plot plot;
        recording_selection selection;
        counting_time_frame frame(plot, selection);
        frame.attach_data(d);
        frame.refresh();
        frame.SB_awl.Position = 1;
        frame.SB_awlChange();
        plot.click(0, 0);
        plot.cursors[0] = 0.0;
        plot.cursors[1] = 100.0;
        frame.B_GrabClick();
        EXPECT_TRUE(plot.channels[0].points.empty());
        EXPECT_TRUE(plot.channels[1].points.empty());
        EXPECT_TRUE(selection.lines.empty());
        EXPECT_TRUE(selection.ranges.empty());
        EXPECT_DOUBLE_EQ(plot.x.span, 20000.0);
        EXPECT_DOUBLE_EQ(plot.y.span, 0.1);
    }
}

TEST(TimeFrame, MovingOneWavelengthSelectorMovesTheOtherToTheNearestWavelength) {
    const std::vector<double> nine = {412.0, 440.0, 488.0, 510.0, 532.0, 555.0, 650.0, 676.0, 715.0};
    const std::vector<double> a_offset = {400.2, 404.5, 408.9, 413.1};
    const std::vector<double> c_offset = {401.0, 405.3, 409.6, 414.0};
    const std::vector<double> c_shifted = {398.0, 402.0, 406.5, 411.2};
    struct {
        const char* name;
        std::vector<double> a_wl, c_wl;
        bool sync;
        bool move_a;  // else SB_cwl is moved
        int to;
        int a_position, c_position;
        const char* a_label;
        const char* c_label;
    } const cases[] = {
        {"nine-channel: the same index", nine, nine, true, true, 5, 5, 5, "A wavelength: 555.0",
         "C wavelength: 555.0"},
        {"offset lists: c follows a", a_offset, c_offset, true, true, 1, 1, 1, "A wavelength: 404.5",
         "C wavelength: 405.3"},
        // 402.0 is nearest 400.2; 400.2 is nearest 402.0 again: the exchange stops.
        {"shifted lists: a follows c", a_offset, c_shifted, true, false, 1, 0, 1, "A wavelength: 400.2",
         "C wavelength: 402.0"},
        // 408.9 is nearest 411.2 (2.3 away), which is nearer 413.1 (1.9), whose
        // nearest is 411.2 again.
        {"shifted lists: the exchange moves a on", a_offset, c_shifted, true, true, 2, 3, 3, "A wavelength: 413.1",
         "C wavelength: 411.2"},
        {"not synchronized", a_offset, c_shifted, false, true, 2, 2, 0, "A wavelength: 408.9",
         "C wavelength: 398.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = testing::data_set_with_lists(c.a_wl, c.c_wl);
        d.append_record(testing::flat_record(0.0, c.a_wl.size()));
        recording_plot plot;
        recording_selection selection;
        counting_time_frame frame(plot, selection);
        frame.attach_data(&d);
        frame.CB_Sync.Checked = c.sync;
        frame.refreshes = 0;
        if (c.move_a) {
            frame.SB_awl.Position = c.to;
            frame.SB_awlChange();
        } else {
            frame.SB_cwl.Position = c.to;
            frame.SB_cwlChange();
        }
        EXPECT_EQ(frame.SB_awl.Position, c.a_position);
        EXPECT_EQ(frame.SB_cwl.Position, c.c_position);
        EXPECT_EQ(frame.L_awl.Caption, c.a_label);
        EXPECT_EQ(frame.L_cwl.Caption, c.c_label);
        EXPECT_EQ(frame.refreshes, 1);
    }
}

TEST(TimeFrame, WavelengthLabelsAreAtLeastFourCharactersWithAPointWhateverTheLocale) {
    const testing::comma_decimal_locale comma;
    HYP_Data d = testing::data_set_with_lists({3.14, 412.36}, {9.96, 1412.0});
    d.append_record(testing::flat_record(0.0, 2));
    recording_plot plot;
    recording_selection selection;
    TFr_Time frame(plot, selection);
    frame.CB_Sync.Checked = false;
    frame.attach_data(&d);
    EXPECT_EQ(frame.L_awl.Caption, "A wavelength:  3.1");
    EXPECT_EQ(frame.L_cwl.Caption, "C wavelength: 10.0");
    frame.SB_awl.Position = 1;
    frame.SB_awlChange();
    frame.SB_cwl.Position = 1;
    frame.SB_cwlChange();
    EXPECT_EQ(frame.L_awl.Caption, "A wavelength: 412.4");
    EXPECT_EQ(frame.L_cwl.Caption, "C wavelength: 1412.0");
}

TEST(TimeFrame, ClickingAPointPicksItsRecordFromItsChannel) {
    HYP_Data d = three_records();
    recording_plot plot;
    recording_selection selection;
    TFr_Time frame(plot, selection);
    frame.attach_data(&d);
    plot.click(0, 2);
    plot.click(1, 0);
    plot.click(1, 3);   // no such record
    plot.click(0, -1);  // no such record
    EXPECT_EQ(selection.lines, (std::vector<recording_selection::picked_line>{{true, 2}, {false, 0}}));
    EXPECT_TRUE(selection.ranges.empty());
}

TEST(TimeFrame, GrabPicksTheRecordsNearestTheTwoCursors) {
    // Records at 0, 100, 200, 300 and 400 ms.
    HYP_Data d = testing::data_set_with({412.0});
    for (double t : {0.0, 100.0, 200.0, 300.0, 400.0}) d.append_record(testing::flat_record(t, 1));
    struct {
        const char* name;
        double cursor0, cursor1;
        int first, last;
    } const cases[] = {
        {"in order", 90.0, 310.0, 1, 3},
        {"cursors swapped", 390.7, 105.0, 1, 4},
        {"both nearest one record", 190.0, 240.0, 2, 2},
        {"first cursor nearest record 0", 10.0, 260.0, 0, 3},
        {"second cursor nearest record 0", 330.0, 20.0, 0, 3},
        // 150.9 ms is cut to 150, as near 100 as 200: the earlier record.
        {"cut toward zero, tie to the earlier", 150.9, 400.0, 1, 4},
        {"before the first record", -50.9, 60.0, 0, 1},
        {"far beyond the last record", 1.0e12, -1.0e12, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recording_plot plot;
        recording_selection selection;
        TFr_Time frame(plot, selection);
        frame.attach_data(&d);
        plot.cursors[0] = c.cursor0;
        plot.cursors[1] = c.cursor1;
        frame.B_GrabClick();
        EXPECT_EQ(selection.ranges, (std::vector<recording_selection::grabbed_range>{{true, c.first, c.last}}));
        EXPECT_TRUE(selection.lines.empty());
    }
}

TEST(TimeFrame, GrabIsOfferedExactlyInCursorMode) {
    recording_plot plot;
    recording_selection selection;
    TFr_Time frame(plot, selection);
    plot.cursor_mode_on = true;
    plot.update_cursors();
    EXPECT_TRUE(frame.B_Grab.Visible);
    plot.cursor_mode_on = false;
    plot.update_cursors();
    EXPECT_FALSE(frame.B_Grab.Visible);
}

TEST(TimeFrame, LiveModeLeavesCursorsAndSelectionToBrowsing) {
    HYP_Data d = three_records();
    recording_plot plot;
    recording_selection selection;
    TFr_Time frame(plot, selection);
    frame.attach_data(&d);
    plot.cursor_mode_on = true;
    plot.update_cursors();

    frame.set_live(true);
    EXPECT_FALSE(plot.cursor_mode_on);
    EXPECT_FALSE(plot.select_button);
    EXPECT_FALSE(plot.cursor_button);
    EXPECT_FALSE(frame.B_Grab.Visible);
    EXPECT_EQ(plot.resumes, 1);
    plot.click(1, 1);  // points are picked in both modes
    EXPECT_EQ(selection.lines, (std::vector<recording_selection::picked_line>{{false, 1}}));

    frame.set_live(false);
    EXPECT_TRUE(plot.select_button);
    EXPECT_TRUE(plot.cursor_button);
    EXPECT_FALSE(frame.B_Grab.Visible);  // until cursor mode is switched on again
    EXPECT_EQ(plot.resumes, 1);
    plot.cursor_mode_on = true;
    plot.update_cursors();
    EXPECT_TRUE(frame.B_Grab.Visible);
}

// Counts how the points reach the plot: every point anew, or appended.
class counting_plot : public recording_plot {
public:
    void clear_channel(int c) override {
        ++clears;
        recording_plot::clear_channel(c);
    }
    void add_point(int c, double x, double y) override {
        ++appended;
        recording_plot::add_point(c, x, y);
    }
    void set_points(int c, const std::vector<double>& x, const std::vector<double>& y) override {
        ++replaced;
        recording_plot::set_points(c, x, y);
    }
    void forget_counts() { clears = appended = replaced = 0; }
    int clears = 0;
    int appended = 0;
    int replaced = 0;
};

// During an acquisition each tick brings a few records: the view appends
// their points and keeps the rest, unless something else changed, which
// draws everything anew. Either way it shows what a view attached afresh
// shows.
TEST(TimeFrame, AnAcquisitionTickAppendsOnlyItsRecordsUnlessSomethingElseChanged) {
    struct case_ {
        const char* name;
        bool tick;                   // an acquisition tick announced the second refresh
        void (*between)(HYP_Data&);  // what happens between the two refreshes
        int appended;                // points added one by one (both channels)
        int replaced;                // channels whose points were replaced
    };
    const auto two_more = [](HYP_Data& d) {
        d.append_record(testing::record(750.0, {0.13, 0.23, 0.33}, {1.13, 1.23, 1.33}));
        d.append_record(testing::record(1000.0, {0.14, 0.24, 0.34}, {1.14, 1.24, 1.34}));
    };
    const case_ cases[] = {
        {"two records came", true, two_more, 4, 0},
        {"nothing came", true, [](HYP_Data&) {}, 0, 0},
        {"two records came, no tick said so", false, two_more, 0, 2},
        {"a correction was switched on",
         true,
         [](HYP_Data& d) {
             d.const_temp = 5.0;
             d.do_temp = true;
         },
         0, 2},
        {"the temperature changed under a correction switched on before",
         true,
         [](HYP_Data& d) { d.const_temp = 7.5; },
         0, 2},
        {"the records were released and four others came",
         true,
         [](HYP_Data& d) {
             d.records.clear();
             for (int i = 0; i < 4; ++i)
                 d.append_record(testing::record(2000.0 + 250 * i, {0.5, 0.6, 0.7}, {1.5, 1.6, 1.7}));
         },
         0, 2},
    };
    for (const auto& c : cases) {
        HYP_Data d = three_records();
        d.const_temp = 5.0;
        d.do_temp = std::string(c.name).find("before") != std::string::npos;
        counting_plot plot;
        recording_selection selection;
        TFr_Time frame(plot, selection);
        frame.attach_data(&d);
        frame.set_live(true);
        frame.new_data();
        frame.refresh();
        plot.forget_counts();

        c.between(d);
        if (c.tick) frame.new_data();
        frame.refresh();
        EXPECT_EQ(plot.appended, c.appended) << c.name;
        EXPECT_EQ(plot.replaced, c.replaced) << c.name;

        recording_plot fresh;
        TFr_Time fresh_frame(fresh, selection);
        fresh_frame.attach_data(&d);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ(plot.channels[channel].points, fresh.channels[channel].points)
                << c.name << ", channel " << channel;
    }
}

TEST(TimeFrame, APlotOutlivingItsFrameNoLongerCallsIt) {
    HYP_Data d = three_records();
    recording_plot plot;
    recording_selection selection;
    {
        TFr_Time frame(plot, selection);
        frame.attach_data(&d);
    }
    plot.click(0, 1);
    plot.update_cursors();
    EXPECT_TRUE(selection.lines.empty());
}

}  // namespace
}  // namespace brinmar

namespace brinmar {
namespace {

// Four one-channel records: record 2's a far out of range (fail), record 1
// beside it a spike (fail), record 3 after a gap of 4.5 s (suspect).
HYP_Data flagged_records() {
    HYP_Data d = testing::data_set_with({715.0});
    d.append_record(testing::record(0, {0.1}, {0.5}));
    d.append_record(testing::record(250, {0.2}, {0.6}));
    d.append_record(testing::record(500, {40.0}, {0.7}));
    d.append_record(testing::record(5000, {0.3}, {0.8}));
    return d;
}

TEST(TimeFrameLayers, NothingIsAddedWhileEveryFeatureIsOff) {
    HYP_Data d = flagged_records();
    recording_plot plot;
    recording_selection selection;
    TFr_Time frame(plot, selection);
    frame.attach_data(&d);
    frame.refresh();
    EXPECT_EQ(plot.channels.size(), 2u);
}

TEST(TimeFrameLayers, FlaggedRecordsInBlackTheirPicksAndTheExclusion) {
    HYP_Data d = flagged_records();
    d.do_flags = true;
    recording_plot plot;
    recording_selection selection;
    TFr_Time frame(plot, selection);
    frame.attach_data(&d);
    ASSERT_EQ(plot.channels.size(), 3u);
    const auto& flagged = plot.channels[2];
    EXPECT_EQ(flagged.title, "Flagged (QARTOD)");
    EXPECT_EQ(flagged.colour, ui::black);  // the plot gives absorption red
    EXPECT_TRUE(flagged.in_legend);
    // Record 2 fails (out of range, a spike), record 3 is suspect (after a
    // gap); record 1 beside the spike departs from its neighbours only by
    // the spike's doing and passes (it was flagged once, wrongly).
    EXPECT_EQ(flagged.points, (points{{500, 40.0}, {500, 0.7}, {5000, 0.3}, {5000, 0.8}}));

    // A flagged point picks its record, from the tube it shows.
    frame.iXYPlot1ClickDataPoint(2, 3);
    frame.iXYPlot1ClickDataPoint(2, 0);
    // Leaving flagged records out: record 2 (fail) picks nothing, the
    // suspect record 3 and the good record 0 still do.
    d.flags_exclude = true;
    frame.refresh();
    frame.iXYPlot1ClickDataPoint(0, 2);
    frame.iXYPlot1ClickDataPoint(2, 0);
    frame.iXYPlot1ClickDataPoint(1, 3);
    frame.iXYPlot1ClickDataPoint(0, 0);
    using picked = recording_selection::picked_line;
    EXPECT_EQ(selection.lines, (std::vector<picked>{{false, 3}, {true, 2}, {false, 3}, {true, 0}}));

    // Switched off: the layer is emptied and leaves the legend.
    d.do_flags = d.flags_exclude = false;
    frame.refresh();
    EXPECT_TRUE(plot.channels[2].points.empty());
    EXPECT_FALSE(plot.channels[2].in_legend);
    EXPECT_EQ(plot.channels.size(), 3u);

    // Another data set, even one without records, shows none of them.
    d.do_flags = true;
    frame.refresh();
    ASSERT_FALSE(plot.channels[2].points.empty());
    HYP_Data empty = testing::data_set_with({715.0});
    frame.attach_data(&empty);
    EXPECT_TRUE(plot.channels[2].points.empty());
    EXPECT_FALSE(plot.channels[2].in_legend);
}

TEST(TimeFrameLayers, ResidualTemperatureDifferenceIsShownWhenChosen) {
    // Near-infrared channels whose a is the water's temperature signature
    // for a known difference and c that plus a flat scattering of 0.5 1/m
    // none of which reached a: the fit gives the difference back, 0.5, -1
    // and 2 degrees C.
    HYP_Data d = testing::data_set_with({705.0, 715.0, 730.0, 745.0, 750.0});
    const double differences[] = {0.5, -1.0, 2.0};
    for (int i = 0; i < 3; ++i) {
        std::vector<double> a, c;
        for (std::size_t k = 0; k < d.a_wl.size(); ++k) {
            a.push_back(d.tsc_a[k].temp_coef_a * differences[i]);
            c.push_back(d.tsc_c[k].temp_coef_c * differences[i] + 0.5);
        }
        d.append_record(testing::record(250.0 * i, a, c));
    }
    d.do_residual = true;
    recording_plot plot;
    recording_selection selection;
    TFr_Time frame(plot, selection);
    frame.attach_data(&d);
    EXPECT_EQ(plot.channels.size(), 2u);  // fitted, but not chosen for the view
    d.plot_residual = true;
    frame.refresh();
    ASSERT_EQ(plot.channels.size(), 3u);
    EXPECT_EQ(plot.channels[2].title, "Residual \u0394T (\u00b0C)");
    ASSERT_EQ(plot.channels[2].points.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plot.channels[2].points[static_cast<std::size_t>(i)].first, 250.0 * i);
        EXPECT_NEAR(plot.channels[2].points[static_cast<std::size_t>(i)].second, differences[i], 0.005);
    }
    frame.iXYPlot1ClickDataPoint(2, 1);
    EXPECT_EQ(selection.lines, (std::vector<recording_selection::picked_line>{{true, 1}}));

    // Degrees are read on an axis of their own: the right one, titled with
    // its unit and fitted to -1 to 2 degrees, while the left one (1/m) fits
    // a and c alone.
    EXPECT_EQ(plot.channels[2].axis, ui::value_axis::right);
    EXPECT_EQ(plot.channels[0].axis, ui::value_axis::left);
    EXPECT_EQ(plot.channels[1].axis, ui::value_axis::left);
    EXPECT_EQ(plot.right_y.title, "Residual \u0394T (\u00b0C)");
    EXPECT_EQ(plot.y.title, "a, c (1/m)");
    EXPECT_NEAR(plot.right_y.min, -1.0, 0.005);
    EXPECT_NEAR(plot.right_y.span, 3.0, 0.01);
    double lo = 1e9, hi = -1e9;
    for (int channel : {0, 1})
        for (const auto& [x, y] : plot.channels[static_cast<std::size_t>(channel)].points) {
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
    EXPECT_DOUBLE_EQ(plot.y.min, lo);
    EXPECT_DOUBLE_EQ(plot.y.span, hi - lo);
}

TEST(TimeFrameLayers, FilteredPeriodsAreMarkedOnC) {
    // Ten records a second apart; the valve schedule filters 2.5-5 s and
    // 8-9 s: records 3 to 5 and 8 to 9.
    HYP_Data d = testing::data_set_with({715.0});
    for (int i = 0; i < 10; ++i) d.append_record(testing::record(1000.0 * i, {0.1}, {0.5 + 0.01 * i}));
    d.do_switching = true;
    d.switching_by_schedule = true;
    d.valve_schedule = {{2500, 5000}, {8000, 9000}};
    recording_plot plot;
    recording_selection selection;
    TFr_Time frame(plot, selection);
    frame.attach_data(&d);
    ASSERT_EQ(plot.channels.size(), 3u);
    EXPECT_EQ(plot.channels[2].title, "Filtered periods");
    EXPECT_EQ(plot.channels[2].colour, ui::grey);
    EXPECT_EQ(plot.channels[2].points,
              (points{{3000, 0.53}, {4000, 0.54}, {5000, 0.55}, {8000, 0.58}, {9000, 0.59}}));
}

}  // namespace
}  // namespace brinmar
