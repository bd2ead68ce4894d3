#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "views/data_frame.h"

namespace brinmar {

// The selected-data window: one TFr_Data filling its client area. The main
// window creates it hidden and shows it whenever a record is picked; the
// close box only hides it, so the picks survive until removed or until a
// data set is attached.
class TF_FData {
public:
    static constexpr const char* caption = "Selected Data";
    static constexpr int client_width = 769;   // pixels
    static constexpr int client_height = 537;  // pixels

    // `frame` (non-owning) must outlive the window.
    explicit TF_FData(TFr_Data& frame) : frame_(frame) {}
    TF_FData(const TF_FData&) = delete;
    TF_FData& operator=(const TF_FData&) = delete;

    TFr_Data& frame() const { return frame_; }

    // Shows the window and brings it to the front.
    void Show() {
        Visible = true;
        ++brought_to_front;
    }
    // The close box: hides the window, nothing else.
    void Close() { Visible = false; }

    std::string Caption = caption;
    bool Visible = false;
    int brought_to_front = 0;  // how often it was raised above the other windows

private:
    TFr_Data& frame_;
};

}  // namespace brinmar
