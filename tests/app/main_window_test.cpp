/*
 * Exercises the main window class through fakes for each toolkit piece it is given: message boxes,
 * open and save dialogs, a settings store, a clock, a failure report and three text sinks. Each
 * test builds a window over an in-memory store, usually activates it with three recording frames,
 * then drives handlers or menu items and checks the controls, the data object, the store's writes
 * and the frames' shared log. Several tests build a second window over the same store to check
 * what a later start reads back. The correction-control tests first give the data one record over
 * three channels, so applying the controls goes on to refresh every frame.
 */
#include "app/main_window.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame_fakes.h"
#include "instrument/failure.h"
#include "ui_fakes.h"

namespace brinmar {
namespace {

// Filter the device-file command is expected to hand the open dialog; the bars separate each
// description from its pattern.
constexpr const char* device_filter = "Device Files (*.dev)|*.DEV|All Files|*.*";
// Filter the open dialog is expected to hold once a device file has been chosen.
constexpr const char* all_files = "All Files (*.*)|*.*";

// Everything the window reaches of the toolkit, and the three built-in
// frames, which log into one list so that their order shows.
struct window_fixture {
    fakes::scripted_message_boxes boxes;
    fakes::scripted_open_file_dialog open_dialog;
    fakes::scripted_save_file_dialog save_dialog;
    // Counts in seconds: the clock-label test advances it by one and expects the label to move one
    // second.
    fakes::manual_clock clock{1796260419};  // Thu Dec  3 01:13:39 2026 UTC
    fakes::recording_failure_report failures;
    fakes::recording_text_sink caption, status_line, clock_label;
    // Shared by all three recording frames; each entry starts with the frame's name, so the order
    // of calls across frames can be compared.
    std::vector<std::string> log;
    fakes::recording_frame spectral{"spectral", log};
    fakes::recording_frame time_series{"time", log};
    fakes::recording_frame selected_data{"data", log};

    // Takes the store from outside so that a second fixture can share the first window's store and
    // read what it wrote.
    main_window_toolkit toolkit(ui::settings_store& store) {
        return {boxes, open_dialog, save_dialog, store, clock, failures, caption, status_line, clock_label};
    }
    // Passes the frames in spectral, time series, selected data order, which the registration test
    // expects the window to keep.
    void activate(TF_Main& main) { main.FormActivate(spectral, time_series, selected_data); }
};

class MainWindow : public ::testing::Test {
protected:
    // Declared before ui and main because members are built in declaration order and main's
    // initializer uses both.
    fakes::memory_settings_store store;
    window_fixture ui;
    TF_Main main{ui.toolkit(store)};
};

// No activation here: the caption is expected to be set by construction alone.
TEST_F(MainWindow, CaptionIsBrinmarFromTheStart) { EXPECT_EQ(ui.caption.text(), "Brinmar"); }

TEST_F(MainWindow, FirstActivationWithAnEmptyStoreShowsTheDefaults) {
    ui.activate(main);

    EXPECT_EQ(main.active_tab, TF_Main::acquisition_tab);
    EXPECT_EQ(main.RealTime.UD_Port, 1);
    EXPECT_EQ(main.RealTime.E_Device.Text, "");
    EXPECT_FALSE(main.menus.item("M_AutoTemp").checked);
    // The streamed text only names item 1 for the failure message.
    EXPECT_EQ(main.RealTime.PD_Scattering.ItemIndex, 1) << "Baseline Correction";
    EXPECT_EQ(main.PostProcess.PD_TempSource.ItemIndex, 0);
    EXPECT_EQ(main.PostProcess.PD_SalnSource.ItemIndex, 0);
    ASSERT_TRUE(main.settings);
    ASSERT_TRUE(main.data);
    ASSERT_TRUE(main.reader);
    EXPECT_TRUE(main.data->records.empty());
    EXPECT_FALSE(main.have_data);
    EXPECT_FALSE(main.ctd_file_loaded);
    // The pressure column reads 2 even though the store holds nothing.
    EXPECT_EQ(main.settings->ctd_pres, 2);
    // The store records every write in writes, so an empty list proves activation only read.
    EXPECT_TRUE(store.writes.empty()) << "activation must not write the settings";
}

TEST_F(MainWindow, FirstActivationRegistersTheBuiltInFramesInOrderAndTakesThemOutOfLiveMode) {
    ui.activate(main);

    const std::vector<TFr_ParentFrame*> expected = {&ui.spectral, &ui.time_series, &ui.selected_data};
    EXPECT_EQ(main.frames, expected);
    // Only the first two built-in frames have their names checked.
    EXPECT_EQ(ui.spectral.name(), "BuiltinGraph1");
    EXPECT_EQ(ui.time_series.name(), "BuiltinGraph2");
    EXPECT_EQ(ui.log,
              (std::vector<std::string>{"spectral:set_live(false)", "time:set_live(false)", "data:set_live(false)"}));
}

TEST_F(MainWindow, OnlyTheFirstActivationDoesAnything) {
    ui.activate(main);
    // Switching the tab between the two activations shows the second one does not reset it to the
    // default.
    main.PageControl1Change(1);
    HYP_Data* first_data = main.data.get();
    ui.activate(main);

    EXPECT_EQ(main.frames.size(), 3u);
    // Three entries means the frames got set_live(false) once each, not again on the second
    // activation.
    EXPECT_EQ(ui.log.size(), 3u);
    EXPECT_EQ(main.data.get(), first_data);
    EXPECT_EQ(main.active_tab, 1);
}

TEST_F(MainWindow, AStoredPortAndDeviceFileFillTheAcquisitionTab) {
    // Values of mixed types: the device path is a string and the rest are integers.
    store.values = {{"devfile", std::string("C:\\meter\\acs007.dev")}, {"ctd_time", 1}, {"ctd_pres", 2},
                    {"ctd_temp", 3},  {"ctd_saln", 5}, {"commport", 9}, {"tab_index", 0}};
    ui.activate(main);
    EXPECT_EQ(main.RealTime.UD_Port, 9);
    EXPECT_EQ(main.RealTime.E_Device.Text, "C:\\meter\\acs007.dev");
}

TEST_F(MainWindow, APressureColumnStoredAsTextKeepsItAndEveryLaterIntegerAtItsDefault) {
    // ctd_pres is stored as a string; the expectations show ctd_time keeps 4 while ctd_temp 7,
    // ctd_saln 8, commport 9 and tab_index 1 are all ignored for the defaults 3, 5, 1 and the
    // acquisition tab.
    store.values = {{"ctd_time", 4}, {"ctd_pres", std::string("2")}, {"ctd_temp", 7}, {"ctd_saln", 8},
                    {"commport", 9}, {"tab_index", 1}, {"autotemp", 1}};
    ui.activate(main);

    EXPECT_EQ(main.settings->ctd_time, 4);
    EXPECT_EQ(main.settings->ctd_pres, 2);
    EXPECT_EQ(main.settings->ctd_temp, 3);
    EXPECT_EQ(main.settings->ctd_saln, 5);
    EXPECT_EQ(main.RealTime.UD_Port, 1);
    EXPECT_EQ(main.active_tab, TF_Main::acquisition_tab);
}

TEST_F(MainWindow, TheProgramOpensOnTheTabLastSelected) {
    ui.activate(main);
    // run_handler returns true when the handler ends without a failure being reported; the tab
    // switch writes tab_index at once.
    EXPECT_TRUE(main.run_handler([&] { main.PageControl1Change(TF_Main::post_processing_tab); }));
    EXPECT_EQ(store.read_int("tab_index"), 1);

    window_fixture next_ui;
    // A second window over the same store reads tab_index 1 back at its activation.
    TF_Main next{next_ui.toolkit(store)};
    next_ui.activate(next);
    EXPECT_EQ(next.active_tab, TF_Main::post_processing_tab);
}

TEST_F(MainWindow, AutomaticTemperatureStoredOnStartsUncheckedAndTogglingStoresIt) {
    store.values = {{"ctd_time", 1}, {"ctd_pres", 2}, {"ctd_temp", 3}, {"ctd_saln", 5},
                    {"commport", 1}, {"tab_index", 0}, {"autotemp", 1}};
    ui.activate(main);
    // A stored autotemp of 1 still leaves the item unchecked at start, so the first toggle checks
    // it and writes 1.
    EXPECT_FALSE(main.menus.item("M_AutoTemp").checked);

    EXPECT_TRUE(main.run_menu_item("M_AutoTemp"));
    EXPECT_TRUE(main.menus.item("M_AutoTemp").checked);
    EXPECT_EQ(store.read_int("autotemp"), 1);

    EXPECT_TRUE(main.run_menu_item("M_AutoTemp"));
    EXPECT_FALSE(main.menus.item("M_AutoTemp").checked);
    EXPECT_EQ(store.read_int("autotemp"), 0);
}

TEST_F(MainWindow, ReconnectStartsCheckedForNewSettingsAndTogglingStoresIt) {
    ui.activate(main);
    // With nothing stored the reconnect item starts checked, unlike the other options here, which
    // start unchecked.
    EXPECT_TRUE(main.menus.item("M_Reconnect").checked) << "an empty store";

    EXPECT_TRUE(main.run_menu_item("M_Reconnect"));
    EXPECT_FALSE(main.menus.item("M_Reconnect").checked);
    EXPECT_EQ(store.read_int("reconnect"), 0);

    window_fixture next_ui;
    TF_Main next{next_ui.toolkit(store)};
    next_ui.activate(next);
    EXPECT_FALSE(next.menus.item("M_Reconnect").checked) << "kept for the next run";

    EXPECT_TRUE(next.run_menu_item("M_Reconnect"));
    EXPECT_TRUE(next.menus.item("M_Reconnect").checked);
    EXPECT_EQ(store.read_int("reconnect"), 1);
}

// The water panel and each tab's scattering method were once forgotten
// between runs.
TEST_F(MainWindow, ViewChoicesAreKeptForTheNextRun) {
    ui.activate(main);
    EXPECT_FALSE(main.water_panel_visible) << "an empty store";
    EXPECT_EQ(main.PostProcess.PD_Scattering.ItemIndex, 0);

    EXPECT_TRUE(main.run_menu_item("M_WaterCorrections"));
    // Sets the index directly, without running the list's handler.
    main.RealTime.PD_Scattering.ItemIndex = 2;  // as the list's handler sets it
    // There are no records yet, yet the expectations below show the choice is still written.
    main.apply_correction_controls();           // no data loaded: a choice all the same
    main.active_tab = TF_Main::post_processing_tab;
    main.PostProcess.PD_Scattering.ItemIndex = 3;
    main.apply_correction_controls();
    EXPECT_EQ(store.read_int("watercorrections"), 1);
    EXPECT_EQ(store.read_int("scatmethod_acquisition"), 2);
    EXPECT_EQ(store.read_int("scatmethod_postprocessing"), 3);
    // Counts writes so far; applying the same choices again must add none.
    const auto writes = store.writes.size();
    main.apply_correction_controls();
    EXPECT_EQ(store.writes.size(), writes) << "an unchanged choice is not written again";

    window_fixture next_ui;
    TF_Main next{next_ui.toolkit(store)};
    next_ui.activate(next);
    EXPECT_TRUE(next.water_panel_visible);
    EXPECT_TRUE(next.menus.item("M_WaterCorrections").checked);
    EXPECT_EQ(next.RealTime.PD_Scattering.ItemIndex, 2);
    EXPECT_EQ(next.PostProcess.PD_Scattering.ItemIndex, 3);

    // An item the list does not have leaves the default.
    store.values["scatmethod_acquisition"] = 9;
    window_fixture third_ui;
    TF_Main third{third_ui.toolkit(store)};
    third_ui.activate(third);
    EXPECT_EQ(third.RealTime.PD_Scattering.ItemIndex, 1);
}

TEST_F(MainWindow, BothTabsStartWithTheSameSalinity) {
    // Once 34 psu on one tab and 17 on the other.
    EXPECT_EQ(main.RealTime.E_Saln.Text, "34");
    EXPECT_EQ(main.PostProcess.E_Saln.Text, "34");
}

TEST_F(MainWindow, CancellingSelectDeviceFileChangesNothingAndWritesNothing) {
    store.values["devfile"] = std::string("/meters/old.dev");
    ui.activate(main);
    // An empty answer is the dialog's cancel.
    ui.open_dialog.answers = {std::nullopt};

    EXPECT_TRUE(main.run_handler([&] { main.B_DeviceClick(); }));

    ASSERT_EQ(ui.open_dialog.showings.size(), 1u);
    // The third field of the showing is empty here.
    EXPECT_EQ(ui.open_dialog.showings[0],
              (fakes::scripted_open_file_dialog::shown{"Choose Device File", device_filter, ""}));
    EXPECT_EQ(main.RealTime.E_Device.Text, "/meters/old.dev");
    EXPECT_EQ(main.settings->devfile, "/meters/old.dev");
    EXPECT_TRUE(store.writes.empty());
    // The dialog keeps the device filter after a cancel; a chosen file resets it to all_files in
    // the next test.
    EXPECT_EQ(ui.open_dialog.filter(), device_filter) << "the dialog keeps the filter until another command sets one";
}

TEST_F(MainWindow, AChosenDeviceFileFillsTheBoxAndTheSettingAndIsSaved) {
    ui.activate(main);
    ui.open_dialog.answers = {"/meters/acs007.dev"};

    EXPECT_TRUE(main.run_handler([&] { main.B_DeviceClick(); }));

    EXPECT_EQ(main.RealTime.E_Device.Text, "/meters/acs007.dev");
    EXPECT_EQ(main.settings->devfile, "/meters/acs007.dev");
    // The chosen path reaches the box, the settings and the store in one click.
    EXPECT_EQ(store.string_value("devfile"), "/meters/acs007.dev");
    EXPECT_EQ(ui.open_dialog.filter(), all_files);
}

TEST_F(MainWindow, ThePortUpDownStoresItsPositionAndWhateverTheDeviceBoxHolds) {
    ui.activate(main);
    main.RealTime.E_Device.Text = "typed by hand";

    EXPECT_TRUE(main.run_handler([&] { main.UD_PortClick(5); }));

    EXPECT_EQ(store.read_int("commport"), 5);
    // The port click also writes the device box's current text, whatever was typed into it.
    EXPECT_EQ(store.string_value("devfile"), "typed by hand");
}

TEST_F(MainWindow, APortChosenByNameIsKeptAsAPathUntilANumberIsChosen) {
    ui.activate(main);
    // Each row runs on the state the previous rows left: "7" is in the up-down's range, so the
    // portname is cleared and the up-down moves to 7; "101" is past its maximum of 100, so it is
    // kept as a name and the up-down stays at 7; an empty string clears the portname.
    struct {
        const char* chosen;
        std::string portname;
        int up_down;
    } cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0", 1},
        {"7", "", 7},  // a number in range is the up-down's
        {"/dev/ttyACM1", "/dev/ttyACM1", 7},
        {"", "", 7},
        {"101", "101", 7},  // beyond the up-down: a name like any other
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_TRUE(main.run_handler([&] { main.choose_port(c.chosen); }));
        EXPECT_EQ(main.settings->portname, c.portname);
        EXPECT_EQ(store.string_value("portname"), c.portname);
        EXPECT_EQ(main.RealTime.UD_Port, c.up_down);
    }
    // Called outside run_handler, so any failure here would fail the test by escaping.
    main.choose_port("/dev/ttyUSB0");
    main.UD_PortClick(3);
    // A number from the up-down clears a port given by name.
    EXPECT_EQ(main.settings->portname, "") << "the up-down forgets the path";
}

TEST_F(MainWindow, ThePortUpDownStaysWithinItsRange) {
    ui.activate(main);
    // Clamped to the range 0 to 100: 101 becomes 100 and -1 becomes 0.
    main.UD_PortClick(101);
    EXPECT_EQ(main.RealTime.UD_Port, 100);
    main.UD_PortClick(-1);
    EXPECT_EQ(main.RealTime.UD_Port, 0);
}

TEST_F(MainWindow, ASettingsStoreThatRefusesWritesIsReportedAndTheTabSwitchStands) {
    ui.activate(main);
    store.writable = false;

    // The handler fails because the write is refused, so run_handler returns false.
    EXPECT_FALSE(main.run_handler([&] { main.PageControl1Change(TF_Main::post_processing_tab); }));

    EXPECT_EQ(ui.failures.reports, (std::vector<std::string>{"Unable to write to registry!"}));
    // The tab switch takes effect before the write fails, in both the active tab and the settings.
    EXPECT_EQ(main.active_tab, TF_Main::post_processing_tab);
    EXPECT_EQ(main.settings->tab_index, 1);
}

// A frame that keeps the clock-time setting it was last given.
struct clock_time_frame : TFr_ParentFrame {
    // Empty until show_clock_time is first called, so a value proves the window reached the frame.
    std::optional<bool> clock_time;
    void show_clock_time(bool on) override { clock_time = on; }
};

TEST_F(MainWindow, ClockTimeStartsOffIsKeptInTheStoreAndReachesEveryFrame) {
    // These frames log nothing, so FormActivate is called directly instead of through the fixture.
    clock_time_frame spectral, time_series, selected_data;
    main.FormActivate(spectral, time_series, selected_data);
    EXPECT_FALSE(main.menus.item("M_ClockTime").checked);
    for (auto* frame : {&spectral, &time_series, &selected_data}) EXPECT_EQ(frame->clock_time, false);
    EXPECT_TRUE(store.writes.empty()) << "nothing written until the user asks";

    // Called without run_handler, so a failure would propagate; the refused-store case below
    // relies on that.
    main.menus.item("M_ClockTime").handler();
    EXPECT_TRUE(main.menus.item("M_ClockTime").checked);
    for (auto* frame : {&spectral, &time_series, &selected_data}) EXPECT_EQ(frame->clock_time, true);
    // Exactly one write, named by key and value type.
    EXPECT_EQ(store.writes, (std::vector<std::string>{"clocktime:int"}));
    EXPECT_EQ(store.read_int("clocktime"), 1);

    // The next start reads it back.
    window_fixture next_ui;
    TF_Main next{next_ui.toolkit(store)};
    clock_time_frame a, b, c;
    next.FormActivate(a, b, c);
    EXPECT_TRUE(next.menus.item("M_ClockTime").checked);
    EXPECT_EQ(b.clock_time, true);

    // A store that refuses says so; the setting holds for this run.
    store.writable = false;
    EXPECT_THROW(
        {
            try {
                next.menus.item("M_ClockTime").handler();
            } catch (const failure& e) {
                EXPECT_STREQ(e.what(), "Unable to write to registry!");
                throw;
            }
        },
        failure);
    // The frame was switched off although the write failed, so the toggle holds for this run.
    EXPECT_EQ(b.clock_time, false);
}

TEST_F(MainWindow, MeterTemperaturesStartOffAndAreKeptInTheStore) {
    ui.activate(main);
    EXPECT_FALSE(main.menus.item("M_MeterTemperatures").checked);
    EXPECT_TRUE(store.writes.empty()) << "nothing written until the user asks";

    EXPECT_TRUE(main.run_menu_item("M_MeterTemperatures"));
    EXPECT_TRUE(main.menus.item("M_MeterTemperatures").checked);
    EXPECT_EQ(store.writes, (std::vector<std::string>{"metertemperatures:int"}));
    EXPECT_EQ(store.read_int("metertemperatures"), 1);

    window_fixture next_ui;
    TF_Main next{next_ui.toolkit(store)};
    next_ui.activate(next);
    EXPECT_TRUE(next.menus.item("M_MeterTemperatures").checked) << "kept for the next run";
    EXPECT_TRUE(next.run_menu_item("M_MeterTemperatures"));
    EXPECT_FALSE(next.menus.item("M_MeterTemperatures").checked);
    EXPECT_EQ(store.read_int("metertemperatures"), 0);

    // A store that refuses says so; the check holds for this run.
    store.writable = false;
    // Same check as for the clock time, written as try and catch with a failure added when nothing
    // is thrown.
    try {
        next.menus.item("M_MeterTemperatures").handler();
        ADD_FAILURE() << "no failure";
    } catch (const failure& e) {
        EXPECT_STREQ(e.what(), "Unable to write to registry!");
    }
    // The item was unchecked before this toggle; it is checked now despite the refused write.
    EXPECT_TRUE(next.menus.item("M_MeterTemperatures").checked);
}

// Three items, one choice: never until someone picks another, and kept for
// the next run.
TEST_F(MainWindow, SplittingContinuousFilesIsOneOfThreeNeverByDefaultAndKept) {
    // Reads the three checks in never, hourly, daily order, so exactly one true marks the choice.
    const auto marks = [](const TF_Main& m) {
        return std::vector<bool>{m.menus.item("M_SplitNever").checked, m.menus.item("M_SplitHourly").checked,
                                 m.menus.item("M_SplitDaily").checked};
    };
    ui.activate(main);
    EXPECT_EQ(main.split_continuous, continuous_split::never);
    EXPECT_EQ(marks(main), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(store.writes.empty()) << "nothing written until the user asks";

    EXPECT_TRUE(main.run_menu_item("M_SplitHourly"));
    EXPECT_EQ(main.split_continuous, continuous_split::hourly);
    EXPECT_EQ(marks(main), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(main.run_menu_item("M_SplitHourly"));
    // Choosing the checked item again must not uncheck it.
    EXPECT_EQ(marks(main), (std::vector<bool>{false, true, false})) << "choosing it again keeps it";
    EXPECT_TRUE(main.run_menu_item("M_SplitDaily"));
    EXPECT_EQ(marks(main), (std::vector<bool>{false, false, true}));

    window_fixture next_ui;
    TF_Main next{next_ui.toolkit(store)};
    next_ui.activate(next);
    EXPECT_EQ(next.split_continuous, continuous_split::daily) << "kept for the next run";
    EXPECT_EQ(marks(next), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(next.run_menu_item("M_SplitNever"));
    EXPECT_EQ(marks(next), (std::vector<bool>{true, false, false}));
    // read_continuous_split reads the choice back from the store, not from the window.
    EXPECT_EQ(read_continuous_split(store), continuous_split::never);
}

TEST_F(MainWindow, SealookModeRefusesToClose) {
    ui.activate(main);
    // FormClose returns whether the window may close.
    EXPECT_TRUE(main.FormClose());
    main.run_menu_item("M_Sealook");
    EXPECT_FALSE(main.FormClose());
    main.run_menu_item("M_Sealook");
    EXPECT_TRUE(main.FormClose());
}

TEST_F(MainWindow, ExitAsksNothingAndWritesNothing) {
    ui.activate(main);
    EXPECT_FALSE(main.exit_requested());
    EXPECT_TRUE(main.run_menu_item("M_Exit"));
    // Exit only raises a flag; no message box is shown and nothing is written.
    EXPECT_TRUE(main.exit_requested());
    EXPECT_TRUE(ui.boxes.showings.empty());
    EXPECT_TRUE(store.writes.empty());
}

TEST_F(MainWindow, ExitAndCloseCompleteAContinuousSaveFile) {
    // Two ways to end the window; each case gets its own store and fixture so one case's state
    // cannot reach the other.
    struct {
        const char* name;
        std::function<void(TF_Main&)> end;
    } const cases[] = {
        {"Exit", [](TF_Main& m) { m.run_menu_item("M_Exit"); }},
        {"close box", [](TF_Main& m) { EXPECT_TRUE(m.FormClose()); }},
    };
    // Both cases reuse this one temporary path, which is removed after the loop.
    const auto path = std::filesystem::temp_directory_path() / "brinmar_main_window_cont_save.dat";
    for (const auto& c : cases) {
        fakes::memory_settings_store own_store;
        window_fixture own_ui;
        TF_Main window{own_ui.toolkit(own_store)};
        own_ui.activate(window);
        window.data->cont_stream.open(path);
        // No flush yet, so the text reaches the file only if ending the window closes the stream.
        window.data->cont_stream << "1000\t0.5";  // still in the stream's buffer

        c.end(window);

        EXPECT_FALSE(window.data->cont_stream.is_open()) << c.name;
        // Opened after the window ended, so it reads what the close flushed.
        std::ifstream written(path);
        std::string text;
        std::getline(written, text);
        EXPECT_EQ(text, "1000\t0.5") << c.name;
    }
    std::filesystem::remove(path);
}

TEST_F(MainWindow, TheWaterCorrectionsOptionTogglesTheWaterPanel) {
    ui.activate(main);
    main.run_menu_item("M_WaterCorrections");
    EXPECT_TRUE(main.menus.item("M_WaterCorrections").checked);
    EXPECT_TRUE(main.water_panel_visible);
    main.run_menu_item("M_WaterCorrections");
    EXPECT_FALSE(main.water_panel_visible);
}

TEST_F(MainWindow, TheClockLabelShowsTheLocalTimeAsAsctimeWritesIt) {
    // Called without activation. The expected text lacks the newline that asctime ends with.
    main.Timer2Timer();
    EXPECT_EQ(ui.clock_label.text(), "Thu Dec  3 01:13:39 2026");
    ui.clock.advance(1);
    main.Timer2Timer();
    EXPECT_EQ(ui.clock_label.text(), "Thu Dec  3 01:13:40 2026");
}

TEST_F(MainWindow, TheStatusLineShowsThePartOfAHintAfterTheBar) {
    // Only the text after the bar is shown; a hint without a bar is shown whole.
    main.show_hint("Open|Open a file");
    EXPECT_EQ(ui.status_line.text(), "Open a file");
    main.show_hint("File related commands");
    EXPECT_EQ(ui.status_line.text(), "File related commands");
}

TEST_F(MainWindow, TheWrapperReportsAFailureAndLetsNothingEscape) {
    // Three kinds of throw: a failure reports its message, a standard exception its what(), and
    // anything else the word Exception.
    main.commands[action_id::A_Time].handler = [] { throw failure("Cannot open the file."); };
    main.commands[action_id::A_Spectra].handler = [] { throw std::logic_error("broken"); };
    main.commands[action_id::A_Depth].handler = [] { throw 42; };

    EXPECT_FALSE(main.run_command(action_id::A_Time));
    EXPECT_FALSE(main.run_command(action_id::A_Spectra));
    EXPECT_FALSE(main.run_command(action_id::A_Depth));
    // A_STD has no handler set, so running it does nothing and counts as success.
    EXPECT_TRUE(main.run_command(action_id::A_STD)) << "an action without handler does nothing";
    EXPECT_EQ(ui.failures.reports, (std::vector<std::string>{"Cannot open the file.", "broken", "Exception"}));
}

TEST_F(MainWindow, ABoundMenuItemRunsItsActionsHandler) {
    int runs = 0;
    main.commands[action_id::A_Time].handler = [&] { ++runs; };
    // M_Time is bound to the A_Time command, so running the item runs the replaced handler.
    main.run_menu_item("M_Time");
    EXPECT_EQ(runs, 1);
}

// --- correction controls -------------------------------------------------

// Three channels with one record; 690 nm is nearest to 676.5.
void give_records(HYP_Data& data) {
    // Both wavelength lists match and the record holds one value per channel in each of its two
    // lists.
    data.a_wl = {412.3, 676.5, 714.8};
    data.c_wl = {412.3, 676.5, 714.8};
    data.append_record({1000.0, {0.5, 0.4, 0.3}, {1.5, 1.4, 1.3}});
}

class CorrectionControls : public MainWindow {
protected:
    // Activates, adds the record, then clears the log so that only refreshes from the test itself
    // remain.
    void SetUp() override {
        ui.activate(main);
        give_records(*main.data);
        ui.log.clear();
    }
    // Refresh order expected: the built-in frames in registration order.
    const std::vector<std::string> all_refreshed{"spectral:refresh", "time:refresh", "data:refresh"};
};

// Uses MainWindow, not CorrectionControls, so the data holds no records.
TEST_F(MainWindow, CorrectionControlsWithoutRecordsChangeNothingAndRefreshNothing) {
    ui.activate(main);
    ui.log.clear();
    main.RealTime.CB_Temp.Checked = true;
    main.RealTime.E_Temp.Text = "5";
    main.RealTime.E_ScatWL.Text = "690";

    main.apply_correction_controls();

    // With no records the controls are not copied, so the data keeps its values and no frame is
    // refreshed.
    EXPECT_FALSE(main.data->do_temp);
    EXPECT_EQ(main.data->const_temp, 0.0);
    EXPECT_EQ(main.RealTime.E_ScatWL.Text, "690");
    EXPECT_TRUE(ui.log.empty());
}

TEST_F(CorrectionControls, AcquisitionTabCopiesItsControlsAndRefreshesEveryFrameInOrder) {
    main.RealTime.CB_Temp.Checked = true;
    main.RealTime.CB_Saln.Checked = false;
    main.RealTime.CB_Scat.Checked = true;
    main.RealTime.E_Temp.Text = "18.25";
    main.RealTime.E_Saln.Text = "35";
    main.RealTime.E_ScatWL.Text = "690";
    // Source 2 needs a CTD merge; with none, applying resets both to 1 below.
    main.data->temp_source = 2;
    main.data->saln_source = 2;

    main.apply_correction_controls();

    EXPECT_TRUE(main.data->do_temp);
    EXPECT_FALSE(main.data->do_saln);
    EXPECT_TRUE(main.data->do_scat);
    EXPECT_EQ(main.data->const_temp, 18.25);
    EXPECT_EQ(main.data->const_saln, 35.0);
    EXPECT_EQ(main.data->temp_source, 1);
    EXPECT_EQ(main.data->saln_source, 1);
    EXPECT_EQ(main.data->scat_method, 1) << "Baseline Correction, selected at activation";
    // 690 snaps to the nearest channel: it is 13.5 from 676.5 and 24.8 from 714.8.
    EXPECT_EQ(main.RealTime.E_ScatWL.Text, "676.5");
    EXPECT_EQ(ui.log, all_refreshed);
}

TEST_F(CorrectionControls, AFrameRegisteredLaterIsRefreshedAfterTheBuiltInOnes) {
    fakes::recording_frame window_frame{"window", ui.log};
    // A frame registered after activation is appended, so it is refreshed last.
    main.register_frame(window_frame);
    main.apply_correction_controls();
    EXPECT_EQ(ui.log, (std::vector<std::string>{"spectral:refresh", "time:refresh", "data:refresh", "window:refresh"}));
}

TEST_F(CorrectionControls, MethodListItemsGiveTheirScatteringMethods) {
    // List item to scattering method: 0 gives 2, 1 gives 1, 2 gives 3, 3 gives 4; -1 leaves the
    // method at 9. Both tabs must map the same way.
    struct {
        const char* name;
        int item;
        int method;
    } const cases[] = {
        {"Proportional Correction", 0, 2},
        {"Baseline Correction", 1, 1},
        {"Percentage of b", 2, 3},
        {"R\u00f6ttgers et al. 2013", 3, 4},
        {"nothing selected keeps the method", -1, 9},
    };
    for (const int tab : {TF_Main::acquisition_tab, TF_Main::post_processing_tab}) {
        main.active_tab = tab;
        for (const auto& c : cases) {
            main.data->scat_method = 9;
            main.RealTime.PD_Scattering.ItemIndex = c.item;
            main.PostProcess.PD_Scattering.ItemIndex = c.item;
            main.apply_correction_controls();
            EXPECT_EQ(main.data->scat_method, c.method) << c.name << ", tab " << tab;
        }
    }
}

// A box is read whole; what it cannot say leaves the value in use and the
// status line names the box (boxes apply as they are typed, so no box
// interrupts the typing).
TEST_F(CorrectionControls, NumberBoxesAreReadWholeOrLeaveTheValueInUse) {
    // Rows run in order on the same box, so once " -2e1 " sets -20 every later bad text leaves -20
    // in use; a null status means the status line stays empty.
    struct {
        const char* text;
        double value;
        const char* status;  // nullptr: unchanged
    } const cases[] = {
        {"21.5", 21.5, nullptr},
        {" -2e1 ", -20.0, nullptr},
        {"abc", -20.0, "Temperature (C): \"abc\" is not a number.  -20 stays in use."},
        {"", -20.0, "Temperature (C): \"\" is not a number.  -20 stays in use."},
        {"21.5 C", -20.0, "Temperature (C): \"21.5 C\" is not a number.  -20 stays in use."},
        {"21,5", -20.0, "Temperature (C): \"21,5\" is not a number.  -20 stays in use."},
    };
    for (const auto& c : cases) {
        ui.status_line.set_text("");
        main.RealTime.E_Temp.Text = c.text;
        main.apply_correction_controls();
        EXPECT_EQ(main.data->const_temp, c.value) << '"' << c.text << '"';
        EXPECT_EQ(ui.status_line.text(), c.status ? c.status : "") << '"' << c.text << '"';
    }
}

TEST_F(CorrectionControls, PostProcessingTabCopiesItsControls) {
    main.active_tab = TF_Main::post_processing_tab;
    auto& tab = main.PostProcess;
    tab.CB_Temp.Checked = true;
    tab.CB_Saln.Checked = true;
    tab.CB_Scat.Checked = true;
    // Only the post-processing tab's water box is set here.
    tab.CB_Water.Checked = true;
    tab.E_Temp.Text = "12";
    tab.E_Saln.Text = "30.5";
    // 1000 is past the last channel, so it snaps to 714.8, the nearest.
    tab.E_ScatWL.Text = "1000";

    main.apply_correction_controls();

    EXPECT_TRUE(main.data->do_temp);
    EXPECT_TRUE(main.data->do_saln);
    EXPECT_TRUE(main.data->do_scat);
    EXPECT_TRUE(main.data->do_water);
    EXPECT_EQ(main.data->const_temp, 12.0);
    EXPECT_EQ(main.data->const_saln, 30.5);
    // Item 0 on this tab gives method 2, as the method-list test maps it.
    EXPECT_EQ(main.data->scat_method, 2) << "item 0 from the tab's construction";
    EXPECT_EQ(tab.E_ScatWL.Text, "714.8");
    EXPECT_EQ(main.data->temp_source, 1);
    EXPECT_EQ(main.data->saln_source, 1);
    EXPECT_EQ(ui.log, all_refreshed);
}

TEST_F(CorrectionControls, TheCtdSourceWithoutAMergeFallsBackToConstant) {
    main.active_tab = TF_Main::post_processing_tab;
    auto& tab = main.PostProcess;
    tab.PD_TempSource.ItemIndex = 1;
    tab.PD_SalnSource.ItemIndex = 1;
    // Both boxes hidden beforehand, as they would be while the CTD source is chosen.
    tab.E_Temp.Visible = false;
    tab.E_Saln.Visible = false;
    main.data->temp_source = 2;
    main.data->saln_source = 2;

    main.apply_correction_controls();

    // Without a merge both lists go back to Constant and their boxes are shown again.
    EXPECT_EQ(tab.PD_TempSource.ItemIndex, 0);
    EXPECT_EQ(tab.PD_SalnSource.ItemIndex, 0);
    EXPECT_TRUE(tab.E_Temp.Visible);
    EXPECT_TRUE(tab.E_Saln.Visible);
    EXPECT_EQ(main.data->temp_source, 1);
    EXPECT_EQ(main.data->saln_source, 1);
}

TEST_F(CorrectionControls, SourceListItemsGiveTheirSources) {
    main.active_tab = TF_Main::post_processing_tab;
    // A merge makes item 1, the CTD file, a valid source.
    main.data->ctd_merged = true;
    struct {
        const char* name;
        int item;
        int temp_source, saln_source;
    } const cases[] = {
        {"Constant", 0, 1, 1},
        {"CTD File after a merge", 1, 2, 2},
        {"item 2: temperature 3, salinity unchanged", 2, 3, 7},
    };
    // Item 2 only where the list holds a third item.
    main.PostProcess.PD_TempSource.Items.push_back("Onboard");
    main.PostProcess.PD_SalnSource.Items.push_back("Onboard");
    for (const auto& c : cases) {
        main.data->temp_source = 7;
        main.data->saln_source = 7;
        main.PostProcess.PD_TempSource.ItemIndex = c.item;
        main.PostProcess.PD_SalnSource.ItemIndex = c.item;
        main.apply_correction_controls();
        EXPECT_EQ(main.data->temp_source, c.temp_source) << c.name;
        EXPECT_EQ(main.data->saln_source, c.saln_source) << c.name;
    }
}

TEST_F(CorrectionControls, ASourceListWithoutSelectionIsReportedAndNothingIsRefreshed) {
    main.active_tab = TF_Main::post_processing_tab;
    for (const bool temperature_list : {true, false}) {
        ui.log.clear();
        ui.failures.reports.clear();
        // One list at a time has no selection while the other holds item 0.
        main.PostProcess.PD_TempSource.ItemIndex = temperature_list ? -1 : 0;
        main.PostProcess.PD_SalnSource.ItemIndex = temperature_list ? 0 : -1;

        EXPECT_FALSE(main.run_handler([&] { main.apply_correction_controls(); }));

        // The failure text is compared as it stands.
        EXPECT_EQ(ui.failures.reports, (std::vector<std::string>{"my lunch"})) << temperature_list;
        // Nothing was refreshed because the failure stopped the apply first.
        EXPECT_TRUE(ui.log.empty()) << temperature_list;
    }
}

// A list of two items offers no third source, whatever index it is given
// (a typed text once became item 2 and chose the onboard sensors).
TEST_F(CorrectionControls, AnIndexBeyondTheListChoosesNoSource) {
    main.active_tab = TF_Main::post_processing_tab;
    main.data->ctd_merged = true;
    // Indexes 2 and 3 are past the end of a two-item list; each must fail and leave temp_source at
    // 1.
    for (const int item : {2, 3}) {
        ui.failures.reports.clear();
        main.data->temp_source = 1;
        main.PostProcess.PD_TempSource.ItemIndex = item;
        main.PostProcess.PD_SalnSource.ItemIndex = 0;
        EXPECT_FALSE(main.run_handler([&] { main.apply_correction_controls(); })) << item;
        EXPECT_EQ(ui.failures.reports, (std::vector<std::string>{"my lunch"})) << item;
        EXPECT_EQ(main.data->temp_source, 1) << item;
    }
}

TEST_F(CorrectionControls, TheAcquisitionTabIgnoresThePostProcessingSourceLists) {
    // No selection on the post-processing list, yet the acquisition tab applies and refreshes
    // every frame.
    main.PostProcess.PD_TempSource.ItemIndex = -1;
    EXPECT_TRUE(main.run_handler([&] { main.apply_correction_controls(); }));
    EXPECT_EQ(ui.log, all_refreshed);
}

}  // namespace
}  // namespace brinmar
