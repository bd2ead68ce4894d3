/*
 * Checks the plot windows that the Graphs commands open on an activated main window: the names and
 * counters of each kind, the frame made for each window and its place after the built-in frames,
 * attachment to the data set, window bounds, hiding on close, and the cases where no window opens.
 * A recording frame factory makes the new frames, and it and the built-in frames write into one
 * log, so the order of factory calls and frame notifications can be compared as a list of strings.
 */
#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/plot_window.h"
#include "frame_fakes.h"
#include "instrument/flt_reader.h"
#include "ui_fakes.h"
#include "window_fakes.h"

namespace brinmar {
namespace {

// An activated main window whose Graphs commands make recording frames; every
// frame, built in or made, logs into one list.
class PlotWindows : public ::testing::Test, protected fakes::window_fakes {
protected:
    PlotWindows() : window_fakes(1796260419) {}

    // Activates with the three built-in frames, makes new plot frames come from the recording
    // factory, and clears the log so each test sees only what its own commands caused.
    void SetUp() override {
        main.FormActivate(spectral, time_series, selected_data);
        main.make_plot_frames_with(factory);
        log.clear();
    }

    // Shares the fixture's log, so made frames and built-in frames record into one sequence; it is
    // declared before main.
    fakes::recording_frame_factory factory{log};
    TF_Main main{toolkit()};

    // Names of the plot windows in the order the window keeps them.
    std::vector<std::string> window_names() const {
        std::vector<std::string> names;
        for (const auto* w : main.plot_windows) names.push_back(w->Name);
        return names;
    }
    // Names of every registered frame, built-in ones first; a frame may have an empty name, as the
    // third built-in frame does here.
    std::vector<std::string> frame_names() const {
        std::vector<std::string> names;
        for (const auto* f : main.frames) names.push_back(f->name());
        return names;
    }
};

TEST_F(PlotWindows, TwoPlotTimeCommandsOpenTimeWindow0AndTimeWindow1) {
    ASSERT_TRUE(main.run_command(action_id::A_Time));
    ASSERT_TRUE(main.run_command(action_id::A_Time));

    // Two Plot Time commands number both the windows and their frames 0 and 1.
    EXPECT_EQ(window_names(), (std::vector<std::string>{"TimeWindow0", "TimeWindow1"}));
    EXPECT_EQ(frame_names(), (std::vector<std::string>{"BuiltinGraph1", "BuiltinGraph2", "", "TimeGraph0",
                                                       "TimeGraph1"}))
        << "registered after the built-in frames, in creation order";
    ASSERT_EQ(main.plot_windows.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& window = *main.plot_windows[i];
        EXPECT_EQ(window.Caption, "Plot Window") << window.Name;
        EXPECT_TRUE(window.Visible) << window.Name;
        EXPECT_EQ(window.brought_to_front, 1) << window.Name;
        // The built-in frames take indices 0 to 2, so window i holds frames[3 + i].
        EXPECT_EQ(window.frame(), main.frames[3 + i]) << window.Name;
        EXPECT_TRUE(window.bounds().fills_client) << window.Name;
        EXPECT_EQ(window.bounds().width, 628) << window.Name;
        EXPECT_EQ(window.bounds().height, 439) << window.Name;
    }
    // The time counter went up once per window, reaching 2.
    EXPECT_EQ(main.window_counter[static_cast<std::size_t>(plot_kind::time)], 2);
    EXPECT_TRUE(failures.reports.empty());
}

TEST_F(PlotWindows, ANewFrameIsNamedThenAttachedToTheDataSetAndNotPutLive) {
    ASSERT_TRUE(main.run_command(action_id::A_Time));

    // Making the frame and attaching it are the only entries: the factory names it time0 and no
    // set_live call follows.
    EXPECT_EQ(log, (std::vector<std::string>{"factory:make(time0)", "time0:attach_data"}));
    ASSERT_EQ(factory.made.size(), 1u);
    EXPECT_EQ(factory.made[0]->attached, main.data.get());
    // The frame already had its window-based name TimeGraph0 when it was attached.
    EXPECT_EQ(factory.made[0]->name_at_attach, "TimeGraph0");
}

TEST_F(PlotWindows, ANewFrameReceivesEveryLaterNotificationAfterTheBuiltInFrames) {
    ASSERT_TRUE(main.run_command(action_id::A_Spectra));
    // Three wavelengths and one record, so the frames have something to refresh.
    main.data->a_wl = {412.3, 676.5, 714.8};
    main.data->c_wl = {412.3, 676.5, 714.8};
    main.data->append_record({1000.0, {0.5, 0.4, 0.3}, {1.5, 1.4, 1.3}});
    log.clear();

    // Applying the correction controls refreshes the three built-in frames in their order and the
    // made spectrum frame last.
    main.apply_correction_controls();

    EXPECT_EQ(log, (std::vector<std::string>{"spectral:refresh", "time:refresh", "data:refresh",
                                             "spectrum0:refresh"}));
}

TEST_F(PlotWindows, AClosedWindowIsHiddenKeptAndNotReused) {
    ASSERT_TRUE(main.run_command(action_id::A_Time));
    TF_Plot& first = *main.plot_windows[0];

    // Closing only hides: the window stays in the list and its frame stays registered, 3 built-in
    // frames plus 1.
    first.Close();
    EXPECT_FALSE(first.Visible);
    EXPECT_EQ(main.plot_windows.size(), 1u) << "closing only hides";
    EXPECT_EQ(main.frames.size(), 4u);

    // The next Plot Time does not show the hidden window again but makes TimeWindow1.
    ASSERT_TRUE(main.run_command(action_id::A_Time));

    EXPECT_EQ(window_names(), (std::vector<std::string>{"TimeWindow0", "TimeWindow1"}));
    EXPECT_FALSE(first.Visible);
    EXPECT_TRUE(main.plot_windows[1]->Visible);
    EXPECT_NE(main.plot_windows[1], &first);
}

TEST_F(PlotWindows, EachKindCountsItsOwnWindows) {
    // Marks CTD data as merged so that Plot Depth opens windows too.
    main.data->ctd_merged = true;
    struct {
        const char* name;
        action_id command;
        const char* window;
        const char* frame;
    } const cases[] = {
        {"first time", action_id::A_Time, "TimeWindow0", "TimeGraph0"},
        {"second time", action_id::A_Time, "TimeWindow1", "TimeGraph1"},
        {"first spectrum", action_id::A_Spectra, "SpectralWindow0", "SpectralGraph0"},
        {"first depth", action_id::A_Depth, "DepthWindow0", "DepthGraph0"},
        {"first reference", action_id::A_ReferenceSpectra, "ReferenceWindow0", "ReferenceGraph0"},
        {"second spectrum", action_id::A_Spectra, "SpectralWindow1", "SpectralGraph1"},
        {"third time", action_id::A_Time, "TimeWindow2", "TimeGraph2"},
        {"second reference", action_id::A_ReferenceSpectra, "ReferenceWindow1", "ReferenceGraph1"},
        {"second depth", action_id::A_Depth, "DepthWindow1", "DepthGraph1"},
    };
    // Each kind numbers its own windows from 0, however the kinds are interleaved; e.g. the third
    // time command gives TimeWindow2 after six windows have opened.
    for (const auto& c : cases) {
        ASSERT_TRUE(main.run_command(c.command)) << c.name;
        EXPECT_EQ(main.plot_windows.back()->Name, c.window) << c.name;
        EXPECT_EQ(main.frames.back()->name(), c.frame) << c.name;
        EXPECT_EQ(main.plot_windows.back()->frame(), main.frames.back()) << c.name;
    }
    // Time was opened three times and every other kind twice, so the other three entries are all 2
    // whatever their order.
    EXPECT_EQ(main.window_counter, (std::array<int, plot_kind_count>{3, 2, 2, 2}));
}

TEST_F(PlotWindows, TheGraphsMenuItemsRunTheCommands) {
    // M_Time and PlotSpectra1 run the same commands as A_Time and A_Spectra.
    ASSERT_TRUE(main.run_menu_item("M_Time"));
    ASSERT_TRUE(main.run_menu_item("PlotSpectra1"));

    EXPECT_EQ(window_names(), (std::vector<std::string>{"TimeWindow0", "SpectralWindow0"}));
    // The menu item shows its own caption, Plot Spectrum, while the command keeps Plot Spectra.
    EXPECT_EQ(main.menus.caption_of(main.menus.item("PlotSpectra1"), main.commands), "Plot Spectrum");
    EXPECT_EQ(main.commands[action_id::A_Spectra].caption, "Plot Spectra");
}

TEST_F(PlotWindows, PlotDepthWithoutMergedCtdDataDoesNothing) {
    // A fresh data set has no merged CTD data.
    ASSERT_FALSE(main.data->ctd_merged);

    ASSERT_TRUE(main.run_command(action_id::A_Depth));

    // Refused with no trace: no window, only the 3 built-in frames, every counter still 0 and no
    // factory call.
    EXPECT_TRUE(main.plot_windows.empty());
    EXPECT_EQ(main.frames.size(), 3u);
    EXPECT_EQ(main.window_counter, (std::array<int, plot_kind_count>{0, 0, 0, 0}));
    EXPECT_TRUE(log.empty());
}

TEST_F(PlotWindows, ADepthWindowOpensOnceCtdDataIsMerged) {
    main.data->ctd_merged = true;

    ASSERT_TRUE(main.run_command(action_id::A_Depth));

    EXPECT_EQ(window_names(), (std::vector<std::string>{"DepthWindow0"}));
    // Depth frames go through the same make-then-attach sequence as time frames, and their window
    // fills the client area.
    EXPECT_EQ(log, (std::vector<std::string>{"factory:make(depth0)", "depth0:attach_data"}));
    EXPECT_TRUE(main.plot_windows[0]->bounds().fills_client);
}

TEST_F(PlotWindows, AReferenceFrameGetsNoReaderUnlessTheReaderIsNineChannel) {
    // The first reference frame is made while the window has no reader, the second after an
    // flt_reader is installed.
    ASSERT_TRUE(main.run_command(action_id::A_ReferenceSpectra));
    main.reader = std::make_unique<flt_reader>();
    ASSERT_TRUE(main.run_command(action_id::A_ReferenceSpectra));

    // The factory records the reader each frame was given: none first, then the installed one.
    EXPECT_EQ(factory.readers, (std::vector<flt_reader*>{nullptr, static_cast<flt_reader*>(main.reader.get())}));
    EXPECT_EQ(log, (std::vector<std::string>{
                       "factory:make(reference0)", "set_reader(none) named ''", "reference0:attach_data",
                       "factory:make(reference1)", "set_reader(flt) named ''", "reference1:attach_data"}))
        << "the reader is given before the frame is named";
    EXPECT_EQ(window_names(), (std::vector<std::string>{"ReferenceWindow0", "ReferenceWindow1"}));
}

TEST_F(PlotWindows, AReferenceFrameKeepsItsDesignSizeAtTheTopLeft) {
    ASSERT_TRUE(main.run_command(action_id::A_ReferenceSpectra));

    // Unlike the other kinds, the reference window does not fill its client area; it sits at the
    // origin with the width and height checked below.
    const auto& bounds = main.plot_windows[0]->bounds();
    EXPECT_FALSE(bounds.fills_client);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.width, 715);
    EXPECT_EQ(bounds.height, 441);
}

TEST_F(PlotWindows, AWindowOpenedBeforeAnyDataSetStillOpens) {
    fakes::memory_settings_store own_store;
    // A second window built from the same fakes but with its own settings store and never
    // activated, so it has no data set.
    TF_Main fresh{{boxes, open_dialog, save_dialog, own_store, clock, failures, caption, status_line, clock_label}};
    std::vector<std::string> own_log;
    fakes::recording_frame_factory own_factory{own_log};
    fresh.make_plot_frames_with(own_factory);

    ASSERT_TRUE(fresh.run_command(action_id::A_Time));
    ASSERT_TRUE(fresh.run_command(action_id::A_Depth));

    EXPECT_EQ(fresh.plot_windows.size(), 1u) << "no data set: no merged CTD data either";
    // The time frame is still made and attached, to no data set.
    EXPECT_EQ(own_factory.made[0]->attached, nullptr);
}

}  // namespace
}  // namespace brinmar
