#include "app/factory_calibration_query.h"

#include <string_view>

#include "data/text_fields.h"

namespace brinmar {

void TF_FacCalQuery::B_OKClick() {
    std::string_view text = E_Temperature;
    const auto value = text_fields::take_number(text);
    if (!value) {
        boxes_.show("Unable to parse value entered", "What number is that?", ui::button::ok);
        return;
    }
    entered_temperature = *value;
    close_with(mr_fac_cal_value);
}

}  // namespace brinmar
