#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "ui/controls.h"
#include "ui/plot.h"
#include "views/parent_frame.h"

namespace brinmar {

class flt_reader;

// The frame of the reference-spectra windows, meant for the nine-channel
// meter's reference spectra. It keeps the nine-channel reader it is given and
// draws nothing: its axes stay empty whatever the reader. It overrides none of
// the frame notifications, and its controls have no handlers.
//
// `plot` must outlive the frame.
class TFr_Reference : public TFr_ParentFrame {
public:
    explicit TFr_Reference(ui::plot& plot, std::string name = {});

    // Called once, before the frame is named: the current reader when it is a
    // nine-channel one, else null. Empties the plot and zooms its y axis to
    // fit (which, without points, leaves it as it is).
    void set_reader(flt_reader* nine_channel_reader);

    // The reader given by set_reader (not owned), or null.
    flt_reader* reader = nullptr;

    scroll_bar SB_Number{.Min = 0, .Max = 100, .Position = 1, .Visible = true};
    check_box CheckBox1;  // "CheckBox1"
    check_box CheckBox2;  // "CheckBox2"
    label Label1{.Caption = "Label1", .Visible = true};

    static constexpr const char* plot_title = "Untitled";

private:
    ui::plot& plot_;
};

}  // namespace brinmar
