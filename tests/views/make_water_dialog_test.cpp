#include "views/make_water_dialog.h"

#include <gtest/gtest.h>

#include "ui_fakes.h"

namespace brinmar {
namespace {

using fakes::scripted_message_boxes;

const scripted_message_boxes::shown no_temperature{
    "You must provide a temperature to create a water calibration file.", "How warm was it?", ui::button::ok};

TEST(MakeWaterDialog, OnlyAnEmptyTemperatureIsRefused) {
    // Any text passes; the caller then reads its leading number, 0 when none.
    struct {
        const char* name;
        const char* entry;
        bool accepted;
        double temperature;
    } cases[] = {
        {"empty", "", false, 0.0},
        {"whole number", "20", true, 20.0},
        {"fraction", "19.75", true, 19.75},
        {"with unit", "21.5 C", true, 21.5},
        {"leading blank", " 4", true, 4.0},
        {"letters", "warm", true, 0.0},
        {"a blank", " ", true, 0.0},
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
            EXPECT_EQ(boxes.showings[0], no_temperature);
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
