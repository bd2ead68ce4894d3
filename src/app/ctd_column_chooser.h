#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ui/modal_form.h"
#include "app/settings.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "ui/settings_store.h"

namespace brinmar {

// Asks which whitespace-separated columns of a CTD text file hold time,
// pressure, temperature and salinity, and the time column's unit, showing
// the beginning of the file. The choices accepted go into the settings
// (ctd_time, ctd_pres, ctd_temp, ctd_saln, ctd_time_unit), from which the
// CTD load takes them.
//
// The caller sets file_name, calls FormShow() (which starts the showing),
// forwards the buttons and tests ModalResult(): mr_ok when the columns were
// accepted and stored, mr_cancel otherwise.
class TF_LoadCTD : public modal_form {
public:
    static constexpr const char* caption = "Choose CTD columns";
    static constexpr const char* time_label = "Time Column";
    static constexpr const char* pres_label = "Pressure Column";
    static constexpr const char* temp_label = "Temperature Column";
    static constexpr const char* saln_label = "Salinity Column";
    static constexpr const char* time_unit_label = "Time Unit";
    static constexpr const char* cancel_caption = "Cancel";
    static constexpr const char* ok_caption = "OK";

    // The preview reads this many lines of the file, each read taking at most
    // preview_line_chars characters.
    static constexpr std::size_t preview_lines = 100;
    static constexpr std::size_t preview_line_chars = 4095;

    // All three must outlive the dialog.
    TF_LoadCTD(reg& settings, ui::settings_store& store, ui::message_boxes& boxes);

    // The CTD file to preview; set by the caller before each showing.
    std::string file_name;

    // The preview (shown in a fixed-pitch font): the lines read from the
    // file, without their line ends.
    std::vector<std::string> RichEdit1;
    // The column edits, as the user typed them.
    std::string E_timecol = "1";
    std::string E_prescol = "2";
    std::string E_tempcol = "3";
    std::string E_salncol = "5";
    // The time column's unit, as the command line's --ctd-time-unit names
    // it: a CTD program that writes seconds would otherwise have every
    // record paired with its last row.
    list_box PD_TimeUnit{{"ms", "s"}, 0};

    // The column numbers read from the edits by the last OK, counted from 1.
    unsigned time_col = 0;
    unsigned pres_col = 0;
    unsigned temp_col = 0;
    unsigned saln_col = 0;

    // Starts a showing: empties the preview, fills the edits from the
    // settings in decimal and the unit from ctd_time_unit, then reads preview_lines lines of file_name into
    // the preview. A read takes up to preview_line_chars characters and ends
    // after a line end (LF or CR LF), so a longer line fills more than one
    // preview line; reads past the end of the file, or after a read error,
    // give empty lines, so a file once opened always gives preview_lines
    // lines. Throws brinmar::failure("Unable to open file.") when the file
    // cannot be opened; the preview is then empty and the edits are filled.
    void FormShow();

    // Reads the edits as column numbers (the leading decimal number, 0 when
    // there is none; a negative number gives a very large one) and checks them
    // against N, the column_count of the 99th line read (the second-to-last
    // of the preview), or of the last line of a file that ends before it. A column is invalid when it is 0 or above N. When one
    // is, shows "The <name> column has an invalid value.  I find only <N>
    // columns." (or, when that line is one field of comma- or
    // semicolon-separated values, CTD_Data::separator_refusal's text
    // naming the file and the line) with the default title and an OK
    // button, naming the last
    // invalid one in the order Temperature, Pressure, Salinity, Time, and the
    // window stays open with the settings unchanged. Otherwise stores the
    // columns and the unit (ItemIndex 1: seconds, else milliseconds) into
    // the settings, saves them, and closes with mr_ok. When the
    // save throws (reg::save's failure) the failure propagates: the window
    // stays open and the settings in memory already hold the new columns.
    void B_OKClick();
    // Closes with mr_cancel; nothing changes.
    void B_CancelClick();

    // The fields of `line` separated by runs of blanks and tabs; blanks and
    // tabs at either end make no field. A line without fields counts as 1.
    static unsigned column_count(std::string_view line);

private:
    reg& settings_;
    ui::settings_store& store_;
    ui::message_boxes& boxes_;
    std::size_t lines_from_file_ = 0;  // preview lines the last showing read from the file
};

}  // namespace brinmar
