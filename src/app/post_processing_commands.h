#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <string>

#include "app/ctd_column_chooser.h"
#include "app/main_window.h"
#include "app/netcdf_start_query.h"
#include "ui/modal_form.h"

namespace brinmar {

// The commands that open, correct and save data after an acquisition, and
// the import of a raw capture, acting on the main window's public state.
//
// Every command may throw brinmar::failure for the failures it does not show
// itself (a writer's failure on Save, "my lunch" from apply_correction_controls,
// a device file that fails to load on import); run them through the main
// window's run_handler, as bind() does for the menu items and actions, so that
// these reach the default failure report. Construct after the main window's
// first FormActivate: the commands use its settings, data set and reader.
class post_processing_commands {
public:
    // Every reference must outlive this object. The dialogs, boxes, clock and
    // caption are the main window's (main.toolkit()); `chooser` is the
    // program's one column chooser.
    post_processing_commands(TF_Main& main, TF_LoadCTD& chooser, modal_host& modal);
    post_processing_commands(const post_processing_commands&) = delete;
    post_processing_commands& operator=(const post_processing_commands&) = delete;

    // Fills the handler slots these commands own: A_LoadCTD, and the File
    // menu's M_OpenData, M_OpenBinary and M_SaveNetCDF. TF_Main::hold calls
    // it.
    void bind();

    // "Open ac file": refused (does nothing) while an acquisition runs.
    // Replaces the data set with the chosen file's, resets
    // sources, switches and the tab's CTD and water state, attaches every
    // frame to the new data set. A load failure is shown ("Error Opening
    // File", "Exception" or "Unknown error occured"); the frames are then given
    // the new, partly filled data set, so that they never keep the deleted one,
    // and have_data is false.
    void B_OpenHYPClick();
    // The File menu's "Open ac File For Post Processing": selects this tab,
    // then B_OpenHYPClick.
    void M_OpenDataClick();
    // What the two open commands do once the file is chosen.
    void open_data(const std::string& path);
    void open_capture(const std::string& path);
    // "Load CTD Data": asks for the columns, reads and merges the CTD file,
    // switches both sources to the CTD. A file the reader refuses is shown
    // in a message box and changes nothing. Throws what merge_ctd throws.
    void B_OpenCTDClick();
    // "Load Water": loads a water blank or water calibration file into the
    // data set and switches "Apply Water Calibration" on.
    void B_LoadWaterClick();
    // "Save": proposes <data file less its last four characters>_corrected_
    // <YYYYMMDDhhmmss>.dat and writes the processed file with CTD columns
    // (save_processed, no chlorophyll: no corrected copies are kept). The
    // writer's failures propagate.
    void B_SavePostClick();

    // "Save As NetCDF…": proposes the data file's name with ".nc" in place of
    // its last four characters, then asks for the start of the acquisition
    // in UTC (start_query, filled with the start the data file gives: its
    // start line, else the UTC time in its name), and writes the data set as
    // a NetCDF-CF file, corrected as Save writes it. Cancel in either box
    // writes nothing. Shows "There are no records to save." when there are
    // none; the writer's failures propagate. The dialog's title and filter
    // are given back as they were.
    void M_SaveNetCDFClick();
    // Options > "NetCDF Metadata…": chooses the file of ACDD attributes
    // (read_netcdf_metadata) that every NetCDF file gets from now on, checked
    // when chosen and remembered in the settings; while one is in use, asks
    // whether to choose another or give none.
    void M_NetcdfMetadataClick();
    // The box of Save As NetCDF; its window is the toolkit's.
    netcdf_start_query start_query;

    // "Open Binary File For Post Processing": decodes a raw capture with the
    // device file named in the acquisition tab into a new data set and shows
    // its records as acquired data, the tab reset and every correction box
    // unticked; records the capture lost are said in a message box. Refused
    // (does nothing) while an acquisition runs, since replacing the reader
    // would orphan the running one. An import that fails (no record decoded,
    // or a failure that propagates) leaves the reader and the data set as
    // they were.
    void M_OpenBinaryClick();

    // A file named when the program was started (`brinmar FILE`, or a file
    // manager's "Open With"): a raw capture is imported with the device file
    // in use, as Open Binary File does; anything else (a data, processed or
    // NetCDF file) is opened as Open ac File does. Either way this tab is
    // selected. Nothing happens while an acquisition runs.
    void open_file(const std::string& path);

    // The source lists: choosing item 1 hides the matching value box.
    void PD_TempSourceClick();
    void PD_SalnSourceClick();
    // The reference-wavelength up-down: with data, steps the a reference one
    // channel up or down (held within the channels) and shows its wavelength.
    void UpDown1Click(bool up);
    // Enter in the reference-wavelength box: with data, the box's wavelength
    // becomes the scattering reference. Throws brinmar::failure naming the
    // box when it holds no whole number.
    void E_ScatWLKeyDown1();
    // "Launch Time Lag Utility": with data and a CTD file, estimates the lag
    // of the CTD to the meter by cross-correlating the CTD temperature with
    // the meter's external temperature (continuous-spectrum meter) or else
    // with the c channel nearest the scattering reference, over every record
    // and lags up to 30 s, in the sense PD_LagRelation gives (Rises: the
    // highest correlation; Falls: the lowest, as brinmar-process's
    // --ctd-lag-relation falls); writes it into the "Time Lag" box and merges
    // anew. The estimate stays in last_lag for the time-shift window. Throws
    // "Load ac data and a CTD file first." without them, and what the
    // search throws, leaving last_lag empty.
    void B_TimeLagClick();
    std::optional<lag_estimate> last_lag;

    // "Load Valve Schedule": reads the chosen valve schedule into the data
    // set (read_valve_schedule), names it in the schedule box, chooses "From
    // a valve schedule" and applies the controls. A schedule the reader
    // refuses is shown in a message box ("Valve schedule") and changes
    // nothing; so is one chosen without data ("Load ac data first.").
    void B_LoadScheduleClick();
    // "Save Particulate": proposes <data file less its last four
    // characters>_particulate.dat and writes the particulate file of the
    // filtered periods the switching controls give (HYP_Data::
    // write_particulate). Shows "There are no records to save." without
    // records; the writer's failures propagate ("No filtered period was
    // found to take the dissolved part from.").
    void B_SaveParticulateClick();

private:
    // The tab as a new data set finds it: no CTD or water file, constant
    // sources, every correction box unticked.
    void reset_tab_for_new_data();

    TF_Main& main_;
    const main_window_toolkit& ui_;
    TF_LoadCTD& chooser_;
    modal_host& modal_;
};

}  // namespace brinmar
