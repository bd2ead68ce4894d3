#include "qt/windows/views/time_view.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <limits>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QToolButton>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include "view_test_fixture.h"

namespace brinmar::qt {
namespace {

using time_view_test = views_on_a_main_window;

template <typename Widget>
Widget& control(QWidget& view, const char* name) {
    auto* widget = view.findChild<Widget*>(QString::fromLatin1(name));
    if (widget == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return *widget;
}

TEST_F(time_view_test, draws_one_point_per_record_on_each_channel_and_names_the_channels_chosen) {
    open(ramp_data_set(40));

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ(time_panel.plot().channel_plottable(channel).interface1D()->dataCount(), 40) << "channel " << channel;
    EXPECT_EQ(control<QLabel>(time_panel, "L_awl").text(), "A wavelength: 412.0");
    EXPECT_EQ(control<QLabel>(time_panel, "L_cwl").text(), "C wavelength: 412.5");
    EXPECT_EQ(control<QScrollBar>(time_panel, "SB_awl").maximum(), 2);
    EXPECT_EQ(control<QScrollBar>(time_panel, "SB_cwl").maximum(), 2);
    EXPECT_TRUE(control<QCheckBox>(time_panel, "CB_Sync").isChecked());
    EXPECT_EQ(control<QCheckBox>(time_panel, "CB_Sync").text(), "Synchronize Wavelengths");
    EXPECT_TRUE(control<QPushButton>(time_panel, "B_Grab").isHidden()) << "offered in cursor mode only";

    screenshot(time_panel, "time_view");
}

// The residual temperature difference is in degrees, a and c in 1/m: the
// difference is read on the right value axis, titled with its unit and
// fitted to it, and the left axis still spans a and c alone.
TEST_F(time_view_test, the_residual_temperature_difference_has_an_axis_of_its_own) {
    // Near-infrared channels whose a is the water's temperature signature of
    // a difference running from -1 to 2 degrees C, and c that plus 0.5 1/m.
    const std::vector<double> near_infrared = {705.0, 715.0, 730.0, 745.0, 750.0};
    HYP_Data d = brinmar::testing::data_set_with_lists(near_infrared, near_infrared);
    d.assign_ts_coefficients();
    d.set_scat_ref(715);
    constexpr int count = 61;
    for (int i = 0; i < count; ++i) {
        const double difference = -1.0 + 3.0 * i / (count - 1);
        std::vector<double> a, c;
        for (std::size_t k = 0; k < d.a_wl.size(); ++k) {
            a.push_back(0.2 + d.tsc_a[k].temp_coef_a * difference);
            c.push_back(0.7 + d.tsc_c[k].temp_coef_c * difference);
        }
        d.append_record(hyp_data{1000.0 * i, a, c});
    }
    d.do_residual = true;
    d.plot_residual = true;
    open(std::move(d));

    QCustomPlot& custom = time_panel.plot().custom_plot();
    custom.replot();
    ASSERT_EQ(time_panel.plot().channel_count(), 3);
    EXPECT_EQ(time_panel.plot().channel_plottable(2).valueAxis(), custom.yAxis2);
    EXPECT_EQ(time_panel.plot().channel_plottable(0).valueAxis(), custom.yAxis);
    EXPECT_TRUE(custom.yAxis2->visible());
    EXPECT_TRUE(custom.yAxis2->tickLabels());
    EXPECT_EQ(custom.yAxis2->label(), QString::fromUtf8("Residual \u0394T (\u00b0C)"));
    EXPECT_EQ(custom.yAxis->label(), "a, c (1/m)");
    const QCPRange degrees = custom.yAxis2->range();
    EXPECT_LT(degrees.lower, -0.9);
    EXPECT_GT(degrees.upper, 1.9);
    EXPECT_GT(degrees.lower, -1.5) << "fitted, not the left axis's range";
    EXPECT_LT(degrees.upper, 2.5);
    const QCPRange coefficients = custom.yAxis->range();
    EXPECT_GT(coefficients.lower, -0.5) << "the -1 degree stretches no 1/m axis";
    EXPECT_LT(coefficients.upper, 1.5);
    screenshot(time_panel, "time_view_residual_axis");

    // Switched off: the axis goes with its points.
    main.data->plot_residual = false;
    time_panel.refresh();
    custom.replot();
    EXPECT_FALSE(custom.yAxis2->visible());
}

// One 999 among forty records: the others fill the plot, and the 999 is
// marked at the top edge, its legend entry saying so.
TEST_F(time_view_test, one_outlier_squashes_nothing_and_is_marked_at_the_edge) {
    // ramp_data_set's values, a 999 in record 17's a.
    HYP_Data d = brinmar::testing::data_set_with_lists({412.0, 532.0, 676.0}, {412.5, 531.8, 676.3});
    d.assign_ts_coefficients();
    for (int i = 0; i < 40; ++i) {
        hyp_data r{i * 1000.0, {}, {}};
        for (int j = 0; j < 3; ++j) {
            r.a.push_back(i == 17 ? 999.0 : 0.1 * (j + 1) + 0.01 * (i % 10));
            r.c.push_back(0.1 * (j + 1) + 0.01 * (i % 10) + 0.5);
        }
        d.append_record(r);
    }
    open(std::move(d));

    qt_plot& plot = time_panel.plot();
    QCustomPlot& custom = plot.custom_plot();
    custom.replot();
    const QCPRange shown = custom.yAxis->range();
    EXPECT_LT(shown.upper, 1.0) << "a 0.10 to 0.19 and c 0.60 to 0.69 fill the plot";
    EXPECT_GT(shown.lower, 0.0);
    ASSERT_EQ(plot.channel_count(), 3);
    auto* marks = plot.channel_plottable(2).interface1D();
    ASSERT_EQ(marks->dataCount(), 1);
    EXPECT_EQ(marks->dataMainKey(0), 17000.0);
    EXPECT_TRUE(shown.contains(marks->dataMainValue(0))) << "in sight";
    EXPECT_GT(marks->dataMainValue(0), 0.69) << "above the rest";
    EXPECT_EQ(plot.channel_plottable(2).name(), "Off scale: 1 value");
    EXPECT_NE(custom.legend->itemWithPlottable(&plot.channel_plottable(2)), nullptr);
    screenshot(time_panel, "time_view_outlier");

    // A click on the mark lists its record.
    click(plot, pixel_of(plot, 17000.0, marks->dataMainValue(0)));
    ASSERT_EQ(data_panel.lines.size(), 1u);
    EXPECT_TRUE(data_panel.lines[0].from_a);
    EXPECT_EQ(list_cell(0, 0), "Line 17");
    EXPECT_EQ(list_cell(0, 1), "17000");
}

// Live, a 999 arrives among forty records: the tick marks it at the top
// edge, as a drawing anew would, instead of stretching the value axis to
// it; a user who zoomed in keeps the view until Resume, which shows the
// traces, not the 999.
TEST_F(time_view_test, a_live_outlier_is_marked_and_squashes_nothing) {
    open(ramp_data_set(40));
    for (TFr_ParentFrame* frame : main.frames) frame->set_live(true);
    qt_plot& plot = time_panel.plot();
    QCustomPlot& custom = plot.custom_plot();
    // As each acquisition tick does.
    const auto tick = [&](double time_ms, double a) {
        main.data->append_record(hyp_data{time_ms, {a, 0.2, 0.3}, {0.6, 0.7, 0.8}});
        for (TFr_ParentFrame* frame : main.frames) frame->new_data();
        main.apply_correction_controls();
        QCoreApplication::processEvents();
        custom.replot();
    };
    tick(40000.0, 0.1);
    const QCPRange before = custom.yAxis->range();
    EXPECT_LT(before.upper, 1.0) << "a 0.10 to 0.19 and c 0.60 to 0.69";

    tick(41000.0, 999.0);
    const QCPRange shown = custom.yAxis->range();
    EXPECT_NEAR(shown.lower, before.lower, 1e-9) << "the traces keep the plot";
    EXPECT_NEAR(shown.upper, before.upper, 1e-9);
    ASSERT_EQ(plot.channel_count(), 3);
    EXPECT_EQ(plot.channel_plottable(2).name(), "Off scale: 1 value");
    auto* marks = plot.channel_plottable(2).interface1D();
    ASSERT_EQ(marks->dataCount(), 1);
    EXPECT_EQ(marks->dataMainKey(0), 41000.0);
    EXPECT_TRUE(shown.contains(marks->dataMainValue(0))) << "in sight";
    EXPECT_GT(marks->dataMainValue(0), 0.69) << "above the rest";
    EXPECT_EQ(plot.channel_plottable(0).interface1D()->dataCount(), 42) << "the 999 is still a's point";
    screenshot(time_panel, "time_view_live_outlier");

    // The user turns the wheel to look closer; ticks leave the view alone.
    QWheelEvent wheel(QPointF(custom.width() / 2.0, custom.height() / 2.0),
                      custom.mapToGlobal(QPointF(custom.width() / 2.0, custom.height() / 2.0)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&custom, &wheel);
    ASSERT_TRUE(plot.browsing());
    const QCPRange zoomed = custom.yAxis->range();
    tick(42000.0, 0.15);
    EXPECT_NEAR(custom.yAxis->range().lower, zoomed.lower, 1e-9) << "held while the user looks";
    EXPECT_NEAR(custom.yAxis->range().upper, zoomed.upper, 1e-9);

    QTest::mouseClick(&plot.resume_button(), Qt::LeftButton);
    custom.replot();
    EXPECT_NEAR(custom.yAxis->range().lower, before.lower, 1e-9) << "Resume shows the traces, not the 999";
    EXPECT_NEAR(custom.yAxis->range().upper, before.upper, 1e-9);
}

TEST_F(time_view_test, clicking_a_point_lists_its_record_in_the_selected_data_window) {
    open(ramp_data_set(40));
    ASSERT_FALSE(windows->selected_data_window()->isVisible());

    const hyp_data& seventh = main.data->records[7];
    click(time_panel.plot(), pixel_of(time_panel.plot(), seventh.time, seventh.c[0]));
    const hyp_data& twelfth = main.data->records[12];
    click(time_panel.plot(), pixel_of(time_panel.plot(), twelfth.time, twelfth.a[0]));

    ASSERT_EQ(data_panel.lines.size(), 2u);
    EXPECT_FALSE(data_panel.lines[0].from_a) << "picked on Attenuation";
    EXPECT_TRUE(data_panel.lines[1].from_a) << "picked on Absorption";
    EXPECT_EQ(list_cell(0, 0), "Line 7");
    EXPECT_EQ(list_cell(0, 1), "7000");
    EXPECT_EQ(list_cell(1, 0), "Line 12");
    EXPECT_TRUE(data_window.Visible);
    EXPECT_TRUE(windows->selected_data_window()->isVisible());
    EXPECT_TRUE(failures.reports.empty());
}

// A thousand records on a view 628 pixels wide, two or so to a pixel
// column: however the plot thins what it draws, a click on each record's
// point picks the record whose point lies nearest the mouse (the earlier of
// two equally near), as the plot's axes place points on pixels.
TEST_F(time_view_test, clicking_each_of_a_thousand_points_picks_the_record_nearest_the_mouse) {
    open(ramp_data_set(1000));
    qt_plot& plot = time_panel.plot();
    QCustomPlot& custom = plot.custom_plot();
    const auto& records = main.data->records;

    for (std::size_t i = 0; i < records.size(); ++i) {
        const QPoint at = pixel_of(plot, records[i].time, records[i].a[0]);
        std::size_t nearest = 0;
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < records.size(); ++k) {
            const double dx = custom.xAxis->coordToPixel(records[k].time) - at.x();
            const double dy = custom.yAxis->coordToPixel(records[k].a[0]) - at.y();
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                nearest = k;
            }
        }
        click(plot, at);
        ASSERT_EQ(data_panel.lines.size(), 1u) << "click on record " << i << " picked nothing";
        EXPECT_EQ(data_panel.lines.back().line, static_cast<int>(nearest)) << "click on record " << i;
        EXPECT_TRUE(data_panel.lines.back().from_a) << "click on record " << i;
        // A list of a thousand picks would cost more to show than the clicks.
        data_panel.lines.clear();
    }
}

TEST_F(time_view_test, grab_lists_the_records_between_the_two_cursors) {
    open(ramp_data_set(40));
    qt_plot& plot = time_panel.plot();
    auto& grab = control<QPushButton>(time_panel, "B_Grab");

    plot.cursor_button().click();
    ASSERT_TRUE(plot.cursor_mode());
    EXPECT_FALSE(grab.isHidden()) << "offered once cursor mode is on";

    // Each cursor dragged onto a record's point, where it snaps.
    const struct {
        int cursor;
        int record;
    } drags[] = {{0, 20}, {1, 10}};
    for (const auto& d : drags) {
        const double y = main.data->records[0].a[0];
        const QPoint from = pixel_of(plot, plot.cursor_x(d.cursor), y);
        const QPoint to = pixel_of(plot, main.data->records[static_cast<std::size_t>(d.record)].time, y);
        QTest::mousePress(&plot.custom_plot(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&plot.custom_plot(), to);
        QTest::mouseRelease(&plot.custom_plot(), Qt::LeftButton, Qt::NoModifier, to);
        ASSERT_EQ(plot.cursor_x(d.cursor), d.record * 1000.0) << "cursor " << d.cursor;
    }
    screenshot(time_panel, "time_view_cursors");
    QTest::mouseClick(&grab, Qt::LeftButton);

    ASSERT_EQ(data_panel.ranges.size(), 1u);
    EXPECT_EQ(list_cell(0, 0), "Lines 10 - 20") << "from the earlier to the later record";
    EXPECT_TRUE(windows->selected_data_window()->isVisible());

    plot.select_button().click();
    EXPECT_TRUE(grab.isHidden()) << "withdrawn when cursor mode ends";
}

TEST_F(time_view_test, going_live_withdraws_the_cursor_tools) {
    open(ramp_data_set(5));
    time_panel.plot().cursor_button().click();
    ASSERT_FALSE(control<QPushButton>(time_panel, "B_Grab").isHidden());

    time_panel.set_live(true);
    EXPECT_TRUE(control<QPushButton>(time_panel, "B_Grab").isHidden());
    EXPECT_TRUE(time_panel.plot().cursor_button().isHidden());
    EXPECT_TRUE(time_panel.plot().select_button().isHidden());

    time_panel.set_live(false);
    EXPECT_FALSE(time_panel.plot().cursor_button().isHidden());
    EXPECT_TRUE(control<QPushButton>(time_panel, "B_Grab").isHidden()) << "back with the next cursor mode";
}

// A click on the arrow at the right end of a horizontal scroll bar.
void click_right_arrow(QScrollBar& bar) {
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar.width() - 4, bar.height() / 2));
}

// The data set's a wavelengths are 400, 500, 600, 700 nm and its c
// wavelengths 399, 450, 501, 620 nm; each case moves one bar from the first
// channel by its arrow. Equally near channels: the first wins.
TEST_F(time_view_test, a_scroll_bar_moved_by_the_user_moves_its_partner_while_synchronized) {
    struct case_ {
        const char* name;
        const char* moved;
        int presses;
        bool sync;
        int awl, cwl;  // positions afterwards
        const char* a_label;
        const char* c_label;
    };
    const case_ cases[] = {
        {"a to 500 nm: c nearest 501 nm", "SB_awl", 1, true, 1, 2, "A wavelength: 500.0", "C wavelength: 501.0"},
        {"a to 600 nm: c nearest 620 nm", "SB_awl", 2, true, 2, 3, "A wavelength: 600.0", "C wavelength: 620.0"},
        {"c to 450 nm: a nearest 400 nm", "SB_cwl", 1, true, 0, 1, "A wavelength: 400.0", "C wavelength: 450.0"},
        {"c to 501 nm: a nearest 500 nm", "SB_cwl", 2, true, 1, 2, "A wavelength: 500.0", "C wavelength: 501.0"},
        {"not synchronized: c stays", "SB_awl", 2, false, 2, 0, "A wavelength: 600.0", "C wavelength: 399.0"},
    };
    for (const case_& c : cases) {
        HYP_Data d = brinmar::testing::data_set_with_lists({400, 500, 600, 700}, {399, 450, 501, 620});
        for (int i = 0; i < 3; ++i) d.append_record(brinmar::testing::flat_record(i * 1000.0, 4, 0.1 * i));
        open(std::move(d));
        auto& sync = control<QCheckBox>(time_panel, "CB_Sync");
        if (sync.isChecked() != c.sync) QTest::mouseClick(&sync, Qt::LeftButton);
        ASSERT_EQ(time_panel.CB_Sync.Checked, c.sync) << c.name;
        ASSERT_EQ(control<QScrollBar>(time_panel, "SB_awl").value(), 0) << c.name;

        auto& moved = control<QScrollBar>(time_panel, c.moved);
        for (int i = 0; i < c.presses; ++i) click_right_arrow(moved);

        EXPECT_EQ(control<QScrollBar>(time_panel, "SB_awl").value(), c.awl) << c.name;
        EXPECT_EQ(control<QScrollBar>(time_panel, "SB_cwl").value(), c.cwl) << c.name;
        EXPECT_EQ(control<QLabel>(time_panel, "L_awl").text(), c.a_label) << c.name;
        EXPECT_EQ(control<QLabel>(time_panel, "L_cwl").text(), c.c_label) << c.name;
    }
    EXPECT_TRUE(failures.reports.empty());
}

}  // namespace
}  // namespace brinmar::qt
