#include "app/post_processing_commands.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <system_error>
#include <utility>
#include <vector>

#include "data/save_file.h"
#include "app/time_text.h"
#include "data/netcdf/netcdf_metadata.h"
#include "data/netcdf/netcdf_reader.h"
#include "data/utc_time.h"
#include "data/netcdf/netcdf_writer.h"
#include "data/raw_capture_import.h"
#include "data/valve_schedule.h"
#include "instrument/devfile.h"
#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace {

constexpr const char* all_files_only = "All Files|*.*";
// The files each command reads or writes, with every file second.
constexpr const char* data_files = ui::data_files_filter;
constexpr const char* ctd_files = "CTD Files (*.txt *.cnv *.csv)|*.txt;*.cnv;*.csv|All Files|*.*";
constexpr const char* water_files = "Water Calibration Files|*.wcf|All Files|*.*";

// Runs the shared `dialog` offering `filter`; afterwards it offers every
// file again to the commands that set no filter of their own.
std::optional<std::string> run_offering(ui::file_dialog& dialog, const char* filter, const std::string& purpose) {
    dialog.set_filter(filter);
    auto path = dialog.run(purpose);
    dialog.set_filter(all_files_only);
    return path;
}
// A metadata file's refusal, naming the file where the reader's text does not.
std::string metadata_refusal(const std::string& path, const failure& refusal) {
    const std::string why = refusal.what();
    return why.rfind(path, 0) == 0 ? why : path + ": " + why;
}

constexpr const char* no_records_text = "Unable to read binary file.  Do you have the right devfile specified?";

void set_ctd_items(list_box& list) { list.Items = {"Constant", "CTD File"}; }

}  // namespace

post_processing_commands::post_processing_commands(TF_Main& main, TF_LoadCTD& chooser, modal_host& modal)
    : main_(main), ui_(main.toolkit()), chooser_(chooser), modal_(modal) {}

void post_processing_commands::bind() {
    main_.commands[action_id::A_LoadCTD].handler = [this] { B_OpenCTDClick(); };
    main_.menus.item("M_OpenData").handler = [this] { M_OpenDataClick(); };
    main_.menus.item("M_OpenBinary").handler = [this] { M_OpenBinaryClick(); };
    main_.menus.item("M_SaveNetCDF").handler = [this] { M_SaveNetCDFClick(); };
    main_.menus.item("M_NetcdfMetadata").handler = [this] { M_NetcdfMetadataClick(); };
    main_.menus.item("M_NetcdfMetadata").checked = !main_.settings->netcdf_metadata.empty();
}

void post_processing_commands::M_OpenDataClick() {
    // Selecting the page from code is no user's tab switch: nothing is saved.
    main_.active_tab = TF_Main::post_processing_tab;
    B_OpenHYPClick();
}

void post_processing_commands::reset_tab_for_new_data() {
    auto& tab = main_.PostProcess;
    main_.PostProcess.E_CTDFile.Text.clear();
    tab.PD_TempSource.ItemIndex = 0;
    tab.PD_SalnSource.ItemIndex = 0;
    tab.E_Temp.Visible = true;
    tab.E_Saln.Visible = true;
    // A new data set starts with every correction off; boxes left ticked
    // would claim corrections the plots do not show.
    tab.CB_Temp.Checked = tab.CB_Saln.Checked = tab.CB_Scat.Checked = false;
    tab.CB_Water.Checked = false;
    tab.CB_Water.Visible = false;
    main_.PostProcess.E_Water.Text.clear();
    main_.PostProcess.L_WaterTemp.Text.clear();
    // A valve schedule belongs to the data set it was read into, and a lag
    // to the pairing of a data file with a CTD file: neither may act on the
    // next file unseen.
    tab.E_Schedule.Text.clear();
    tab.E_TimeLag.Text = "0";
    last_lag.reset();
    // What was said of the file before is no news about this one; a box
    // still unreadable is said again when the controls are applied.
    for (edit_box* box : {&tab.E_Temp, &tab.E_Saln, &tab.E_ScatWL, &tab.E_Bin, &tab.E_TimeLag, &tab.E_Acceptance,
                          &tab.E_ResidualRef, &tab.E_SwitchChannel, &tab.E_SwitchStep, &tab.E_SwitchDuration,
                          &tab.E_SwitchFlush, &tab.E_SwitchMaxEdge,
                          &main_.RealTime.E_Temp, &main_.RealTime.E_Saln, &main_.RealTime.E_ScatWL,
                          &main_.RealTime.E_Acceptance})
        box->Error.clear();
    ui_.status_line.set_text("");
    main_.ctd_file_loaded = false;
}

void post_processing_commands::B_OpenHYPClick() {
    // Replacing the data set would pull it from under the running reader
    // and its continuous file.
    if (main_.commands[action_id::A_Stop].enabled) return;
    ui_.open_dialog.set_title("Open ac file");
    const auto path = run_offering(ui_.open_dialog, data_files, "open_data");
    if (path) open_data(*path);
}

void post_processing_commands::open_data(const std::string& path) {
    const auto fail = [this](const std::string& text, const std::string& title) {
        main_.have_data = false;
        // The partly filled data set is the only valid thing left to show.
        main_.attach_frames(TF_Main::data_event::replacement_failed);
        ui_.message_boxes.show(text, title, ui::button::ok);
    };
    try {
        main_.data = main_.new_data_set();
        load_data_file(*main_.data, path);
    } catch (const failure& e) {
        fail(e.what(), "Error Opening File");
        return;
    } catch (const std::exception& e) {
        fail(e.what(), "Exception");
        return;
    } catch (...) {
        fail("Unable to catch exception", "Unknown error occured");
        return;
    }

    HYP_Data& data = *main_.data;
    main_.have_data = true;
    main_.PostProcess.E_File.Text = path;
    data.temp_source = 1;
    data.saln_source = 1;
    data.do_water = data.do_temp = data.do_saln = data.do_scat = false;

    main_.attach_frames(TF_Main::data_event::file_opened);

    main_.commands[action_id::A_SaveFromDevice].enabled = false;
    main_.commands[action_id::A_Depth].enabled = false;
    main_.commands[action_id::A_SaveBinary].enabled = false;
    main_.commands[action_id::A_ReferenceSpectra].enabled = false;
    main_.commands[action_id::A_LoadCTD].enabled = true;
    main_.PostProcess.B_LoadWater_Enabled = true;
    data.ctd_loaded = false;
    ui_.caption.set_text(main_.PostProcess.E_File.Text);
    reset_tab_for_new_data();

    main_.apply_correction_controls();
    // Lines the reader had to skip are worth a word: their records are missing.
    if (!data.skipped_lines_text.empty())
        ui_.message_boxes.show(data.skipped_lines_text, "Lines skipped", ui::button::ok);
}

void post_processing_commands::B_OpenCTDClick() {
    ui_.open_dialog.set_title("Open CTD file");
    const auto path = run_offering(ui_.open_dialog, ctd_files, "open_ctd");
    if (!path) return;

    try {
        chooser_.file_name = *path;
        chooser_.begin_showing();
        chooser_.FormShow();
        modal_.run_modal(chooser_);
    } catch (const failure& e) {
        ui_.message_boxes.show(e.what(), "Error opening file", ui::button::ok);
        return;
    }
    if (chooser_.ModalResult() != mr_ok) return;

    HYP_Data& data = *main_.data;
    const reg& settings = *main_.settings;
    const std::size_t rows_before = data.ctd_file.rows.size();
    try {
        data.ctd_file.load(*path, settings.ctd_time, settings.ctd_temp, settings.ctd_saln, settings.ctd_pres,
                           settings.ctd_time_unit == 1 ? CTD_Data::time_unit::seconds
                                                       : CTD_Data::time_unit::milliseconds);
    } catch (const failure& e) {
        // A refused file adds no rows; merging the earlier ones again would
        // only hide the refusal.
        ui_.message_boxes.show(e.what(), "", ui::button::ok);
        return;
    }
    try {
        data.merge_ctd();
    } catch (const failure& e) {
        // A CTD beside the records (on another unit or clock) is not kept:
        // a file loaded after it would be appended to its rows.
        data.ctd_file.rows.resize(rows_before);
        ui_.message_boxes.show(e.what(), "", ui::button::ok);
        return;
    }

    main_.PostProcess.E_CTDFile.Text = *path;
    main_.ctd_file_loaded = true;
    data.ctd_loaded = true;

    auto& tab = main_.PostProcess;
    set_ctd_items(tab.PD_TempSource);
    set_ctd_items(tab.PD_SalnSource);
    tab.PD_TempSource.ItemIndex = 1;
    tab.PD_SalnSource.ItemIndex = 1;
    tab.E_Temp.Visible = false;
    tab.E_Saln.Visible = false;
    // Processed values already carry their corrections.
    tab.CB_Temp.Checked = !data.is_processed;
    tab.CB_Saln.Checked = !data.is_processed;
    main_.commands[action_id::A_Depth].enabled = true;

    main_.apply_correction_controls();
}

void post_processing_commands::B_LoadWaterClick() {
    ui_.open_dialog.set_title("Open Water Blank");
    const auto path = run_offering(ui_.open_dialog, water_files, "open_water");
    if (!path) return;

    try {
        main_.data->load_file(*path, true);
    } catch (const failure& e) {
        ui_.message_boxes.show(e.what(), "Error loading file", ui::button::ok);
        return;
    }

    main_.PostProcess.L_WaterTemp.Text = "Water Calibration Temperature: " + fixed_text(main_.data->water_temp, 1);
    main_.PostProcess.L_WaterTemp.Visible = true;
    main_.PostProcess.E_Water.Text = *path;

    auto& water = main_.PostProcess.CB_Water;
    water.Visible = true;
    const bool changed = !water.Checked;
    water.Checked = true;
    // A check box changed from code runs its click handler.
    if (changed) main_.apply_correction_controls();
}

void post_processing_commands::B_SavePostClick() {
    const std::string& data_file = main_.data ? main_.data->data_file : std::string();
    const std::string stem = data_file.size() >= 4 ? data_file.substr(0, data_file.size() - 4) : std::string();
    ui_.save_dialog.set_file_name(stem + "_corrected_" + utc_stamp(static_cast<std::int64_t>(ui_.clock.now())) +
                                  ".dat");
    const auto path = run_offering(ui_.save_dialog, data_files, "save_processed");
    if (!path || !main_.data) return;

    HYP_Data& data = *main_.data;
    save_file(data, *path, [&data](const std::string& write_path) { data.save_processed(write_path, true, false); });
    main_.processed_saved();
}

void post_processing_commands::B_LoadScheduleClick() {
    if (!main_.have_data || !main_.data) {
        ui_.message_boxes.show("Load ac data first.", "Valve schedule", ui::button::ok);
        return;
    }
    ui_.open_dialog.set_title("Open Valve Schedule");
    ui_.open_dialog.set_filter(all_files_only);
    const auto path = ui_.open_dialog.run("open_schedule");
    if (!path) return;
    std::vector<std::pair<double, double>> schedule;
    try {
        schedule = read_valve_schedule(*path);
    } catch (const failure& e) {
        ui_.message_boxes.show(e.what(), "Valve schedule", ui::button::ok);
        return;
    }
    main_.data->valve_schedule = std::move(schedule);
    auto& tab = main_.PostProcess;
    tab.E_Schedule.Text = *path;
    tab.PD_SwitchingFrom.ItemIndex = 1;
    main_.apply_correction_controls();
}

void post_processing_commands::B_SaveParticulateClick() {
    if (!main_.data || main_.data->records.empty()) {
        ui_.message_boxes.show("There are no records to save.  Open a data file or acquire first.", "Save Particulate",
                               ui::button::ok);
        return;
    }
    HYP_Data& data = *main_.data;
    const std::string& file = data.data_file;
    const std::string stem = file.size() >= 4 ? file.substr(0, file.size() - 4) : std::string("brinmar");
    ui_.save_dialog.set_file_name(stem + "_particulate.dat");
    const auto path = run_offering(ui_.save_dialog, data_files, "save_particulate");
    if (!path) return;
    save_file(data, *path, [&data](const std::string& write_path) { data.write_particulate(write_path); });
}

void post_processing_commands::M_SaveNetCDFClick() {
    if (!main_.data || main_.data->records.empty()) {
        ui_.message_boxes.show("There are no records to save.  Open a data file or acquire first.", "Save As NetCDF",
                               ui::button::ok);
        return;
    }
    // A metadata file that no longer reads is said before anything is asked.
    std::vector<std::pair<std::string, std::string>> metadata;
    if (const std::string& attributes = main_.settings->netcdf_metadata; !attributes.empty()) {
        try {
            metadata = read_netcdf_metadata(attributes);
        } catch (const failure& e) {
            ui_.message_boxes.show(metadata_refusal(attributes, e) +
                                       "\n\nOptions > NetCDF Metadata\u2026 chooses another file, or none.",
                                   "Save As NetCDF", ui::button::ok);
            return;
        }
    }
    HYP_Data& data = *main_.data;
    const std::string& file = data.data_file;
    const std::string stem = file.size() >= 4 ? file.substr(0, file.size() - 4) : std::string();
    ui::save_file_dialog& dialog = ui_.save_dialog;
    // The other commands share this dialog and count on what they left in it.
    const std::string title = dialog.title(), filter = dialog.filter();
    dialog.set_title("Save As NetCDF");
    dialog.set_filter("NetCDF Files (*.nc)|*.nc|All Files (*.*)|*.*");
    dialog.set_file_name((stem.empty() ? std::string("brinmar") : stem) + ".nc");
    const auto path = dialog.run("save_netcdf");
    dialog.set_title(title);
    dialog.set_filter(filter);
    if (!path) return;

    const std::optional<acquisition_start> found = find_start(data, {"", "", file});
    start_query.E_Start = found ? iso_utc_text(found->utc_seconds) : std::string();
    start_query.L_Explanation =
        found ? "The records are placed on the calendar from the start of the acquisition, " + found->source +
                    ".  Change it only if it is wrong."
              : start_unknown_program_text;
    const std::string offered = start_query.E_Start;
    start_query.entered.reset();
    start_query.begin_showing();
    modal_.run_modal(start_query);
    if (start_query.ModalResult() != mr_ok || !start_query.entered) return;

    netcdf_options options;
    options.corrected = true;
    // The start as offered keeps the meter's time its start line tied to it.
    options.start = found && start_query.E_Start == offered ? found : start_query.entered;
    options.created = ui_.clock.now();
    options.metadata = std::move(metadata);
    save_file(data, *path, [&](const std::string& write_path) { write_netcdf(data, write_path, options); });
    main_.processed_saved();
}

void post_processing_commands::M_NetcdfMetadataClick() {
    constexpr const char* title = "NetCDF Metadata";
    auto& item = main_.menus.item("M_NetcdfMetadata");
    std::string& in_use = main_.settings->netcdf_metadata;
    if (!in_use.empty()) {
        const ui::answer answer = ui_.message_boxes.show(
            "Every NetCDF file gets the title, summary, creators and position in " + in_use +
                ".\n\nYes: choose another file.  No: give none from now on.  Cancel: keep it.",
            title, ui::button::yes | ui::button::no | ui::button::cancel);
        if (answer == ui::button::cancel) return;
        if (answer == ui::button::no) {
            in_use.clear();
            item.checked = false;
            main_.settings->save(ui_.store);
            ui_.status_line.set_text("NetCDF files get no metadata of yours");
            return;
        }
    }
    ui_.open_dialog.set_title(title);
    ui_.open_dialog.set_file_name(in_use);
    const auto path = run_offering(ui_.open_dialog, "Text Files|*.txt|All Files|*.*", "open_metadata");
    if (!path) return;
    std::size_t attributes = 0;
    try {
        attributes = read_netcdf_metadata(*path).size();
    } catch (const failure& e) {
        ui_.message_boxes.show(metadata_refusal(*path, e), title, ui::button::ok);
        return;
    }
    in_use = *path;
    item.checked = true;
    main_.settings->save(ui_.store);
    ui_.status_line.set_text("NetCDF files get " + std::to_string(attributes) +
                             (attributes == 1 ? " attribute from " : " attributes from ") + in_use);
}

void post_processing_commands::M_OpenBinaryClick() {
    // Stop is enabled exactly while an acquisition runs.
    if (main_.commands[action_id::A_Stop].enabled) return;

    ui_.open_dialog.set_title("Open Raw Binary Data");
    ui_.open_dialog.set_filter(ui::binary_files_filter);
    const auto path = ui_.open_dialog.run("open_binary");
    if (!path) return;
    ui_.open_dialog.set_filter(all_files_only);
    open_capture(*path);
}

void post_processing_commands::open_capture(const std::string& path) {
    const std::string device_path = main_.RealTime.E_Device.Text;
    // The import starts a clean data set: nothing of an opened file (its
    // processed state, CTD rows, water blank) may act on the new records.
    std::unique_ptr<HYP_Data> fresh = main_.new_data_set();
    HYP_Data& data = *fresh;
    const int model = device_file_model(device_path);
    if (model != 0 && model != 1) {
        ui_.message_boxes.show("Invalid device file", "Unable to parse device file", ui::button::ok);
        return;
    }

    // A failed import leaves the reader and the data set as they were: the
    // reader may still hold the raw bytes of an acquisition nobody has saved.
    try {
        import_progress progress;
        if (ui_.progress)
            progress = [report = ui_.progress](std::size_t done, std::size_t total) {
                report->show_progress("Reading the raw capture", total == 0 ? 1.0 : double(done) / double(total));
            };
        auto reader = import_raw_capture(device_path, path, data, progress);
        main_.reader = std::move(reader);
        main_.data = std::move(fresh);
    } catch (const failure& e) {
        // Every other failure (the device file's, the decoder's) is the
        // default report's.
        if (std::string(e.what()) != no_records_text) throw;
        main_.acquisition.acq_start_time = ui_.clock.now();
        ui_.message_boxes.show(no_records_text, "Unable to collect data from file", ui::button::ok);
        return;
    }
    main_.acquisition.acq_start_time = ui_.clock.now();

    data.kind = model == 1 ? HYP_Data::hyp_kind : HYP_Data::flt_kind;
    // The capture is the data set's file now: the processed file's header
    // names it and its name is proposed beside it.
    data.data_file = path;
    main_.commands[action_id::A_ReferenceSpectra].enabled = model == 0;
    main_.have_data = true;
    reset_tab_for_new_data();
    auto& live = main_.RealTime;
    live.CB_Temp.Checked = live.CB_Saln.Checked = live.CB_Scat.Checked = false;
    // Whoever opens a capture "for post processing" goes on there, as after
    // Open ac file. Selecting the page from code is no user's tab switch.
    main_.active_tab = TF_Main::post_processing_tab;
    main_.PostProcess.E_File.Text = path;
    ui_.caption.set_text(path);
    main_.commands[action_id::A_SaveFromDevice].enabled = false;
    main_.commands[action_id::A_SaveBinary].enabled = false;
    main_.commands[action_id::A_Depth].enabled = false;
    main_.commands[action_id::A_LoadCTD].enabled = true;
    main_.PostProcess.B_LoadWater_Enabled = true;
    main_.attach_frames(TF_Main::data_event::capture_opened);
    if (const int lost = main_.reader->lost_count; lost > 0)
        ui_.message_boxes.show(std::to_string(lost) +
                                   (lost == 1 ? " record of the capture was" : " records of the capture were") +
                                   " cut short or damaged and left out; the others are shown.",
                               "Records lost", ui::button::ok);
}

void post_processing_commands::open_file(const std::string& path) {
    if (main_.commands[action_id::A_Stop].enabled) return;
    main_.active_tab = TF_Main::post_processing_tab;
    if (!is_netcdf_file(path) && is_raw_capture(path))
        open_capture(path);
    else
        open_data(path);
}

void post_processing_commands::PD_TempSourceClick() {
    auto& tab = main_.PostProcess;
    tab.E_Temp.Visible = tab.PD_TempSource.ItemIndex != 1;
    main_.apply_correction_controls();
}

void post_processing_commands::PD_SalnSourceClick() {
    auto& tab = main_.PostProcess;
    tab.E_Saln.Visible = tab.PD_SalnSource.ItemIndex != 1;
    main_.apply_correction_controls();
}

void post_processing_commands::UpDown1Click(bool up) {
    if (!main_.have_data || !main_.data || main_.data->a_wl.empty()) return;
    const HYP_Data& data = *main_.data;
    const int last = static_cast<int>(data.a_wl.size()) - 1;
    const int index = std::clamp(data.scat_ref_a + (up ? 1 : -1), 0, last);
    main_.PostProcess.E_ScatWL.Text = shortest_text(data.a_wl[static_cast<std::size_t>(index)]);
    main_.apply_correction_controls();
}

void post_processing_commands::B_TimeLagClick() {
    last_lag.reset();
    if (!main_.have_data || !main_.data || main_.data->records.empty() || main_.data->ctd_file.rows.empty())
        throw failure("Load ac data and a CTD file first.");
    HYP_Data& data = *main_.data;
    bool onboard_varies = false;
    for (std::size_t i = 1; i < data.onboard_per_line.rows.size() && !onboard_varies; ++i)
        onboard_varies = data.onboard_per_line.rows[i].temp != data.onboard_per_line.rows[0].temp;
    const bool onboard = data.kind == HYP_Data::hyp_kind && data.onboard_temperatures && onboard_varies;
    const int channel = data.scat_ref_c >= 0 ? data.scat_ref_c : 0;
    lag_settings settings;
    settings.invert = main_.PostProcess.PD_LagRelation.ItemIndex == 1;
    last_lag = data.estimate_ctd_lag(onboard ? HYP_Data::lag_source_onboard : HYP_Data::lag_source_c, channel,
                                     settings);
    data.ctd_lag_estimated = *last_lag;
    data.ctd_lag_estimated_from =
        onboard ? std::string("the meter's temperature")
                : "c" + shortest_text(data.c_wl[static_cast<std::size_t>(channel)]);
    main_.PostProcess.E_TimeLag.Text = shortest_text(last_lag->lag_ms);
    main_.apply_correction_controls();
}

void post_processing_commands::E_ScatWLKeyDown1() {
    if (!main_.have_data || !main_.data) return;
    main_.data->set_scat_ref(required_box_number(main_.PostProcess.E_ScatWL, scattering_wl_box_name));
    main_.apply_correction_controls();
}

}  // namespace brinmar
