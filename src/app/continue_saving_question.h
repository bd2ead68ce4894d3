#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/modal_form.h"

namespace brinmar {

// Asked by "Save Raw Data From Device" during an acquisition when nothing is
// being saved continuously.
class TF_ContSaving : public modal_form {
public:
    static constexpr const char* caption = "Continue Saving?";
    static constexpr const char* status_label = "You are not currently saving the data as it is read.";
    static constexpr const char* question_label =  // wrapped
        "Do you wish to save the data as it is read from the device, or just save what you have so far?";
    static constexpr const char* just_save_caption = "Just save what has been read";         // left, wrapped
    static constexpr const char* keep_saving_caption = "Save and continuing saving to file";  // right, wrapped

    // "Just save what has been read": closes with mr_cancel.
    void B_JustSaveClick();
    // "Save and continuing saving to file": closes with mr_ok.
    void B_KeepSavingClick();
};

// The caller's reading of the result: only mr_ok starts continuous saving;
// every other result, the close box's included, saves what has been read.
constexpr bool chooses_continuous_saving(modal_result result) { return result == mr_ok; }

}  // namespace brinmar
