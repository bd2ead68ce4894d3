#include "views/make_water_dialog.h"

#include "data/text_fields.h"

namespace brinmar {

void TF_MakeWater::B_OKClick() {
    // Only emptiness is refused: text that holds no number passes and is read
    // as 0 degrees by the caller.
    if (E_Temp.empty()) {
        boxes_.show("You must provide a temperature to create a water calibration file.", "How warm was it?",
                    ui::button::ok);
        return;
    }
    close_with(mr_ok);
}

void TF_MakeWater::B_CancelClick() { close_with(mr_cancel); }

double TF_MakeWater::temperature() const { return text_fields::number(E_Temp); }

}  // namespace brinmar
