/*
 * Records where a plot window's frame sits, depending on its kind, and counts each time Show
 * raises the window.
 */
#include "app/plot_window.h"
// SPDX-License-Identifier: GPL-3.0-or-later
namespace brinmar {

void TF_Plot::place(TFr_ParentFrame& frame, plot_kind kind) {
    frame_ = &frame;
    if (kind == plot_kind::reference)
        bounds_ = {false, 0, 0, reference_frame_width, reference_frame_height};
    else
        bounds_ = {true, 0, 0, client_width, client_height};
}

void TF_Plot::Show() {
    Visible = true;
    // Counts every call, even when the window is already visible.
    ++brought_to_front;
}

}  // namespace brinmar
