/*
 * Checks that the floating windows kept by view_windows follow the main window's window models.
 * Each test runs commands or picks on `main`, then calls `windows->sync(main)` so the Qt windows
 * catch up with the models before anything is checked. Windows are found by object name among the
 * application's top-level widgets, a name made of the view's kind and an index. A window counts as
 * showing a frame when that frame is its single direct child widget.
 */
#include "qt/windows/views/view_windows.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <QApplication>
#include <QLayout>
#include <gtest/gtest.h>

#include "qt/windows/views/depth_view.h"
#include "qt/windows/views/reference_view.h"
#include "view_test_fixture.h"

namespace brinmar::qt {
namespace {

using view_windows_test = views_on_a_main_window;

// The first top-level widget with this object name, or null when none has it; this checks which
// windows exist without asking view_windows.
QWidget* top_level(const char* name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QString::fromLatin1(name)) return widget;
    return nullptr;
}

// The frame a window shows, as the window holds it.
QWidget* content_of(QWidget& window) {
    // Only direct children count, so the plot widgets inside a frame are not seen; exactly one
    // child is taken as the frame, and anything else gives null, so the checks that use it fail.
    const QList<QWidget*> children = window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return children.size() == 1 ? children.front() : nullptr;
}

// Two A_Time commands must give two separate windows, with indices 0 and 1.
TEST_F(view_windows_test, plot_time_twice_opens_time_window_0_and_time_window_1) {
    open(ramp_data_set(10));
    ASSERT_TRUE(main.run_command(action_id::A_Time));
    ASSERT_TRUE(main.run_command(action_id::A_Time));
    // run_command changes only the models; the Qt windows exist and are shown once sync has run.
    windows->sync(main);

    const char* names[] = {"TimeWindow0", "TimeWindow1"};
    for (std::size_t i = 0; i < 2; ++i) {
        QWidget* window = top_level(names[i]);
        ASSERT_NE(window, nullptr) << names[i];
        EXPECT_EQ(window, windows->window_of(*main.plot_windows[i])) << names[i];
        EXPECT_EQ(window->windowTitle(), "Plot Window") << names[i];
        EXPECT_EQ(window->size(), QSize(628, 439)) << names[i];
        EXPECT_TRUE(window->isVisible()) << names[i];
        QWidget* frame = content_of(*window);
        ASSERT_NE(frame, nullptr) << names[i];
        // Each plot window's frame sits after the three panels handed to FormActivate in the
        // fixture, so the first one is frames[3].
        EXPECT_EQ(frame, dynamic_cast<QWidget*>(main.frames[3 + i])) << names[i] << ": the frame the window model holds";
        EXPECT_EQ(frame->geometry(), QRect(0, 0, 628, 439)) << names[i] << " fills the client area";
        auto* view = dynamic_cast<time_view*>(frame);
        ASSERT_NE(view, nullptr) << names[i];
        // ramp_data_set(10) holds ten records, so the time series of channel 0 has ten points.
        EXPECT_EQ(view->plot().channel_plottable(0).interface1D()->dataCount(), 10) << names[i];
    }
}

TEST_F(view_windows_test, closing_a_plot_window_only_hides_it_and_the_next_command_opens_a_new_one) {
    ASSERT_TRUE(main.run_command(action_id::A_Time));
    windows->sync(main);
    QWidget& first = *windows->window_of(*main.plot_windows[0]);
    ASSERT_TRUE(first.isVisible());

    EXPECT_TRUE(first.close());
    EXPECT_FALSE(first.isVisible());
    // Closing the Qt window writes back to the model, so the following sync does not show it
    // again.
    EXPECT_FALSE(main.plot_windows[0]->Visible);
    windows->sync(main);
    EXPECT_FALSE(first.isVisible()) << "stays hidden";
    // Three built-in panels plus this plot's frame make four.
    EXPECT_EQ(main.frames.size(), 4u) << "its frame stays registered";

    ASSERT_TRUE(main.run_command(action_id::A_Time));
    windows->sync(main);
    ASSERT_NE(top_level("TimeWindow1"), nullptr);
    EXPECT_TRUE(top_level("TimeWindow1")->isVisible());
    // The second command makes TimeWindow1 rather than showing TimeWindow0 again.
    EXPECT_FALSE(first.isVisible()) << "the closed window is not reused";
}

TEST_F(view_windows_test, each_graphs_command_shows_its_view) {
    HYP_Data d = ramp_data_set(3);
    // time, pressure, salinity, temperature
    brinmar::testing::merge_ctd_rows(d, {{0.0, 2.0, 34.0, 10.0}, {1000.0, 4.0, 34.0, 10.0}, {2000.0, 6.0, 34.0, 10.0}});
    open(std::move(d));
    for (action_id id : {action_id::A_Spectra, action_id::A_Depth, action_id::A_ReferenceSpectra})
        ASSERT_TRUE(main.run_command(id));
    windows->sync(main);

    QWidget* spectrum = top_level("SpectralWindow0");
    ASSERT_NE(spectrum, nullptr);
    EXPECT_NE(dynamic_cast<wavelength_plot_view*>(content_of(*spectrum)), nullptr);

    QWidget* depth = top_level("DepthWindow0");
    ASSERT_NE(depth, nullptr);
    auto* depth_frame = dynamic_cast<depth_view*>(content_of(*depth));
    ASSERT_NE(depth_frame, nullptr);
    // The three CTD rows at 0, 1000 and 2000 ms fall on the three records' times, so each record
    // gets a depth and channel 1 has three points.
    EXPECT_EQ(depth_frame->plot().channel_plottable(1).interface1D()->dataCount(), 3) << "one point per merged record";

    QWidget* reference = top_level("ReferenceWindow0");
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->size(), QSize(628, 439));
    QWidget* reference_frame = content_of(*reference);
    ASSERT_NE(dynamic_cast<reference_view*>(reference_frame), nullptr);
    // The reference frame keeps its own size, 715 by 441, inside a 628 by 439 window rather than
    // being stretched to fill it.
    EXPECT_EQ(reference_frame->geometry(), QRect(0, 0, 715, 441)) << "its design size at the top left";
}

TEST_F(view_windows_test, clicking_a_point_of_a_depth_profile_picks_its_record) {
    HYP_Data d = ramp_data_set(3);
    // time, pressure, salinity, temperature
    brinmar::testing::merge_ctd_rows(d, {{0.0, 2.0, 34.0, 10.0}, {1000.0, 6.0, 34.0, 10.0}, {2000.0, 4.0, 34.0, 10.0}});
    open(std::move(d));
    ASSERT_TRUE(main.run_command(action_id::A_Depth));
    windows->sync(main);
    // A_Depth is the only plot command here, so its frame is the first after the three panels.
    auto* view = dynamic_cast<depth_view*>(main.frames[3]);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());

    // Record 1: attenuation 0.61 at 6 dbar.
    click(view->plot(), pixel_of(view->plot(), main.data->records[1].c[0], 6.0));

    ASSERT_EQ(data_panel.lines.size(), 1u);
    EXPECT_EQ(data_panel.lines[0].line, 1);
    EXPECT_FALSE(data_panel.lines[0].from_a);
    // Column 2 of the list shows the record's pressure, 6 dbar from the second CTD row.
    EXPECT_EQ(list_cell(0, 2), "6") << "its pressure";
    EXPECT_TRUE(windows->selected_data_window()->isVisible());
}

TEST_F(view_windows_test, plot_depth_without_merged_ctd_data_opens_nothing) {
    open(ramp_data_set(3));
    ASSERT_TRUE(main.run_command(action_id::A_Depth));
    windows->sync(main);
    // Without merged CTD rows there is no pressure to plot, so no depth window is made at all.
    EXPECT_EQ(top_level("DepthWindow0"), nullptr);
}

TEST_F(view_windows_test, the_selected_data_window_follows_its_model) {
    open(ramp_data_set(20));
    QWidget& window = *windows->selected_data_window();
    EXPECT_EQ(window.windowTitle(), "Selected Data");
    EXPECT_EQ(window.size(), QSize(769, 537));
    EXPECT_EQ(content_of(window), static_cast<QWidget*>(&data_panel));
    // The window exists from the start but stays hidden while nothing is picked.
    EXPECT_FALSE(window.isVisible()) << "hidden until something is picked";

    main.select_line(true, 5);
    windows->sync(main);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(data_panel.geometry(), QRect(0, 0, 769, 537)) << "the frame fills the window";

    // Closing hides the window and clears the model's Visible; the data panel keeps its rows.
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(data_window.Visible);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(list_cell(0, 0), "Line 5") << "the picks survive";

    main.select_range(true, 2, 6);
    windows->sync(main);
    EXPECT_TRUE(window.isVisible());
    // Each pick brings the window to the front, so the two picks count two.
    EXPECT_EQ(data_window.brought_to_front, 2);
}

TEST_F(view_windows_test, views_outlive_the_windows_that_showed_them) {
    ASSERT_TRUE(main.run_command(action_id::A_Time));
    windows->sync(main);
    auto* view = dynamic_cast<QWidget*>(main.frames[3]);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->parentWidget(), nullptr);

    // Destroying view_windows must hand the frames back unparented and hidden rather than deleting
    // them with their windows.
    windows.reset();
    EXPECT_EQ(view->parentWidget(), nullptr) << "given back to the main window, which owns it";
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(data_panel.parentWidget(), nullptr);
    // The frame is still usable after its window is gone.
    main.frames[3]->refresh();  // still a working frame
}

}  // namespace
}  // namespace brinmar::qt
