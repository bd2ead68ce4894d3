#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "ui/modal_form.h"
#include "ui/message_box.h"

namespace brinmar {

// Asked by Start Acquisition when the device file's factory calibration
// temperature cannot be read. The caller shows it, then tests ModalResult():
// mr_fac_cal_cancel stops the start, mr_fac_cal_value hands over
// entered_temperature; any other result (the close box gives mr_cancel) lets
// the start go on with the device file's value as parsed.
class TF_FacCalQuery : public modal_form {
public:
    static constexpr modal_result mr_fac_cal_value = -998;
    static constexpr modal_result mr_fac_cal_cancel = -999;

    static constexpr const char* caption = "Who made that devfile, anyway?";
    static constexpr const char* explanation =  // wrapped
        "Unable to parse factory calibration temperature.  This value is required to be correctly make "
        "temperature corrections.  You may be able to edit the device file to prevent this from occuring "
        "in the future.";
    static constexpr const char* temperature_label = "Factory Temperature Calibration:  ";
    static constexpr const char* unit_label = "C";
    static constexpr const char* cancel_caption = "Cancel";  // left
    static constexpr const char* ok_caption = "OK";          // right

    explicit TF_FacCalQuery(ui::message_boxes& boxes) : boxes_(boxes) {}

    // The text box, as the user typed it. Empty at first; like
    // entered_temperature it keeps its contents from one showing to the next.
    std::string E_Temperature;
    // Degrees Celsius: the last value read by OK, 0 until one was read.
    double entered_temperature = 0.0;

    // Reads a real number from the start of E_Temperature as sscanf's "%lf"
    // does (leading white space skipped, whatever follows the number
    // ignored), whatever the C locale. A number closes the window with
    // mr_fac_cal_value. Otherwise "Unable to parse value entered" is shown,
    // titled "What number is that?", and the window stays open with
    // entered_temperature unchanged.
    void B_OKClick();
    // Closes the window with mr_fac_cal_cancel.
    void B_CancelClick() { close_with(mr_fac_cal_cancel); }

private:
    ui::message_boxes& boxes_;
};

}  // namespace brinmar
