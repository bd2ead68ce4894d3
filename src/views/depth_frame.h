#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <string>

#include "ui/controls.h"
#include "ui/plot.h"
#include "views/off_scale_marks.h"
#include "views/record_selection.h"
#include "views/wavelength_selectors.h"

namespace brinmar {

// The depth-profile view: the corrected absorption of the a-channel chosen by
// SB_awl ("Absorption", channel 0) and the corrected attenuation of the
// c-channel chosen by SB_cwl ("Attenuation", channel 1) of every record
// against the pressure of its merged CTD row, pressure growing downwards.
//
// Only records with a merged CTD row are drawn: none while the data set's
// CTD data are not merged, and of a data set holding more records than
// ctd_per_line has rows, the records up to the last row. Those are the first
// records in order, so a point's index is still its record's index.
//
// `plot` and `selection` must outlive the frame; the frame sets the plot's
// point-click callback to its handler and removes it when it is destroyed.
// The corrections of the data set may throw brinmar::failure out of refresh
// (and so out of attach_data and the scroll-bar handlers).
class TFr_Depth : public wavelength_selector_frame {
public:
    TFr_Depth(ui::plot& plot, record_selection& selection, std::string name = {});
    ~TFr_Depth() override;

    // Clears the plot, fits the scroll bars to the data set's wavelengths
    // (positions kept within the new range), draws and zooms the y axis to fit.
    void attach_data(HYP_Data* data) override;
    // Draws every record with a merged CTD row again, zooming both axes when
    // "Zoom to fit" is checked: the value (x) axis as the time plot's, to
    // the values without their isolated far outliers, each value left out
    // marked at the edge it lies past at its pressure ("Off scale: 1 value";
    // a click on a mark picks its record). Acquisition redraws every tick
    // this way, so a live 999 squashes no profile. Unchecked, no value is
    // marked and the axes keep their ranges but grow to take new points.
    // Nothing while no data set or no records are attached.
    void refresh() override;

    // Point `point` of channel `channel` clicked: that record, from the
    // absorption channel when channel is 0 (or when the mark clicked stands
    // for an a value).
    void iXYPlot1ClickDataPoint(int channel, int point);

    check_box CB_Zoom{.Checked = true, .Visible = true};  // "Zoom to fit"

    // What is drawn: a and c against the CTD's pressure (no depth is
    // computed). Once records are drawn the title names their channels.
    static constexpr const char* plot_title = "a, c vs Pressure";

private:
    ui::plot& plot_;
    record_selection& selection_;
    off_scale_marks off_scale_;
    std::size_t drawn_records_ = 0;  // records 0 .. drawn_records_ - 1 are on the plot
};

}  // namespace brinmar
