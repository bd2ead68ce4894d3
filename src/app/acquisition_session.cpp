#include "app/acquisition_session.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <charconv>
#include <cmath>
#include <ctime>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "app/raw_spool.h"
#include "data/save_file.h"
#include "app/scheduled_save.h"
#include "app/status_relay.h"
#include "app/time_text.h"
#include "data/raw_capture_import.h"
#include "data/utc_time.h"
#include "instrument/devfile.h"
#include "instrument/failure.h"
#include "instrument/flt_reader.h"
#include "instrument/hyp_reader.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace {

using enum acquisition_state::state_value;

constexpr const char* waiting_text = "Waiting for data...";
constexpr const char* no_byte_text = "Device timed out.  Continue waiting?";
constexpr const char* choose_file_title = "Save continuously to\u2026";
constexpr const char* no_byte_title = "No data yet...";
constexpr const char* no_header_text =
    "Unable to parse data.  This could be one of a few things.\n\n1) Wrong baud rate\n2) Wrong type of device "
    "(hyp and flt use different baud rates)\n3) Device spitting out bad data\n\nKeep trying?";
constexpr const char* no_header_title = "Unable to parse data";
constexpr const char* wavelength_mismatch_text =
    "The number of wavelengths this device outputs does not match the number of wavelengths specified in the "
    "device file.  Please find the appropriate device file and try again.";
constexpr const char* wavelength_mismatch_title = "Odds are it's a device file mismatch";
constexpr const char* serial_mismatch_title = "Serial number mismatch";
constexpr const char* silence_text = "Device timed out.  Did it get disconnected?";
constexpr const char* silence_title = "It stopped giving me data....";
constexpr const char* still_collecting_text =
    "You are still collecting data.  The file will only contain data up to this point.  Continue saving?";
constexpr const char* still_collecting_title = "You're still in the middle of things....";
constexpr const char* collecting_file_text = "(Collecting data--please don't use until finished)";
constexpr const char* not_saved_file_text = "(data not saved)";
constexpr const char* cont_open_failed_title = "Error Opening File";
constexpr const char* not_saving_title = "Not saving";
constexpr const char* interrupted_title = "Interrupted acquisition";
constexpr const char* port_gone_title = "Port gone";
constexpr double start_scat_ref_nm = 715.0;

// hh:mm:ss, without the locale.
std::string clock_text(const std::tm& local) {
    const auto two = [](int value) { return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
                                            static_cast<char>('0' + value % 10); };
    return two(local.tm_hour) + ":" + two(local.tm_min) + ":" + two(local.tm_sec);
}

}  // namespace

acquisition_session::acquisition_session(TF_Main& main, acquisition_toolkit toolkit)
    : fac_cal_query(main.toolkit().message_boxes), main_(main), window_(main.toolkit()), ui_(std::move(toolkit)),
      acq_(main.acquisition) {}

std::string acquisition_session::file_size_text(std::uintmax_t bytes) {
    constexpr std::uintmax_t kb = 1024;
    constexpr std::uintmax_t mb = 1024 * 1024;
    if (bytes < kb) return "File size: " + std::to_string(bytes) + " bytes";
    if (bytes < mb) return "File size: " + std::to_string(bytes / kb) + " KB";
    return "File size: " + fixed_text(static_cast<double>(bytes) / static_cast<double>(mb), 1) + " MB";
}

std::string acquisition_session::device_save_name() const {
    const char* tag = main_.data->kind == HYP_Data::hyp_kind ? "hyp" : "flt";
    return std::string(tag) + "_" + std::to_string(main_.reader->dev.serial) + "_" +
           utc_stamp(static_cast<std::int64_t>(window_.clock.now())) + ".dat";
}

std::time_t acquisition_session::elapsed_since_last_data(std::time_t now) const {
    const std::time_t difference = now - acq_.last_data_time;
    return difference < 0 ? -difference : difference;
}

void acquisition_session::B_StartClick() {
    if (main_.active_tab != TF_Main::acquisition_tab) return;
    std::lock_guard hold(main_.acquisition_lock);
    // A previous acquisition's data path ended at its Stop.
    path_.reset();
    relay_ = nullptr;
    auto& data = main_.data;
    auto& reader = main_.reader;
    auto& commands = main_.commands;
    const std::string device_path = main_.RealTime.E_Device.Text;

    try {
        data = main_.new_data_set();
        const bool nine_channel = device_file_model(device_path) == 0;
        reader.reset();
        std::unique_ptr<ACR_Helper> status = ui_.make_status ? ui_.make_status() : std::make_unique<ACR_Helper>();
        // The meter of the run before, its clock and its temperatures are
        // not this run's: until this meter's first record they show nothing.
        for (auto show : {&ACR_Helper::show_serial, &ACR_Helper::show_time_stamp, &ACR_Helper::show_internal_temp,
                          &ACR_Helper::show_external_temp})
            (status.get()->*show)("");
        if (ui_.data_path_thread) {
            auto relay = std::make_unique<status_relay>(std::move(status));
            relay_ = relay.get();
            status = std::move(relay);
        }
        if (nine_channel) {
            reader = std::make_unique<flt_reader>(ui_.make_link, std::move(status));
            data->kind = HYP_Data::flt_kind;
            commands[action_id::A_ReferenceSpectra].enabled = true;
        } else {
            // A file naming neither model is tried as continuous-spectrum;
            // its parser then says what is wrong with it.
            reader = std::make_unique<hyp_reader>(ui_.make_link, std::move(status));
            data->kind = HYP_Data::hyp_kind;
            commands[action_id::A_ReferenceSpectra].enabled = false;
        }
        // One list of records from here on: the reader appends, the data set
        // and its views read them.
        data->records.share(reader->records);
        reader->load_devfile(device_path);
        if (reader->dev.factory_temp_missing) {
            ui_.L_FacCalTemp.set_text("Unable to parse Factory Temperature Calibration");
            fac_cal_query.begin_showing();
            show_form(fac_cal_query);
            const modal_result result = fac_cal_query.ModalResult();
            if (result == TF_FacCalQuery::mr_fac_cal_cancel) {
                B_StopClick();
                return;
            }
            if (result == TF_FacCalQuery::mr_fac_cal_value)
                reader->dev.factory_temp = static_cast<float>(fac_cal_query.entered_temperature);
        }
        ui_.L_FacCalTemp.set_text("Device File Calibration Temp: " + fixed_text(reader->dev.factory_temp, 1));
    } catch (const std::exception& e) {
        ask(e.what(), "", ui::button::ok);
        main_.attach_frames(TF_Main::data_event::replacement_failed);
        return;
    }

    window_.caption.set_text("");
    acq_.acq_start_time = window_.clock.now();
    data->records.clear();
    data->record_checks.clear();
    data->onboard_per_line.rows.clear();
    data->onboard_temperature_gaps = 0;
    data->onboard_temperatures = false;
    data->temp_bins = reader->dev.temp_bins;
    data->temp_source = 1;
    data->saln_source = 1;

    main_.settings->commport = static_cast<std::int16_t>(main_.RealTime.UD_Port);

    try {
        const auto port = main_.settings->portname.empty()
                              ? serial_port_name::from_number(main_.RealTime.UD_Port)
                              : serial_port_name::from_path(main_.settings->portname);
        reader->set_port(port);
        port_text_ = port.device();
        spool_received_bytes();
        path_ = std::make_unique<acquisition_data_path>(*reader, main_.acquisition_lock, ui_.data_path_thread,
                                                        [this] { save_from_data_path(); });
        path_->start();
    } catch (const std::exception& e) {
        path_.reset();
        relay_ = nullptr;
        ask(e.what(), "Comm Error", ui::button::ok);
        main_.attach_frames(TF_Main::data_event::replacement_failed);
        return;
    }

    controls.Timer1_Enabled = true;
    acq_.last_data_time = window_.clock.now();
    acq_.forget_faults();
    checked_records_ = 0;
    path_save_failure_.clear();
    if (ui_.L_Disconnections) ui_.L_Disconnections->set_text("");
    if (ui_.L_NotSaving) ui_.L_NotSaving->set_text("");
    // The run before's file size and counts are not this run's.
    ui_.L_SizeOfFile.set_text("");
    ui_.L_Progress.set_text("");

    const devfile& dev = reader->dev;
    data->a_wl.assign(dev.a_wl.begin(), dev.a_wl.end());
    data->c_wl.assign(dev.c_wl.begin(), dev.c_wl.end());
    data->assign_ts_coefficients();
    data->set_scat_ref(start_scat_ref_nm);
    data->temp_source = 1;
    data->saln_source = 1;
    data->do_water = false;
    data->do_temp = false;
    data->do_saln = false;
    data->do_scat = false;
    data->ctd_merged = false;

    main_.have_data = true;
    commands[action_id::A_Start].enabled = false;
    controls.B_Device_Enabled = false;
    controls.port_enabled = false;
    main_.PostProcess.B_SavePost_Enabled = false;
    main_.PostProcess.B_LoadData_Enabled = false;
    commands[action_id::A_LoadCTD].enabled = false;
    controls.post_processing_tab_enabled = false;
    commands[action_id::A_SaveWCorrections].enabled = false;
    commands[action_id::A_Stop].enabled = true;
    commands[action_id::A_SaveBinary].enabled = true;
    commands[action_id::A_SaveFromDevice].enabled = true;

    main_.attach_frames(TF_Main::data_event::acquisition_started);

    main_.PostProcess.E_File.Text = collecting_file_text;
    acq_.acq_state = acq_waiting;

    if (data->kind == HYP_Data::flt_kind) {
        data->a_order.assign(dev.a_order.begin(), dev.a_order.end());
        data->c_order.assign(dev.c_order.begin(), dev.c_order.end());
        data->column_kinds.assign(dev.column_kinds.begin(), dev.column_kinds.end());
    }
    data->header_lines.assign(dev.lines.begin(), dev.lines.end());
    // The writers' headers name the meter and its calibration temperature.
    data->serial = dev.serial;
    data->factory_temp = dev.factory_temp;
}

void acquisition_session::end_running_acquisition() {
    std::lock_guard hold(main_.acquisition_lock);
    controls.Timer1_Enabled = false;
    if (!path_) {
        main_.close_port_and_cont_file();
        return;
    }
    // What has arrived by now belongs in the spool and the file; the port
    // closes on the data path's thread.
    end_data_path();
    try {
        main_.reader->finish_input();
    } catch (const std::exception&) {
        // Bad bytes are the reader's to count.
    }
    mirror_reader_records();
    append_unsaved();
    if (main_.data->cont_stream.is_open()) main_.data->cont_stream.close();
}

void acquisition_session::end_unattended() {
    const bool running = controls.Timer1_Enabled;
    end_running_acquisition();
    if (!running) return;
    std::lock_guard hold(main_.acquisition_lock);
    const HYP_Data& data = *main_.data;
    const bool all_in_file = !acq_.live_save_name.empty() && acq_.save_problem.empty() &&
                             path_save_failure_.empty() && data.cont_saved_count >= data.records.size();
    if (!all_in_file) main_.reader->rx_bytes.leave_file();
}

std::string acquisition_session::exit_question() const {
    if (!controls.Timer1_Enabled) return {};
    return "An acquisition from " + port_text_ + " is running: ending Brinmar stops it.  " + where_the_data_is() +
           "\n\nEnd Brinmar all the same?";
}

ui::answer acquisition_session::ask(const std::string& text, const std::string& title, ui::buttons buttons) {
    data_lock::released free_data_path(&main_.acquisition_lock);
    return window_.message_boxes.show(text, title, buttons);
}

std::optional<std::string> acquisition_session::choose_file(const std::string& purpose) {
    data_lock::released free_data_path(&main_.acquisition_lock);
    // Records are saved as a data file, a capture as a binary file.
    window_.save_dialog.set_filter(purpose == "save_binary" ? ui::binary_files_filter : ui::data_files_filter);
    auto chosen = window_.save_dialog.run(purpose);
    window_.save_dialog.set_filter(ui::all_files_filter);
    return chosen;
}

void acquisition_session::show_form(modal_form& form) {
    data_lock::released free_data_path(&main_.acquisition_lock);
    ui_.show_modal(form);
}

void acquisition_session::on_link(const std::function<void()>& task) {
    if (path_)
        path_->run(task);
    else
        task();
}

void acquisition_session::end_data_path() {
    if (!path_) return;
    try {
        path_->drain();
    } catch (const std::exception&) {
    }
    try {
        path_->run([this] { main_.reader->stop(); });
    } catch (const std::exception&) {
        // The acquisition ends whatever the port says.
    }
    try {
        path_->finish();
    } catch (const std::exception&) {
    }
    path_.reset();
}

void acquisition_session::save_from_data_path() {
    // Without a thread the tick saves, as it always did.
    if (!path_ || !path_->threaded() || !path_save_failure_.empty()) return;
    if (const std::string failed = append_unsaved(); !failed.empty()) {
        main_.data->cont_stream.close();
        path_save_failure_ = failed;
    }
}

void acquisition_session::take_uncorrected_records() {
    auto& data = *main_.data;
    data.do_water = false;
    data.do_temp = false;
    data.do_saln = false;
    data.do_scat = false;
    data.const_temp = 0.0;
    data.const_saln = 0.0;
    // The calibration temperature belongs to the meter, not to a correction:
    // a file saved without it could not be corrected later.
    data.factory_temp = main_.reader->dev.factory_temp;
    data.water_temp = 0.0;
    if (!data.records.shares_records_with(main_.reader->records))
        data.records.assign(main_.reader->records.begin(), main_.reader->records.end());
    data.record_checks.clear();
    for (std::size_t i = 0; i < main_.reader->records.size(); ++i)
        data.record_checks.push_back(main_.reader->records.check(i));
    data.take_meter_onboard_temperatures();
    // No second copy of a day of records: only the chlorophyll estimate
    // reads corrected copies, and the save that writes it makes its own.
    data.corrected_records.clear();
    auto& tab = main_.RealTime;
    tab.CB_Temp.Checked = tab.CB_Saln.Checked = tab.CB_Scat.Checked = false;
}

void acquisition_session::spool_received_bytes() {
    if (ui_.raw_spool_folder.empty()) return;
    auto& reader = *main_.reader;
    const std::string model = main_.data->kind == HYP_Data::flt_kind ? "flt" : "hyp";
    const std::string name = raw_spool_file_name(model, reader.dev.serial, window_.clock.now(), current_process_id());
    try {
        std::filesystem::create_directories(ui_.raw_spool_folder);
        reader.rx_bytes.keep_in_file((std::filesystem::path(ui_.raw_spool_folder) / name).string());
    } catch (const std::exception&) {
        // Without a spool the acquisition keeps its bytes in memory, as it
        // always could; only a crash would lose them.
    }
}

void acquisition_session::B_StopClick() {
    std::lock_guard hold(main_.acquisition_lock);
    if (path_) {
        end_data_path();
    } else {
        try {
            main_.reader->stop();
        } catch (const std::exception&) {
            // The acquisition ends whatever the port says.
        }
    }
    // No successor will come for the record still being collected.
    try {
        main_.reader->finish_input();
    } catch (const std::exception&) {
        // Bad bytes are the reader's to count.
    }
    if (refusing_) {
        // None of a refused meter's records may reach a plot or a file; its
        // bytes stay in the spool, which holds everything the port delivered.
        auto& records = main_.reader->records;
        while (records.size() > checked_records_) records.pop_back();
        mirror_reader_records();
        refusing_ = false;
    }

    auto& commands = main_.commands;
    commands[action_id::A_Stop].enabled = false;
    commands[action_id::A_Start].enabled = true;
    controls.Timer1_Enabled = false;
    controls.port_enabled = true;
    main_.PostProcess.B_LoadData_Enabled = true;
    commands[action_id::A_LoadCTD].enabled = true;
    main_.PostProcess.B_LoadWater_Enabled = true;
    main_.PostProcess.B_SavePost_Enabled = true;
    controls.B_Device_Enabled = true;
    controls.post_processing_tab_enabled = true;
    commands[action_id::A_SaveWCorrections].enabled = true;

    if (!acq_.live_save_name.empty()) {
        take_uncorrected_records();
        // The records decoded since the last tick, the final one among them,
        // belong in the file too, unless saving has already stopped and said
        // so: the records stay in memory for the save commands. A port that
        // went away closed the file holding everything received before the
        // gap; what a returning port brought was never checked.
        if (!acq_.save_problem.empty() || !path_save_failure_.empty()) {
            last_save_at_stop();
        } else if (const std::string failed = append_unsaved(); !failed.empty()) {
            acq_.save_problem = failed;
            last_save_at_stop();
        }
        main_.data->cont_stream.close();
        // Cut by the hour or the day, the chosen name is no file: the last
        // part is.
        const std::string last_file = main_.data->cont_file_path();
        main_.PostProcess.E_File.Text = last_file.empty() ? acq_.live_save_name : last_file;
    } else {
        mirror_reader_records();
        main_.PostProcess.E_File.Text = not_saved_file_text;
    }

    acq_.acq_state = acq_waiting;
    acq_.live_save_name.clear();
    acq_.resume_running = false;
    // The texts of the last records, those decoded by Stop among them.
    if (relay_) relay_->forward();
    relay_ = nullptr;
    // What the line cost stays in sight after Stop: the final count.
    const parent_reader& reader = *main_.reader;
    std::string losses;
    if (!reader.records.empty() || reader.lost_count > 0) reader.lost_text(losses);
    ui_.L_Progress.set_text(losses);

    main_.attach_frames(TF_Main::data_event::acquisition_stopped);
}

void acquisition_session::Timer1Timer() {
    std::lock_guard hold(main_.acquisition_lock);
    tick(window_.clock.now());
}

void acquisition_session::tick(std::time_t now) {
    // Between Stop and the next Start nothing runs, whoever calls.
    if (!path_) return;
    auto& data = *main_.data;
    auto& reader = *main_.reader;

    if (ui_.schedule && ui_.schedule->schedule_due()) {
        // The records of the tick that chose the file, or of the one that
        // took a returning port up again, are not appended before the next
        // tick; released first, they would never reach the file.
        const std::string unsaved = append_unsaved();
        scheduled_save(reader, data, *ui_.schedule, reader.dev.serial, window_.clock);
        // Whatever the store holds now arrived after the release.
        checked_records_ = 0;
        if (!unsaved.empty()) {
            saving_failed(now, unsaved);
            return;
        }
    }

    if (path_) path_->pump();
    if (relay_) relay_->forward();

    mirror_reader_records();
    if (!path_save_failure_.empty()) {
        saving_failed(now, std::exchange(path_save_failure_, {}));
        return;
    }

    const auto& tab = main_.RealTime;
    data.do_temp = tab.CB_Temp.Checked;
    data.do_saln = tab.CB_Saln.Checked;
    // A box that holds no whole number leaves its value in use; the
    // correction controls say so once records arrive.
    data.const_temp = box_number(tab.E_Temp).value_or(data.const_temp);
    data.const_saln = box_number(tab.E_Saln).value_or(data.const_saln);
    data.temp_source = 1;
    data.saln_source = 1;

    // Every box below is preceded by acq_on_hold: ticks that fire while it
    // is open must not act on the state again.
    int& state = acq_.acq_state;
    if (state == acq_port_gone) {
        port_gone_tick(now);
        return;
    }
    if ((state == acq_waiting || state == acq_verifying || state == acq_choose_file || state == acq_running) &&
        link_gone()) {
        port_went_away(now);
        return;
    }
    switch (state) {
        case acq_waiting:
            if (!reader.rx_bytes.empty()) {
                state = acq_verifying;
                acq_.last_data_time = now;
                return;
            }
            ui_.L_Progress.set_text(waiting_text);
            if (elapsed_since_last_data(now) > no_byte_timeout_s) {
                state = acq_on_hold;
                if (ask(std::string(no_byte_text) + "\n\nNothing has arrived from " + port_text_ + " yet.",
                        no_byte_title, ui::button::ok | ui::button::cancel) ==
                    ui::button::ok) {
                    // The new wait starts when the user answers, however
                    // long the box stayed open.
                    acq_.last_data_time = window_.clock.now();
                    state = acq_waiting;
                } else {
                    B_StopClick();
                }
            }
            return;

        case acq_on_hold:
            return;

        case acq_choose_file: {
            acq_.last_data_time = now;
            // The moment the file is named for, tied to the meter's clock so
            // that every record's time in UTC can be told from the file.
            if (!data.start && !data.records.empty())
                data.start = meter_clock_start{static_cast<std::int64_t>(now), data.records.back().time};
            // Ticks that fire while the dialog is open run normally.
            state = acq_running;
            window_.save_dialog.set_file_name(device_save_name());
            acq_.live_save_name.clear();
            std::string write_failure;
            window_.save_dialog.set_title(choose_file_title);
            const auto chosen = choose_file("save_data");
            window_.save_dialog.set_title("");
            if (chosen) {
                try {
                    data.cont_split = main_.split_continuous;
                    data.start_cont_saving(*chosen);
                    acq_.live_save_name = *chosen;
                    window_.caption.set_text(*chosen);
                    // What arrived while the dialog stood open is the file's
                    // now, not once the meter sends again.
                    write_failure = append_unsaved();
                } catch (const failure& e) {
                    if (data.cont_stream.is_open()) {
                        // Opened but refused the header (a full disk): the
                        // file is taken up again once it can be written.
                        acq_.live_save_name = *chosen;
                        window_.caption.set_text(*chosen);
                        write_failure = e.what();
                    } else {
                        // The acquisition is worth more than the file: it goes
                        // on without continuous saving.
                        ui_.L_SizeOfFile.set_text("");
                        ask(e.what(), cont_open_failed_title, ui::button::ok);
                    }
                }
            } else {
                ui_.L_SizeOfFile.set_text("");
                if (ui_.L_NotSaving) ui_.L_NotSaving->set_text_needing_action(not_saving_continuously_text());
            }
            main_.data->data_file = window_.save_dialog.file_name();
            if (!write_failure.empty()) saving_failed(now, write_failure);
            return;
        }

        case acq_verifying:
            // A port that came back may take its time; no question blocks
            // an unattended night.
            if (acq_.resume_running) show_disconnections(now);
            if (!acq_.resume_running && elapsed_since_last_data(now) > no_header_timeout_s) {
                state = acq_on_hold;
                if (ask(no_header_text, no_header_title, ui::button::ok | ui::button::cancel) ==
                    ui::button::ok) {
                    acq_.last_data_time = window_.clock.now();
                    state = acq_verifying;
                } else {
                    B_StopClick();
                    return;
                }
            }
            if (acq_.resume_running && elapsed_since_last_data(now) > silence_timeout_s) {
                // Back, but silent: the port is tried again as if it had gone.
                port_went_away(now);
                return;
            }
            if (reader.device_serial == -1) return;
            if (reader.device_num_wl != static_cast<std::int32_t>(reader.dev.a_wl.size())) {
                refuse_meter(wavelength_mismatch_text, wavelength_mismatch_title);
            } else if (reader.device_serial != reader.dev.serial) {
                refuse_meter("The serial number of the device, " + std::to_string(reader.device_serial) +
                                 ", does not match the serial number of the device file, " +
                                 std::to_string(reader.dev.serial),
                             serial_mismatch_title);
            } else if (acq_.resume_running) {
                resumed(now);
            } else {
                state = acq_choose_file;
            }
            return;

        case acq_stop_pending:
            B_StopClick();
            return;

        case acq_running:
            running_tick(now);
            return;

        default:
            acq_.last_data_time = now;
            state = acq_running;
            return;
    }
}

void acquisition_session::last_save_at_stop() {
    auto& data = *main_.data;
    const std::string path = acq_.live_save_name;
    std::string reason = acq_.save_problem.empty() ? path_save_failure_ : acq_.save_problem;
    try {
        data.resume_cont_saving(path);
        data.append_cont_saving();
        acq_.save_problem.clear();
        path_save_failure_.clear();
        if (ui_.L_NotSaving) ui_.L_NotSaving->set_text("");
        return;
    } catch (const failure& e) {
        reason = e.what();
    }
    data.cont_stream.close();
    // A failed write may have left part of a line; the file keeps whole
    // records only.
    const std::string file = data.cont_file_path();
    std::error_code error;
    if (!file.empty() && std::filesystem::is_regular_file(file, error) &&
        std::filesystem::file_size(file, error) > data.cont_saved_bytes)
        std::filesystem::resize_file(file, data.cont_saved_bytes, error);
    const std::size_t held = data.records.size();
    const std::size_t unsaved = held - std::min(held, data.cont_saved_count);
    if (ask(std::to_string(unsaved) + (unsaved == 1 ? " record exists" : " records exist") +
                " only in memory: continuous saving to " + path + " has stopped: " + reason +
                "\n\nSave all " + std::to_string(held) + " records of this acquisition to another file now?",
            not_saving_title, ui::button::yes | ui::button::no) != ui::button::yes)
        return;
    window_.save_dialog.set_file_name(device_save_name());
    try {
        if (const auto chosen = choose_file("save_data"))
            save_acquired(data, *chosen, [&data](const std::string& write_path) { data.write_raw_text(write_path); });
    } catch (const failure& e) {
        ask(e.what(), cont_open_failed_title, ui::button::ok);
    }
}

void acquisition_session::refuse_meter(const std::string& text, const std::string& title) {
    acq_.acq_state = acq_on_hold;
    refusing_ = true;
    ask(text, title, ui::button::ok);
    B_StopClick();
}

std::string acquisition_session::not_saving_continuously_text() const {
    const std::string& spool = main_.reader->rx_bytes.file_path();
    return "Not saving continuously: no file was chosen." +
           (spool.empty() ? std::string() : "  Every byte received is kept in " + spool + ".");
}

std::string acquisition_session::where_the_data_is() const {
    if (!acq_.live_save_name.empty())
        return "The records received until then are saved in " + acq_.live_save_name + ".";
    return "The records received until then are kept in memory only: save them with one of the Save commands.";
}

void acquisition_session::mirror_reader_records() {
    auto& data = *main_.data;
    const auto& reader = *main_.reader;
    // The decoder's checks are the data set's own list, records or not.
    if (data.record_checks.size() > reader.records.size()) data.record_checks.clear();
    for (std::size_t i = data.record_checks.size(); i < reader.records.size(); ++i)
        data.record_checks.push_back(reader.records.check(i));
    // The meter's own temperature of each record is its onboard one, live as
    // in a capture read afterwards.
    data.take_meter_onboard_temperatures();
    // Shared since Start: what the reader decoded is the data set's already.
    if (data.records.shares_records_with(reader.records)) return;
    // Between releases the reader's list only grows, and a release empties
    // both, so only what was decoded since the last tick is copied.
    if (data.records.size() > reader.records.size()) data.records.clear();
    for (std::size_t i = data.records.size(); i < reader.records.size(); ++i)
        data.records.push_back(reader.records[i]);
}

void acquisition_session::running_tick(std::time_t now) {
    auto& data = *main_.data;
    auto& reader = *main_.reader;
    if (data.records.empty()) return;

    const std::size_t count = reader.rx_bytes.size();
    if (count == acq_.last_byte_count) {
        if (elapsed_since_last_data(now) > silence_timeout_s) {
            // Unattended, a meter that lost its power or its cable behind a
            // powered adapter is a gap like a port pulled out.
            if (main_.menus.item("M_Reconnect").checked) {
                port_went_away(now);
                return;
            }
            acq_.acq_state = acq_on_hold;
            ask(std::string(silence_text) + "\n\nNo data from " + port_text_ + " for " +
                    std::to_string(silence_timeout_s) + " s: the acquisition stops.  " + where_the_data_is(),
                silence_title, ui::button::ok);
            // Stopping from inside the box's tick would close the port under
            // the ticks that ran while it was open; the next tick does it.
            acq_.acq_state = acq_stop_pending;
        }
        return;
    }

    acq_.last_byte_count = count;
    acq_.last_data_time = now;

    if (main_.menus.item("M_AutoTemp").checked && !reader.packets.empty()) {
        const double ext_temp = reader.packets.back().ext_temp;
        // The nine-channel meter has no external sensor.
        if (!std::isnan(ext_temp)) main_.RealTime.E_Temp.Text = general_text(ext_temp, 15);
    }

    for (auto* frame : main_.frames) frame->new_data();
    main_.apply_correction_controls();

    save_continuously(now);
}

void acquisition_session::save_continuously(std::time_t now) {
    const std::string& path = acq_.live_save_name;
    if (path.empty()) return;
    auto& data = *main_.data;
    if (!acq_.save_problem.empty()) {
        if (now < acq_.next_save_retry) return;
        acq_.next_save_retry = now + save_retry_interval_s;
        try {
            data.resume_cont_saving(path);
        } catch (const failure&) {
            return;
        }
    }
    try {
        data.append_cont_saving();
    } catch (const failure& e) {
        saving_failed(now, e.what());
        return;
    }
    // Cut by the hour or the day, the file of the latest records; none
    // before the first record.
    const std::string file = data.cont_file_path();
    std::error_code error;
    const auto size = file.empty() ? 0 : std::filesystem::file_size(file, error);
    // Writes to a file whose folder was removed (a USB stick pulled) still
    // succeed, into a file nobody can reach any more.
    if (!file.empty() && error && !std::filesystem::exists(file, error)) {
        saving_failed(now, file + " no longer exists.");
        return;
    }
    if (!file.empty() && !error) ui_.L_SizeOfFile.set_text(file_size_text(size));
    if (!acq_.save_problem.empty()) {
        acq_.save_problem.clear();
        if (ui_.L_NotSaving) ui_.L_NotSaving->set_text("");
    }
}

std::string acquisition_session::append_unsaved() {
    auto& data = *main_.data;
    if (acq_.live_save_name.empty() || !acq_.save_problem.empty() || !data.cont_saving_ready()) return {};
    try {
        data.append_cont_saving();
    } catch (const failure& e) {
        return e.what();
    }
    return {};
}

void acquisition_session::saving_failed(std::time_t now, const std::string& reason) {
    main_.data->cont_stream.close();
    const bool first = acq_.save_problem.empty();
    acq_.save_problem = reason;
    acq_.next_save_retry = now + save_retry_interval_s;
    if (ui_.L_NotSaving) ui_.L_NotSaving->set_text_needing_action("Not saving: " + reason);
    if (!first) return;
    // The box is the tick's last step: the ticks that run while it is open
    // go on acquiring, and one of them may already have saved again.
    ask("Continuous saving to " + acq_.live_save_name + " has stopped: " + reason +
                                   "\n\nThe acquisition goes on and keeps every record in memory; saving takes up "
                                   "again by itself as soon as the file can be written.",
                               not_saving_title, ui::button::ok);
}

bool acquisition_session::link_gone() const {
    const auto& link = main_.reader->serial_port;
    return link && link->gone();
}

void acquisition_session::port_went_away(std::time_t now) {
    auto& data = *main_.data;
    int& state = acq_.acq_state;
    // What arrived before the port went is saved, and the file left whole.
    // The record being collected ends here: bytes after the gap are not its
    // rest.
    if (path_) {
        try {
            path_->drain();
        } catch (const std::exception&) {
        }
    }
    try {
        main_.reader->finish_input();
    } catch (const std::exception&) {
        // Bad bytes are the reader's to count.
    }
    mirror_reader_records();
    // What the reader said of the last bytes is shown now, not over the
    // text below at the next tick.
    if (relay_) relay_->forward();
    const std::string save_failure = append_unsaved();
    data.cont_stream.close();
    try {
        on_link([this] { main_.reader->stop(); });
    } catch (const std::exception&) {
        // The port is gone already.
    }

    if (!main_.menus.item("M_Reconnect").checked) {
        state = acq_on_hold;
        ask("The meter's port " + port_text_ + " went away (unplugged, or switched off).\n\nThe acquisition "
                "stops.  " + where_the_data_is() + "\n\nWith Options > Reconnect automatically, Brinmar waits "
                "for the port to come back instead.",
            port_gone_title, ui::button::ok);
        state = acq_stop_pending;
        return;
    }

    // A port that goes again before its records were checked is the same gap.
    if (!acq_.resume_running) {
        ++acq_.disconnections;
        acq_.gone_since = now;
        acq_.resume_running = state == acq_running;
    }
    state = acq_port_gone;
    acq_.next_reconnect = now + reconnect_interval_s;
    // Nobody may be at the desk: the text must catch the eye of whoever
    // passes, for as long as the port stays away.
    ui_.L_Progress.set_text_needing_action("Port gone since " + clock_text(window_.clock.local_time(acq_.gone_since)) +
                                           ", retrying");
    show_disconnections(now);
    if (!save_failure.empty()) saving_failed(now, save_failure);
}

void acquisition_session::port_gone_tick(std::time_t now) {
    show_disconnections(now);
    if (now < acq_.next_reconnect) return;
    acq_.next_reconnect = now + reconnect_interval_s;
    try {
        on_link([this] { main_.reader->reopen(); });
    } catch (const std::exception&) {
        return;
    }
    acq_.last_data_time = now;
    // The port is back: nothing more to act on. Whether the meter on it is
    // the one that went, its records tell.
    ui_.L_Progress.set_text("");
    if (acq_.resume_running) {
        // The returning meter's records are checked as at Start.
        checked_records_ = main_.reader->records.size();
        acq_.acq_state = acq_verifying;
        return;
    }
    // Gone before the meter was checked: the checks start over as at Start.
    acq_.gap_seconds += now - acq_.gone_since;
    acq_.acq_state = acq_waiting;
}

void acquisition_session::resumed(std::time_t now) {
    acq_.acq_state = acq_running;
    acq_.resume_running = false;
    acq_.gap_seconds += now - acq_.gone_since;
    acq_.last_data_time = now;
    ui_.L_Progress.set_text("");
    show_disconnections(now);
    if (acq_.live_save_name.empty() || !acq_.save_problem.empty()) return;
    try {
        main_.data->resume_cont_saving(acq_.live_save_name);
    } catch (const failure& e) {
        saving_failed(now, e.what());
    }
}

void acquisition_session::show_disconnections(std::time_t now) {
    if (!ui_.L_Disconnections) return;
    std::time_t seconds = acq_.gap_seconds;
    if (acq_.acq_state == acq_port_gone || acq_.resume_running) seconds += now - acq_.gone_since;
    ui_.L_Disconnections->set_text(std::to_string(acq_.disconnections) +
                                   (acq_.disconnections == 1 ? " disconnection, " : " disconnections, ") +
                                   std::to_string(seconds) + " s without data");
}

void acquisition_session::offer_interrupted_captures() {
    if (ui_.raw_spool_folder.empty()) return;
    for (const raw_spool_file& spool : interrupted_raw_spools(ui_.raw_spool_folder)) {
        const std::string what = "An acquisition (" + spool.model + " " + std::to_string(spool.serial) +
                                 ", started " + spool.started + ") was interrupted.  Its raw capture of " +
                                 std::to_string(spool.bytes) + " bytes is kept in " + spool.path +
                                 ".\n\nYes: recover it into a data file.\nNo: delete it.\nCancel: keep it "
                                 "for the next start.";
        const ui::answer answer = ask(what, interrupted_title,
                                                             ui::button::yes | ui::button::no | ui::button::cancel);
        std::error_code ignored;
        if (answer == ui::button::no) {
            std::filesystem::remove(spool.path, ignored);
            continue;
        }
        if (answer != ui::button::yes) continue;
        try {
            auto recovered = main_.new_data_set();
            import_raw_capture(main_.RealTime.E_Device.Text, spool.path, *recovered);
            window_.save_dialog.set_file_name(spool.model + "_" + std::to_string(spool.serial) + "_" + spool.started +
                                              ".dat");
            const auto chosen = choose_file();
            if (!chosen) continue;
            save_acquired(*recovered, *chosen,
                          [&recovered](const std::string& write_path) { recovered->write_raw_text(write_path); },
                          spool.path);
        } catch (const failure& e) {
            ask(e.what(), interrupted_title, ui::button::ok);
            continue;
        }
        if (ask("Recovered.  Delete the raw capture " + spool.path + "?", interrupted_title,
                                       ui::button::yes | ui::button::no) == ui::button::yes)
            std::filesystem::remove(spool.path, ignored);
    }
}

void acquisition_session::save_acquired(HYP_Data& data, const std::string& path,
                                        const std::function<void(const std::string&)>& writer, const std::string& also) {
    // Cut by the hour or the day, the file being written is not the chosen
    // name; uncut, it is, and is named twice to no harm.
    const std::string writing = acq_.live_save_name.empty() ? std::string() : main_.data->cont_file_path();
    save_file(data, path,
              {acq_.live_save_name, main_.reader ? main_.reader->rx_bytes.file_path() : std::string(),
               main_.RealTime.E_Device.Text, also, writing},
              writer);
}

void acquisition_session::A_SaveBinaryClick() {
    std::lock_guard hold(main_.acquisition_lock);
    if (main_.reader->records.empty()) return;
    std::string name = main_.data->data_file;
    name = (name.size() >= 3 ? name.substr(0, name.size() - 3) : std::string()) + "bin";
    window_.save_dialog.set_file_name(name);
    if (const auto chosen = choose_file("save_binary"))
        save_acquired(*main_.data, *chosen, [this](const std::string& write_path) { main_.reader->save_raw(write_path); });
}

void acquisition_session::A_SaveFromDeviceExecute() {
    std::lock_guard hold(main_.acquisition_lock);
    auto& data = *main_.data;
    window_.save_dialog.set_file_name(device_save_name());

    if (main_.commands[action_id::A_Start].enabled) {
        if (const auto chosen = choose_file("save_data"))
            save_acquired(data, *chosen, [&data](const std::string& write_path) { data.write_raw_text(write_path); });
        return;
    }

    if (!acq_.live_save_name.empty()) {
        if (ask(still_collecting_text, still_collecting_title,
                                       ui::button::ok | ui::button::cancel) != ui::button::ok)
            return;
        if (const auto chosen = choose_file("save_data")) {
            save_acquired(data, *chosen, [&data](const std::string& write_path) { data.write_raw_text(write_path); });
            window_.caption.set_text(*chosen);
        }
        return;
    }

    cont_saving.begin_showing();
    show_form(cont_saving);
    const bool keep_saving = chooses_continuous_saving(cont_saving.ModalResult());
    const auto chosen = choose_file("save_data");
    if (!chosen) return;
    if (keep_saving) {
        data.cont_split = main_.split_continuous;
        data.start_cont_saving(*chosen);
        data.append_cont_saving();
        // Only now: a file that failed to open must not be appended to.
        acq_.live_save_name = *chosen;
    } else {
        save_acquired(data, *chosen, [&data](const std::string& write_path) { data.write_raw_text(write_path); });
    }
    window_.caption.set_text(*chosen);
}

void acquisition_session::A_SaveWCorrectionsExecute() {
    std::lock_guard hold(main_.acquisition_lock);
    auto& data = *main_.data;
    const auto& tab = main_.RealTime;
    const std::string& file = data.data_file;
    window_.save_dialog.set_file_name((file.size() >= 4 ? file.substr(0, file.size() - 4) : std::string()) +
                                      "_previewcorrected.dat");
    const auto chosen = choose_file("save_processed");
    if (!chosen) return;
    // Refused before anything changes: the file's header would name a value
    // nobody typed.
    const double temperature = required_box_number(tab.E_Temp, temperature_box_name);
    const double salinity = required_box_number(tab.E_Saln, salinity_box_name);
    const double reference_nm = required_box_number(tab.E_ScatWL, scattering_wl_box_name);

    data.do_scat = false;
    data.do_saln = false;
    data.do_temp = false;
    if (tab.PD_Scattering.ItemIndex != 0) data.scat_label_baseline = true;
    data.const_temp = temperature;
    data.const_saln = salinity;
    data.set_scat_ref(reference_nm);
    data.temp_source = 1;
    data.saln_source = 1;
    data.do_scat = tab.CB_Scat.Checked;
    data.do_saln = tab.CB_Saln.Checked;
    data.do_temp = tab.CB_Temp.Checked;
    save_acquired(data, *chosen, [&data](const std::string& path) { data.save_processed(path, true, false); });
}

void acquisition_session::B_SaveRawClick() {
    std::lock_guard hold(main_.acquisition_lock);
    if (main_.reader->records.empty()) return;
    const auto chosen = choose_file("save_data");
    if (!chosen) return;
    take_uncorrected_records();
    HYP_Data& data = *main_.data;
    save_acquired(data, *chosen, [&data](const std::string& write_path) { data.write_raw_text(write_path); });
}

void acquisition_session::E_ScatWLEnter() {
    std::lock_guard hold(main_.acquisition_lock);
    if (!main_.have_data) return;
    main_.data->set_scat_ref(required_box_number(main_.RealTime.E_ScatWL, scattering_wl_box_name));
    main_.apply_correction_controls();
}

void acquisition_session::UD_ScatWLClick(bool up) {
    std::lock_guard hold(main_.acquisition_lock);
    if (!main_.have_data) return;
    const auto& data = *main_.data;
    int index = data.scat_ref_a;
    if (up && index + 1 < static_cast<int>(data.a_wl.size())) ++index;
    if (!up && index > 0) --index;
    if (index < 0 || index >= static_cast<int>(data.a_wl.size())) return;
    main_.RealTime.E_ScatWL.Text = shortest_text(data.a_wl[static_cast<std::size_t>(index)]);
    main_.apply_correction_controls();
}

}  // namespace brinmar
