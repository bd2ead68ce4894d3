#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/file_dialogs.h"
#include "ui/message_box.h"
#include "ui/modal_form.h"
#include "ui/plot.h"
#include "views/make_water_dialog.h"
#include "views/parent_frame.h"

namespace brinmar {

// What the selected-data frame draws on and asks through. Everything is owned
// by the caller and outlives the frame.
struct data_frame_toolkit {
    ui::plot& plot;                        // the spectra of the listed rows
    ui::save_file_dialog& SaveDialog1;     // the frame's own, with overwrite prompt
    ui::message_boxes& message_boxes;
    modal_host& modal;
    TF_MakeWater& make_water;
    // The post-processing tab's scattering-type list and reference wavelength
    // (TF_Main::PostProcess.PD_Scattering and .E_ScatWL), copied into the
    // make-water dialog's hidden fields before each showing.
    const list_box& scattering_choice;
    const edit_box& scattering_wavelength;
};

// The list of picks shown in SG_List. The toolkit draws Rows and writes the
// user's highlight into Selection and Row before it calls a handler.
struct string_grid {
    static constexpr int ColCount = 3;
    static constexpr int column_width = 125;  // pixels, every column

    // Rows of the highlighted rectangle, Top <= Bottom; Top < 0 when no
    // rectangle is highlighted, and then the current cell's Row counts alone.
    struct rows_span {
        int Top = -1;
        int Bottom = -1;
    };

    // A grid without fixed rows always shows a row: RowCount is at least 1
    // and Rows holds RowCount entries of ColCount cells (Rows[row][col]).
    int RowCount = 1;
    std::vector<std::array<std::string, ColCount>> Rows{1};
    rows_span Selection;
    int Row = 0;  // the current cell's row

    const std::string& cell(int col, int row) const { return Rows.at(row).at(col); }
};

// The frame of the selected-data window: lists the records picked in the
// time-series and depth views, plots the spectrum of each picked record and
// the mean spectrum of each grabbed stretch, and saves the records of the
// highlighted rows as a processed file, a water calibration file or a device
// file with new offsets.
//
// Rows of SG_List: lines first (in picking order), then ranges (in grabbing
// order). Row r owns plot channels 2r (a spectrum, "Line 12 a") and 2r+1
// (c spectrum, "Line 12 c", in a darker shade of 2r's colour), each in the
// legend; a range without records shows only its a entry.
//
// The handlers let every failure of the data set through (correct_one_line,
// the writers: "Unable to open file for saving.  Is this file opened in
// another program?" and the others); the toolkit calls them through the main
// window's run_handler, which reports it. A failure ends the command where
// it arose: settings a command changed before it stay changed.
class TFr_Data : public TFr_ParentFrame {
public:
    // One picked record.
    struct lineything {
        int line = 0;         // index into the data set's records
        bool from_a = false;  // picked on the absorption channel; kept, not read
    };
    // One grabbed stretch: records first to last - 1. first == last holds no
    // record.
    struct blobbything {
        int first = 0;
        int last = 0;
        bool flag = true;  // kept, not read
    };
    // One record's a spectrum for a standard-deviation plot that nothing
    // offers (B_STD is hidden); no list of these is kept.
    struct stdthing {
        std::vector<double> a;  // 1/m, one per a wavelength
    };

    static constexpr const char* spectra_label = "Spectra Shown:";
    static constexpr const char* time_label = "Time:";
    static constexpr const char* depth_label = "Depth:";
    static constexpr const char* note_label = "Note:  When you save data, both a and c channels are saved.";
    static constexpr const char* save_selected_caption = "Save Selected Range";
    static constexpr const char* remove_selected_caption = "Remove Selected Data";
    static constexpr const char* remove_all_caption = "Remove All";
    static constexpr const char* save_water_caption = "Save As Water File";
    static constexpr const char* save_dev_caption = "Save As Dev File";
    static constexpr const char* std_caption = "Plot Standard Deviation";

    // The depth cell of a row when the data set holds no merged CTD data.
    static constexpr const char* no_depth_text = "n/a";
    // Added to the first cell of a range that holds no record.
    static constexpr const char* no_records_mark = " (no records)";
    // A save whose highlighted rows hold no record is refused with this box.
    static constexpr const char* nothing_to_save_text =
        "The highlighted rows hold no records.  Highlight a picked line or a range that holds records, then save "
        "again.";
    static constexpr const char* nothing_to_save_title = "Selected Data";

    // The save dialog's title and filter for each save command.
    static constexpr const char* save_selected_filter = "Data Files (*.dat)|*.dat|All Files|*.*";
    static constexpr const char* save_water_filter = "Water Calibration Files (*.wcf)|*.wcf|All Files|*.*";
    static constexpr const char* save_dev_filter = "Device Files (*.dev)|*.dev|All Files|*.*";

    // Sets the plot's title to none.
    explicit TFr_Data(data_frame_toolkit toolkit);

    // Remembers `d` (non-owning, may be null), forgets every pick, removes
    // every plot channel and shows the empty list (one blank row, the three
    // save buttons disabled).
    void attach_data(HYP_Data* d) override;
    // Rebuilds the plot and SG_List from the picks and the data set. An empty
    // list shows one blank row and disables the three save buttons, else
    // enables them. With picks but no data set holding records it does
    // nothing. Picks must name records of the attached data set (a range's
    // last, whose time is shown, included). Cells: "Line n" and the record's
    // time in ms ("%.15g"), or "Lines f - e" and the times of records f and e
    // ("%f - %f"); the depth column the merged CTD pressure ("%.15g" for a
    // line, "%.2f - %.2f" for a range) or "n/a" without a CTD merge. A range
    // plots the mean of its records (with the data set's flags_exclude, of
    // those the quality flags keep); one without records is marked in its
    // first cell and its channels get no points. Numbers are written the same
    // in every locale. Ends by zooming the x axis, then the y axis, to fit.
    void refresh() override;

    // Append a pick, then refresh. first <= last.
    void add_line(int line, bool from_a);
    void add_range(int first, int last, bool flag);

    // The record indices of the highlighted rows, ascending, each once: a
    // line row gives its line, a range row its first to last - 1. Rows
    // beyond the list give nothing.
    std::vector<int> selected_lines() const;

    // "Remove Selected Data": removes the picks of the highlighted rows, then
    // refreshes. Nothing with an empty list.
    void B_RemoveSelectedClick();
    // "Remove All".
    void B_RemoveAllClick();
    // The three saves below write through save_file: never over the files
    // the data set came from, and complete under the chosen name or not
    // there at all (an earlier file of that name whole on a full disk).
    // "Save Selected Range": asks for a file (proposing data_file without
    // its last 4 characters followed by "_chunk.dat") and writes the
    // selected records with write_selected.
    void B_SaveSelectedClick();
    // "Save As Water File": switches the data set's temperature, salinity and
    // scattering corrections off with a constant temperature (the make-water
    // dialog's E_Temp as it stands from its last showing, 0 when none) and
    // scat_label_baseline from the dialog's hidden choice as it stands; these
    // stay until the main window re-applies its correction controls, also
    // when the command is cancelled later. Then shows the make-water dialog
    // with the mean corrected spectra of the selected records, E_Temp
    // emptied and the post-processing tab's scattering choice; on OK asks
    // for a file (data_file without its last 4 characters followed by
    // "_water.wcf") and writes it with write_water_file at the typed
    // temperature.
    void B_SaveWaterClick();
    // "Save As Dev File": asks for a file (data_file without its last 3
    // characters followed by "dev") and writes it with write_device_file.
    void B_SaveDevClick();
    // "Plot Standard Deviation", hidden: does nothing.
    void B_STDClick() {}

    // Each save command is refused before anything else happens, with the
    // box nothing_to_save_text titled nothing_to_save_title and an OK
    // button, when selected_lines() is empty: no dialog, no change, no file.

    HYP_Data* data = nullptr;  // not owned
    std::vector<lineything> lines;
    std::vector<blobbything> ranges;

    string_grid SG_List;
    push_button B_SaveSelected{false, true};
    push_button B_RemoveSelected;
    push_button B_RemoveAll;
    push_button B_SaveWater{false, true};
    push_button B_SaveDev{false, true};
    push_button B_STD{true, false};

private:
    int row_count() const { return static_cast<int>(lines.size() + ranges.size()); }
    // The rows of the highlight from the bottom row up to the top row.
    std::vector<int> highlighted_rows_bottom_up() const;
    void show_empty_list();
    void show_line_row(int row, int line);
    void show_range_row(int row, const blobbything& range);
    // The two channels of `row`, with their points.
    void add_row_channels(int row, const std::string& title, const std::vector<double>& a,
                          const std::vector<double>& c);
    std::string depth_text(int line) const;
    // Shows the refusal and returns false when nothing is selected.
    bool have_selection(const std::vector<int>& selected);
    // data_file without its last `cut` characters, then `suffix`.
    std::string proposed_name(std::size_t cut, const char* suffix) const;

    data_frame_toolkit ui_;
};

}  // namespace brinmar
