// SPDX-License-Identifier: GPL-3.0-or-later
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

#include "dialog_driver.h"
#include "qt/windows/dialogs/scattering_help_window.h"
#include "qt/windows/dialogs/time_shift_window.h"
#include "qt/adapters/qt_plot.h"

namespace brinmar::qt {
namespace {

QStringList items(const QComboBox& box) {
    QStringList all;
    for (int i = 0; i < box.count(); ++i) all.append(box.itemText(i));
    return all;
}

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

TEST(time_shift_window_test, is_created_hidden_in_its_initial_state) {
    time_shift_window window;
    EXPECT_TRUE(window.isHidden());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("F_TimeShift"));
    EXPECT_EQ(window.size(), QSize(1121, 751));

    const QStringList sources{QStringLiteral("ac data"), QStringLiteral("CTD data")};
    const QStringList variables{QStringLiteral("Temperature"), QStringLiteral("Salinity"), QStringLiteral("Depth")};
    const QStringList channels{QStringLiteral("a"), QStringLiteral("c")};
    struct case_ {
        const char* name;
        const time_shift_window::data_set_controls& controls;
        const char* source;
    };
    const case_ cases[] = {{"first", window.first, "ac data"}, {"second", window.second, "CTD data"}};
    for (const auto& c : cases) {
        EXPECT_EQ(items(*c.controls.source), sources) << c.name;
        EXPECT_EQ(c.controls.source->currentText(), QString::fromUtf8(c.source)) << c.name;
        EXPECT_EQ(items(*c.controls.variable), variables) << c.name;
        EXPECT_EQ(c.controls.variable->currentText(), QStringLiteral("Temperature")) << c.name;
        EXPECT_EQ(items(*c.controls.channel), channels) << c.name;
        EXPECT_EQ(c.controls.channel->currentText(), QStringLiteral("a")) << c.name;
        EXPECT_EQ(c.controls.wavelength->text(), QStringLiteral("0")) << c.name;
    }
    EXPECT_EQ(window.first.wavelength->objectName(), QStringLiteral("E1_wl"));
    EXPECT_EQ(window.second.wavelength->objectName(), QStringLiteral("E2_wl"));
    EXPECT_EQ(window.CB_Points->text(), QStringLiteral("Use points instead of lines"));
    EXPECT_FALSE(window.CB_Points->isChecked());
    EXPECT_EQ(window.CB_Invert->text(), QStringLiteral("Invert Var 2"));
    EXPECT_FALSE(window.CB_Invert->isChecked());
    EXPECT_EQ(window.SB_Shift->value(), 50);
    EXPECT_EQ(window.E_Min->text(), QStringLiteral("-2000"));
    EXPECT_EQ(window.E_Max->text(), QStringLiteral("2000"));
    EXPECT_EQ(window.Edit4->text(), QStringLiteral("Edit4"));
    EXPECT_EQ(window.Button1->text(), QStringLiteral("Button1"));

    auto* title = dynamic_cast<QCPTextElement*>(window.plot->custom_plot().plotLayout()->element(0, 0));
    EXPECT_TRUE(title != nullptr && title->text() == QStringLiteral("Untitled"));
    ASSERT_EQ(window.plot->channel_count(), 1);
    EXPECT_EQ(window.plot->channel_plottable(0).name(), QStringLiteral("Channel 1"));

    window.show();
    window.plot->custom_plot().replot();
    brinmar::testing::save_screenshot(window, "time_shift");
}

}  // namespace
}  // namespace brinmar::qt
