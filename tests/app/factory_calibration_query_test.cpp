#include "app/factory_calibration_query.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "ui_fakes.h"

namespace brinmar {
namespace {

using query = TF_FacCalQuery;
using fakes::scripted_message_boxes;

const scripted_message_boxes::shown unparsable{"Unable to parse value entered", "What number is that?",
                                               ui::button::ok};

TEST(FactoryCalibrationQuery, OkReadsTheNumberWholeOrComplainsAndStaysOpen) {
    // Blanks around the number are passed over; anything else refuses it,
    // since a prefix read would take "20C" for 20 and "21,5" for 21.
    struct {
        const char* name;
        const char* entry;
        bool read;
        double value;
    } cases[] = {
        {"plain", "21.5", true, 21.5},
        {"leading blank", " 19", true, 19.0},
        {"leading tab", "\t19", true, 19.0},
        {"trailing blank", "20 ", true, 20.0},
        {"unit after it", "20 C", false, 0.0},
        {"unit attached", "20C", false, 0.0},
        {"negative", "-1.5", true, -1.5},
        {"exponent", "2.15e1", true, 21.5},
        {"no leading digit", ".5", true, 0.5},
        {"letters", "abc", false, 0.0},
        {"empty", "", false, 0.0},
        {"blanks only", "   ", false, 0.0},
        {"unit before it", "C 20", false, 0.0},
        {"decimal comma", "21,5", false, 0.0},
        {"beyond the range of double", "1e999", false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_message_boxes boxes;
        query dialog(boxes);
        dialog.begin_showing();
        dialog.E_Temperature = c.entry;
        dialog.B_OKClick();
        if (c.read) {
            EXPECT_EQ(dialog.ModalResult(), query::mr_fac_cal_value);
            EXPECT_DOUBLE_EQ(dialog.entered_temperature, c.value);
            EXPECT_TRUE(boxes.showings.empty());
        } else {
            EXPECT_TRUE(dialog.showing());
            EXPECT_EQ(dialog.entered_temperature, 0.0) << "a failed read leaves the value alone";
            ASSERT_EQ(boxes.showings.size(), 1u);
            EXPECT_EQ(boxes.showings[0], unparsable);
        }
    }
}

TEST(FactoryCalibrationQuery, AfterTheComplaintACorrectedEntryCloses) {
    scripted_message_boxes boxes;
    query dialog(boxes);
    dialog.begin_showing();
    dialog.E_Temperature = "abc";
    dialog.B_OKClick();
    ASSERT_TRUE(dialog.showing());
    dialog.E_Temperature = "20";
    dialog.B_OKClick();
    EXPECT_EQ(dialog.ModalResult(), query::mr_fac_cal_value);
    EXPECT_EQ(dialog.entered_temperature, 20.0);
    EXPECT_EQ(boxes.showings.size(), 1u);
}

TEST(FactoryCalibrationQuery, ASecondShowingKeepsTheEntryAndTheValue) {
    scripted_message_boxes boxes;
    query dialog(boxes);
    dialog.begin_showing();
    dialog.E_Temperature = "21.5";
    dialog.B_OKClick();
    ASSERT_EQ(dialog.ModalResult(), query::mr_fac_cal_value);

    dialog.begin_showing();
    EXPECT_TRUE(dialog.showing());
    EXPECT_EQ(dialog.E_Temperature, "21.5");
    EXPECT_EQ(dialog.entered_temperature, 21.5);
    // Cancelled this time: the value of the first showing stays.
    dialog.B_CancelClick();
    EXPECT_EQ(dialog.ModalResult(), query::mr_fac_cal_cancel);
    EXPECT_EQ(dialog.entered_temperature, 21.5);
}

TEST(FactoryCalibrationQuery, CancelAndTheCloseBoxGiveDifferentResults) {
    struct {
        const char* name;
        void (*leave)(query&);
        modal_result expected;
    } cases[] = {
        // The caller stops the start.
        {"Cancel", [](query& d) { d.B_CancelClick(); }, query::mr_fac_cal_cancel},
        // Neither of the query's own results: the start goes on with the
        // device file's value.
        {"close box", [](query& d) { d.FormClose(); }, mr_cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_message_boxes boxes;
        query dialog(boxes);
        dialog.begin_showing();
        dialog.E_Temperature = "18";
        c.leave(dialog);
        EXPECT_EQ(dialog.ModalResult(), c.expected);
        EXPECT_NE(dialog.ModalResult(), query::mr_fac_cal_value);
        EXPECT_EQ(dialog.entered_temperature, 0.0);
        EXPECT_TRUE(boxes.showings.empty());
    }
}

}  // namespace
}  // namespace brinmar
