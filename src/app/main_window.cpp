/*
 * Drives the main window. The first activation makes the settings, reader and a new data set,
 * loads the settings and fills the controls from them; later clicks write choices back to the
 * settings or the settings store. Commands and menu items run through run_handler, which holds
 * acquisition_lock while the handler runs and reports any exception. attach_frames hands the
 * current data set to every registered frame, and apply_correction_controls copies the active
 * tab's boxes and lists into that data set. Acquisition and post-processing commands come from the
 * parts given to hold; plot commands come from make_plot_frames_with.
 */
#include "app/main_window.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cassert>
#include <charconv>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>
#include <iterator>

#include "app/acquisition_session.h"
#include "app/post_processing_commands.h"
#include "app/time_text.h"
#include "instrument/flt_reader.h"
#include "instrument/failure.h"
#include "instrument/number_text.h"
#include "views/selected_data_window.h"

namespace brinmar {

namespace {

// Pairs of a shown name and a pattern, each part separated by '|'. B_DeviceClick sets this filter
// only for the device choice.
constexpr const char* device_file_filter = "Device Files (*.dev)|*.DEV|All Files|*.*";
// Bounds for the port number. The stored port is clamped into them on load and by UD_PortClick,
// and choose_port treats a number outside them as a port name.
constexpr int port_min = 0;
constexpr int port_max = 100;


// Item 0 of both method lists is "Proportional Correction" (method 2),
// item 1 "Baseline Correction" (1), item 2 "Percentage of b" (3), item 3
// "Röttgers et al. 2013" (4); anything else keeps the data set's method.
std::optional<int> scat_method_of(const list_box& list) {
    // Example: ItemIndex 3 gives method 4, while -1 (nothing chosen) gives nullopt and the caller
    // keeps scat_method.
    switch (list.ItemIndex) {
        case 0: return 2;
        case 1: return 1;
        case 2: return 3;
        case 3: return 4;
        default: return std::nullopt;
    }
}

// "CTD Not Loaded" (or "CTD File" before a merge) cannot stay selected: the
// list falls back to "Constant" and its value box reappears. An index the
// list holds no item for is no choice: a source is never chosen by text
// that is not on the list.
std::optional<int> source_of(list_box& list, edit_box& value_box, bool ctd_merged, std::optional<int> item2_source) {
    // An index with no item throws instead of choosing a source, so apply_correction_controls
    // stops before the remaining controls are read.
    if (list.ItemIndex < 0 || static_cast<std::size_t>(list.ItemIndex) >= list.Items.size()) throw failure("my lunch");
    switch (list.ItemIndex) {
        case 0: return 1;
        // The second item stands only once CTD data is merged. Otherwise the list is put back on
        // its first item, the constant's box is shown again and the constant source 1 is returned.
        case 1:
            if (ctd_merged) return 2;
            list.ItemIndex = 0;
            value_box.Visible = true;
            return 1;
        // Temperature passes 3 for its third item. Salinity passes nullopt, so a third salinity
        // item leaves the data set's source as it was.
        case 2: return item2_source;
        default: throw failure("my lunch");
    }
}

}  // namespace

// Trims C white space from both ends and asks whole_number for the rest, so "2l" gives nullopt
// rather than 2.
std::optional<double> box_number(const edit_box& box) {
    std::string_view text = box.Text;
    while (!text.empty() && is_c_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_c_space(text.back())) text.remove_suffix(1);
    return whole_number(text);
}

// Unlike the callers of box_number that keep the value in use, this throws a failure whose text
// names the box and quotes what it holds.
double required_box_number(const edit_box& box, const std::string& name) {
    const auto value = box_number(box);
    if (!value) throw failure(not_a_number_text(name, box.Text));
    return *value;
}

// Only menu items with their own handlers are bound here. Commands get their handlers from
// make_plot_frames_with and hold, and run_handler treats a command still without one as done.
TF_Main::TF_Main(main_window_toolkit toolkit) : ui_(toolkit) {
    ui_.caption.set_text("Brinmar");
    menus.item("M_Exit").handler = [this] { M_ExitClick(); };
    menus.item("M_WaterCorrections").handler = [this] { M_WaterCorrectionsClick(); };
    menus.item("M_AutoTemp").handler = [this] { M_AutoTempClick(); };
    menus.item("M_Reconnect").handler = [this] { M_ReconnectClick(); };
    menus.item("M_Sealook").handler = [this] { M_SealookClick(); };
    menus.item("M_ClockTime").handler = [this] { M_ClockTimeClick(); };
    menus.item("M_MeterTemperatures").handler = [this] { M_MeterTemperaturesClick(); };
    menus.item("M_SplitNever").handler = [this] { choose_continuous_split(continuous_split::never); };
    menus.item("M_SplitHourly").handler = [this] { choose_continuous_split(continuous_split::hourly); };
    menus.item("M_SplitDaily").handler = [this] { choose_continuous_split(continuous_split::daily); };
}

void TF_Main::FormActivate(TFr_ParentFrame& spectral, TFr_ParentFrame& time_series,
                           TFr_ParentFrame& selected_data) {
    if (!first_activation_) return;
    first_activation_ = false;

    // Settings, reader and data set exist before the load, and the lists get their defaults before
    // any stored choice replaces them.
    settings = std::make_unique<reg>();
    reader = std::make_unique<parent_reader>();
    data = new_data_set();
    have_data = false;
    ctd_file_loaded = false;

    RealTime.PD_Scattering.ItemIndex = 1;
    PostProcess.PD_TempSource.ItemIndex = 0;
    PostProcess.PD_SalnSource.ItemIndex = 0;

    settings->load(ui_.store);

    // A stored tab that no longer exists leaves the first one selected, as
    // a page control ignores an index out of its range.
    if (settings->tab_index == acquisition_tab || settings->tab_index == post_processing_tab)
        active_tab = settings->tab_index;
    // A stored port out of range shows at the nearest bound: 250 shows as 100, and -3 as 0.
    RealTime.UD_Port = std::clamp<int>(settings->commport, port_min, port_max);
    RealTime.E_Device.Text = settings->devfile;
    menus.item("M_AutoTemp").checked = settings->autotemp != 0;
    menus.item("M_Reconnect").checked = settings->reconnect != 0;
    PostProcess.PD_LagRelation.ItemIndex = settings->ctd_lag_relation;
    PostProcess.E_SwitchFlush.Text = shortest_text(settings->particulate_flush_s);
    PostProcess.E_SwitchMaxEdge.Text = shortest_text(settings->particulate_max_edge_s);
    PostProcess.PD_ParticulateSpan.ItemIndex = settings->particulate_span;

    spectral.set_name("BuiltinGraph1");
    register_frame(spectral);
    time_series.set_name("BuiltinGraph2");
    register_frame(time_series);
    register_frame(selected_data);

    // A value missing from the store reads as 0, so these options start unticked.
    menus.item("M_ClockTime").checked = ui_.store.read_int(clock_time_value).value_or(0) != 0;
    menus.item("M_MeterTemperatures").checked = ui_.store.read_int(meter_temperatures_value).value_or(0) != 0;
    // The data set made before the tick was read takes the tick now; later data sets take it in
    // new_data_set.
    data->write_meter_temperatures = menus.item("M_MeterTemperatures").checked;
    split_continuous = read_continuous_split(ui_.store);
    show_continuous_split();
    water_panel_visible = ui_.store.read_int(water_panel_value).value_or(0) != 0;
    menus.item("M_WaterCorrections").checked = water_panel_visible;
    for (auto [list, value, remembered] :
         {std::tuple{&RealTime.PD_Scattering, acquisition_scattering_value, &remembered_scattering_[0]},
          std::tuple{&PostProcess.PD_Scattering, post_processing_scattering_value, &remembered_scattering_[1]}}) {
        // A stored item is used only when it names an item of that list. Either way the list's
        // index is remembered, so remember_scattering_methods writes only a later change.
        const auto item = ui_.store.read_int(value);
        if (item && *item >= 0 && *item < static_cast<int>(list->Items.size())) list->ItemIndex = *item;
        *remembered = list->ItemIndex;
    }
    attach_frames(data_event::first_activation);
    for (auto* frame : frames) frame->show_clock_time(menus.item("M_ClockTime").checked);
}

void TF_Main::register_frame(TFr_ParentFrame& frame) { frames.push_back(&frame); }

// The event decides what each registered frame gets. file_opened attaches and refreshes;
// capture_opened attaches; acquisition_started attaches and makes frames live; acquisition_stopped
// stills them before attaching; replacement_failed attaches the data set in place again.
void TF_Main::attach_frames(data_event event) {
    // A data set just put in place holds no corrections of the user's yet.
    if (event != data_event::first_activation && event != data_event::acquisition_stopped) processed_unsaved_ = false;
    for (auto* frame : frames) {
        switch (event) {
            case data_event::first_activation: frame->set_live(false); break;
            case data_event::file_opened:
                frame->attach_data(data.get());
                frame->refresh();
                frame->set_live(false);
                break;
            case data_event::capture_opened:
                frame->attach_data(data.get());
                frame->set_live(false);
                break;
            case data_event::acquisition_started:
                frame->attach_data(data.get());
                frame->set_live(true);
                break;
            case data_event::acquisition_stopped:
                frame->set_live(false);
                frame->attach_data(data.get());
                break;
            case data_event::replacement_failed: frame->attach_data(data.get()); break;
        }
    }
}

void TF_Main::keep_selected_data_window(TF_FData& window) { selected_data_window = &window; }

// Does nothing until keep_selected_data_window has named a window; otherwise the window is shown
// before the line is added to its frame.
void TF_Main::select_line(bool from_a, int line) {
    if (!selected_data_window) return;
    selected_data_window->Show();
    selected_data_window->frame().add_line(line, from_a);
}

void TF_Main::select_range(bool flag, int first, int last) {
    if (!selected_data_window) return;
    selected_data_window->Show();
    selected_data_window->frame().add_range(first, last, flag);
}

void TF_Main::register_plot_window(TF_Plot& window) { plot_windows.push_back(&window); }

// Called once, this binds the four plot commands; before it they have no handler and run as
// nothing.
void TF_Main::make_plot_frames_with(plot_frame_factory& factory) {
    assert(!frame_factory_ && "the frame factory is given once");
    frame_factory_ = &factory;
    commands[action_id::A_Time].handler = [this] { A_GTimeClick(); };
    commands[action_id::A_Spectra].handler = [this] { A_GSpectralClick(); };
    commands[action_id::A_Depth].handler = [this] { A_GDepthClick(); };
    commands[action_id::A_ReferenceSpectra].handler = [this] { A_ReferenceSpectraExecute(); };
}

void TF_Main::A_GTimeClick() { open_plot_window(plot_kind::time); }

void TF_Main::A_GSpectralClick() { open_plot_window(plot_kind::spectrum); }

// The depth plot needs merged CTD data. Without it, or without any data set, the command does
// nothing.
void TF_Main::A_GDepthClick() {
    if (!data || !data->ctd_merged) return;
    open_plot_window(plot_kind::depth);
}

void TF_Main::A_ReferenceSpectraExecute() { open_plot_window(plot_kind::reference); }

// The window and frame are owned by owned_plot_windows_ and owned_frames_. Their names join the
// kind's plot_names with that kind's counter, which is raised only after the window is shown and
// registered.
void TF_Main::open_plot_window(plot_kind kind) {
    assert(frame_factory_ && "make_plot_frames_with gave the frame factory");
    const auto index = static_cast<std::size_t>(kind);
    const std::string number = std::to_string(window_counter[index]);

    auto& window = *owned_plot_windows_.emplace_back(std::make_unique<TF_Plot>());
    auto made = frame_factory_->make_frame(kind);
    assert(made && "the factory makes a frame of every kind");
    auto& frame = *owned_frames_.emplace_back(std::move(made));

    // dynamic_cast gives null when the reader is not an flt_reader, and the factory then receives
    // that null.
    if (kind == plot_kind::reference) frame_factory_->set_reader(frame, dynamic_cast<flt_reader*>(reader.get()));
    frame.set_name(plot_names[index].frame + number);
    frame.show_clock_time(menus.item("M_ClockTime").checked);
    frame.attach_data(data.get());
    window.place(frame, kind);
    window.Name = plot_names[index].window + number;
    window.Show();

    register_frame(frame);
    register_plot_window(window);
    ++window_counter[index];
}

void TF_Main::save_settings() {
    assert(settings && "settings exist from the first activation on");
    settings->save(ui_.store);
}

void TF_Main::PageControl1Change(int index) {
    active_tab = index;
    settings->tab_index = index;
    save_settings();
}

// Cancelling leaves the device box and the settings alone. After a choice, the shared dialog's
// filter goes back to all files, so its next use does not start with the device filter.
void TF_Main::B_DeviceClick() {
    ui_.open_dialog.set_title("Choose Device File");
    ui_.open_dialog.set_filter(device_file_filter);
    const auto chosen = ui_.open_dialog.run("device_file");
    if (!chosen) return;
    ui_.open_dialog.set_filter(ui::all_files_filter);
    RealTime.E_Device.Text = *chosen;
    settings->devfile = *chosen;
    save_settings();
}

namespace {

// Hands the data set's progress texts to the toolkit's progress report, and
// its warnings to the status line, where they stay after the work is done.
class progress_helper : public GenHelper {
public:
    progress_helper(ui::progress_report& report, ui::text_sink& status) : report_(report), status_(status) {}
    void progress(const std::string& text) override { report_.show_progress(text, -1.0); }
    void progress_fraction(const std::string& text, double fraction) override {
        report_.show_progress(text, fraction);
    }
    void warning(const std::string& text) override { status_.set_text(text); }

private:
    ui::progress_report& report_;
    ui::text_sink& status_;
};

}  // namespace

std::unique_ptr<HYP_Data> TF_Main::new_data_set() const {
    // With a progress report in the toolkit, the data set reports through progress_helper; without
    // one, it is made without a helper.
    auto made = ui_.progress
                    ? std::make_unique<HYP_Data>(std::make_unique<progress_helper>(*ui_.progress, ui_.status_line))
                    : std::make_unique<HYP_Data>();
    // Every instrument-style text file saved from it follows the option.
    made->write_meter_temperatures = menus.item("M_MeterTemperatures").checked;
    return made;
}

// A numbered port clears portname, so the settings name the port by number only; choose_port does
// the reverse for names.
void TF_Main::UD_PortClick(int position) {
    RealTime.UD_Port = std::clamp(position, port_min, port_max);
    settings->portname.clear();
    remember_port_and_device();
}

void TF_Main::choose_port(const std::string& port) {
    int number = 0;
    // Only text that is wholly a number from 0 to 100 picks a numbered port, so "7" gives port 7.
    // "COM7", "7x", "+7", "101" and "" are kept as a port name, and the number shown stays as it
    // was.
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (!port.empty() && error == std::errc() && end == port.data() + port.size() && number >= port_min &&
        number <= port_max) {
        UD_PortClick(number);
        return;
    }
    settings->portname = port;
    remember_port_and_device();
}

void TF_Main::remember_port_and_device() {
    settings->commport = static_cast<std::int16_t>(RealTime.UD_Port);
    settings->devfile = RealTime.E_Device.Text;
    save_settings();
}

void TF_Main::M_AutoTempClick() {
    auto& item = menus.item("M_AutoTemp");
    item.checked = !item.checked;
    settings->autotemp = item.checked ? 1 : 0;
    save_settings();
}

void TF_Main::M_ReconnectClick() {
    auto& item = menus.item("M_Reconnect");
    item.checked = !item.checked;
    settings->reconnect = item.checked ? 1 : 0;
    save_settings();
}

void TF_Main::M_SealookClick() {
    auto& item = menus.item("M_Sealook");
    // Only the tick changes here; FormClose refuses to close the window while it is ticked.
    item.checked = !item.checked;
}

void TF_Main::M_WaterCorrectionsClick() {
    auto& item = menus.item("M_WaterCorrections");
    item.checked = !item.checked;
    // A failed write is ignored. The panel follows the tick for this run, and the next start reads
    // whatever the store still holds.
    water_panel_visible = item.checked;
    (void)ui_.store.write_int(water_panel_value, item.checked ? 1 : 0);
}

// A list's index is written only when an item is chosen and it differs from the last one written.
// A failed write leaves the remembered index unchanged, so the next call tries again.
void TF_Main::remember_scattering_methods() {
    const std::pair<const list_box*, const char*> lists[] = {{&RealTime.PD_Scattering, acquisition_scattering_value},
                                                             {&PostProcess.PD_Scattering, post_processing_scattering_value}};
    for (std::size_t i = 0; i < std::size(lists); ++i) {
        const int item = lists[i].first->ItemIndex;
        if (item < 0 || item == remembered_scattering_[i]) continue;
        if (ui_.store.write_int(lists[i].second, item)) remembered_scattering_[i] = item;
    }
}

// Works on a copy of the settings. Only list indices 0 or 1, and box times that read and pass
// particulate_seconds_valid, replace the stored ones, so a flush box holding "abc" leaves the
// stored flush time.
void TF_Main::remember_processing_choices() {
    if (!settings) return;
    const auto& tab = PostProcess;
    reg chosen = *settings;
    if (tab.PD_LagRelation.ItemIndex == 0 || tab.PD_LagRelation.ItemIndex == 1)
        chosen.ctd_lag_relation = tab.PD_LagRelation.ItemIndex;
    if (tab.PD_ParticulateSpan.ItemIndex == 0 || tab.PD_ParticulateSpan.ItemIndex == 1)
        chosen.particulate_span = tab.PD_ParticulateSpan.ItemIndex;
    for (auto [box, field] : {std::pair{&tab.E_SwitchFlush, &chosen.particulate_flush_s},
                              std::pair{&tab.E_SwitchMaxEdge, &chosen.particulate_max_edge_s}})
        if (const auto seconds = box_number(*box); seconds && particulate_seconds_valid(*seconds)) *field = *seconds;
    // The store is written only when one of the four values changed. A failed save is swallowed,
    // and the new values stay in memory.
    if (chosen.ctd_lag_relation == settings->ctd_lag_relation && chosen.particulate_span == settings->particulate_span &&
        chosen.particulate_flush_s == settings->particulate_flush_s &&
        chosen.particulate_max_edge_s == settings->particulate_max_edge_s)
        return;
    *settings = std::move(chosen);
    try {
        settings->save(ui_.store);
    } catch (const failure&) {
    }
}

void TF_Main::M_ClockTimeClick() {
    auto& item = menus.item("M_ClockTime");
    item.checked = !item.checked;
    // Frames switch before the write, so when a failed write throws, the tick and the frames
    // already show clock time.
    for (auto* frame : frames) frame->show_clock_time(item.checked);
    if (!ui_.store.write_int(clock_time_value, item.checked ? 1 : 0)) throw failure("Unable to write to registry!");
}

void TF_Main::M_MeterTemperaturesClick() {
    auto& item = menus.item("M_MeterTemperatures");
    item.checked = !item.checked;
    if (data) data->write_meter_temperatures = item.checked;
    if (!ui_.store.write_int(meter_temperatures_value, item.checked ? 1 : 0))
        throw failure("Unable to write to registry!");
}

void TF_Main::show_continuous_split() {
    menus.item("M_SplitNever").checked = split_continuous == continuous_split::never;
    menus.item("M_SplitHourly").checked = split_continuous == continuous_split::hourly;
    menus.item("M_SplitDaily").checked = split_continuous == continuous_split::daily;
}

void TF_Main::choose_continuous_split(continuous_split split) {
    split_continuous = split;
    show_continuous_split();
    write_continuous_split(ui_.store, split);
}

bool TF_Main::FormClose() {
    // Returning false keeps the window open: with Sealook ticked, or when may_end's question is
    // answered No. The acquisition is ended only when closing goes ahead.
    if (menus.item("M_Sealook").checked) return false;
    if (!may_end()) return false;
    end_running_acquisition();
    return true;
}

void TF_Main::M_ExitClick() {
    if (!may_end()) return;
    // Unlike FormClose, this only marks the exit as asked for and ends the acquisition; the window
    // is not closed here.
    exit_requested_ = true;
    end_running_acquisition();
}

bool TF_Main::may_end() {
    // A running session's question comes first. Unsaved corrections are asked about only when it
    // has none, naming data_file, or "the data" when that is empty.
    std::string question = session_ ? session_->exit_question() : std::string();
    std::string title = "Acquisition running";
    if (question.empty() && processed_unsaved_ && data) {
        question = "The corrections applied to " + (data->data_file.empty() ? std::string("the data") : data->data_file) +
                   " have not been saved.\n\nEnd Brinmar all the same?";
        title = "Processed data not saved";
    }
    if (question.empty()) return true;
    // Any hold this thread has on the lock is given up while the box is open, so the data path can
    // hand over what it read while the question waits.
    data_lock::released free_data_path(&acquisition_lock);
    return ui_.message_boxes.show(question, title, ui::button::yes | ui::button::no) == ui::button::yes;
}

void TF_Main::hold(acquisition_session& session, post_processing_commands& post) {
    // Given once. This binds the acquisition commands to the session and calls post.bind for the
    // post-processing commands.
    assert(!session_ && "the parts are held once");
    session_ = &session;
    post_processing_ = &post;

    commands[action_id::A_Start].handler = [&session] { session.B_StartClick(); };
    commands[action_id::A_Stop].handler = [&session] { session.B_StopClick(); };
    commands[action_id::A_SaveBinary].handler = [&session] { session.A_SaveBinaryClick(); };
    commands[action_id::A_SaveFromDevice].handler = [&session] { session.A_SaveFromDeviceExecute(); };
    commands[action_id::A_SaveWCorrections].handler = [&session] { session.A_SaveWCorrectionsExecute(); };
    post.bind();
}

acquisition_session& TF_Main::session() {
    assert(session_ && "hold() gave the session");
    return *session_;
}

post_processing_commands& TF_Main::post_processing() {
    assert(post_processing_ && "hold() gave the post-processing commands");
    return *post_processing_;
}

void TF_Main::Timer1Timer() {
    if (session_) session_->Timer1Timer();
}

void TF_Main::end_running_acquisition() {
    // With no session held, the port and continuous file are closed here.
    if (session_)
        session_->end_running_acquisition();
    else
        close_port_and_cont_file();
}

void TF_Main::close_port_and_cont_file() {
    // While the lock is held, the data path hands nothing over as the reader stops and the file
    // closes.
    std::lock_guard hold(acquisition_lock);
    // The program ends whatever the port does: a port that fails to close
    // must not keep the window open.
    try {
        if (reader) reader->stop();
    } catch (const failure&) {
    }
    // Closing the stream completes the continuous-save file with every
    // record already appended to it.
    if (data && data->cont_stream.is_open()) data->cont_stream.close();
}

void TF_Main::Timer2Timer() { ui_.L_Clock.set_text(asctime_text(ui_.clock.local_time(ui_.clock.now()))); }

void TF_Main::show_hint(const std::string& hint) {
    // Only the text after the first '|' is shown: "Open|Open a data file" shows "Open a data
    // file". A hint without '|' is shown whole.
    const auto bar = hint.find('|');
    ui_.status_line.set_text(bar == std::string::npos ? hint : hint.substr(bar + 1));
}

// Reads only the active tab's controls. The remembered choices are stored first, even with no
// records loaded; the data set is changed only when it holds records.
void TF_Main::apply_correction_controls() {
    // A method chosen before any data is loaded is a choice all the same.
    remember_scattering_methods();
    remember_processing_choices();
    if (!data || data->records.empty()) return;

    // A box read by its prefix would apply "2l" as 2; what it cannot say
    // leaves the value in use, and the box itself and the status line tell
    // why until the text reads well.
    const auto refuse = [this](edit_box& box, std::string why) {
        ui_.status_line.set_text(why);
        box.Error = std::move(why);
    };
    // A box that reads well loses its error; one that does not keeps the value in use. A
    // temperature box reading "2l" with 20 in use gives 20, and the refusal goes to the box and
    // the status line.
    const auto value_of = [&refuse](edit_box& box, const char* name, double in_use) {
        if (const auto value = box_number(box)) {
            box.Error.clear();
            return *value;
        }
        refuse(box, not_a_number_text(name, box.Text) + "  " + shortest_text(in_use) + " stays in use.");
        return in_use;
    };

    // The Röttgers acceptance is a share of the scattered light: a box
    // outside (0, 1] leaves the value in use, as an unreadable one does.
    const auto acceptance_of = [&refuse, &value_of](edit_box& box, double in_use) {
        const double value = value_of(box, acceptance_box_name, in_use);
        // A box already refused by value_of returns in_use with its own message. 0.5 and 1 pass; 0
        // and 1.2 are refused.
        if (!box.Error.empty() || (value > 0.0 && value <= 1.0)) return value;
        refuse(box, std::string(acceptance_box_name) + ": " + box.Text + " is not above 0 and at most 1.  " +
                        shortest_text(in_use) + " stays in use.");
        return in_use;
    };

    if (active_tab == acquisition_tab) {
        auto& tab = RealTime;
        data->do_temp = tab.CB_Temp.Checked;
        data->do_saln = tab.CB_Saln.Checked;
        data->do_scat = tab.CB_Scat.Checked;
        data->const_temp = value_of(tab.E_Temp, temperature_box_name, data->const_temp);
        data->const_saln = value_of(tab.E_Saln, salinity_box_name, data->const_saln);
        data->temp_source = 1;
        data->saln_source = 1;
        if (const auto method = scat_method_of(tab.PD_Scattering)) data->scat_method = *method;
        data->rottgers.acceptance = acceptance_of(tab.E_Acceptance, data->rottgers.acceptance);
        // The box is rewritten with what set_scat_ref returns, so it shows the reference
        // wavelength in use.
        tab.E_ScatWL.Text =
            shortest_text(data->set_scat_ref(value_of(tab.E_ScatWL, scattering_wl_box_name, data->scat_ref_wl_a)));
    } else {
        auto& tab = PostProcess;
        // The values of processed data already carry their corrections:
        // ticked boxes would claim a second one that never happens.
        if (data->is_processed) tab.CB_Temp.Checked = tab.CB_Saln.Checked = tab.CB_Scat.Checked = false;
        if (data->is_processed) tab.CB_Water.Checked = false;
        data->do_temp = tab.CB_Temp.Checked;
        data->do_saln = tab.CB_Saln.Checked;
        data->const_temp = value_of(tab.E_Temp, temperature_box_name, data->const_temp);
        data->const_saln = value_of(tab.E_Saln, salinity_box_name, data->const_saln);
        data->do_scat = tab.CB_Scat.Checked;
        if (const auto method = scat_method_of(tab.PD_Scattering)) data->scat_method = *method;
        data->do_water = tab.CB_Water.Checked;
        tab.E_ScatWL.Text =
            shortest_text(data->set_scat_ref(value_of(tab.E_ScatWL, scattering_wl_box_name, data->scat_ref_wl_a)));
        if (const auto source = source_of(tab.PD_TempSource, tab.E_Temp, data->ctd_merged, 3))
            data->temp_source = *source;
        if (const auto source = source_of(tab.PD_SalnSource, tab.E_Saln, data->ctd_merged, std::nullopt))
            data->saln_source = *source;
        data->do_scat = tab.CB_Scat.Checked;
        data->rottgers.acceptance = acceptance_of(tab.E_Acceptance, data->rottgers.acceptance);
        data->do_residual = tab.CB_Residual.Checked;
        data->residual.reference_nm = value_of(tab.E_ResidualRef, residual_ref_box_name, data->residual.reference_nm);
        data->plot_residual = tab.CB_PlotResidual.Checked;
        data->do_flags = tab.CB_Flags.Checked;
        data->flags_exclude = tab.CB_FlagsExclude.Checked;
        data->do_switching = tab.CB_Switching.Checked;
        data->switching_by_schedule = tab.PD_SwitchingFrom.ItemIndex == 1;
        auto& steps = data->switching_from_steps;
        steps.channel_nm = value_of(tab.E_SwitchChannel, switch_channel_box_name, steps.channel_nm);
        steps.min_step = value_of(tab.E_SwitchStep, switch_step_box_name, steps.min_step);
        // The box is in seconds and the data set in milliseconds, so 1.5 in the box gives 1500 ms.
        // A refused box keeps the value in use by dividing and then multiplying by 1000.
        steps.min_duration_ms =
            1000.0 * value_of(tab.E_SwitchDuration, switch_duration_box_name, steps.min_duration_ms / 1000.0);
        // A time below 0 would leave out nothing or everything unseen: the
        // box is refused as an unreadable one is.
        for (auto [box, name, in_use] :
             {std::tuple{&tab.E_SwitchFlush, switch_flush_box_name, settings->particulate_flush_s},
              std::tuple{&tab.E_SwitchMaxEdge, switch_max_edge_box_name, settings->particulate_max_edge_s}}) {
            // These boxes only get their messages here. The times applied come from the settings,
            // which remember_processing_choices updated from readable, valid boxes at the start.
            const double seconds = value_of(*box, name, in_use);
            if (box->Error.empty() && !particulate_seconds_valid(seconds))
                refuse(*box, std::string(name) + ": " + box->Text + " is not a time of 0 s or more.  " +
                                 shortest_text(in_use) + " stays in use.");
        }
        apply_particulate_choices(*settings, *data);
        data->ctd_lag_ms = value_of(tab.E_TimeLag, time_lag_box_name, data->ctd_lag_ms);
        // A lag typed after the merge pairs the rows anew.
        if (data->ctd_merged && data->ctd_lag_ms != data->ctd_merged_lag_ms) data->merge_ctd();
        // Binning starts off, so a ticked box whose text is refused leaves the data unbinned.
        data->do_bin = false;
        // The bin box is read whether binning is on or not, so that what it
        // says of a refused text goes once the text is mended.
        const auto statistic = tab.PD_BinStatistic.ItemIndex == 1 ? bin_statistic::median : bin_statistic::mean;
        std::optional<bin_settings> binning;
        try {
            binning = bin_settings_from_text(tab.E_Bin.Text, statistic);
            tab.E_Bin.Error.clear();
        } catch (const failure& refused) {
            tab.E_Bin.Error = refused.what();
        }
        if (tab.CB_Bin.Checked) {
            // A refused text unticks the box, refreshes the frames and throws the box's message,
            // so processed_unsaved_ and the final refresh below are skipped.
            if (!binning) {
                tab.CB_Bin.Checked = false;
                for (auto* frame : frames) frame->refresh();
                throw failure(tab.E_Bin.Error);
            }
            data->binning = *binning;
            data->do_bin = true;
        }
    }

    // Corrections chosen on an opened file are work a Save would keep.
    if (active_tab == post_processing_tab)
        processed_unsaved_ = data->do_temp || data->do_saln || data->do_water || data->do_scat || data->ctd_merged;
    for (auto* frame : frames) frame->refresh();
}

// An empty handler counts as success. The lock is held while the handler runs and is let go even
// when it throws; false means a failure was reported.
bool TF_Main::run_handler(const std::function<void()>& handler) {
    try {
        if (handler) {
            std::lock_guard hold(acquisition_lock);
            handler();
        }
        return true;
    } catch (const std::exception& e) {
        // brinmar::failure carries the user's sentence; any other exception
        // is shown as the toolkit's default report would show it.
        ui_.failure_report.report(e.what());
    } catch (...) {
        ui_.failure_report.report("Exception");
    }
    return false;
}

bool TF_Main::run_command(action_id id) { return run_handler(commands[id].handler); }

// A menu item bound to a command runs that command's handler, so both paths share run_handler's
// lock and failure report.
bool TF_Main::run_menu_item(const std::string& name) {
    const auto& item = menus.item(name);
    if (item.bound) return run_command(*item.bound);
    return run_handler(item.handler);
}

}  // namespace brinmar
