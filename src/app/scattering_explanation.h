#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
namespace brinmar {

// The explanation window of the four scattering corrections of the
// reflecting tube, offered as help beside the scattering choices. Each
// method's example settings are shown as text: nothing in the window acts.
// These are its texts; its explanatory paragraphs are written by whoever
// offers the window.
class TForm1 {
public:
    static constexpr const char* caption = "Scattering corrections";
    static constexpr const char* heading = "Reflective Tube Scattering";
    static constexpr const char* keep_positive_caption =
        "Do not subtract scattering error for cases where the result would be less than zero";
    static constexpr const char* plot_caption = "Plot subtraction";

    // One method's section. keep_positive says whether the section offers
    // the option keep_positive_caption; plot, whether the method's result
    // could be plotted (plot_caption). The window offers no plotting and
    // shows no button for it.
    struct section {
        const char* radio_caption;
        const char* edit_label;
        const char* edit_text;
        const char* unit;
        bool keep_positive;
        bool plot;
    };
    static constexpr section sections[] = {
        {"Baseline Subtraction", "Reference Wavelength:", "715", "nm", true, true},
        {"Proportion of scattering", "Amount to remove:", "14", "%", false, false},
        {"Proportional Subtraction", "Reference Wavelength:", "715", "nm", true, true},
        {"R\u00f6ttgers et al. (2013)", "Attenuation tube acceptance e_c:", "0.56", "", false, false},
    };
};

}  // namespace brinmar
