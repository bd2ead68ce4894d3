// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include "data/ctd_lag.h"
#include "dialog_driver.h"
#include "qt/windows/dialogs/scattering_help_window.h"
#include "qt/windows/dialogs/time_shift_window.h"
#include "qt/adapters/qt_plot.h"

namespace brinmar::qt {
namespace {

TEST(scattering_help_window_test, explains_the_four_methods_with_their_settings_as_text) {
    scattering_help_window window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Scattering corrections"));
    // A 1366 x 768 screen keeps room for the title bar and a panel.
    EXPECT_LE(window.frameGeometry().width(), 1366);
    EXPECT_LE(window.frameGeometry().height(), 768 - 100);
    EXPECT_TRUE(window.screen()->availableGeometry().contains(QRect(QPoint(0, 0), window.size())))
        << "never larger than the screen it opens on";

    struct expected_section {
        const char* method;
        const char* setting;
        bool option;
    };
    const expected_section expected[] = {
        {"Baseline Subtraction", "Reference Wavelength: 715 nm", true},
        {"Proportion of scattering", "Amount to remove: 14 %", false},
        {"Proportional Subtraction", "Reference Wavelength: 715 nm", true},
        {"R\u00f6ttgers et al. (2013)", "Attenuation tube acceptance e_c: 0.56", false},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& want = expected[i];
        const auto& got = window.sections[i];
        EXPECT_EQ(got.method->text(), QString::fromUtf8(want.method)) << want.method;
        EXPECT_EQ(got.setting->text(), QString::fromUtf8(want.setting)) << want.method;
        ASSERT_EQ(got.option != nullptr, want.option) << want.method;
        if (got.option) {
            EXPECT_EQ(got.option->text(),
                      QStringLiteral("Option: Do not subtract scattering error for cases where the result would be "
                                     "less than zero"))
                << want.method;
        }
    }
    // Text only: nothing that looks as if it could be chosen or pressed.
    EXPECT_TRUE(window.findChildren<QAbstractButton*>().isEmpty());
    EXPECT_TRUE(window.findChildren<QLineEdit*>().isEmpty());

    brinmar::testing::expect_wrapped_labels_fit(window);
    brinmar::testing::save_screenshot(window, "scattering_help");
}

// The window once offered lists, wavelength boxes, "Invert Var 2", Min, Max,
// a scroll bar and "Button1" that did nothing, under the title
// "F_TimeShift"; what is left shows the search and closes.
TEST(time_shift_window_test, shows_the_correlation_against_lag_and_the_estimate_in_words) {
    time_shift_window window;
    EXPECT_TRUE(window.isHidden());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Time Lag"));

    // A CTD 5000 ms behind the meter, searched from -10000 to 10000 ms in
    // steps of 5000; the lag of -5000 ms had too few pairs.
    lag_estimate estimate;
    estimate.lag_ms = 5000;
    estimate.correlation = 0.99963;
    estimate.lags_ms = {-10000, -5000, 0, 5000, 10000};
    estimate.correlations = {0.1, std::nan(""), 0.6, 0.99963, 0.5};
    window.show_lag(estimate);

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.L_Result->text(),
              QStringLiteral("Lag 5000 ms, correlation r = 0.9996 (the series taken to rise as the water warms; "
                             "lags from -10000 to 10000 ms searched). It is now the Time Lag of the post-processing "
                             "tab."));
    QCustomPlot& custom = window.plot->custom_plot();
    EXPECT_EQ(custom.xAxis->label(), QStringLiteral("Lag (ms)"));
    EXPECT_EQ(custom.yAxis->label(), QStringLiteral("Correlation r"));
    auto* title = dynamic_cast<QCPTextElement*>(custom.plotLayout()->element(0, 0));
    EXPECT_TRUE(title != nullptr && !title->text().isEmpty());
    auto* graph = qobject_cast<QCPGraph*>(&window.plot->channel_plottable(0));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->data()->size(), 4) << "the lag without a correlation is left out";
    EXPECT_LE(custom.xAxis->range().lower, -10000.0);
    EXPECT_GE(custom.xAxis->range().upper, 10000.0);

    // The whole text shows: the label wraps within the window.
    EXPECT_TRUE(window.L_Result->wordWrap());
    EXPECT_LE(window.frameGeometry().height(), 768 - 100);
    window.plot->custom_plot().replot();
    brinmar::testing::save_screenshot(window, "time_shift");

    QTest::mouseClick(window.B_Close, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible()) << "Close closes";
}

// A channel that falls as the water warms is reported with its own,
// negative, correlation and the sense it was sought in; the plot draws the
// correlations as they are, its best the lowest.
TEST(time_shift_window_test, a_falling_series_shows_its_negative_correlation_and_its_sense) {
    time_shift_window window;
    lag_estimate estimate;
    estimate.lag_ms = -2500;
    estimate.correlation = -0.98765;
    estimate.falls = true;
    estimate.lags_ms = {-5000, -2500, 0};
    estimate.correlations = {-0.5, -0.98765, -0.2};
    window.show_lag(estimate);

    EXPECT_EQ(window.L_Result->text(),
              QStringLiteral("Lag -2500 ms, correlation r = -0.9877 (the series taken to fall as the water warms; "
                             "lags from -5000 to 0 ms searched). It is now the Time Lag of the post-processing tab."));
    auto* graph = qobject_cast<QCPGraph*>(&window.plot->channel_plottable(0));
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->data()->size(), 3);
    EXPECT_DOUBLE_EQ(graph->data()->at(1)->value, -0.98765);
    EXPECT_LE(window.plot->custom_plot().yAxis->range().lower, -0.98765);
}

}  // namespace
}  // namespace brinmar::qt
