#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>
#include <optional>

#include "app/about_box.h"
#include "app/acquisition_session.h"
#include "app/ctd_column_chooser.h"
#include "app/main_window.h"
#include "app/session_settings_store.h"
#include "app/post_processing_commands.h"
#include "app/schedule.h"
#include "qt/adapters/label_sink.h"
#include "qt/windows/main_window/main_form.h"
#include "qt/program/program_options.h"
#include "qt/adapters/qt_failure_report.h"
#include "qt/adapters/qt_file_dialogs.h"
#include "qt/adapters/qt_message_boxes.h"
#include "qt/adapters/qt_modal_host.h"
#include "qt/adapters/qt_progress_report.h"
#include "qt/adapters/qt_settings_store.h"
#include "qt/adapters/system_clock.h"
#include "qt/windows/views/plot_image_export.h"
#include "qt/adapters/window_memory.h"
#include "views/make_water_dialog.h"
#include "views/selected_data_window.h"

namespace brinmar::qt {

class about_window;
class continue_saving_window;
class ctd_column_chooser_window;
class data_view;
class factory_calibration_window;
class make_water_window;
class netcdf_start_window;
class scattering_help_window;
class schedule_window;
class wavelength_plot_view;
class time_shift_window;
class termination_signals;
class time_view;
class view_windows;

// The whole program: every window and model, made in the order the program
// starts them and wired to each other. main() makes one and runs the event
// loop; tests make one on the offscreen platform.
class program {
public:
    explicit program(const program_options& options = {});
    ~program();
    program(const program&) = delete;
    program& operator=(const program&) = delete;

    void show();

    // Opens a data file, processed file, NetCDF file or raw capture on the
    // post-processing tab, as the open commands do once a file is chosen.
    void open(const std::string& path);

    // From now on SIGINT, SIGTERM and SIGHUP end the program through
    // end_on_signal (see termination_signals).
    void handle_termination_signals();
    // A signal told the program to end, and nobody is there to answer: every
    // box and dialog open closes unanswered and every event loop is left, so
    // that run() returns. Calls after the first change nothing.
    void end_on_signal(int signal_number);
    // Runs the event loop until the program ends, and returns its exit
    // status. After a signal the acquisition ends as at Exit, without a
    // question (what the port delivered reaches the record store and the
    // continuous file, which closes whole; see
    // acquisition_session::end_unattended), and the status is 128 + the
    // signal's number.
    int run();

    main_form& form() { return form_; }
    TF_Main& main() { return main_; }
    acquisition_session& session() { return *session_; }
    post_processing_commands& post_processing() { return *post_; }
    view_windows& windows() { return *windows_; }
    TF_FData& selected_data() { return *selected_data_; }
    wavelength_plot_view& spectral() { return *spectral_; }
    time_view& time_series() { return *time_; }
    TF_Schedule& schedule() { return *schedule_; }
    schedule_window& schedule_dialog() { return *schedule_window_; }
    scattering_help_window& scattering_help() { return *scattering_help_; }

private:
    // Draws every window after a call on the model.
    void after_each_call();

    main_form form_;
    qt_message_boxes boxes_{&form_};
    qt_open_file_dialog open_dialog_{&form_};
    qt_save_file_dialog save_dialog_{&form_};
    qt_save_file_dialog selected_data_save_dialog_{&form_};
    qt_save_file_dialog image_save_dialog_{&form_};
    qt_folder_chooser folder_chooser_{&form_};
    qt_settings_store store_;
    // What every part reads and writes: one message when the file cannot be
    // written, then the session's own values.
    session_settings_store settings_{store_, boxes_, [this] {
        return std::pair{store_.location(), store_.write_failure_reason()};
    }};
    window_memory layout_{settings_};
    system_clock clock_;
    qt_failure_report failures_{&form_};
    qt_progress_report progress_;
    qt_modal_host modal_{failures_};
    plot_image_export image_export_{image_save_dialog_, failures_};
    TF_Main main_;

    TF_MakeWater make_water_{boxes_};
    TAboutBox1 about_;
    // Owned by the main form's graph panels.
    wavelength_plot_view* spectral_ = nullptr;
    time_view* time_ = nullptr;
    std::unique_ptr<data_view> data_;
    std::unique_ptr<TF_FData> selected_data_;
    std::unique_ptr<view_windows> windows_;

    std::unique_ptr<TF_LoadCTD> chooser_;
    std::unique_ptr<TF_Schedule> schedule_;
    label_sink fac_cal_temp_;
    label_sink size_of_file_;
    label_sink progress_label_;
    label_sink disconnections_;
    label_sink not_saving_;
    std::unique_ptr<acquisition_session> session_;
    std::unique_ptr<post_processing_commands> post_;

    std::unique_ptr<ctd_column_chooser_window> chooser_window_;
    std::unique_ptr<make_water_window> make_water_window_;
    std::unique_ptr<factory_calibration_window> factory_calibration_window_;
    std::unique_ptr<continue_saving_window> continue_saving_window_;
    std::unique_ptr<about_window> about_window_;
    std::unique_ptr<netcdf_start_window> netcdf_start_window_;
    std::unique_ptr<schedule_window> schedule_window_;
    std::unique_ptr<scattering_help_window> scattering_help_;
    std::unique_ptr<time_shift_window> time_shift_;

    std::unique_ptr<termination_signals> signals_;
    std::optional<int> signal_status_;
};

}  // namespace brinmar::qt
