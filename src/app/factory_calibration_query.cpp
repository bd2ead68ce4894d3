/*
 * Handles OK on the factory-calibration query: the box's text, with C white space trimmed from
 * both ends, must read whole as a number before the window closes.
 */
#include "app/factory_calibration_query.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string_view>

#include "data/text_fields.h"

namespace brinmar {

void TF_FacCalQuery::B_OKClick() {
    std::string_view text = E_Temperature;
    while (!text.empty() && text_fields::is_c_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && text_fields::is_c_space(text.back())) text.remove_suffix(1);
    // Read whole: "2O.6" is no 2 degrees.
    const auto value = text_fields::whole_number(text);
    // Nothing is stored on refusal; the window stays open.
    if (!value) {
        boxes_.show("Unable to parse value entered", "What number is that?", ui::button::ok);
        return;
    }
    entered_temperature = *value;
    close_with(mr_fac_cal_value);
}

}  // namespace brinmar
