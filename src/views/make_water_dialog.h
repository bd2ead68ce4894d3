#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <string_view>
#include <vector>

#include "ui/modal_form.h"
#include "ui/message_box.h"

namespace brinmar {

// One channel of the dialog's plot: a mean spectrum, drawn as lines with
// markers. wavelengths_nm and values (reciprocal metres) have equal length.
struct water_spectrum {
    std::vector<double> wavelengths_nm;
    std::vector<double> values;
};

// Shown by "Save As Water File": asks for the water temperature and shows the
// mean spectra that will become the water calibration. The caller fills every
// field before a showing (it empties E_Temp each time) and reads them after;
// the dialog itself only insists that a temperature is typed. The caller
// tests ModalResult(): mr_ok writes the file, anything else writes nothing.
class TF_MakeWater : public modal_form {
public:
    static constexpr const char* caption = "Make Water Cal";
    static constexpr const char* origin_label = "These values came from your previous selections.";
    static constexpr const char* temperature_label = "Temperature:";
    static constexpr const char* unit_label = "C";
    static constexpr const char* scattering_label = "Scattering Correction:";  // hidden
    static constexpr const char* scattering_wl_label = "At wavelength:";       // hidden
    static constexpr const char* plot_title = "Potential Water File";
    static constexpr const char* absorption_title = "Absorption";    // the plot's default colour
    static constexpr const char* attenuation_title = "Attenuation";  // blue
    static constexpr const char* ok_caption = "Make Water Cal File";
    static constexpr const char* cancel_caption = "Cancel";

    explicit TF_MakeWater(ui::message_boxes& boxes) : boxes_(boxes) {}

    // The water temperature in degrees Celsius, as typed.
    std::string E_Temp;

    // Hidden; filled by the caller from the post-processing tab and read by
    // nothing else. PD_Scattering_ItemIndex indexes PD_Scattering_Items, -1
    // when nothing is selected.
    std::vector<std::string> PD_Scattering_Items{"Proportional Correction", "Baseline Correction"};
    int PD_Scattering_ItemIndex = -1;
    std::string E_ScatWL;

    // The plot's two channels.
    water_spectrum absorption;
    water_spectrum attenuation;

    // "Make Water Cal File": with E_Temp empty, shows "You must provide a
    // temperature to create a water calibration file." titled "How warm was
    // it?" with an OK button and stays open; so it does, saying
    // 'Temperature: "abc" is not a number.' and what to type, when E_Temp
    // (blanks around it aside) is not a whole number; otherwise closes with
    // mr_ok.
    void B_OKClick();
    // Closes with mr_cancel.
    void B_CancelClick();

    // What the caller reads from E_Temp: the number it holds, whatever the C
    // locale; 0 when it holds no whole number (the dialog closes with mr_ok
    // only when it does).
    double temperature() const;

private:
    static std::string_view trimmed(std::string_view text);

    ui::message_boxes& boxes_;
};

}  // namespace brinmar
