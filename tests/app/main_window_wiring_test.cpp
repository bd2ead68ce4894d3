/*
 * Drives a fully built main window only through its commands, menu items and acquisition timer,
 * the way the toolkit would, to check how acquisition, saving, reopening, raw-capture import and
 * exit work together. The fixture builds the window, the column chooser that reads the window's
 * settings, an acquisition session over a scripted serial link, and the post-processing commands,
 * then hands the session and the commands back to the window. Records reach the session as encoded
 * chunks queued on the link script. A manual clock places each timer tick at a fixed offset from
 * t0. Message boxes, dialogs and failure reports are fakes: the tests script their answers and
 * inspect what was shown.
 */
#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/acquisition_session.h"
#include "app/ctd_column_chooser.h"
#include "app/main_window.h"
#include "app/post_processing_commands.h"
#include "data/raw_capture_import.h"
#include "frame_fakes.h"
#include "instrument/devfile.h"
#include "instrument/record_encoder.h"
#include "link_fakes.h"
#include "ui_fakes.h"
#include "window_fakes.h"

namespace brinmar {
namespace {

using fakes::link_script;
using fakes::scripted_serial_link;

const std::string examples = BRINMAR_EXAMPLES_DIR;
const std::string hyp_dev = examples + "/hyp_example.dev";
const std::string hyp_bin = examples + "/hyp_example.bin";

constexpr std::time_t t0 = 1796260419;  // Thu Dec  3 01:13:39 2026 UTC

// Parses the device file at path into a fresh devfile and returns it, so a member can be
// initialised from it in one expression; here it gives the meter whose channel lists and record
// layout send() encodes with.
devfile parsed(const std::string& path) {
    devfile dev;
    dev.parse(path);
    return dev;
}

// The window as the toolkit gets it: every part built and held, driven only
// through its commands, menu items and timer.
class MainWindowWiring : public ::testing::Test, protected fakes::window_fakes {
protected:
    MainWindowWiring() : window_fakes(t0) {}

    // Activates the window with the three built-in frames, then names the example device file on
    // the acquisition tab so Start opens the meter that send() encodes for. It returns true only
    // so it can initialise the activated member, which places activation after main and before the
    // chooser that needs its settings.
    bool activate() {
        main.FormActivate(spectral, time_series, selected_data);
        main.RealTime.E_Device.Text = hyp_dev;
        return true;
    }

    // Returns a path named name inside a directory of the running test's own under the gtest
    // temporary directory, creating the directory if it is missing, so files of different tests
    // never meet.
    std::string scratch_file(const std::string& name) {
        const auto d = std::filesystem::path(::testing::TempDir()) / "main_window_wiring" /
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(d);
        return (d / name).string();
    }

    // Encodes one record with the given time stamp, every a value 0.1 and every c value 0.3, sized
    // to the meter's wavelength lists, and queues it as one chunk for the scripted link to
    // deliver.
    void send(std::uint32_t time_ms) {
        hyp_record_values values;
        values.time_stamp = time_ms;
        values.a.assign(meter.a_wl.size(), 0.1);
        values.c.assign(meter.c_wl.size(), 0.3);
        link.chunks.push_back(encode_hyp_record(meter, values));
    }

    // A tick of the acquisition timer `seconds` after t0, as the toolkit
    // runs it: only while the session keeps the timer on.
    void tick_at(std::time_t seconds) {
        // Advances by the difference from the current time, so the clock lands exactly on t0 +
        // seconds whatever earlier ticks did; e.g. after tick_at(2), tick_at(3) advances by one
        // second.
        clock.advance(t0 + seconds - clock.now());
        if (main.session().controls.Timer1_Enabled) main.Timer1Timer();
    }

    // The enabled flag the window keeps for a command, checked after each step the way a toolbar
    // would show it.
    bool enabled(action_id id) const { return main.commands[id].enabled; }

    // Label sinks handed to the session when it is built; they are declared before it, so they
    // exist first.
    fakes::recording_text_sink L_FacCalTemp, L_SizeOfFile, L_Progress;
    // The one script behind every link the session opens: send() queues chunks on it, and it
    // counts opens and closes for the tests to compare.
    link_script link;
    fakes::scripted_modal_host modal;
    // Parsed from the same device file that activate() names on the acquisition tab, so records
    // encoded with it match what the session decodes.
    devfile meter = parsed(hyp_dev);

    // Members are built in declaration order and the tests rely on it: main, then its activation,
    // then the chooser that dereferences main.settings, then the session and the commands built on
    // main, and last the hold that links them back to main.
    TF_Main main{toolkit()};
    bool activated = activate();
    TF_LoadCTD chooser{*main.settings, store, boxes};
    // On each open the session's factory makes a new scripted link over the shared script, and its
    // modal runner forwards to the scripted modal host, so acquisition dialogs are answered by
    // modal.steps.
    acquisition_session session{main,
                                {L_FacCalTemp, L_SizeOfFile, L_Progress,
                                 [this] { return std::make_unique<scripted_serial_link>(link); },
                                 [this](modal_form& form) { modal.run_modal(form); }}};
    post_processing_commands post{main, chooser, modal};
    // An immediately invoked lambda makes handing the session and commands to the window the last
    // step of construction, after both exist.
    bool held = [this] {
        main.hold(session, post);
        return true;
    }();
};

TEST_F(MainWindowWiring, AcquireSaveReopenAndImportThroughTheCommandsOnly) {
    // Before any acquisition only Start is offered; Load CTD Data waits for data.
    ASSERT_TRUE(enabled(action_id::A_Start));
    ASSERT_FALSE(enabled(action_id::A_Stop));
    ASSERT_FALSE(enabled(action_id::A_LoadCTD));

    // Start, then ticks until the meter's records are in.
    ASSERT_TRUE(main.run_command(action_id::A_Start));
    EXPECT_FALSE(enabled(action_id::A_Start));
    EXPECT_TRUE(enabled(action_id::A_Stop));
    EXPECT_FALSE(enabled(action_id::A_LoadCTD));
    // Start opened the link exactly once; records are only read when the timer ticks.
    EXPECT_EQ(link.opens, 1);
    ASSERT_TRUE(main.session().controls.Timer1_Enabled);

    send(1000);
    send(2000);
    send(3000);
    save_dialog.answers.push_back(std::nullopt);  // no continuous saving
    tick_at(1);
    tick_at(2);
    tick_at(3);
    ASSERT_EQ(main.acquisition.acq_state, acquisition_state::acq_running);
    // A record counts once the next one's start shows where it ends.
    send(4000);
    send(5000);
    tick_at(4);
    tick_at(5);
    EXPECT_FALSE(enabled(action_id::A_Start));
    EXPECT_TRUE(enabled(action_id::A_Stop));
    EXPECT_FALSE(enabled(action_id::A_LoadCTD));

    ASSERT_TRUE(main.run_command(action_id::A_Stop));
    EXPECT_TRUE(enabled(action_id::A_Start));
    EXPECT_FALSE(enabled(action_id::A_Stop));
    EXPECT_TRUE(enabled(action_id::A_LoadCTD));
    EXPECT_FALSE(main.session().controls.Timer1_Enabled);
    EXPECT_EQ(link.closes, 1);
    // Stop ends the input: the last record needs no successor then.
    ASSERT_EQ(main.data->records.size(), 5u);
    EXPECT_EQ(main.data->records.back().time, 5000);

    // The data set writes what was acquired; Open ac file reads it back.
    const auto saved = scratch_file("acquired.dat");
    // The save dialog answers with the scratch path, so Save From Device writes there and the file
    // must exist afterwards.
    save_dialog.answers.push_back(saved);
    ASSERT_TRUE(main.run_command(action_id::A_SaveFromDevice));
    ASSERT_TRUE(std::filesystem::exists(saved));

    open_dialog.answers.push_back(saved);
    // Open ac file reads back the file just written: the window switches to the post-processing
    // tab, names the file there and holds the same five records.
    ASSERT_TRUE(main.run_menu_item("M_OpenData"));
    EXPECT_EQ(main.active_tab, TF_Main::post_processing_tab);
    EXPECT_TRUE(main.have_data);
    EXPECT_EQ(main.PostProcess.E_File.Text, saved);
    EXPECT_EQ(main.data->records.size(), 5u);
    EXPECT_TRUE(enabled(action_id::A_Start));
    EXPECT_FALSE(enabled(action_id::A_Stop));
    EXPECT_TRUE(enabled(action_id::A_LoadCTD));

    // The import of a raw capture with the acquisition tab's device file.
    HYP_Data expected;
    // Decodes the example capture directly with the example device file, giving the records the
    // menu import must reproduce; only their count and the first and last times are compared.
    import_raw_capture(hyp_dev, hyp_bin, expected);
    ASSERT_FALSE(expected.records.empty());

    open_dialog.answers.push_back(hyp_bin);
    ASSERT_TRUE(main.run_menu_item("M_OpenBinary"));
    EXPECT_EQ(main.active_tab, TF_Main::post_processing_tab) << "opened for post-processing";
    EXPECT_EQ(main.PostProcess.E_File.Text, hyp_bin);
    EXPECT_TRUE(main.have_data);
    EXPECT_EQ(main.data->records.size(), expected.records.size());
    EXPECT_EQ(main.data->records.front().time, expected.records.front().time);
    EXPECT_EQ(main.data->records.back().time, expected.records.back().time);
    EXPECT_TRUE(enabled(action_id::A_Start));
    EXPECT_FALSE(enabled(action_id::A_Stop));
    EXPECT_TRUE(enabled(action_id::A_LoadCTD));

    // Over the whole sequence no message box was shown and no failure reached the default report.
    EXPECT_TRUE(boxes.showings.empty());
    EXPECT_TRUE(failures.reports.empty());
}

TEST_F(MainWindowWiring, ExitDuringAnAcquisitionAsksThenEndsItThroughTheSession) {
    ASSERT_TRUE(main.run_command(action_id::A_Start));
    ASSERT_TRUE(main.session().controls.Timer1_Enabled);

    // No: nothing ends.
    boxes.answers = {ui::button::no};
    ASSERT_TRUE(main.run_menu_item("M_Exit"));
    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0].title, "Acquisition running");
    // Only a fragment of the box text is matched, so the wording around it is free to change.
    EXPECT_NE(boxes.showings[0].text.find("is running: ending Brinmar stops it."), std::string::npos)
        << boxes.showings[0].text;
    EXPECT_FALSE(main.exit_requested());
    EXPECT_TRUE(main.session().controls.Timer1_Enabled);
    EXPECT_EQ(link.closes, 0);
    EXPECT_FALSE(main.FormClose()) << "the close box asks the same";

    boxes.answers = {ui::button::yes};
    // Yes ends the acquisition through the session: the timer goes off and the scripted link is
    // closed once.
    ASSERT_TRUE(main.run_menu_item("M_Exit"));

    EXPECT_TRUE(main.exit_requested());
    EXPECT_FALSE(main.session().controls.Timer1_Enabled);
    EXPECT_EQ(link.closes, 1);
    // Three boxes in all: the first Exit, the close box, and the second Exit.
    EXPECT_EQ(boxes.showings.size(), 3u);
    // Ending this way wrote nothing to the settings store.
    EXPECT_TRUE(store.writes.empty());
}

TEST_F(MainWindowWiring, TheGraphAndAboutCommandsStayWithoutHandler) {
    // Each listed command must have an empty handler; its name labels a failing check.
    for (const auto id : {action_id::A_Time, action_id::A_Spectra, action_id::A_Depth, action_id::A_ReferenceSpectra,
                          action_id::A_STD, action_id::A_LoadBinary})
        EXPECT_FALSE(main.commands[id].handler) << main.commands[id].name;
    EXPECT_FALSE(main.menus.item("AboutBrinmar1").handler);
    EXPECT_FALSE(main.menus.item("M_ScatteringHelp").handler);
}

}  // namespace
}  // namespace brinmar
