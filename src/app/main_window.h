#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/acquisition_state.h"
#include "app/command_table.h"
#include "app/data_lock.h"
#include "app/plot_window.h"
#include "app/settings.h"
#include "data/data_set.h"
#include "instrument/parent_reader.h"
#include "ui/clock.h"
#include "ui/failure_report.h"
#include "ui/file_dialogs.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "ui/progress_report.h"
#include "ui/settings_store.h"
#include "ui/text_sink.h"
#include "views/parent_frame.h"
#include "views/record_selection.h"

namespace brinmar {

class acquisition_session;
class post_processing_commands;
class TF_FData;

// The number a box holds, blanks around it aside, read whole and whatever
// the C locale; nothing when it holds anything else ("abc", "19,5", "",
// "1e999").
std::optional<double> box_number(const edit_box& box);
// The same, or brinmar::failure naming the box:
// 'Temperature (C): "abc" is not a number.'
double required_box_number(const edit_box& box, const std::string& name);

// The names the refusals give the value boxes of both tabs.
inline constexpr const char* temperature_box_name = "Temperature (C)";
inline constexpr const char* salinity_box_name = "Salinity (psu)";
inline constexpr const char* scattering_wl_box_name = "Scattering reference wavelength (nm)";
inline constexpr const char* time_lag_box_name = "Time Lag (ms)";
inline constexpr const char* acceptance_box_name = "Acceptance e_c";
inline constexpr const char* residual_ref_box_name = "Residual reference wavelength (nm)";
inline constexpr const char* switch_channel_box_name = "Filtered switching channel (nm)";
inline constexpr const char* switch_step_box_name = "Smallest step in c (1/m)";
inline constexpr const char* switch_duration_box_name = "Shortest filtered period (s)";
inline constexpr const char* switch_flush_box_name = "Flush time (s)";
inline constexpr const char* switch_max_edge_box_name = "Longest edge of a filtered period (s)";

// What the main window reaches of the toolkit. Everything is owned by the
// caller and outlives the window.
struct main_window_toolkit {
    ui::message_boxes& message_boxes;
    ui::open_file_dialog& open_dialog;  // shared by every command
    ui::save_file_dialog& save_dialog;  // shared by every command
    ui::settings_store& store;
    const ui::clock& clock;
    ui::failure_report& failure_report;  // the default report of failures a handler lets through
    ui::text_sink& caption;              // the window's caption
    ui::text_sink& status_line;          // the hint of the menu item under the pointer
    ui::text_sink& L_Clock;              // the clock label of the acquisition tab
    // Long reads, writes and imports show their progress here; null: nowhere.
    ui::progress_report* progress = nullptr;
};

// The constant salinity both tabs start with: open-ocean water. (The tabs
// once started at 34 and 17 psu, so that the same data corrected differently
// on the two tabs.)
inline constexpr const char* default_salinity_psu = "34";

// The acquisition tab.
struct TFr_RealTime {
    edit_box E_Device;  // the device-file path, also typed by hand
    int UD_Port = 1;    // the port up-down's position, 0 to 100; the port box follows it
    check_box CB_Temp, CB_Saln, CB_Scat;
    list_box PD_Scattering{
        {"Proportional Correction", "Baseline Correction", "Percentage of b (14%)", "R\u00f6ttgers et al. 2013"}, -1};
    edit_box E_ScatWL{"715"};  // reference wavelength, nm
    edit_box E_Temp{"21"};     // degrees C
    edit_box E_Saln{default_salinity_psu};
    edit_box E_Acceptance{"0.56"};  // e_c of the Röttgers correction, 0 < e_c <= 1
};

// The post-processing tab.
struct TFr_PostProcess {
    check_box CB_Temp, CB_Saln, CB_Scat;
    check_box CB_Water{false, false};  // "Apply Water Calibration", shown once a water file is loaded
    list_box PD_TempSource{{"Constant", "CTD Not Loaded"}, 0};
    list_box PD_SalnSource{{"Constant", "CTD Not Loaded"}, 0};
    list_box PD_Scattering{
        {"Proportional Correction", "Baseline Correction", "Percentage of b (14%)", "R\u00f6ttgers et al. 2013"}, 0};
    edit_box E_ScatWL{"715"};  // reference wavelength, nm
    edit_box E_Temp{"21"};     // degrees C
    edit_box E_Saln{default_salinity_psu};
    // Processing beyond the standard corrections, all off at start.
    check_box CB_Residual;  // the residual temperature and scattering fit; replaces the scattering method
    check_box CB_Bin;       // "Bin (average) data every so many points:"
    edit_box E_Bin{"6"};    // records, or seconds of record time with an s ("60s")
    list_box PD_BinStatistic{{"Mean", "Median"}, 0};
    edit_box E_TimeLag{"0"};  // ms added to each record's time when the CTD is merged
    // How the series the Time Lag Utility correlates follows the CTD
    // temperature; kept in the settings (ctd_lag_relation).
    list_box PD_LagRelation{{"Rises", "Falls"}, 0};
    edit_box E_Acceptance{"0.56"};  // e_c of the Röttgers correction, 0 < e_c <= 1
    edit_box E_ResidualRef{"730"};  // nm, the residual fit's scattering reference
    check_box CB_PlotResidual;      // the time views draw the fitted difference
    // Quality flags: the column "flag" in the processed file and flagged
    // points in the time views; records flagged fail or missing left out of
    // bins and picks.
    check_box CB_Flags;
    check_box CB_FlagsExclude;
    // Filtered switching: the filtered periods marked in the time views and
    // "Save Particulate", found from the step in c or read from a valve
    // schedule.
    check_box CB_Switching;
    list_box PD_SwitchingFrom{{"From the step in c", "From a valve schedule"}, 0};
    edit_box E_SwitchChannel{"660"};  // nm, the c channel whose step marks the periods
    edit_box E_SwitchStep{"0.05"};    // 1/m, the smallest step
    edit_box E_SwitchDuration{"120"};  // s, the shortest period
    // Save Particulate's choices, kept in the settings (particulate_*): the
    // flush time and the longest edge of a period (s), and the records
    // outside the periods' span marked or left out.
    edit_box E_SwitchFlush{"30"};
    edit_box E_SwitchMaxEdge{"60"};
    list_box PD_ParticulateSpan{{"Marked (span_flag 3)", "Left out"}, 0};
    edit_box E_Schedule{""};          // the valve schedule file read

    static constexpr const char* no_file = "(no file loaded)";
    edit_box E_File{no_file};     // the loaded data file, or a status text
    edit_box E_CTDFile{no_file};  // the loaded CTD file
    edit_box E_Water{""};         // the loaded water file
    edit_box L_WaterTemp{"Water calibration temperature:", false};
    bool B_LoadData_Enabled = true;    // "Load ac Data"
    bool B_LoadWater_Enabled = false;  // until a data set is opened or an acquisition stops
    bool B_SavePost_Enabled = true;    // "Save"
};

// The main window as a model: the state it owns for the whole run, its
// command table and menu bar, and its handlers. The toolkit forwards every
// event to one call here and draws the state it finds.
//
// Handlers throw brinmar::failure (for example "Unable to write to registry!"
// from a settings save); the toolkit calls them through run_command,
// run_menu_item or run_handler, which show the text through the failure
// report and let nothing escape. In-memory state keeps what was changed
// before the failure. Handlers that touch the settings, the data set or the
// reader may run only after the first FormActivate.
class TF_Main : public record_selection {
public:
    static constexpr int acquisition_tab = 0;      // "Data Acquisition"
    static constexpr int post_processing_tab = 1;  // "Post Processing"

    // Sets the caption to "Brinmar" and fills the handler slots of the
    // table and the menu bar that the window itself serves.
    explicit TF_Main(main_window_toolkit toolkit);
    TF_Main(const TF_Main&) = delete;
    TF_Main& operator=(const TF_Main&) = delete;

    // The toolkit the window was given; the parts held below reach it here
    // rather than being handed the same references again.
    const main_window_toolkit& toolkit() const { return ui_; }

    // Holds the acquisition and the post-processing commands (non-owning:
    // both must outlive every later call on the window, and both were built
    // on this window after its first FormActivate) and fills the handler
    // slots they serve: A_Start, A_Stop, A_SaveBinary, A_SaveFromDevice,
    // A_SaveWCorrections, A_LoadCTD, M_OpenData and M_OpenBinary. From then
    // on Timer1Timer, Exit and the close box go through the session. Call
    // once; the graph and About commands stay without handler.
    void hold(acquisition_session& session, post_processing_commands& post);
    bool holds_parts() const { return session_ != nullptr; }
    // The parts given to hold(); asserts that they were given.
    acquisition_session& session();
    post_processing_commands& post_processing();

    // The 100 ms acquisition timer, which the toolkit runs while the
    // session's controls.Timer1_Enabled is true. Does nothing before hold().
    void Timer1Timer();

    // The first call creates the settings (loaded from the store), an empty
    // data set and a plain reader, restores the tab, the port, the device
    // file and the "Automatically update temperature" and "Reconnect
    // automatically" marks, registers the
    // built-in frames in the order given, names the first two
    // "BuiltinGraph1" and "BuiltinGraph2", and calls set_live(false) on each
    // registered frame. Later calls do nothing. The frames stay owned by the
    // caller and must outlive the window.
    void FormActivate(TFr_ParentFrame& spectral, TFr_ParentFrame& time_series, TFr_ParentFrame& selected_data);

    // An empty data set whose progress texts reach the toolkit's progress
    // report.
    std::unique_ptr<HYP_Data> new_data_set() const;

    // Appends `frame` (non-owning) to `frames`; frames are never removed.
    void register_frame(TFr_ParentFrame& frame);

    // Keeps `window` (non-owning; it must outlive the window) as
    // selected_data_window, where select_line and select_range list the
    // picks. Its frame is registered through FormActivate, not here.
    void keep_selected_data_window(TF_FData& window);
    // The views' picks: show selected_data_window, bring it to the front and
    // add the pick to its frame. Nothing before keep_selected_data_window.
    void select_line(bool from_a, int line) override;
    void select_range(bool flag, int first, int last) override;
    // Appends `window` (non-owning) to `plot_windows`; never removed.
    void register_plot_window(TF_Plot& window);

    // Binds A_Time, A_Spectra, A_Depth and A_ReferenceSpectra to the Graphs
    // handlers below, which make their frames through `factory`
    // (non-owning; it must outlive the window). Call once.
    void make_plot_frames_with(plot_frame_factory& factory);

    // The Graphs commands. Each opens a new plot window owned by the window
    // for the whole run: a new frame of its kind, named with the kind's frame
    // name and window_counter, attached to `data` (no set_live: a window
    // opened during an acquisition goes live at the next Start or Stop),
    // placed in a new TF_Plot named with the window name and the same
    // counter, shown and raised; then the frame and the window are
    // registered and the kind's counter advances. A closed window is never
    // reused. Need the factory given to make_plot_frames_with.
    void A_GTimeClick();
    void A_GSpectralClick();
    // Does nothing at all unless the data set holds merged CTD data.
    void A_GDepthClick();
    // The frame gets the current reader when it is an flt_reader, else none,
    // before it is named.
    void A_ReferenceSpectraExecute();

    // The user selected tab `index`: stored in tab_index and saved.
    void PageControl1Change(int index);

    // "Select Device File". Cancelled: nothing changes and nothing is written
    // (the dialog keeps this title and filter).
    void B_DeviceClick();
    // Either arrow of the port up-down, which now stands at `position`
    // (held within 0 to 100). The number is the port from now on: a device
    // path chosen before is forgotten.
    void UD_PortClick(int position);
    // A port chosen by name from the ports the system reports, or typed
    // ("/dev/ttyUSB0"): a whole number in the up-down's range works as the
    // up-down; any other text is kept in portname and opened as a path;
    // empty text goes back to the up-down's number. Then saves, as the
    // up-down does.
    void choose_port(const std::string& port);
    // Stores the up-down's position in commport and the device-file box's
    // text, whatever it holds, in devfile; then saves.
    void remember_port_and_device();

    void M_AutoTempClick();
    // "Reconnect automatically": toggles its mark, kept in the settings. The
    // acquisition reads the mark when a port goes away.
    void M_ReconnectClick();
    void M_SealookClick();
    // Toggles its mark and the water panel of the post-processing tab.
    void M_WaterCorrectionsClick();
    // "Clock Time on Time Axes": toggles the check, keeps it in the settings
    // store (value clock_time_value, 1 or 0, written only here) and tells
    // every frame. Throws failure("Unable to write to registry!") when the
    // store refuses; the check and the frames have changed all the same.
    void M_ClockTimeClick();
    static constexpr const char* clock_time_value = "clocktime";
    // "Meter Temperatures in Saved Raw Data": toggles the check and keeps it
    // in the settings store (value meter_temperatures_value, 1 or 0, written
    // only here; off when missing). While checked, every instrument-style
    // text file saved (Save Raw Data From Device, continuous saving from the
    // moment it starts, a recovered capture, the records saved elsewhere
    // after continuous saving failed, the selected records) writes the
    // meter's temperatures after the a and c columns: the data set in use
    // and every one new_data_set makes follow the check.
    // Throws failure("Unable to write to registry!") when the store refuses;
    // the check has changed all the same.
    void M_MeterTemperaturesClick();
    static constexpr const char* meter_temperatures_value = "metertemperatures";
    // "Split continuous files: never / hourly / daily": the choice becomes
    // split_continuous, the three items' marks show it alone, and it is kept
    // (write_continuous_split). Continuous saving started afterwards is cut
    // so; one already running keeps what it began with. Throws
    // failure("Unable to write to registry!") when the store refuses; the
    // choice has changed all the same.
    void choose_continuous_split(continuous_split split);
    // Read from the settings at the first activation; never until then.
    continuous_split split_continuous = continuous_split::never;
    // View choices kept between runs in the settings store, read at the first
    // activation: the water panel (1 or 0, written when toggled) and each
    // tab's scattering method (its list's item, written when it changes,
    // whether or not data are loaded). A value that cannot be written is
    // lost; a choice of the view is worth no message.
    static constexpr const char* water_panel_value = "watercorrections";
    static constexpr const char* acquisition_scattering_value = "scatmethod_acquisition";
    static constexpr const char* post_processing_scattering_value = "scatmethod_postprocessing";

    // The window's close box: false (the window stays open) while "Sealook
    // Mode" is checked; true when the window may close, which ends the
    // program after a running acquisition has been closed.
    bool FormClose();
    // "Exit": the program ends at once, without a question and without
    // writing the settings; a running acquisition is closed as at FormClose. The model never calls exit(); the toolkit ends
    // the process when exit_requested() turns true.
    void M_ExitClick();
    // During an acquisition, asks whether to end the program all the same;
    // true when nothing runs or the answer is yes.
    bool may_end();
    // The processed data set was saved (or replaced): ending asks nothing.
    void processed_saved() { processed_unsaved_ = false; }
    bool exit_requested() const { return exit_requested_; }

    // The 1 s clock: L_Clock shows the local time as asctime() writes it,
    // without its line break.
    void Timer2Timer();

    // The hint of the menu item under the pointer ("Open|Open a file"): the
    // status line shows the part after the bar, or all of it without one.
    void show_hint(const std::string& hint);

    // Copies the correction controls of the selected tab into the data set,
    // then refreshes every registered frame in order. Does nothing at all
    // while the data set holds no records. A value box that holds no whole
    // number leaves its value in use, and the status line says so, naming
    // the box (boxes are applied as they are typed, so a refusal must not
    // interrupt). Processed data carry their corrections already: the tab's
    // correction boxes are unticked and stay so. Throws "my lunch" when a
    // source list of the post-processing tab has nothing selected (no frame
    // is then refreshed), and what the data set's set_scat_ref throws.
    void apply_correction_controls();

    // What happened to the data set; it decides what every frame is told,
    // and in which order.
    enum class data_event {
        first_activation,     // set_live false
        file_opened,          // attach_data, refresh, set_live false
        capture_opened,       // attach_data, set_live false
        acquisition_started,  // attach_data, set_live true
        acquisition_stopped,  // set_live false, attach_data
        // A replacement that failed part way: the frames must not keep
        // pointing at the data set it released.
        replacement_failed,   // attach_data
    };
    // The one place the frames learn of the data set: every registered
    // frame, in registration order, gets the calls of `event`. The
    // corrections of the data set may throw brinmar::failure out of it.
    void attach_frames(data_event event);

    // The wrapper of every handler: runs it and shows any failure through the
    // failure report. Returns false when a failure was reported.
    bool run_command(action_id id);
    bool run_menu_item(const std::string& name);
    bool run_handler(const std::function<void()>& handler);

    command_table commands;
    menu_bar menus;

    // Owned for the whole run; created by the first FormActivate.
    std::unique_ptr<reg> settings;
    std::unique_ptr<HYP_Data> data;
    std::unique_ptr<parent_reader> reader;
    bool have_data = false;
    bool ctd_file_loaded = false;
    std::vector<TF_Plot*> plot_windows;     // non-owning, in creation order
    std::vector<TFr_ParentFrame*> frames;   // non-owning, in registration order
    TF_FData* selected_data_window = nullptr;  // non-owning
    // The number the next window of each kind gets, indexed by plot_kind.
    std::array<int, plot_kind_count> window_counter{};
    acquisition_state acquisition;
    // Held by every command and tick of the window while it reads or changes
    // the reader and the data set; the acquisition's data path takes it to
    // hand over what it read (see data_lock.h).
    data_lock acquisition_lock;

    int active_tab = acquisition_tab;  // PageControl1's selected tab
    TFr_RealTime RealTime;
    TFr_PostProcess PostProcess;
    bool water_panel_visible = false;

private:
    // The three split items' marks from split_continuous.
    void show_continuous_split();
    // The session's ending builds on close_port_and_cont_file.
    friend class acquisition_session;

    // Where an acquisition still running when the program ends is brought to
    // a clean end: through the held session when there is one, else by
    // close_port_and_cont_file alone. No question, no Stop, no settings save.
    void end_running_acquisition();
    // The reader's port is closed (its failures ignored) and a
    // continuous-save file is completed with what was written to it.
    void close_port_and_cont_file();
    void save_settings();
    // Each tab's scattering method into the store when it differs from what
    // the store was last given.
    void remember_scattering_methods();
    // The post-processing tab's lag relation and particulate choices, those
    // its lists and boxes hold readable, into the settings, saved when they
    // changed; a store that refuses them is worth no message.
    void remember_processing_choices();
    int remembered_scattering_[2] = {-1, -1};  // acquisition, post-processing
    // Steps 2 to 11 of every Graphs command, for a window of `kind`.
    void open_plot_window(plot_kind kind);

    main_window_toolkit ui_;
    acquisition_session* session_ = nullptr;
    post_processing_commands* post_processing_ = nullptr;
    bool first_activation_ = true;
    bool exit_requested_ = false;
    // Corrections were applied on the post-processing tab since the data set
    // was opened or last saved.
    bool processed_unsaved_ = false;
    plot_frame_factory* frame_factory_ = nullptr;
    // Destroyed before the data set they may still point to.
    std::vector<std::unique_ptr<TF_Plot>> owned_plot_windows_;
    std::vector<std::unique_ptr<TFr_ParentFrame>> owned_frames_;
};

}  // namespace brinmar
