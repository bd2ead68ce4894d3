#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/continue_saving_question.h"
#include "qt/adapters/qt_modal_host.h"

class QPushButton;

namespace brinmar::qt {

// "Continue Saving?": two tall buttons whose captions wrap.
class continue_saving_window : public modal_window {
public:
    static constexpr int initial_width = 300;
    static constexpr int initial_height = 226;

    explicit continue_saving_window(TF_ContSaving& form, QWidget* parent = nullptr);

    // Their captions are drawn by a wrapping label inside each button; the
    // buttons' accessible names hold the captions.
    QPushButton* B_JustSave;
    QPushButton* B_KeepSaving;

private:
    TF_ContSaving& question_;
};

}  // namespace brinmar::qt
