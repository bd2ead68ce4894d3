/*
 * Exercises qt_plot, the plotting adapter over QCustomPlot, by reading back the QCustomPlot it
 * drives. The fixture shows the widget at a fixed size so that axis coordinates map to pixels. It
 * records every point click and every cursor-mode update, and offers helpers that replot before
 * reading ranges or pixels and that send real mouse events. The tests cover channels and their
 * graphs or curves, fitting and the tracking modes of each axis, browsing until Resume, the two
 * snapping cursors, the toolbar, and how often the plot redraws.
 */
#include "qt/adapters/qt_plot.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include "gui_driver.h"
#include "ui_fakes.h"

namespace brinmar::qt {
namespace {

using ui::channel_style;

struct range {
    double lower, upper;
};

class plot_test : public ::testing::Test {
protected:
    // Sizing and showing come first because pixel_of and the mouse events need a laid-out plot of
    // real size. cursor_mode() is read inside the update, so each entry records the mode that
    // update was for.
    plot_test() {
        plot.resize(640, 420);
        plot.show();
        plot.on_point_clicked = [this](int channel, int point) { clicks.emplace_back(channel, point); };
        plot.on_cursor_update = [this] { cursor_updates.push_back(plot.cursor_mode()); };
    }

    QCustomPlot& custom() { return plot.custom_plot(); }

    // What the plot shows once it has drawn.
    range shown(QCPAxis* axis) {
        custom().replot();
        return {axis->range().lower, axis->range().upper};
    }
    range shown_x() { return shown(custom().xAxis); }
    range shown_y() { return shown(custom().yAxis); }

    QPoint pixel_of(double x, double y) {
        // coordToPixel uses the axis rectangle laid out at the last replot, so replotting first
        // keeps the pixel in step with the current ranges. The result is rounded to the nearest
        // whole pixel.
        custom().replot();
        return QPoint(static_cast<int>(std::lround(custom().xAxis->coordToPixel(x))),
                      static_cast<int>(std::lround(custom().yAxis->coordToPixel(y))));
    }
    void click_at(QPoint p) { QTest::mouseClick(&custom(), Qt::LeftButton, Qt::NoModifier, p); }
    // Press, move and release as separate events make a drag, which pans the view or moves a
    // cursor. mouseClick would only pick.
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(&custom(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&custom(), to);
        QTest::mouseRelease(&custom(), Qt::LeftButton, Qt::NoModifier, to);
    }

    // Sets both axes by program, as a view does.
    void set_ranges(double x_min, double x_span, double y_min, double y_span) {
        plot.x_axis().set_min(x_min);
        plot.x_axis().set_span(x_span);
        plot.y_axis().set_min(y_min);
        plot.y_axis().set_span(y_span);
    }

    qt_plot plot;
    std::vector<std::pair<int, int>> clicks;
    std::vector<bool> cursor_updates;  // cursor_mode() at each update
};

// Wrapped in do/while so the macro acts as one statement after an if; both ends must match within
// 1e-9.
#define EXPECT_RANGE(actual, lo, hi, what)           \
    do {                                             \
        const range r_ = (actual);                   \
        EXPECT_NEAR(r_.lower, (lo), 1e-9) << (what); \
        EXPECT_NEAR(r_.upper, (hi), 1e-9) << (what); \
    } while (false)

TEST_F(plot_test, set_points_fills_a_channel_in_one_step) {
    plot.add_channel("Absorption", channel_style::markers);
    // The last key is 99999 * 250 = 24999750. All hundred thousand points must arrive through one
    // set_points call.
    const int n = 100000;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = i * 250.0;
        y[i] = std::sin(i / 1000.0);
    }
    plot.set_points(0, x, y);

    ASSERT_EQ(custom().graphCount(), 1);
    const auto data = custom().graph(0)->data();
    ASSERT_EQ(data->size(), n);
    EXPECT_EQ(data->at(0)->key, 0);
    EXPECT_EQ(data->at(n - 1)->key, (n - 1) * 250.0);
    // channel_plottable hands back the very graph that QCustomPlot holds for channel 0.
    EXPECT_EQ(&plot.channel_plottable(0), custom().graph(0));

    // A second set_points replaces the earlier points rather than adding to them.
    plot.set_points(0, {1, 2}, {3, 4});
    EXPECT_EQ(custom().graph(0)->dataCount(), 2);
    plot.clear_channel(0);
    EXPECT_EQ(custom().graph(0)->dataCount(), 0);
}

// A quantity of another unit (degrees beside 1/m) is read on the right
// value axis: each value axis fits and tracks its own channels only, a
// click on a point of the right one picks it, and the right axis is drawn
// only while a channel in the legend uses it.
TEST_F(plot_test, a_channel_on_the_right_value_axis_is_fitted_and_picked_on_it) {
    plot.add_channel("Absorption", channel_style::markers);
    plot.add_channel("Residual", channel_style::markers);
    EXPECT_FALSE(custom().yAxis2->visible()) << "no channel uses it yet";
    plot.set_channel_value_axis(1, ui::value_axis::right);
    plot.right_y_axis().set_title("Residual \u0394T (\u00b0C)");
    EXPECT_TRUE(custom().yAxis2->visible());
    // Far apart on screen where they end: a low, the degrees high.
    plot.set_points(0, {0, 10, 20}, {0.3, 0.2, 0.1});
    plot.set_points(1, {0, 10, 20}, {-2.0, 1.0, 4.0});
    for (ui::plot_axis* axis : {&plot.x_axis(), &plot.y_axis(), &plot.right_y_axis()}) axis->zoom_to_fit();

    // With m as the fraction of the span added at each end, the left axis spans 0.2 (0.1 to 0.3)
    // and the right one spans 6 (-2 to 4). Each axis is widened by its own span only.
    const double m = qt_plot_axis::fit_margin;
    EXPECT_RANGE(shown_y(), 0.1 - 0.2 * m, 0.3 + 0.2 * m, "the left axis: 1/m alone");
    EXPECT_RANGE(shown(custom().yAxis2), -2.0 - 6.0 * m, 4.0 + 6.0 * m, "the right axis: degrees alone");
    EXPECT_EQ(custom().yAxis2->label(), QString::fromUtf8("Residual \u0394T (\u00b0C)"));
    EXPECT_EQ(plot.channel_plottable(1).valueAxis(), custom().yAxis2);

    // The point at 4 degrees sits where the right axis puts it.
    custom().replot();
    // The pixel is taken on yAxis2. A click there picks channel 1's third point only because
    // picking measures each channel on its own value axis.
    const QPoint at(static_cast<int>(std::lround(custom().xAxis->coordToPixel(20))),
                    static_cast<int>(std::lround(custom().yAxis2->coordToPixel(4.0))));
    click_at(at);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{1, 2}}));

    // Growing points move only their own axis.
    plot.add_point(1, 30, 9.0);
    // Under the left axis's range, 4 and 9 would be far off the plot; only the right axis grows
    // for them.
    EXPECT_GE(shown(custom().yAxis2).upper, 9.0);
    EXPECT_RANGE(shown_y(), 0.1 - 0.2 * m, 0.3 + 0.2 * m, "the left axis after a degree came");

    // The right axis shows only while some channel in the legend is assigned to it.
    plot.set_channel_in_legend(1, false);
    EXPECT_FALSE(custom().yAxis2->visible()) << "out of the legend, off the plot";
    plot.set_channel_in_legend(1, true);
    EXPECT_TRUE(custom().yAxis2->visible());
    plot.set_channel_value_axis(1, ui::value_axis::left);
    EXPECT_FALSE(custom().yAxis2->visible());
    EXPECT_EQ(plot.channel_plottable(1).valueAxis(), custom().yAxis);
}

TEST_F(plot_test, points_keep_the_order_they_were_added_in_when_x_goes_back) {
    struct case_ {
        const char* name;
        bool bulk;
    };
    for (const case_ c : {case_{"add_point", false}, case_{"set_points", true}}) {
        plot.remove_all_channels();
        plot.add_channel("Absorption", channel_style::lines_with_markers);
        // x goes back from 5 to 1, so the channel is kept as a QCPCurve, which holds points in the
        // order given. A QCPGraph would keep them sorted by key.
        const std::vector<double> x = {5, 1, 3, 3, 0.5};
        const std::vector<double> y = {10, 20, 30, 40, 50};
        if (c.bulk) {
            plot.set_points(0, x, y);
        } else {
            for (std::size_t i = 0; i < x.size(); ++i) plot.add_point(0, x[i], y[i]);
        }

        auto* curve = dynamic_cast<QCPCurve*>(&plot.channel_plottable(0));
        ASSERT_NE(curve, nullptr) << c.name;
        ASSERT_EQ(curve->dataCount(), 5) << c.name;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(curve->data()->at(i)->key, x[i]) << c.name << " point " << i;
            EXPECT_EQ(curve->data()->at(i)->value, y[i]) << c.name << " point " << i;
        }
        EXPECT_EQ(curve->lineStyle(), QCPCurve::lsLine) << c.name;

        // After clearing, a single point does not go back in x, and the channel is a graph again.
        plot.clear_channel(0);
        plot.add_point(0, 1, 1);
        EXPECT_NE(dynamic_cast<QCPGraph*>(&plot.channel_plottable(0)), nullptr) << c.name << ": back to a graph";
    }
}

TEST_F(plot_test, clicking_a_point_reports_its_channel_and_the_order_it_was_added_in) {
    plot.add_channel("Absorption", channel_style::markers);
    plot.add_channel("Depth", channel_style::lines_with_markers);
    // Channel 0 in time order (a graph), channel 1 as a depth profile whose x
    // goes back and forth (a curve).
    plot.set_points(0, {0, 10, 20, 30}, {1, 1, 1, 1});
    // Added at x 25, 5, 15 and 2, so x goes back and channel 1 becomes a curve. Its point indices
    // follow the order of adding, not the order of x.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{25, 8}, {5, 6}, {15, 4}, {2, 2}})
        plot.add_point(1, x, y);
    // x from -2 to 32 and y from 0 to 10 put every point of both channels on screen.
    set_ranges(-2, 34, 0, 10);

    struct case_ {
        const char* name;
        double x, y;
        std::optional<std::pair<int, int>> expected;
    };
    // Only points are hit: a pixel on a drawn line or in empty space reports nothing.
    const case_ cases[] = {
        {"first point of the graph", 0, 1, std::pair{0, 0}},
        {"third point of the graph", 20, 1, std::pair{0, 2}},
        {"first point added to the curve, largest x", 25, 8, std::pair{1, 0}},
        {"second point added to the curve", 5, 6, std::pair{1, 1}},
        {"last point added to the curve, smallest x", 2, 2, std::pair{1, 3}},
        {"on the line between two curve points", 20, 6, std::nullopt},
        {"empty space", 28, 3, std::nullopt},
    };
    for (const auto& c : cases) {
        clicks.clear();
        click_at(pixel_of(c.x, c.y));
        if (c.expected) {
            EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{*c.expected})) << c.name;
        } else {
            EXPECT_TRUE(clicks.empty()) << c.name;
        }
    }
}

TEST_F(plot_test, a_failure_in_the_click_handler_is_reported_and_stops_there) {
    fakes::recording_failure_report report;
    plot.set_failure_report(&report);
    plot.on_point_clicked = [](int, int) { throw std::runtime_error("Unable to open file."); };
    plot.add_channel("Absorption", channel_style::markers);
    plot.set_points(0, {0, 1}, {0, 1});
    set_ranges(-1, 3, -1, 3);

    // The exception thrown from on_point_clicked ends up in the report with its message and does
    // not leave the mouse event.
    click_at(pixel_of(1, 1));
    EXPECT_EQ(report.reports, std::vector<std::string>{"Unable to open file."});
}

TEST_F(plot_test, zoom_to_fit_takes_every_channel_widened_by_the_margin) {
    struct case_ {
        const char* name;
        std::vector<double> x0, y0, x1, y1;
        range x, y;
    };
    // In the third row the NaN y is skipped, so y is 4 alone, and with no spread 5 % of 4 gives
    // 3.8 to 4.2. x runs from -200 to -100, spans 100 and gets 5 on either side.
    const case_ cases[] = {
        // x 0..100 span 100, margin 5; y -1..1 span 2, margin 0.1.
        {"two channels", {0, 50}, {-1, 0}, {100, 20}, {1, 0.5}, {-5, 105}, {-1.1, 1.1}},
        // One x value of 10: 5 % of 10 each side; y all 0: 1 each side.
        {"no spread", {10, 10}, {0, 0}, {}, {}, {9.5, 10.5}, {-1, 1}},
        {"negative and NaN ignored", {-200, -100}, {NAN, 4}, {}, {}, {-205, -95}, {3.8, 4.2}},
    };
    // Every row refills the same two channels after removing the previous ones. An empty x1 or y1
    // leaves channel 1 without points.
    for (const auto& c : cases) {
        plot.remove_all_channels();
        plot.add_channel("a", channel_style::markers);
        plot.add_channel("c", channel_style::markers);
        plot.set_points(0, c.x0, c.y0);
        plot.set_points(1, c.x1, c.y1);
        plot.y_axis().zoom_to_fit();
        plot.x_axis().zoom_to_fit();
        EXPECT_RANGE(shown_x(), c.x.lower, c.x.upper, c.name);
        EXPECT_RANGE(shown_y(), c.y.lower, c.y.upper, c.name);
    }
}

// With no points there is nothing to fit, so both ranges stay as set.
TEST_F(plot_test, zoom_to_fit_without_points_leaves_the_range) {
    plot.add_channel("a", channel_style::markers);
    set_ranges(0, 20000, 0, 0.1);
    plot.x_axis().zoom_to_fit();
    plot.y_axis().zoom_to_fit();
    EXPECT_RANGE(shown_x(), 0, 20000, "x");
    EXPECT_RANGE(shown_y(), 0, 0.1, "y");
}

TEST_F(plot_test, min_max_scaling_grows_to_include_every_point_and_never_shrinks) {
    plot.add_channel("a", channel_style::markers);
    plot.y_axis().set_tracking(ui::axis_tracking::min_max_scaling);
    set_ranges(0, 100, 0, 0.1);

    // 0.05 lies inside 0 to 0.1, so the range does not move.
    plot.add_point(0, 1, 0.05);
    EXPECT_RANGE(shown_y(), 0, 0.1, "inside the range");
    plot.add_point(0, 2, 0.5);
    plot.add_point(0, 3, -0.2);
    // -0.2 to 0.5, and 5 % of that span beyond each point that left the range.
    EXPECT_RANGE(shown_y(), -0.235, 0.535, "grown both ways");
    // Clearing takes points away, but the range only ever grows.
    plot.clear_channel(0);
    plot.add_point(0, 1, 0.01);
    EXPECT_RANGE(shown_y(), -0.235, 0.535, "fewer points, same range");
}

TEST_F(plot_test, smooth_scrolling_keeps_the_span_and_scrolls_to_the_newest_point) {
    plot.add_channel("a", channel_style::markers);
    plot.x_axis().set_tracking(ui::axis_tracking::smooth_scrolling);
    set_ranges(0, 20000, 0, 1);

    // Smooth scrolling keeps the span at 20000. 15000 already shows in 0 to 20000, while 30000
    // brings the upper end to it, giving 10000 to 30000.
    plot.set_points(0, {0, 5000, 15000}, {0, 0, 0});
    EXPECT_RANGE(shown_x(), 0, 20000, "the newest point in view");
    plot.add_point(0, 30000, 0);
    EXPECT_RANGE(shown_x(), 10000, 30000, "scrolled");
    // A view redraws by clearing and adding every point again: drawn once,
    // the axis does not move meanwhile.
    plot.clear_channel(0);
    for (double t : {0.0, 5000.0, 15000.0, 30000.0, 31000.0}) plot.add_point(0, t, 0);
    // 31000 minus the span of 20000 gives the lower end, 11000.
    EXPECT_RANGE(shown_x(), 11000, 31000, "scrolled by the last point only");
}

TEST_F(plot_test, browsing_holds_the_view_until_resume) {
    plot.add_channel("a", channel_style::markers);
    plot.x_axis().set_tracking(ui::axis_tracking::smooth_scrolling);
    set_ranges(0, 100, 0, 1);
    plot.add_point(0, 50, 0.5);
    EXPECT_FALSE(plot.browsing());

    // The user drags the view 20 to the right.
    drag(pixel_of(50, 0.5), pixel_of(30, 0.5));
    EXPECT_TRUE(plot.browsing());
    const range dragged = shown_x();
    EXPECT_NEAR(dragged.lower, 20, 1) << "dragged";
    plot.add_point(0, 250, 0.5);
    EXPECT_RANGE(shown_x(), dragged.lower, dragged.upper, "held while browsing");

    // Resume follows the newest point, 250, again with the span of 100: 150 to 250.
    plot.resume();
    EXPECT_FALSE(plot.browsing());
    EXPECT_RANGE(shown_x(), 150, 250, "following again");
    // Browsing by dragging is not cursor mode, so no cursor update is sent.
    EXPECT_TRUE(cursor_updates.empty());
}

// A held value axis is the view's alone: no point moves it, not even on
// Resume, and the range the view follows it to waits for the user who is
// browsing, as tracking would.
TEST_F(plot_test, a_held_axis_moves_only_where_the_view_follows_it) {
    plot.add_channel("a", channel_style::markers);
    plot.y_axis().set_tracking(ui::axis_tracking::held);
    set_ranges(0, 100, 0, 1);
    plot.add_point(0, 50, 999.0);
    EXPECT_RANGE(shown_y(), 0, 1, "a 999 stretches nothing");
    plot.resume();
    EXPECT_RANGE(shown_y(), 0, 1, "nor on Resume");

    // While the user is not browsing, follow_range sets the range at once.
    plot.y_axis().follow_range(0.2, 0.8);
    EXPECT_RANGE(shown_y(), 0.2, 0.8, "followed at once");

    // The user drags the view up; the next follow waits for Resume.
    drag(pixel_of(50, 0.5), pixel_of(50, 0.6));
    ASSERT_TRUE(plot.browsing());
    const range dragged = shown_y();
    // Dragging the content up by 0.1 moves the range down by the same amount: 0.2 to 0.8 becomes
    // 0.1 to 0.7.
    EXPECT_NEAR(dragged.lower, 0.1, 0.02) << "dragged down by 0.1";
    plot.y_axis().follow_range(0.3, 0.9);
    EXPECT_RANGE(shown_y(), dragged.lower, dragged.upper, "held while browsing");
    // -999 would pull a tracking axis down; a held axis ignores it, even on Resume.
    plot.add_point(0, 60, -999.0);
    plot.resume();
    EXPECT_FALSE(plot.browsing());
    EXPECT_RANGE(shown_y(), 0.3, 0.9, "the range followed, not the points");
}

TEST_F(plot_test, the_program_sets_the_range_also_while_the_user_browses) {
    plot.add_channel("a", channel_style::markers);
    set_ranges(0, 100, 0, 1);
    drag(pixel_of(50, 0.5), pixel_of(30, 0.5));
    // set_min keeps the span of 100 and leaves browsing on.
    plot.x_axis().set_min(1000);
    EXPECT_RANGE(shown_x(), 1000, 1100, "set_min");
    EXPECT_TRUE(plot.browsing());
}

TEST_F(plot_test, cursor_mode_shows_two_cursors_at_a_third_and_two_thirds_snapped_to_points) {
    plot.add_channel("a", channel_style::markers);
    std::vector<double> x, y;
    // Points sit at every even x from 0 to 100, so a cursor can snap only to even values.
    for (int i = 0; i <= 100; i += 2) {
        x.push_back(i);
        y.push_back(1);
    }
    plot.set_points(0, x, y);
    set_ranges(0, 91, 0, 2);  // thirds at 30.33 and 60.67

    plot.set_cursor_mode(true);
    EXPECT_TRUE(plot.cursor_mode());
    // Entering cursor mode also puts the plot into browsing.
    EXPECT_TRUE(plot.browsing());
    // A third of 0 to 91 is 30.33 and two thirds is 60.67; the nearest points are 30 and 60.
    EXPECT_EQ(plot.cursor_x(0), 30);
    EXPECT_EQ(plot.cursor_x(1), 60);
    EXPECT_EQ(cursor_updates, std::vector<bool>{true});
    int visible_lines = 0;
    for (int i = 0; i < custom().itemCount(); ++i)
        if (dynamic_cast<QCPItemStraightLine*>(custom().item(i)) && custom().item(i)->visible()) ++visible_lines;
    EXPECT_EQ(visible_lines, 2);
    EXPECT_TRUE(plot.cursor_button().isChecked());
    EXPECT_FALSE(plot.select_button().isChecked());

    // Asking for the mode already set changes nothing and sends no update.
    plot.set_cursor_mode(true);
    EXPECT_EQ(cursor_updates.size(), 1u) << "no switch, no update";

    plot.set_cursor_mode(false);
    EXPECT_FALSE(plot.cursor_mode());
    EXPECT_EQ(cursor_updates, (std::vector<bool>{true, false}));
    // Leaving cursor mode hides every item on the plot.
    for (int i = 0; i < custom().itemCount(); ++i) EXPECT_FALSE(custom().item(i)->visible()) << "item " << i;
    EXPECT_EQ(plot.cursor_x(0), 30) << "the positions are kept";
}

TEST_F(plot_test, dragging_a_cursor_moves_it_to_the_nearest_point) {
    plot.add_channel("a", channel_style::markers);
    plot.set_points(0, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, std::vector<double>(10, 1.0));
    set_ranges(0, 90, 0, 2);
    plot.set_cursor_mode(true);
    ASSERT_EQ(plot.cursor_x(0), 30);
    cursor_updates.clear();

    // Pressing on cursor 0's line at x 30 and releasing at 43 drags that cursor. 40 is nearer to
    // 43 than 50 is, so the cursor lands on 40.
    QTest::mousePress(&custom(), Qt::LeftButton, Qt::NoModifier, pixel_of(30, 1.5));
    QTest::mouseMove(&custom(), pixel_of(43, 1.5));
    QTest::mouseRelease(&custom(), Qt::LeftButton, Qt::NoModifier, pixel_of(43, 1.5));
    EXPECT_EQ(plot.cursor_x(0), 40);
    EXPECT_EQ(plot.cursor_x(1), 60);
    // A single update is sent for the whole drag.
    EXPECT_EQ(cursor_updates, std::vector<bool>{true});
    EXPECT_RANGE(shown_x(), 0, 90, "a drag in cursor mode does not pan");
    EXPECT_TRUE(clicks.empty());
}

TEST_F(plot_test, resume_leaves_cursor_mode) {
    plot.add_channel("a", channel_style::markers);
    plot.set_cursor_mode(true);
    // Resume also leaves cursor mode and sends the update for false.
    plot.resume();
    EXPECT_FALSE(plot.cursor_mode());
    EXPECT_FALSE(plot.browsing());
    EXPECT_EQ(cursor_updates, (std::vector<bool>{true, false}));
}

TEST_F(plot_test, the_toolbar_offers_the_buttons_asked_for_and_switches_cursor_mode) {
    // With the select button turned off, the cursor and resume buttons remain.
    plot.set_toolbar_buttons(false, true);
    EXPECT_TRUE(plot.select_button().isHidden());
    EXPECT_FALSE(plot.cursor_button().isHidden());
    EXPECT_FALSE(plot.resume_button().isHidden());

    plot.cursor_button().click();
    EXPECT_TRUE(plot.cursor_mode());
    plot.select_button().click();
    EXPECT_FALSE(plot.cursor_mode());
    plot.cursor_button().click();
    plot.resume_button().click();
    EXPECT_FALSE(plot.cursor_mode());
    // Select and Resume each leave cursor mode, so the four clicks send on, off, on, off.
    EXPECT_EQ(cursor_updates, (std::vector<bool>{true, false, true, false}));
}

TEST_F(plot_test, channels_get_colours_in_turn_and_can_leave_the_legend) {
    // Titles may repeat, and colours come from qt_plot::palette in the order channels are added.
    for (const char* title : {"Line 0", "Line 0", "Line 1", "Line 1"}) plot.add_channel(title, channel_style::markers);
    EXPECT_EQ(plot.channel_count(), 4);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(plot.channel_colour(c), qt_plot::palette[c]) << "channel " << c;

    plot.set_channel_in_legend(1, false);
    plot.set_channel_in_legend(3, false);
    plot.set_channel_colour(1, plot.channel_colour(0));
    plot.set_channel_colour(2, ui::blue);
    EXPECT_EQ(plot.channel_colour(1), plot.channel_colour(0));
    EXPECT_EQ(plot.channel_colour(2), ui::blue);
    // ui::blue reaches the graph's pen as pure blue.
    EXPECT_EQ(custom().graph(2)->pen().color(), QColor(0, 0, 255));

    auto* legend = custom().legend;
    // Channels 1 and 3 left the legend, leaving channels 0 and 2.
    ASSERT_EQ(legend->itemCount(), 2);
    EXPECT_TRUE(legend->hasItemWithPlottable(custom().graph(0)));
    EXPECT_TRUE(legend->hasItemWithPlottable(custom().graph(2)));

    plot.set_channel_title(2, "Line 7");
    EXPECT_EQ(custom().graph(2)->name(), QStringLiteral("Line 7"));

    plot.remove_all_channels();
    EXPECT_EQ(plot.channel_count(), 0);
    EXPECT_EQ(custom().plottableCount(), 0);
    // After remove_all_channels, numbering and colouring start over from 0.
    EXPECT_EQ(plot.add_channel("again", channel_style::markers), 0);
    EXPECT_EQ(plot.channel_colour(0), qt_plot::palette[0]);
}

TEST_F(plot_test, markers_have_no_line_and_lines_with_markers_have_both) {
    plot.add_channel("markers", channel_style::markers);
    plot.add_channel("lines", channel_style::lines_with_markers);
    // Both styles draw discs; only the line between them differs.
    EXPECT_EQ(custom().graph(0)->lineStyle(), QCPGraph::lsNone);
    EXPECT_EQ(custom().graph(0)->scatterStyle().shape(), QCPScatterStyle::ssDisc);
    EXPECT_EQ(custom().graph(1)->lineStyle(), QCPGraph::lsLine);
    EXPECT_EQ(custom().graph(1)->scatterStyle().shape(), QCPScatterStyle::ssDisc);
}

TEST_F(plot_test, many_changes_in_one_handler_draw_once) {
    // Whatever showing the widget queued is drawn first.
    custom().replot();
    // Processing events twice drains work queued while the first pass ran, so the counter below
    // starts from a fully drawn plot.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    int replots = 0;
    QObject::connect(&custom(), &QCustomPlot::afterReplot, [&replots] { ++replots; });
    plot.add_channel("a", channel_style::markers);
    for (int i = 0; i < 1000; ++i) plot.add_point(0, i, i);
    plot.set_title("Time Plot");
    plot.x_axis().zoom_to_fit();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // A thousand points, a title and a fit in one go give a single redraw once events are
    // processed.
    EXPECT_EQ(replots, 1);
}

TEST_F(plot_test, a_hidden_plot_draws_only_when_shown_again) {
    plot.add_channel("a", channel_style::markers);
    custom().replot();
    plot.hide();
    QCoreApplication::processEvents();
    int replots = 0;
    QObject::connect(&custom(), &QCustomPlot::afterReplot, [&replots] { ++replots; });
    for (int i = 0; i < 10; ++i) plot.add_point(0, i, i);
    QCoreApplication::processEvents();
    // No redraw happens while the plot is hidden, even with events processed.
    EXPECT_EQ(replots, 0) << "hidden";

    // Showing the plot again draws the points that came while it was hidden.
    plot.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_GE(replots, 1) << "shown";
}

TEST_F(plot_test, reversed_axis_and_title) {
    plot.set_title("Depth vs Time");
    plot.y_axis().set_reversed(true);
    EXPECT_TRUE(custom().yAxis->rangeReversed());
    // The title sits in the first row and first column of the plot layout.
    auto* title = dynamic_cast<QCPTextElement*>(custom().plotLayout()->element(0, 0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Depth vs Time"));
}

TEST_F(plot_test, screenshot_of_a_time_plot) {
    plot.resize(800, 480);
    plot.set_title("Time Plot");
    plot.add_channel("Absorption", channel_style::markers);
    plot.add_channel("Attenuation", channel_style::markers);
    plot.set_channel_colour(1, ui::blue);
    std::vector<double> t, a, c;
    for (int i = 0; i < 400; ++i) {
        t.push_back(i * 250.0);
        a.push_back(0.30 + 0.05 * std::sin(i / 40.0));
        c.push_back(0.55 + 0.04 * std::cos(i / 30.0));
    }
    plot.set_points(0, t, a);
    plot.set_points(1, t, c);
    plot.y_axis().zoom_to_fit();
    plot.x_axis().zoom_to_fit();
    // Cursor mode is on, so the picture also shows the two cursor lines.
    plot.set_cursor_mode(true);
    custom().replot();
    const auto path = brinmar::testing::save_screenshot(plot, "time_plot");
    EXPECT_FALSE(path.empty());
}

}  // namespace
}  // namespace brinmar::qt
