#include "views/make_water_dialog.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "ui_fakes.h"

namespace brinmar {
namespace {

using fakes::scripted_message_boxes;

const scripted_message_boxes::shown no_temperature{
    "You must provide a temperature to create a water calibration file.", "How warm was it?", ui::button::ok};

// Only a whole number closes the dialog: a prefix read would write "abc" as
// 0 degrees and "19,5" as 19 into the calibration.
TEST(MakeWaterDialog, OnlyAWholeNumberIsAccepted) {
    const auto not_a_number = [](const std::string& entry) {
        return scripted_message_boxes::shown{"Temperature: \"" + entry +
                                                 "\" is not a number.  Type the water's temperature in degrees C, "
                                                 "such as 19.5.",
                                             "How warm was it?", ui::button::ok};
    };
    struct {
        const char* name;
        const char* entry;
        bool accepted;
        double temperature;
    } cases[] = {
        {"empty", "", false, 0.0},
        {"whole number", "20", true, 20.0},
        {"fraction", "19.75", true, 19.75},
        {"negative", "-1.5", true, -1.5},
        {"blanks around it", " 4 ", true, 4.0},
        {"with unit", "21.5 C", false, 0.0},
        {"letters", "abc", false, 0.0},
        {"a letter O for a zero", "2O", false, 0.0},
        {"a decimal comma", "19,5", false, 0.0},
        {"beyond the range of double", "1e999", false, 0.0},
        {"a blank", " ", false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_message_boxes boxes;
        TF_MakeWater dialog(boxes);
        dialog.begin_showing();
        dialog.E_Temp = c.entry;
        dialog.B_OKClick();
        if (c.accepted) {
            EXPECT_EQ(dialog.ModalResult(), mr_ok);
            EXPECT_TRUE(boxes.showings.empty());
            EXPECT_DOUBLE_EQ(dialog.temperature(), c.temperature);
        } else {
            EXPECT_TRUE(dialog.showing());
            ASSERT_EQ(boxes.showings.size(), 1u);
            EXPECT_EQ(boxes.showings[0], std::string(c.entry).empty() ? no_temperature : not_a_number(c.entry));
        }
    }
}

TEST(MakeWaterDialog, TypingATemperatureAfterTheComplaintCloses) {
    scripted_message_boxes boxes;
    TF_MakeWater dialog(boxes);
    dialog.begin_showing();
    dialog.B_OKClick();
    ASSERT_TRUE(dialog.showing());
    dialog.E_Temp = "20";
    dialog.B_OKClick();
    EXPECT_EQ(dialog.ModalResult(), mr_ok);
    EXPECT_EQ(dialog.temperature(), 20.0);
    EXPECT_EQ(boxes.showings.size(), 1u);
}

TEST(MakeWaterDialog, CancelAndTheCloseBoxWriteNothing) {
    struct {
        const char* name;
        void (*leave)(TF_MakeWater&);
    } cases[] = {
        {"Cancel", [](TF_MakeWater& d) { d.B_CancelClick(); }},
        {"close box", [](TF_MakeWater& d) { d.FormClose(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_message_boxes boxes;
        TF_MakeWater dialog(boxes);
        dialog.begin_showing();
        dialog.E_Temp = "20";
        c.leave(dialog);
        EXPECT_EQ(dialog.ModalResult(), mr_cancel);
        EXPECT_TRUE(boxes.showings.empty());
    }
}

TEST(MakeWaterDialog, TheCloseBoxAfterAResultKeepsThatResult) {
    scripted_message_boxes boxes;
    TF_MakeWater dialog(boxes);
    dialog.begin_showing();
    dialog.E_Temp = "20";
    dialog.B_OKClick();
    dialog.FormClose();
    EXPECT_EQ(dialog.ModalResult(), mr_ok);
}

}  // namespace
}  // namespace brinmar
