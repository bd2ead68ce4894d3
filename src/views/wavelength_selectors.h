#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "ui/controls.h"
#include "views/parent_frame.h"

namespace brinmar {

class HYP_Data;

// Base of the frames that plot one a-channel and one c-channel of every record
// (the time-series and depth views): two scroll bars choosing the channels,
// their wavelength labels and the "Synchronize Wavelengths" box.
//
// SB_awl.Position indexes the data set's a_wl, SB_cwl.Position its c_wl. While
// CB_Sync is checked, moving one bar moves the other to the channel of nearest
// wavelength in its own list (the first of equally near ones); that move runs
// the other bar's handler, which may move the first bar once more, and the
// exchange ends with the first position that does not change. The view is
// then redrawn once, through the virtual refresh.
class wavelength_selector_frame : public TFr_ParentFrame {
public:
    ~wavelength_selector_frame() override = default;

    // A new position of SB_awl or SB_cwl (the toolkit calls these after the
    // user's move; a move by program calls them itself). Nothing happens while
    // no data set is attached or the moved bar's wavelength list is empty.
    void SB_awlChange();
    void SB_cwlChange();

    // The attached data set (not owned; null until the first attach_data).
    HYP_Data* data = nullptr;

    scroll_bar SB_awl{.Min = 0, .Max = 0, .Position = 0, .Visible = true};
    label L_awl;
    scroll_bar SB_cwl{.Min = 0, .Max = 0, .Position = 0, .Visible = true};
    label L_cwl;
    check_box CB_Sync{.Checked = true, .Visible = true};  // "Synchronize Wavelengths"

protected:
    wavelength_selector_frame(std::string name, std::string a_caption, std::string c_caption);

    // Moves by program, running the handlers like a move by the user.
    void set_awl_position(int position);
    void set_cwl_position(int position);
    // Moves both bars to the first channel, running their handlers but
    // leaving the drawing to the caller.
    void select_first_channels();
    // Gives both bars the range of the attached data set's wavelength lists;
    // positions are kept, cut to the new range, without running a handler.
    void fit_selector_ranges();

    // The selected channels when the attached data set has both wavelength
    // lists; false otherwise. Shows their wavelengths in L_awl and L_cwl.
    bool show_selected_channels(int& a_channel, int& c_channel);
    // The selected channels' wavelengths as a plot's title names them, so
    // that an exported figure keeps them: "a 440.2 nm, c 440.8 nm". Only
    // after show_selected_channels gave these channels.
    std::string channels_title(int a_channel, int c_channel) const;

private:
    void follow_move(bool moved_a);

    int exchange_depth_ = 0;  // handlers running; only the outermost redraws
};

}  // namespace brinmar
