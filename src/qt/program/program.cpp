/*
 * Builds every window, model and toolkit adapter of the program, wires them together and runs the
 * event loop. The constructor makes frames, dialogs, the acquisition session and the
 * post-processing commands in dependency order, and pairs each modal model with its window. show()
 * offers interrupted captures and open() loads a file. Once handle_termination_signals() has been
 * called, a signal rejects open modal dialogs and leaves the loop with 128 plus the signal number,
 * and run() then ends the acquisition unattended.
 */
#include "qt/program/program.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "qt/adapters/serial.h"
#include "qt/program/termination_signals.h"
#include "app/raw_spool.h"
#include "qt/windows/dialogs/about_window.h"
#include "qt/windows/dialogs/netcdf_start_window.h"
#include "qt/windows/dialogs/continue_saving_window.h"
#include "qt/windows/dialogs/ctd_column_chooser_window.h"
#include "qt/windows/dialogs/factory_calibration_window.h"
#include "qt/windows/dialogs/make_water_window.h"
#include "qt/windows/dialogs/scattering_help_window.h"
#include "qt/windows/dialogs/schedule_window.h"
#include "qt/windows/dialogs/time_shift_window.h"
#include "qt/windows/main_window/acquisition_tab.h"
#include "qt/windows/main_window/status_labels.h"
#include "qt/adapters/qt_text.h"
#include "qt/windows/views/data_view.h"
#include "qt/windows/views/wavelength_plot_view.h"
#include "qt/windows/views/time_view.h"
#include "qt/windows/views/view_windows.h"

namespace brinmar::qt {

namespace {

// The raw spool's folder, where an older Brinmar's spools (beside the
// settings) are moved on the first start.
std::string spool_folder(const qt_settings_store& store) {
    const std::string beside = to_std_string(QFileInfo(store.path()).absolutePath());
    // When the settings path comes from its environment variable the run counts as named; old
    // spools beside the settings are moved only for unnamed runs.
    const bool named = !qEnvironmentVariable(qt_settings_store::path_variable).isEmpty();
    const std::string folder = raw_spool_folder_for(beside, named, to_std_string(qEnvironmentVariable("XDG_STATE_HOME")),
                                                    to_std_string(QDir::homePath()));
    if (!named) move_raw_spools(beside + "/spool", folder);
    return folder;
}

}  // namespace

// When the options supply a clock, it replaces the system clock here and for the schedule, so the
// program reads one time source.
program::program(const program_options& options)
    : progress_(&form_, [this] { return !form_.Timer1->isActive(); }),
      main_({boxes_, open_dialog_, save_dialog_, settings_, options.clock ? *options.clock : clock_, failures_,
             form_.caption_sink(), form_.status_line_sink(), form_.clock_sink(), &progress_}),
      fac_cal_temp_(label_sink::on_label(*form_.RealTime->L_FacCalTemp)),
      size_of_file_(label_sink::on_label(*form_.RealTime->L_SizeOfFile)),
      progress_label_(label_sink::on_status_label(*form_.RealTime->L_Progress, *form_.RealTime->L_ProgressSign)),
      disconnections_(label_sink::on_label(*form_.RealTime->L_Disconnections)),
      not_saving_(label_sink::on_status_label(*form_.RealTime->L_NotSaving, *form_.RealTime->L_NotSavingSign)) {
    // Every view gets this runner, so its handlers go through form_.run like the program's own
    // open().
    const handler_runner run = [this](const std::function<void()>& handler) { form_.run(handler); };
    // Commands and ticks hold the data lock; no box or dialog they open keeps
    // it while it waits for a person.
    data_lock* const data = &main_.acquisition_lock;
    boxes_.release_while_open(data);
    failures_.release_while_open(data);
    modal_.release_while_open(data);
    folder_chooser_.release_while_open(data);
    for (auto* dialog : {&save_dialog_, &selected_data_save_dialog_, &image_save_dialog_})
        dialog->release_while_open(data);
    open_dialog_.release_while_open(data);
    for (ui::file_dialog* dialog : {static_cast<ui::file_dialog*>(&open_dialog_), static_cast<ui::file_dialog*>(&save_dialog_),
                                    static_cast<ui::file_dialog*>(&selected_data_save_dialog_),
                                    static_cast<ui::file_dialog*>(&image_save_dialog_)})
        dialog->remember_folders_in(&settings_);

    // The built-in frames, in the order the main window registers them.
    spectral_ = new wavelength_plot_view(run);
    time_ = new time_view(main_, run);
    data_ = std::make_unique<data_view>(data_view_toolkit{selected_data_save_dialog_, boxes_, modal_, make_water_,
                                                          main_.PostProcess.PD_Scattering, main_.PostProcess.E_ScatWL},
                                        run);
    form_.place_upper_frame(spectral_);
    form_.place_lower_frame(time_);
    selected_data_ = std::make_unique<TF_FData>(*data_);
    // FormActivate gets the three built-in frames; the object names set after it come from each
    // view's name(), so the frames can be found by those names.
    main_.FormActivate(*spectral_, *time_, *data_);
    spectral_->setObjectName(to_qstring(spectral_->name()));
    time_->setObjectName(to_qstring(time_->name()));
    main_.keep_selected_data_window(*selected_data_);

    // chooser_ and schedule_ must exist before the session, which is given schedule_.get(), and
    // before post_, which takes *chooser_.
    chooser_ = std::make_unique<TF_LoadCTD>(*main_.settings, settings_, boxes_);
    schedule_ = std::make_unique<TF_Schedule>(options.clock ? *options.clock : clock_, boxes_, folder_chooser_, settings_,
                                              *main_.settings);
    // Unless the options supply one, the link factory makes a Serial; spool_folder may move old
    // spools here.
    session_ = std::make_unique<acquisition_session>(
        main_, acquisition_toolkit{fac_cal_temp_, size_of_file_, progress_label_,
                                   options.make_link ? options.make_link
                                                     : serial_link_factory([] { return std::make_unique<Serial>(); }),
                                   [this](modal_form& form) { modal_.run_modal(form); },
                                   [this] {
                                       auto& tab = *form_.RealTime;
                                       return std::make_unique<status_labels>(progress_label_, *tab.L_InternalTemp,
                                                                              *tab.L_ExternalTemp, *tab.L_Serial,
                                                                              *tab.L_TimeStamp);
                                   },
                                   schedule_.get(),
                                   spool_folder(store_),
                                   &disconnections_, &not_saving_, options.data_path_thread});
    post_ = std::make_unique<post_processing_commands>(main_, *chooser_, modal_);
    // main_.hold needs both the session and the post-processing commands, so they are made before
    // it.
    main_.hold(*session_, *post_);

    windows_ = std::make_unique<view_windows>(main_, run);
    // Image export and window memory are set before main_ makes its plot frames with windows_.
    windows_->set_image_export(&image_export_);
    windows_->set_window_memory(&layout_);
    main_.make_plot_frames_with(*windows_);

    chooser_window_ = std::make_unique<ctd_column_chooser_window>(*chooser_, &form_);
    make_water_window_ = std::make_unique<make_water_window>(make_water_, &form_);
    // Every plot the program shows, the make-water window's included, can be saved as an image
    // through image_export_.
    for (qt_plot* plot : {&spectral_->plot(), &time_->plot(), &data_->plot(), make_water_window_->plot})
        image_export_.serve(*plot);
    factory_calibration_window_ = std::make_unique<factory_calibration_window>(session_->fac_cal_query, &form_);
    continue_saving_window_ = std::make_unique<continue_saving_window>(session_->cont_saving, &form_);
    about_window_ = std::make_unique<about_window>(about_, &form_);
    netcdf_start_window_ = std::make_unique<netcdf_start_window>(post_->start_query, &form_);
    // Pairing each model with its window lets modal_.run_modal(model) show that window; the about
    // command below relies on the pairing for about_.
    modal_.register_window(*chooser_, *chooser_window_);
    modal_.register_window(make_water_, *make_water_window_);
    modal_.register_window(session_->fac_cal_query, *factory_calibration_window_);
    modal_.register_window(session_->cont_saving, *continue_saving_window_);
    modal_.register_window(about_, *about_window_);
    modal_.register_window(post_->start_query, *netcdf_start_window_);

    schedule_window_ = std::make_unique<schedule_window>(*schedule_, failures_, &form_);
    scattering_help_ = std::make_unique<scattering_help_window>();
    // The scattering help window is watched on its own; the main form and its two splitters are
    // watched last, at the end of the constructor.
    layout_.watch(*scattering_help_);
    time_shift_ = std::make_unique<time_shift_window>();

    // The commands whose windows only the toolkit can show.
    main_.menus.item("AboutBrinmar1").handler = [this] {
        // The about box is readied before modal_ shows its registered window and waits.
        about_.begin_showing();
        modal_.run_modal(about_);
    };
    // raise and activateWindow bring an already open window to the front; the same lambda also
    // goes to form_.bind.
    const auto show_scattering_help = [this] {
        scattering_help_->show();
        scattering_help_->raise();
        scattering_help_->activateWindow();
    };
    main_.menus.item("M_ScatteringHelp").handler = show_scattering_help;
    main_.commands[action_id::A_SetSchedule].handler = [this] {
        schedule_window_->show();
        schedule_window_->raise();
        schedule_window_->activateWindow();
    };

    // A --devfile path goes into the device field first, so that choose_port or
    // remember_port_and_device runs with it in place.
    if (options.devfile) main_.RealTime.E_Device.Text = *options.devfile;
    // A --port choice wins; with only --devfile, the port and device are remembered as they stand.
    if (options.port) {
        main_.run_handler([this, &options] { main_.choose_port(*options.port); });
    } else if (options.devfile) {
        main_.run_handler([this] { main_.remember_port_and_device(); });
    }

    form_.on_time_lag = [this] {
        if (post_->last_lag) time_shift_->show_lag(*post_->last_lag);
    };
    form_.bind(main_, [this] { after_each_call(); }, show_scattering_help);
    layout_.watch(form_, {form_.Splitter1, form_.Splitter2});
}

// The destructor body runs before any member is destroyed, so every watched window still exists
// when its layout is written.
program::~program() { layout_.keep_all(); }

void program::show() {
    form_.show();
    // A capture a crash left behind is offered before anything else.
    main_.run_handler([this] { session_->offer_interrupted_captures(); });
    // Draws every window once, so the first view matches the model before the event loop starts.
    after_each_call();
}

void program::open(const std::string& path) {
    form_.run([this, &path] { post_->open_file(path); });
}

void program::handle_termination_signals() {
    // The callback captures this; as a member, signals_ is destroyed with the program.
    signals_ = std::make_unique<termination_signals>([this](int signal_number) { end_on_signal(signal_number); });
}

void program::end_on_signal(int signal_number) {
    // Only the first signal counts: SIGINT (2) gives 130, SIGTERM (15) gives 143, and later calls
    // return at once.
    if (signal_status_) return;
    signal_status_ = 128 + signal_number;
    // The command that opened a box goes on as if it had been closed
    // unanswered; a box it opens next returns at once, since no event loop
    // runs after exit().
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog == nullptr || !dialog->isVisible() || !dialog->isModal()) continue;
        // reject() may destroy the dialog, so the QPointer tells whether hide() can still be
        // called.
        const QPointer<QDialog> still_there(dialog);
        dialog->reject();
        if (still_there) still_there->hide();  // one whose form would not let it close
    }
    QCoreApplication::exit(*signal_status_);
}

int program::run() {
    // A signal during start-up (a box of show() or open() open) leaves no
    // loop to run.
    if (!signal_status_) {
        const int status = QApplication::exec();
        // A signal during exec() sets signal_status_, so this second check tells a normal end from
        // one by signal.
        if (!signal_status_) return status;
    }
    session_->end_unattended();
    return *signal_status_;
}

void program::after_each_call() {
    // Progress is finished before the windows are redrawn, so each call's progress display ends
    // first.
    progress_.finish();
    // An estimate forgotten (another file opened) is no longer shown.
    if (!post_->last_lag && time_shift_->isVisible()) time_shift_->hide();
    // The view windows and the schedule dialog then read the model's state again.
    windows_->sync(main_);
    schedule_window_->sync();
}

}  // namespace brinmar::qt
