#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>

#include "qt/windows/views/handler_runner.h"
#include "views/wavelength_selectors.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QScrollBar;

namespace brinmar::qt {

// The channel selectors of the time-series and depth views, laid out under
// the plot in two rows: the c-channel's label and scroll bar above the
// a-channel's, the bars taking the width. Column 2 of `grid` is left for the
// view's own controls.
//
// A move by the user writes the new position into the frame and calls the
// bar's change handler through `run`; `draw_view` then draws the view's
// controls, including the partner bar the handler may have moved.
class wavelength_selector_widgets {
public:
    static constexpr int extra_column = 2;

    wavelength_selector_widgets(wavelength_selector_frame& frame, handler_runner run, std::function<void()> draw_view);

    void draw(const wavelength_selector_frame& frame);

    QGridLayout* grid;  // owned by the layout it is added to
    QScrollBar* SB_awl;
    QLabel* L_awl;
    QScrollBar* SB_cwl;
    QLabel* L_cwl;
    QCheckBox* CB_Sync;
};

}  // namespace brinmar::qt
