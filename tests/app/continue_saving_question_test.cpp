#include "app/continue_saving_question.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/about_box.h"

namespace brinmar {
namespace {

TEST(ContinueSavingQuestion, OnlyTheKeepSavingButtonStartsContinuousSaving) {
    struct {
        const char* name;
        void (*leave)(TF_ContSaving&);
        modal_result expected;
        bool continuous;
    } cases[] = {
        {"Just save what has been read", [](TF_ContSaving& d) { d.B_JustSaveClick(); }, mr_cancel, false},
        {"Save and continuing saving to file", [](TF_ContSaving& d) { d.B_KeepSavingClick(); }, mr_ok, true},
        {"close box", [](TF_ContSaving& d) { d.FormClose(); }, mr_cancel, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TF_ContSaving dialog;
        dialog.begin_showing();
        ASSERT_TRUE(dialog.showing());
        c.leave(dialog);
        EXPECT_FALSE(dialog.showing());
        EXPECT_EQ(dialog.ModalResult(), c.expected);
        EXPECT_EQ(chooses_continuous_saving(dialog.ModalResult()), c.continuous);
    }
}

TEST(ContinueSavingQuestion, EachShowingAsksAfresh) {
    TF_ContSaving dialog;
    dialog.begin_showing();
    dialog.B_KeepSavingClick();
    dialog.begin_showing();
    EXPECT_TRUE(dialog.showing()) << "the last answer must not close the next showing";
    dialog.FormClose();
    EXPECT_FALSE(chooses_continuous_saving(dialog.ModalResult()));
}

TEST(AboutBox, OkAndTheCloseBoxBothCloseIt) {
    TAboutBox1 by_ok;
    by_ok.begin_showing();
    by_ok.OKButtonClick();
    EXPECT_EQ(by_ok.ModalResult(), mr_ok);

    TAboutBox1 by_close_box;
    by_close_box.begin_showing();
    by_close_box.FormClose();
    EXPECT_FALSE(by_close_box.showing());
}

}  // namespace
}  // namespace brinmar
