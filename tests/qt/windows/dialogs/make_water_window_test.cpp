/*
 * These tests check the water-calibration window against its model TF_MakeWater. Each test hands
 * drive the user's actions for the coming showing. show() then clears the temperature, calls
 * begin_showing and runs the modal loop through qt_modal_host, after which the test reads the
 * model's ModalResult and fields. One model and one window, registered once in the fixture, serve
 * every showing, so a later showing must pick up spectra the caller changed in between. Message
 * boxes are scripted fakes that record each showing for comparison.
 */
#include "qt/windows/dialogs/make_water_window.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include "dialog_driver.h"
#include "qt/adapters/qt_plot.h"
#include "ui_fakes.h"

namespace brinmar::qt {
namespace {

using brinmar::testing::drive;

// Mean spectra of clear water as a meter sees it (reciprocal metres): a falls
// towards the red end except for the water band near 600 nm; c lies above a
// by the scattering.
const water_spectrum absorption{
    {400, 425, 450, 475, 500, 525, 550, 575, 600, 625, 650, 675, 700},
    {0.062, 0.051, 0.043, 0.038, 0.041, 0.049, 0.064, 0.092, 0.231, 0.289, 0.342, 0.428, 0.612}};
const water_spectrum attenuation{
    {400, 425, 450, 475, 500, 525, 550, 575, 600, 625, 650, 675, 700},
    {0.181, 0.166, 0.152, 0.143, 0.142, 0.146, 0.157, 0.180, 0.315, 0.369, 0.419, 0.501, 0.683}};

class make_water_window_test : public ::testing::Test {
protected:
    make_water_window_test() {
        // Pairs the model with this window in the host before any showing; run_modal takes only
        // the model.
        host.register_window(dialog, window);
        dialog.absorption = absorption;
        dialog.attenuation = attenuation;
    }

    // As the caller does: an empty temperature each time.
    void show() {
        dialog.E_Temp.clear();
        // Same order as the caller: the model's fields are set first, then begin_showing, then the
        // modal loop. The test reads ModalResult only after that loop has returned.
        dialog.begin_showing();
        host.run_modal(dialog);
    }

    // Members are built in declaration order, so boxes comes before the dialog that takes it, the
    // dialog before the window, and the report before the host. Moving one below its user would
    // hand over a reference to an object not yet built.
    fakes::scripted_message_boxes boxes;
    fakes::recording_failure_report report;
    TF_MakeWater dialog{boxes};
    make_water_window window{dialog};
    qt_modal_host host{report};
};

// The first OK, with the box still empty, must leave the window open and record exactly one
// message box. The second OK, after typing 20, closes the window with mr_ok and temperature 20.0.
TEST_F(make_water_window_test, an_empty_temperature_is_refused_and_twenty_is_accepted) {
    bool open_after_refusal = false;
    drive<make_water_window>([&](make_water_window& w) {
        QTest::mouseClick(w.B_OK, Qt::LeftButton);
        open_after_refusal = w.isVisible();
        QTest::keyClicks(w.E_Temp, QStringLiteral("20"));
        QTest::mouseClick(w.B_OK, Qt::LeftButton);
    });
    show();

    EXPECT_TRUE(open_after_refusal);
    const std::vector<fakes::scripted_message_boxes::shown> expected{
        {"You must provide a temperature to create a water calibration file.", "How warm was it?", ui::button::ok}};
    EXPECT_EQ(boxes.showings, expected);
    EXPECT_EQ(dialog.ModalResult(), mr_ok);
    EXPECT_EQ(dialog.temperature(), 20.0);
}

// All three cases reuse the fixture's dialog and window. The valid temperature typed first shows
// that each way out gives mr_cancel even when OK would have been accepted.
TEST_F(make_water_window_test, cancel_the_close_box_and_escape_cancel) {
    struct case_ {
        const char* name;
        std::function<void(make_water_window&)> user;
    };
    const case_ cases[] = {
        {"Cancel", [](make_water_window& w) { QTest::mouseClick(w.B_Cancel, Qt::LeftButton); }},
        {"close box", [](make_water_window& w) { w.close(); }},
        {"Escape", [](make_water_window& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
    };
    for (const auto& c : cases) {
        // Capturing c by reference is valid here because show() runs the action before this loop
        // iteration ends.
        drive<make_water_window>([&](make_water_window& w) {
            QTest::keyClicks(w.E_Temp, QStringLiteral("20"));
            c.user(w);
        });
        show();
        EXPECT_EQ(dialog.ModalResult(), mr_cancel) << c.name;
    }
}

TEST_F(make_water_window_test, each_showing_plots_both_spectra_fitted) {
    struct drawn {
        int absorption_points = 0, attenuation_points = 0;
        double first_key = 0, first_value = 0;
        QCPRange x, y;
    };
    // Channel 0 is absorption and channel 1 is attenuation. The first key and value are taken from
    // attenuation, so the check tells which spectrum went to which channel.
    const auto look = [](make_water_window& w, drawn& seen) {
        QCustomPlot& custom = w.plot->custom_plot();
        custom.replot();
        seen.absorption_points = w.plot->channel_plottable(0).interface1D()->dataCount();
        seen.attenuation_points = w.plot->channel_plottable(1).interface1D()->dataCount();
        seen.first_key = w.plot->channel_plottable(1).interface1D()->dataMainKey(0);
        seen.first_value = w.plot->channel_plottable(1).interface1D()->dataMainValue(0);
        seen.x = custom.xAxis->range();
        seen.y = custom.yAxis->range();
    };

    drawn first;
    drive<make_water_window>([&](make_water_window& w) {
        look(w, first);
        auto* title = dynamic_cast<QCPTextElement*>(w.plot->custom_plot().plotLayout()->element(0, 0));
        EXPECT_TRUE(title != nullptr && title->text() == QStringLiteral("Potential Water File"));
        EXPECT_EQ(w.plot->channel_plottable(0).name(), QStringLiteral("Absorption"));
        EXPECT_EQ(w.plot->channel_plottable(1).name(), QStringLiteral("Attenuation"));
        EXPECT_EQ(w.plot->channel_colour(0), qt_plot::palette[0]);
        EXPECT_EQ(w.plot->channel_colour(1), ui::blue);
        EXPECT_FALSE(w.plot->select_button().isVisible()) << "the toolbar is hidden";
        QTest::keyClicks(w.E_Temp, QStringLiteral("20"));
        brinmar::testing::save_screenshot(w, "make_water");
        QTest::mouseClick(w.B_Cancel, Qt::LeftButton);
    });
    show();

    EXPECT_EQ(first.absorption_points, 13);
    EXPECT_EQ(first.attenuation_points, 13);
    EXPECT_EQ(first.first_key, 400.0);
    EXPECT_EQ(first.first_value, 0.181);
    // The x axis must cover 400 to 700 nm with less than 50 nm to spare on either side. The y axis
    // must span the lowest absorption to the highest attenuation and stay under 1.0. So the axes
    // are fitted to the data rather than fixed.
    EXPECT_TRUE(first.x.lower <= 400 && first.x.upper >= 700 && first.x.lower > 350 && first.x.upper < 750);
    EXPECT_TRUE(first.y.lower <= 0.038 && first.y.upper >= 0.683 && first.y.upper < 1.0);

    // The caller's next spectra replace the first ones.
    dialog.absorption = {{500, 600}, {1.0, 2.0}};
    dialog.attenuation = {{500, 600}, {3.0, 4.0}};
    drawn second;
    drive<make_water_window>([&](make_water_window& w) {
        look(w, second);
        QTest::mouseClick(w.B_Cancel, Qt::LeftButton);
    });
    show();

    // Two points per channel, a first point of (500, 3.0) and a y range fitted to 1.0 to 4.0 show
    // the 13-point spectra were replaced, not added to.
    EXPECT_EQ(second.absorption_points, 2);
    EXPECT_EQ(second.attenuation_points, 2);
    EXPECT_EQ(second.first_key, 500.0);
    EXPECT_EQ(second.first_value, 3.0);
    EXPECT_TRUE(second.y.lower <= 1.0 && second.y.upper >= 4.0 && second.y.upper < 5.0);
}

// The caller's scattering index and wavelength are set on the model before the showing. The window
// loads them into controls it keeps hidden, and Cancel leaves both model values as they were.
TEST_F(make_water_window_test, the_hidden_scattering_fields_carry_the_callers_choice) {
    dialog.PD_Scattering_ItemIndex = 1;
    dialog.E_ScatWL = "715";
    drive<make_water_window>([](make_water_window& w) {
        EXPECT_TRUE(w.PD_Scattering->isHidden());
        EXPECT_TRUE(w.E_ScatWL->isHidden());
        EXPECT_EQ(w.PD_Scattering->currentText(), QStringLiteral("Baseline Correction"));
        QTest::mouseClick(w.B_Cancel, Qt::LeftButton);
    });
    show();

    EXPECT_EQ(dialog.PD_Scattering_ItemIndex, 1);
    EXPECT_EQ(dialog.E_ScatWL, "715");
}

}  // namespace
}  // namespace brinmar::qt
