#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "ui/controls.h"
#include "ui/plot.h"
#include "views/off_scale_marks.h"
#include "views/parent_frame.h"

namespace brinmar {

// The spectrum view: one record of the attached data set as two spectra, the
// corrected absorption of every a-channel ("Absorption", channel 0, against
// a_wl) and the corrected attenuation of every c-channel ("Attenuation",
// channel 1, against c_wl), both in 1/m over nm. The record is the newest one
// while "Update automatically" is checked, else record SB_Number.Position - 1
// (SB_Number counts records from 1). With merged CTD data the record's
// temperature and salinity are shown too.
//
// `plot` must outlive the frame. The corrections of the data set may throw
// brinmar::failure out of refresh (and so out of attach_data and
// SB_NumberChange); nothing is caught here.
class TFr_Spectral : public TFr_ParentFrame {
public:
    explicit TFr_Spectral(ui::plot& plot, std::string name = {});

    // Back to the first record (but for the data set an acquisition just
    // stopped on, which keeps its last record), labels of temperature and
    // salinity blanked, drawn, and the y axis fitted (as refresh fits it,
    // whether "Zoom to fit" is checked or not).
    void attach_data(HYP_Data* data) override;
    // Draws the chosen record again (zooming both axes when "Zoom to fit" is
    // checked: the value axis as the time plot's, to the values without
    // either spectrum's isolated far outliers, each value left out marked
    // at its wavelength at the edge it lies past, "Off scale: 1 value";
    // unchecked, nothing is marked and the axes grow to take new points),
    // sets SB_Number's range to the records held and L_xofxxx to
    // "Line number <n> of <count>". Nothing while no data set or no records
    // are attached.
    void refresh() override;
    // Follows the newest record exactly while acquisition runs; when it
    // ends, browsing starts at the last record.
    void set_live(bool live) override;

    void SB_NumberChange();
    // SB_Number is offered exactly while "Update automatically" is unchecked.
    void CB_RealTimeClick();

    // The attached data set (not owned; null until the first attach_data).
    HYP_Data* data = nullptr;

    scroll_bar SB_Number{.Min = 1, .Max = 1, .Position = 1, .Visible = true};
    label L_xofxxx;
    check_box CB_RealTime{.Checked = false, .Visible = true};  // "Update automatically"
    check_box CB_Zoom{.Checked = true, .Visible = true};       // "Zoom to fit"
    // "Temp: 12.3 C" and "Saln: 34.5 psu": blank and hidden until a record
    // with merged CTD data has been drawn.
    label L_Temp{.Caption = {}, .Visible = false};
    label L_Saln{.Caption = {}, .Visible = false};

    static constexpr const char* plot_title = "Spectral View";

private:
    void draw_record(bool fit_values_anyway);

    ui::plot& plot_;
    off_scale_marks off_scale_;
    bool just_stopped_ = false;  // live mode ended; the next attach_data keeps the record
};

}  // namespace brinmar
