#include "views/make_water_dialog.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include "instrument/number_text.h"

namespace brinmar {

void TF_MakeWater::B_OKClick() {
    if (E_Temp.empty()) {
        boxes_.show("You must provide a temperature to create a water calibration file.", "How warm was it?",
                    ui::button::ok);
        return;
    }
    // A number read by its prefix would write "abc" as 0 degrees into the
    // calibration, and "19,5" as 19.
    if (!whole_number(trimmed(E_Temp))) {
        boxes_.show(not_a_number_text("Temperature", E_Temp) + "  Type the water's temperature in degrees C, such as 19.5.",
                    "How warm was it?", ui::button::ok);
        return;
    }
    close_with(mr_ok);
}

void TF_MakeWater::B_CancelClick() { close_with(mr_cancel); }

double TF_MakeWater::temperature() const { return whole_number(trimmed(E_Temp)).value_or(0.0); }

std::string_view TF_MakeWater::trimmed(std::string_view text) {
    while (!text.empty() && is_c_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_c_space(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace brinmar
