#include "views/reference_frame.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "data_set_fixtures.h"
#include "instrument/flt_reader.h"
#include "plot_fakes.h"

namespace brinmar {
namespace {

using fakes::recording_plot;

TEST(ReferenceFrame, OffersItsDesignControlsAndTwoChannels) {
    recording_plot plot;
    TFr_Reference frame(plot, "ReferenceGraph0");
    EXPECT_EQ(plot.title, "Untitled");
    ASSERT_EQ(plot.channels.size(), 2u);
    EXPECT_EQ(plot.channels[0].title, "Channel 1");
    EXPECT_EQ(plot.channels[0].colour, recording_plot::palette[0]);
    EXPECT_EQ(plot.channels[1].title, "Channel 2");
    EXPECT_EQ(plot.channels[1].colour, ui::yellow);
    EXPECT_EQ(frame.Label1.Caption, "Label1");
    EXPECT_EQ(frame.reader, nullptr);
}

TEST(ReferenceFrame, KeepsTheReaderItIsGivenAndShowsEmptyAxes) {
    flt_reader nine_channel;
    for (flt_reader* given : {&nine_channel, static_cast<flt_reader*>(nullptr)}) {
        SCOPED_TRACE(given == nullptr ? "no reader" : "nine-channel reader");
        recording_plot plot;
        TFr_Reference frame(plot);
        plot.add_point(0, 400.0, 1.0);  // whatever was there before
        plot.add_point(1, 400.0, 1.0);
        plot.y.set_min(-1.0);
        plot.y.set_span(3.0);
        TFr_ParentFrame& as_frame = frame;  // how the plot-window command holds it
        static_cast<TFr_Reference&>(as_frame).set_reader(given);
        EXPECT_EQ(frame.reader, given);
        EXPECT_EQ(frame.SB_Number.Position, 1);
        EXPECT_TRUE(plot.channels[0].points.empty());
        EXPECT_TRUE(plot.channels[1].points.empty());
        EXPECT_EQ(plot.y.zooms, 1);
        EXPECT_DOUBLE_EQ(plot.y.min, -1.0);  // nothing to fit
        EXPECT_DOUBLE_EQ(plot.y.span, 3.0);
    }
}

TEST(ReferenceFrame, TheFrameNotificationsDrawNothing) {
    HYP_Data d = testing::data_set_with({412.0, 440.0});
    d.append_record(testing::record(0.0, {1.0, 2.0}, {3.0, 4.0}));
    recording_plot plot;
    TFr_Reference frame(plot);
    frame.set_reader(nullptr);
    frame.attach_data(&d);
    frame.set_live(true);
    frame.new_data();
    frame.refresh();
    EXPECT_TRUE(plot.channels[0].points.empty());
    EXPECT_TRUE(plot.channels[1].points.empty());
}

}  // namespace
}  // namespace brinmar
