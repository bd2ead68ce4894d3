#include "qt/windows/views/wavelength_plot_view.h"
// SPDX-License-Identifier: GPL-3.0-or-later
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
    EXPECT_EQ(bar.minimum(), 1);
    EXPECT_EQ(bar.maximum(), 250);

    QTest::keyClick(&bar, Qt::Key_End);
    EXPECT_EQ(spectral_panel.SB_Number.Position, 250);
    EXPECT_EQ(spectral_panel.widgets.L_xofxxx->text(), "Line number 250 of 250");
    EXPECT_EQ(spectral_panel.plot().channel_plottable(0).interface1D()->dataCount(), 3) << "one point per channel";

    QTest::mouseClick(spectral_panel.widgets.CB_RealTime, Qt::LeftButton);
    EXPECT_TRUE(spectral_panel.CB_RealTime.Checked);
    EXPECT_TRUE(bar.isHidden()) << "no scroll bar while following the newest record";
    EXPECT_EQ(spectral_panel.widgets.L_xofxxx->text(), "Line number 250 of 250");

    QTest::mouseClick(spectral_panel.widgets.CB_RealTime, Qt::LeftButton);
    EXPECT_FALSE(bar.isHidden());
    EXPECT_TRUE(failures.reports.empty());
}

TEST_F(wavelength_plot_view_test, offers_its_controls_under_their_names_and_captions) {
    for (const char* name : {"SB_Number", "L_xofxxx", "CB_RealTime", "CB_Zoom", "L_Temp", "L_Saln"})
        EXPECT_NE(spectral_panel.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(spectral_panel.widgets.CB_RealTime->text(), "Update automatically");
    EXPECT_FALSE(spectral_panel.widgets.CB_RealTime->isChecked());
    EXPECT_EQ(spectral_panel.widgets.CB_Zoom->text(), "Zoom to fit");
    EXPECT_TRUE(spectral_panel.widgets.CB_Zoom->isChecked());

    QTest::mouseClick(spectral_panel.widgets.CB_Zoom, Qt::LeftButton);
    EXPECT_FALSE(spectral_panel.CB_Zoom.Checked) << "the user's choice reaches the model";
}

TEST_F(wavelength_plot_view_test, shows_temperature_and_salinity_of_a_record_with_merged_ctd_data) {
    HYP_Data d = ramp_data_set(2);
    // time, pressure, salinity, temperature
    brinmar::testing::merge_ctd_rows(d, {{0.0, 2.0, 34.3, 11.5}, {1000.0, 4.0, 33.5, 12.0}});
    EXPECT_TRUE(spectral_panel.widgets.L_Temp->isHidden()) << "blank before any CTD data";
    open(std::move(d));

    EXPECT_FALSE(spectral_panel.widgets.L_Temp->isHidden());
    EXPECT_EQ(spectral_panel.widgets.L_Temp->text(), "Temp: 11.5 C");
    EXPECT_EQ(spectral_panel.widgets.L_Saln->text(), "Saln: 34.3 psu");
    screenshot(spectral_panel, "wavelength_plot_view");
}

}  // namespace
}  // namespace brinmar::qt
