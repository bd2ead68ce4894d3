/*
 * Tests how picks made in the main window's views reach the selected-data window. Before a window
 * is kept, picks are dropped. After keep_selected_data_window, each line or range pick shows and
 * raises the window and adds a row to its frame's list. The fixture builds an activated main
 * window, a 20-record data set attached to the frame, and fakes for plots, save dialogs, message
 * boxes and modal forms. The water test checks that the frame reads the post-processing tab's
 * scattering controls when the command runs.
 */
#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "../data/data_set_fixtures.h"
#include "app/main_window.h"
#include "plot_fakes.h"
#include "ui_fakes.h"
#include "views/data_frame.h"
#include "views/record_selection.h"
#include "views/selected_data_window.h"
#include "window_fakes.h"

namespace brinmar {
namespace {

// This host closes each form as soon as it is run, so every modal dialog ends as if cancelled,
// without user input.
class no_modal_host : public modal_host {
public:
    void run_modal(modal_form& form) override { form.FormClose(); }
};

// An activated main window and a selected-data window whose frame lists the
// picks of a data set of 20 records.
class RecordSelection : public ::testing::Test, protected fakes::window_fakes {
protected:
    // The log is cleared last, so each test sees only what its own steps record.
    RecordSelection() : window_fakes(1796260419) {
        main.FormActivate(spectral, time_series, selected_data);
        for (int k = 0; k < 20; ++k)
            data.append_record(testing::record(100.0 * k, {0.1 * k, 0.2, 0.3}, {k + 0.0, 2.0, 3.0}));
        frame.attach_data(&data);
        log.clear();
    }

    TF_Main main{toolkit()};
    HYP_Data data = testing::data_set_with({412, 555, 715});
    fakes::recording_plot plot;
    fakes::scripted_save_file_dialog frame_save_dialog;
    no_modal_host modal;
    TF_MakeWater make_water{boxes};
    // The frame is built with the post-processing tab's scattering drop-down and wavelength box,
    // which the water test changes after construction.
    TFr_Data frame{{plot, frame_save_dialog, boxes, modal, make_water, main.PostProcess.PD_Scattering,
                    main.PostProcess.E_ScatWL}};
    TF_FData window{frame};
};

TEST_F(RecordSelection, PicksShowTheWindowAndListThemThere) {
    main.keep_selected_data_window(window);
    // Picks go through the record_selection interface that the main window implements.
    record_selection& views = main;

    views.select_line(true, 3);
    EXPECT_TRUE(window.Visible);
    EXPECT_EQ(window.brought_to_front, 1);
    ASSERT_EQ(frame.lines.size(), 1u);
    EXPECT_EQ(frame.lines[0].line, 3);
    EXPECT_TRUE(frame.lines[0].from_a);

    views.select_range(true, 5, 9);
    EXPECT_EQ(window.brought_to_front, 2) << "raised again by every pick";
    ASSERT_EQ(frame.ranges.size(), 1u);
    EXPECT_EQ(frame.ranges[0].first, 5);
    EXPECT_EQ(frame.ranges[0].last, 9);
    EXPECT_TRUE(frame.ranges[0].flag);

    // Rows read "Line n" for a single pick and "Lines a - b" for a range, in the order the picks
    // were made.
    EXPECT_EQ(frame.SG_List.RowCount, 2);
    EXPECT_EQ(frame.SG_List.cell(0, 0), "Line 3");
    EXPECT_EQ(frame.SG_List.cell(0, 1), "Lines 5 - 9");
    // The frames registered with the fixture receive no message from a pick.
    EXPECT_TRUE(log.empty()) << "the registered frames are not notified";
}

TEST_F(RecordSelection, AClosedWindowComesBackWithItsPicks) {
    main.keep_selected_data_window(window);
    main.select_line(false, 4);
    window.Close();
    main.select_line(true, 4);

    EXPECT_TRUE(window.Visible);
    EXPECT_EQ(window.brought_to_front, 2);
    // Picks are not merged. The same line picked twice gives two entries, each with its own from_a
    // flag.
    ASSERT_EQ(frame.lines.size(), 2u) << "the same record picked twice is listed twice";
    EXPECT_FALSE(frame.lines[0].from_a);
    EXPECT_TRUE(frame.lines[1].from_a);
}

TEST_F(RecordSelection, NothingBeforeTheWindowIsKept) {
    main.select_line(true, 3);
    main.select_range(true, 5, 9);
    EXPECT_FALSE(window.Visible);
    EXPECT_EQ(window.brought_to_front, 0);
    EXPECT_TRUE(frame.lines.empty());
    EXPECT_TRUE(frame.ranges.empty());
    // Picks made before a window is kept are not replayed into it later.
    EXPECT_EQ(main.selected_data_window, nullptr);
}

TEST_F(RecordSelection, WaterDialogGetsThePostProcessingTabsScatteringChoice) {
    // The frame reads the tab's controls as they stand when the command runs.
    main.keep_selected_data_window(window);
    main.select_line(true, 3);
    // The controls are changed after the pick and before the click. The dialog must see these
    // values, not the ones present when the frame was built.
    main.PostProcess.PD_Scattering.ItemIndex = 2;
    main.PostProcess.E_ScatWL.Text = "650";
    frame.SG_List.Selection = {0, 0};
    frame.B_SaveWaterClick();

    EXPECT_EQ(make_water.PD_Scattering_ItemIndex, 2);
    EXPECT_EQ(make_water.E_ScatWL, "650");
    // The modal host closed the water form, so the command ends there and the save dialog never
    // appears.
    EXPECT_EQ(frame_save_dialog.showings, 0) << "the dialog was closed: cancel";
}

}  // namespace
}  // namespace brinmar
