/*
 * Tests the spectrum view wired into a main window. Covered are browsing records with the scroll
 * bar and the live-update box, the names and captions of its controls and how clicks reach the
 * model, a y-range that stays on ordinary values when one channel reads 999, and the CTD
 * temperature and salinity labels. Pictures of two of the cases are saved with screenshot.
 */
#include "qt/windows/views/wavelength_plot_view.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "view_test_fixture.h"

namespace brinmar::qt {
namespace {

using wavelength_plot_view_test = views_on_a_main_window;

TEST_F(wavelength_plot_view_test, browses_to_the_last_of_250_records_and_follows_the_newest_when_asked) {
    open(ramp_data_set(250));
    QScrollBar& bar = *spectral_panel.widgets.SB_Number;
    EXPECT_EQ(spectral_panel.widgets.L_xofxxx->text(), "Line number 1 of 250");
    // The scroll bar counts records from 1, so 250 records give the range 1 to 250.
    EXPECT_EQ(bar.minimum(), 1);
    EXPECT_EQ(bar.maximum(), 250);

    // End moves the bar to its maximum; the model's Position and the label follow.
    QTest::keyClick(&bar, Qt::Key_End);
    EXPECT_EQ(spectral_panel.SB_Number.Position, 250);
    EXPECT_EQ(spectral_panel.widgets.L_xofxxx->text(), "Line number 250 of 250");
    // Three channels give three points in the spectrum of one record.
    EXPECT_EQ(spectral_panel.plot().channel_plottable(0).interface1D()->dataCount(), 3) << "one point per channel";

    QTest::mouseClick(spectral_panel.widgets.CB_RealTime, Qt::LeftButton);
    EXPECT_TRUE(spectral_panel.CB_RealTime.Checked);
    // In live mode the scroll bar is hidden and the label stays on the newest record.
    EXPECT_TRUE(bar.isHidden()) << "no scroll bar while following the newest record";
    EXPECT_EQ(spectral_panel.widgets.L_xofxxx->text(), "Line number 250 of 250");

    QTest::mouseClick(spectral_panel.widgets.CB_RealTime, Qt::LeftButton);
    EXPECT_FALSE(bar.isHidden());
    // The fixture's fakes have received no failure reports during the whole session.
    EXPECT_TRUE(failures.reports.empty());
}

TEST_F(wavelength_plot_view_test, offers_its_controls_under_their_names_and_captions) {
    // findChild finds the controls only if their object names match these.
    for (const char* name : {"SB_Number", "L_xofxxx", "CB_RealTime", "CB_Zoom", "L_Temp", "L_Saln"})
        EXPECT_NE(spectral_panel.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(spectral_panel.widgets.CB_RealTime->text(), "Update automatically");
    EXPECT_FALSE(spectral_panel.widgets.CB_RealTime->isChecked());
    EXPECT_EQ(spectral_panel.widgets.CB_Zoom->text(), "Zoom to fit");
    EXPECT_TRUE(spectral_panel.widgets.CB_Zoom->isChecked());

    QTest::mouseClick(spectral_panel.widgets.CB_Zoom, Qt::LeftButton);
    // Zoom to fit starts checked, so one click clears it in the model as well.
    EXPECT_FALSE(spectral_panel.CB_Zoom.Checked) << "the user's choice reaches the model";
}

// A continuous-spectrum record of eighty channels whose a at 460 nm reads
// 999 (a bubble): the spectra keep the plot and the 999 is marked at the
// top edge at its wavelength, live as when browsed.
TEST_F(wavelength_plot_view_test, one_channel_s_999_squashes_no_spectrum) {
    // Wavelengths run from 400 to 795 nm in 5 nm steps; j = 12 is 460 nm.
    std::vector<double> wavelengths, a, c;
    for (int j = 0; j < 80; ++j) {
        wavelengths.push_back(400.0 + 5 * j);
        a.push_back(j == 12 ? 999.0 : 0.5 - 0.004 * j);
        // Apart from the 999, a falls from 0.5 to 0.184 and c falls from 0.9 to 0.505.
        c.push_back(0.9 - 0.005 * j);
    }
    HYP_Data d = brinmar::testing::data_set_with_lists(wavelengths, wavelengths);
    d.assign_ts_coefficients();
    d.append_record(hyp_data{0.0, a, c});
    open(std::move(d));
    // Every frame is put in live mode, then the correction controls are applied so the plots
    // redraw that way.
    for (TFr_ParentFrame* frame : main.frames) frame->set_live(true);
    main.apply_correction_controls();

    qt_plot& plot = spectral_panel.plot();
    QCustomPlot& custom = plot.custom_plot();
    custom.replot();
    const QCPRange shown = custom.yAxis->range();
    EXPECT_LT(shown.upper, 1.0) << "a 0.18 to 0.5 and c 0.505 to 0.9 fill the plot";
    EXPECT_GT(shown.lower, 0.1);
    // The third plottable holds the off-scale marks, apart from the channels' own data.
    ASSERT_EQ(plot.channel_count(), 3);
    EXPECT_EQ(plot.channel_plottable(2).name(), "Off scale: 1 value");
    auto* marks = plot.channel_plottable(2).interface1D();
    ASSERT_EQ(marks->dataCount(), 1);
    EXPECT_EQ(marks->dataMainKey(0), 460.0);
    EXPECT_TRUE(shown.contains(marks->dataMainValue(0))) << "in sight";
    // The mark is drawn above every ordinary value, 0.9 at most, while still inside the shown
    // range.
    EXPECT_GT(marks->dataMainValue(0), 0.9) << "above the rest";
    screenshot(spectral_panel, "wavelength_plot_view_outlier");
}

TEST_F(wavelength_plot_view_test, shows_temperature_and_salinity_of_a_record_with_merged_ctd_data) {
    HYP_Data d = ramp_data_set(2);
    // time, pressure, salinity, temperature
    brinmar::testing::merge_ctd_rows(d, {{0.0, 2.0, 34.3, 11.5}, {1000.0, 4.0, 33.5, 12.0}});
    // The label is hidden while no data set is open.
    EXPECT_TRUE(spectral_panel.widgets.L_Temp->isHidden()) << "blank before any CTD data";
    open(std::move(d));

    EXPECT_FALSE(spectral_panel.widgets.L_Temp->isHidden());
    // The first record's time, 0 ms, matches the first CTD row, so 11.5 C and 34.3 psu are shown.
    EXPECT_EQ(spectral_panel.widgets.L_Temp->text(), "Temp: 11.5 C");
    EXPECT_EQ(spectral_panel.widgets.L_Saln->text(), "Saln: 34.3 psu");
    screenshot(spectral_panel, "wavelength_plot_view");
}

}  // namespace
}  // namespace brinmar::qt
