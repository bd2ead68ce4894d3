/*
 * Tests the post-processing side of the main window through post_processing_commands and the menu:
 * opening data files, Save, Save As NetCDF and Save Particulate, loading CTD data through the
 * column chooser, water blanks and valve schedules, the correction controls, and raw-capture
 * import, including their refusals and what those leave unchanged. The fixture wires fakes for
 * message boxes, file dialogs, a manual clock, failure reports, status texts and progress, plus
 * three recording frames sharing one log, into a main window that is activated before the chooser
 * and commands are built. Test files are written per test into a temporary directory, mostly made
 * from the example capture and device file. The last tests run the command-line processor and
 * compare its output with the window's, byte for byte.
 */
#include "app/post_processing_commands.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>


#include <algorithm>
#include <cerrno>
#include <cmath>
#include <clocale>
#include <cstring>
#include <cstdlib>
#include <sys/wait.h>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "data/raw_capture_import.h"
#include "data/text_fields.h"
#include "../tools/full_file_system.h"
#include "frame_fakes.h"
#include "netcdf_file.h"
#include "instrument/failure.h"
#include "instrument/number_text.h"
#include "ui_fakes.h"

namespace brinmar {
namespace {

// Example files; each .bin capture is decoded with the .dev of the same prefix throughout these
// tests.
const std::string examples = BRINMAR_EXAMPLES_DIR;
const std::string hyp_dev = examples + "/hyp_example.dev";
const std::string hyp_bin = examples + "/hyp_example.bin";
const std::string flt_dev = examples + "/flt_example.dev";
const std::string flt_bin = examples + "/flt_example.bin";

// Filter texts the dialogs must show, or must be left with once they close.
constexpr const char* all_files_only = "All Files|*.*";
constexpr const char* water_filter = "Water Calibration Files|*.wcf|All Files|*.*";
constexpr const char* binary_filter = "Binary Files (*.bin)|*.bin|All Files|*.*";
// The text an import shows when the capture yields no records, whether the capture is empty or
// holds only text.
constexpr const char* no_records_text = "Unable to read binary file.  Do you have the right devfile specified?";

using shown_box = fakes::scripted_message_boxes::shown;

// Records of the data set or of a reader's store.
template <typename Left, typename Right>
bool same_records(const Left& a, const Right& b) {
    // Equal only with the same count and, record by record, equal time and equal a and c vectors,
    // with no tolerance.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].time != b[i].time || a[i].a != b[i].a || a[i].c != b[i].c) return false;
    }
    return true;
}

class PostProcessing : public ::testing::Test {
protected:
    // The tab's own controls are used from the tab, which is then selected.
    PostProcessing() {
        // The constructor body runs after every member is built, so the commands bind to the
        // finished window; the log is then cleared of what construction and activation wrote.
        main.active_tab = TF_Main::post_processing_tab;
        commands.bind();
        log.clear();
    }

    // The chooser needs the settings the first activation creates.
    bool activate() {
        // Activates with the three recording frames; a test may call it again.
        main.FormActivate(spectral, time_series, selected_data);
        return true;
    }

    // A directory of the running test's own under the gtest temporary directory, created if
    // missing, so files of different tests never meet.
    std::filesystem::path dir() {
        const auto d = std::filesystem::path(::testing::TempDir()) / "post_processing" /
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(d);
        return d;
    }
    // Writes the text exactly, in binary mode so newlines are not translated, and returns the
    // path; the stream closes at the end of the statement.
    std::string write_file(const std::string& name, const std::string& text) {
        const auto path = (dir() / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // An instrument-style data file holding the decoded example capture.
    std::string hyp_data_file() {
        // Decodes the example capture with its device file and writes the records as a raw-text
        // data file, cast1.dat, the input most tests open; the counts of 61 lines and records
        // below come from it.
        HYP_Data decoded;
        import_raw_capture(hyp_dev, hyp_bin, decoded);
        const auto path = (dir() / "cast1.dat").string();
        decoded.write_raw_text(path);
        return path;
    }
    std::string water_calibration_file() {
        HYP_Data decoded;
        import_raw_capture(hyp_dev, hyp_bin, decoded);
        const auto path = (dir() / "blank.wcf").string();
        // Writes the same records as a water calibration file; its temperature 20.04 is what the
        // label later shows as 20.0.
        decoded.write_water_file(path, {0, 1, 2}, 20.04);
        return path;
    }
    // 120 samples, 100 ms apart, in five columns: time, pressure,
    // temperature, conductivity, salinity; long enough for the chooser to
    // count the columns of its 99th line.
    std::string ctd_file() {
        std::string text = "time pres temp cond saln\n";
        for (int i = 0; i < 120; ++i)
            text += std::to_string(i * 100) + " " + std::to_string(i) + " 14.5 42.0 33.5\n";
        return write_file("cast1_ctd.txt", text);
    }

    void open_data_file(const std::string& path) {
        // Queues the path as the dialog's next answer, then clicks Open; with no answer queued the
        // dialog counts as cancelled, which several tests rely on.
        ui.open_dialog.answers.push_back(path);
        commands.B_OpenHYPClick();
    }
    // The column chooser's OK with the columns as shown.
    void accept_columns() {
        // Queues a step the modal host runs while the chooser shows; it presses OK on the default
        // columns, which read pressure from column 2, temperature from 3 and salinity from 5.
        modal.steps.push_back([this] { chooser.B_OKClick(); });
    }

    fakes::memory_settings_store store;
    fakes::scripted_message_boxes boxes;
    // Groups the toolkit fakes so they are built before the toolkit that refers to them.
    struct toolkit_fakes {
        fakes::scripted_open_file_dialog open_dialog;
        fakes::scripted_save_file_dialog save_dialog;
        fakes::manual_clock clock{1268921109};  // 2010-03-18 14:05:09 UTC
        fakes::recording_failure_report failures;
        fakes::recording_text_sink caption, status_line, clock_label;
        fakes::recording_progress_report progress;
    } ui;
    std::vector<std::string> log;
    fakes::recording_frame spectral{"spectral", log};
    fakes::recording_frame time_series{"time", log};
    fakes::recording_frame selected_data{"data", log};
    // Gives the window every fake; the progress report is passed as a pointer.
    main_window_toolkit toolkit{boxes,       ui.open_dialog, ui.save_dialog,  store,         ui.clock,
                                ui.failures, ui.caption,     ui.status_line, ui.clock_label,
                                &ui.progress};
    // Declaration order fixes construction order: the window, its activation, which creates
    // main.settings, then the chooser over those settings, the modal host and the commands.
    TF_Main main{toolkit};
    bool activated = activate();
    TF_LoadCTD chooser{*main.settings, store, boxes};
    fakes::scripted_modal_host modal;
    post_processing_commands commands{main, chooser, modal};
};

// Open ac file

TEST_F(PostProcessing, OpenAcFileLoadsAFreshDataSetAndAttachesEveryFrameInOrder) {
    const auto path = hyp_data_file();
    // Kept to show that opening replaces the data set rather than refilling it.
    HYP_Data* before = main.data.get();
    // Set so the test can see the fresh data set start without CTD data.
    main.data->ctd_loaded = true;

    open_data_file(path);

    ASSERT_EQ(ui.open_dialog.showings.size(), 1u);
    EXPECT_EQ(ui.open_dialog.showings[0].title, "Open ac file");
    EXPECT_NE(main.data.get(), before);
    EXPECT_TRUE(main.have_data);
    EXPECT_FALSE(main.data->records.empty());
    EXPECT_EQ(main.PostProcess.E_File.Text, path);
    EXPECT_EQ(ui.caption.text(), path);
    EXPECT_FALSE(main.data->ctd_loaded);
    EXPECT_EQ(spectral.attached, main.data.get());
    EXPECT_EQ(selected_data.attached, main.data.get());
    // The first nine entries: each frame in turn is attached, refreshed and set not live,
    // spectral, then time, then data.
    const std::vector<std::string> attaching(log.begin(), log.begin() + 9);
    EXPECT_EQ(attaching,
              (std::vector<std::string>{"spectral:attach_data", "spectral:refresh", "spectral:set_live(false)",
                                        "time:attach_data", "time:refresh", "time:set_live(false)",
                                        "data:attach_data", "data:refresh", "data:set_live(false)"}));
    EXPECT_TRUE(boxes.showings.empty());
}

TEST_F(PostProcessing, OpenAcFileResetsSwitchesSourcesAndTheTabsCtdAndWaterState) {
    const auto path = hyp_data_file();
    auto& tab = main.PostProcess;
    // Non-default tab state: the CTD item chosen, the value box hidden, water ticked and shown,
    // and old file names, all of which opening must reset.
    tab.PD_TempSource = {{"Constant", "CTD File"}, 1};
    tab.E_Temp.Visible = false;
    tab.CB_Water = {true, true};
    tab.CB_Temp.Checked = false;
    main.PostProcess.E_CTDFile.Text = "old.txt";
    main.PostProcess.E_Water.Text = "old.wcf";
    // Enabled first so the test can see opening turn Depth and Reference Spectra off.
    main.commands[action_id::A_Depth].enabled = true;
    main.commands[action_id::A_ReferenceSpectra].enabled = true;

    open_data_file(path);

    // Source 1 is the constant, paired in these tests with list index 0; a merged CTD gives source
    // 2 at index 1.
    EXPECT_EQ(main.data->temp_source, 1);
    EXPECT_EQ(main.data->saln_source, 1);
    EXPECT_FALSE(main.data->do_water || main.data->do_temp || main.data->do_saln || main.data->do_scat);
    EXPECT_EQ(tab.PD_TempSource.Items, (std::vector<std::string>{"Constant", "CTD File"})) << "items are kept";
    EXPECT_EQ(tab.PD_TempSource.ItemIndex, 0);
    EXPECT_TRUE(tab.E_Temp.Visible);
    EXPECT_FALSE(tab.CB_Water.Checked);
    EXPECT_FALSE(tab.CB_Water.Visible);
    EXPECT_EQ(main.PostProcess.E_CTDFile.Text, "");
    EXPECT_EQ(main.PostProcess.E_Water.Text, "");
    EXPECT_FALSE(main.commands[action_id::A_Depth].enabled);
    EXPECT_FALSE(main.commands[action_id::A_ReferenceSpectra].enabled);
    // Of the commands checked here, only Load CTD Data and the water button are left on for a
    // fresh data set.
    EXPECT_FALSE(main.commands[action_id::A_SaveBinary].enabled);
    EXPECT_FALSE(main.commands[action_id::A_SaveFromDevice].enabled);
    EXPECT_TRUE(main.commands[action_id::A_LoadCTD].enabled);
    EXPECT_TRUE(main.PostProcess.B_LoadWater_Enabled);
}

// What the controls show is what is applied: a new data set starts with
// every correction off, so no box may stay ticked.
TEST_F(PostProcessing, OpenAcFileUnticksEveryCorrectionBox) {
    const auto path = hyp_data_file();
    auto& tab = main.PostProcess;
    tab.CB_Temp.Checked = tab.CB_Saln.Checked = tab.CB_Scat.Checked = true;

    open_data_file(path);

    EXPECT_FALSE(tab.CB_Temp.Checked || tab.CB_Saln.Checked || tab.CB_Scat.Checked);
    EXPECT_FALSE(main.data->do_temp || main.data->do_saln || main.data->do_scat);
}

// The values of a processed file carry their corrections: a box ticked on
// them is unticked again, and a CTD merge ticks none.
TEST_F(PostProcessing, ProcessedDataKeepTheirCorrectionBoxesUnticked) {
    HYP_Data decoded;
    import_raw_capture(hyp_dev, hyp_bin, decoded);
    // Writes the decoded records as a processed file and opens it; is_processed must hold for the
    // rest of the test to mean anything.
    decoded.write_processed((dir() / "processed.dat").string(), false, false);
    open_data_file((dir() / "processed.dat").string());
    ASSERT_TRUE(main.data->is_processed);
    auto& tab = main.PostProcess;
    tab.CB_Temp.Checked = tab.CB_Scat.Checked = true;

    // On processed data, applying the controls unticks the boxes and keeps the correction flags
    // off.
    main.apply_correction_controls();

    EXPECT_FALSE(tab.CB_Temp.Checked || tab.CB_Scat.Checked);
    EXPECT_FALSE(main.data->do_temp || main.data->do_scat);
    // On raw data a CTD merge ticks temperature and salinity, as the merge test below shows; on
    // processed data it ticks neither.
    ui.open_dialog.answers.push_back(ctd_file());
    accept_columns();
    main.run_command(action_id::A_LoadCTD);
    EXPECT_FALSE(tab.CB_Temp.Checked || tab.CB_Saln.Checked);
}

// Replacing the data set under a running acquisition would leave its reader
// and continuous file writing into a data set nobody shows.
TEST_F(PostProcessing, OpenAcFileIsRefusedWhileAnAcquisitionRuns) {
    // An enabled Stop command is what the window takes for a running acquisition.
    main.commands[action_id::A_Stop].enabled = true;
    ui.open_dialog.answers.push_back(hyp_data_file());
    HYP_Data* running = main.data.get();

    // The menu item still reports success, but the refusal comes before any dialog is shown.
    EXPECT_TRUE(main.run_menu_item("M_OpenData"));

    EXPECT_TRUE(ui.open_dialog.showings.empty());
    EXPECT_EQ(main.data.get(), running);
}

// A last line cut short is skipped; the window says so, not only a notice.
TEST_F(PostProcessing, OpenAcFileSaysWhichLinesItSkipped) {
    std::string text;
    {
        // Reads the whole data file as bytes.
        std::ifstream in(hyp_data_file(), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Drops the last 300 bytes, leaving the final line cut short.
    const auto path = write_file("cut.dat", text.substr(0, text.size() - 300));
    // The cut line's number is the count of newlines in the kept text plus one, since lines count
    // from 1.
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end() - 300, '\n')) + 1;

    open_data_file(path);

    // One fewer than the 61 records of the whole file.
    EXPECT_EQ(main.data->records.size(), 60u);
    EXPECT_EQ(boxes.showings,
              (std::vector<shown_box>{{"Line " + std::to_string(lines) +
                                           " holds fewer values than there are channels; it was skipped.\n",
                                       "Lines skipped", ui::button::ok}}));
}

TEST_F(PostProcessing, OpenAcFileCancelledChangesNothing) {
    HYP_Data* before = main.data.get();
    // No answer is queued, so the dialog is cancelled.
    commands.B_OpenHYPClick();
    EXPECT_EQ(main.data.get(), before);
    EXPECT_TRUE(log.empty());
    // The file box keeps its placeholder text.
    EXPECT_EQ(main.PostProcess.E_File.Text, "(no file loaded)");
}

TEST_F(PostProcessing, OpenAcFileFailuresShowTheLoadersTextAndLeaveFramesOnTheNewDataSet) {
    struct case_ {
        std::string name, content, text;
    };
    const std::vector<case_> cases = {
        {"missing.dat", "", "Unable to open file."},
        {"notes.txt", "hello\nworld\n", "File does not appear to be an HYP or FLT file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty content means the file is never written, giving the missing-file case.
        const auto path = c.content.empty() ? (dir() / c.name).string() : write_file(c.name, c.content);
        // Set beforehand so the failed open can be seen clearing it.
        main.have_data = true;
        boxes.showings.clear();

        open_data_file(path);

        EXPECT_EQ(boxes.showings, (std::vector<shown_box>{{c.text, "Error Opening File", ui::button::ok}}));
        EXPECT_FALSE(main.have_data);
        // Even on failure the frames are attached to the new data set, not left on the old one.
        EXPECT_EQ(spectral.attached, main.data.get());
        EXPECT_EQ(selected_data.attached, main.data.get());
        EXPECT_EQ(main.PostProcess.E_File.Text, "(no file loaded)");
    }
}

TEST_F(PostProcessing, OpenAcFileRefusesAWaterCalibrationFile) {
    open_data_file(water_calibration_file());

    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0].text,
              "You can not load water files as data.  This will be changed in the next release.\n");
    EXPECT_EQ(boxes.showings[0].title, "Error Opening File");
    EXPECT_FALSE(main.have_data);
}

// Each dialog offers its kind of file first and every file second (once
// every one offered only "All Files"); afterwards the shared dialog offers
// every file again.
TEST_F(PostProcessing, EachDialogOffersItsKindOfFileThenEveryFile) {
    // A data file is opened first so that Load CTD Data, enabled only with data, shows its dialog.
    open_data_file(hyp_data_file());
    struct case_ {
        const char* name;
        std::function<void()> run;
        bool save;
        const char* filter;
    };
    const case_ cases[] = {
        {"open ac file", [&] { commands.B_OpenHYPClick(); }, false, "Data Files (*.dat)|*.dat|All Files|*.*"},
        {"load CTD data", [&] { main.run_command(action_id::A_LoadCTD); }, false,
         "CTD Files (*.txt *.cnv *.csv)|*.txt;*.cnv;*.csv|All Files|*.*"},
        {"load water", [&] { commands.B_LoadWaterClick(); }, false, "Water Calibration Files|*.wcf|All Files|*.*"},
        {"save processed", [&] { commands.B_SavePostClick(); }, true, "Data Files (*.dat)|*.dat|All Files|*.*"},
        {"save particulate", [&] { commands.B_SaveParticulateClick(); }, true, "Data Files (*.dat)|*.dat|All Files|*.*"},
    };
    // No answers are queued, so every dialog is cancelled; the filter each showed is checked, then
    // that the shared dialog is back to All Files.
    for (const auto& c : cases) {
        c.run();  // cancelled
        if (c.save) {
            ASSERT_FALSE(ui.save_dialog.filters.empty()) << c.name;
            EXPECT_EQ(ui.save_dialog.filters.back(), c.filter) << c.name;
            EXPECT_EQ(ui.save_dialog.filter(), "All Files|*.*") << c.name;
        } else {
            ASSERT_FALSE(ui.open_dialog.showings.empty()) << c.name;
            EXPECT_EQ(ui.open_dialog.showings.back().filter, c.filter) << c.name;
            EXPECT_EQ(ui.open_dialog.filter(), "All Files|*.*") << c.name;
        }
    }
}

TEST_F(PostProcessing, FileMenuOpenSelectsThePostProcessingTabFirst) {
    ui.open_dialog.answers.push_back(hyp_data_file());
    EXPECT_TRUE(main.run_menu_item("M_OpenData"));
    EXPECT_EQ(main.active_tab, TF_Main::post_processing_tab);
    EXPECT_TRUE(main.have_data);
}

// Save

TEST_F(PostProcessing, SaveProposesTheDataFileLessItsLastFourCharactersWithTheStamp) {
    struct case_ {
        std::string data_file, proposal;
    };
    const std::vector<case_> cases = {
        {"C:/casts/cast1.dat", "C:/casts/cast1_corrected_20100318T140509Z.dat"},
        {"cast1.txt", "cast1_corrected_20100318T140509Z.dat"},
        {"", "_corrected_20100318T140509Z.dat"},
        {"abc", "_corrected_20100318T140509Z.dat"},
    };
    // Each proposal is the data file less its last four characters, then _corrected_, the clock's
    // UTC stamp and .dat; e.g. C:/casts/cast1.dat gives
    // C:/casts/cast1_corrected_20100318T140509Z.dat, and abc, shorter than four characters, leaves
    // nothing before _corrected_.
    for (const auto& c : cases) {
        main.data->data_file = c.data_file;
        commands.B_SavePostClick();
        EXPECT_EQ(ui.save_dialog.file_name(), c.proposal) << c.data_file;
    }
    // One second later the stamp ends in 10, so it is read at each Save, not once.
    ui.clock.advance(1);
    commands.B_SavePostClick();
    EXPECT_EQ(ui.save_dialog.file_name(), "_corrected_20100318T140510Z.dat") << "the stamp is the moment of saving";
}

TEST_F(PostProcessing, SaveWritesTheProcessedFileWithoutKeepingCorrectedCopies) {
    open_data_file(hyp_data_file());
    const auto records = main.data->records.size();
    const auto first = (dir() / "first.dat").string();
    const auto second = (dir() / "second.dat").string();
    // One answer for each of the two saves, taken in order.
    ui.save_dialog.answers = {first, second};

    // Only the chlorophyll estimate reads corrected copies, and Save writes
    // none: a day's copies would cost as much memory again on every Save.
    main.data->corrected_records.push_back(main.data->correct_one_line(0));
    // The first Save drops the copy planted just before it; the second checks that none appears.
    commands.B_SavePostClick();
    EXPECT_TRUE(main.data->corrected_records.empty()) << "a copy left from before";
    commands.B_SavePostClick();
    EXPECT_TRUE(main.data->corrected_records.empty());

    // What was written reads back as a processed file of the same records.
    HYP_Data reread;
    reread.load_file(second, false);
    // The output loads as a processed file with as many records as the data set had.
    EXPECT_EQ(reread.kind, HYP_Data::processed_kind);
    EXPECT_EQ(reread.records.size(), records);
}

// Corrections chosen on an opened file and not yet saved are asked about
// before the program ends; once saved, nothing is asked.
TEST_F(PostProcessing, ExitAsksWhileCorrectionsAreUnsaved) {
    open_data_file(hyp_data_file());
    main.active_tab = TF_Main::post_processing_tab;
    ASSERT_TRUE(main.may_end()) << "an opened file alone is nothing to lose";
    EXPECT_TRUE(boxes.showings.empty());

    // Ticking a correction and applying it is what makes the data unsaved.
    main.PostProcess.CB_Temp.Checked = true;
    main.apply_correction_controls();
    // Answering No to the question keeps the program from ending.
    boxes.answers = {ui::button::no};
    EXPECT_FALSE(main.may_end());
    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0].title, "Processed data not saved");
    EXPECT_NE(boxes.showings[0].text.find(" have not been saved."), std::string::npos) << boxes.showings[0].text;

    ui.save_dialog.answers = {(dir() / "kept.dat").string()};
    // A successful Save clears the unsaved state, so may_end returns true without asking.
    commands.B_SavePostClick();
    EXPECT_TRUE(main.may_end());
    EXPECT_EQ(boxes.showings.size(), 1u) << "saved: nothing asked";
}

TEST_F(PostProcessing, SaveCancelledWritesNothing) {
    open_data_file(hyp_data_file());
    commands.B_SavePostClick();
    // A cancelled save leaves no corrected copies behind.
    EXPECT_TRUE(main.data->corrected_records.empty());
}

TEST_F(PostProcessing, SaveWritersFailureReachesTheDefaultReport) {
    open_data_file(hyp_data_file());
    // A path into a folder that does not exist, so the writer fails.
    ui.save_dialog.answers = {(dir() / "no such folder" / "x.dat").string()};

    // run_handler returns false when the handler fails and sends the failure to the default report
    // rather than a box.
    EXPECT_FALSE(main.run_handler([this] { commands.B_SavePostClick(); }));
    // The file and the system's reason (once "Is this file opened in another
    // program?", which misled when the folder was missing).
    EXPECT_EQ(ui.failures.reports, (std::vector<std::string>{"Unable to write " + (dir() / "no such folder" / "x.dat").string() +
                                                             ": No such file or directory"}));
    EXPECT_TRUE(boxes.showings.empty());
}

// The saves of the tab never write over the files the data set was made
// from, whatever name the dialog gives them: the opened data file itself,
// another name of it (a hard link), the water calibration, the CTD file.
TEST_F(PostProcessing, SavesRefuseToReplaceTheFilesTheDataSetCameFrom) {
    const std::string data_file = hyp_data_file();
    open_data_file(data_file);
    ui.open_dialog.answers.push_back(water_calibration_file());
    commands.B_LoadWaterClick();
    ASSERT_TRUE(main.data->water_loaded);
    // The water file's path as the data set keeps it, the name one of the saves is given.
    const std::string water = main.data->water_file;
    const std::string linked = (dir() / "linked.dat").string();
    // Removed first because create_hard_link fails when the new name already exists, e.g. from an
    // earlier run.
    std::filesystem::remove(linked);
    std::filesystem::create_hard_link(data_file, linked);
    // Reads a file's full contents, to show that each refused save left both inputs unchanged.
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string data_before = bytes(data_file), water_before = bytes(water);

    struct {
        const char* name;
        std::function<bool()> save;
        std::string answer;
    } cases[] = {
        {"Save over the data file", [this] { return main.run_handler([this] { commands.B_SavePostClick(); }); }, data_file},
        {"Save over another name of it", [this] { return main.run_handler([this] { commands.B_SavePostClick(); }); }, linked},
        {"Save over the water calibration", [this] { return main.run_handler([this] { commands.B_SavePostClick(); }); },
         water},
        {"Save As NetCDF over the data file",
         [this] {
             // Fills in a UTC start and presses OK if the start box shows, so nothing but the
             // refusal can stop the save.
             modal.steps.push_back([this] {
                 commands.start_query.E_Start = "2010-03-18T13:05:09Z";
                 commands.start_query.B_OKClick();
             });
             return main.run_menu_item("M_SaveNetCDF");
         },
         data_file},
        {"Save Particulate over the data file",
         [this] { return main.run_handler([this] { commands.B_SaveParticulateClick(); }); }, data_file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.failures.reports.clear();
        ui.save_dialog.answers = {c.answer};
        // Each save fails and reports the chosen name as one of its inputs, and the bytes of both
        // inputs stay the same.
        EXPECT_FALSE(c.save());
        EXPECT_EQ(ui.failures.reports,
                  (std::vector<std::string>{c.answer + " is one of the files it would be made from: an output never "
                                                       "replaces its input."}));
        EXPECT_EQ(bytes(data_file), data_before);
        EXPECT_EQ(bytes(water), water_before);
    }
    // No file with .partial in its name may remain in the test directory after the refused saves.
    for (const auto& entry : std::filesystem::directory_iterator(dir()))
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
}

// A full disk: a 64 KB file system of the test's own (a mount namespace,
// in a child process so that the mount never reaches the other tests),
// filled. The save is refused with the system's reason and the earlier file
// of that name stays whole.
TEST_F(PostProcessing, SaveToAFullDiskLeavesTheEarlierFileWhole) {
    open_data_file(hyp_data_file());
    const std::string full = (dir() / "full").string();
    std::filesystem::create_directories(full);
    const std::string target = full + "/processed.dat";

    // The lambda runs on the full file system and returns its findings as text: saved 0 (false
    // printed as 0), then each failure report; the expected text ends with lines about the
    // directory's files, which the lambda does not write.
    const std::string result = testing::on_full_file_system(full, {{"processed.dat", "an earlier processed file\n"}}, [&] {
        ui.save_dialog.answers = {target};
        const bool saved = main.run_handler([this] { commands.B_SavePostClick(); });
        std::string text = "saved " + std::to_string(saved) + "\n";
        for (const std::string& report : ui.failures.reports) text += "report " + report + "\n";
        return text;
    });
    // The save failed with the system's no-space reason, and the earlier processed.dat kept its
    // whole content.
    EXPECT_EQ(result, "saved 0\nreport Unable to write " + target +
                          ": No space left on device\nfile fill\nfile processed.dat (earlier, whole)\n");
}

// Save As NetCDF

TEST_F(PostProcessing, SaveAsNetcdfWritesTheCorrectedDataSetStartingAtTheNamesStamp) {
    // Named as continuous saving names a file: the stamp in UTC, whatever the
    // zone of this computer (here one hour east of Greenwich).
    const auto data = (dir() / "hyp_477_20100318T130509Z.dat").string();
    // The example data under a name with a UTC stamp, so the NetCDF start can come from the name.
    std::filesystem::copy_file(hyp_data_file(), data, std::filesystem::copy_options::overwrite_existing);
    open_data_file(data);
    // A constant temperature correction of 12, so the written values differ from the raw ones.
    main.PostProcess.CB_Temp.Checked = true;
    main.PostProcess.E_Temp.Text = "12";
    main.apply_correction_controls();
    ASSERT_TRUE(main.data->do_temp);
    // A title set beforehand that Save As NetCDF must give back.
    ui.save_dialog.set_title("Save processed data");
    const auto nc = (dir() / "out.nc").string();
    ui.save_dialog.answers = {nc};
    std::string offered, explanation;
    // Records what the start box offers and explains, then accepts the offer unchanged.
    modal.steps.push_back([&] {
        offered = commands.start_query.E_Start;
        explanation = commands.start_query.L_Explanation;
        commands.start_query.B_OKClick();
    });

    // Runs the command one hour east of UTC, then restores TZ, or unsets it if it was unset,
    // calling tzset each time so the C library reads the change.
    const char* zone = std::getenv("TZ");
    const std::string previous = zone ? zone : "";
    ::setenv("TZ", "CET-1", 1);
    ::tzset();
    EXPECT_TRUE(main.run_menu_item("M_SaveNetCDF"));
    zone ? ::setenv("TZ", previous.c_str(), 1) : ::unsetenv("TZ");
    ::tzset();

    ASSERT_EQ(ui.save_dialog.showings, 1);
    // The proposal is the data file with .nc in place of .dat, in the same folder.
    EXPECT_EQ(ui.save_dialog.proposed[0], (dir() / "hyp_477_20100318T130509Z.nc").string());
    EXPECT_EQ(ui.save_dialog.titles[0], "Save As NetCDF");
    EXPECT_EQ(ui.save_dialog.filters[0], "NetCDF Files (*.nc)|*.nc|All Files (*.*)|*.*");
    EXPECT_EQ(ui.save_dialog.title(), "Save processed data") << "given back for the commands that share it";
    EXPECT_EQ(ui.save_dialog.filter(), "All Files (*.*)|*.*");
    EXPECT_TRUE(ui.failures.reports.empty());
    EXPECT_EQ(offered, "2010-03-18T13:05:09Z") << "the name's start, offered in the box";
    EXPECT_NE(explanation.find("hyp_477_20100318T130509Z.dat"), std::string::npos) << explanation;

    testing::netcdf_file file(nc);
    // The name's stamp 130509Z is taken as UTC and not shifted by the zone set during the command.
    EXPECT_EQ(file.text("time", "units"), "milliseconds since 2010-03-18 13:05:09");
    EXPECT_EQ(file.text("", "source_file"), data);
    // The clock stands at 14:05:09 UTC, one hour after the data's start.
    EXPECT_EQ(file.text("", "date_created"), "2010-03-18T14:05:09Z") << "the main window's clock";
    EXPECT_EQ(file.text("", "processing_level"), "calibrated with the device file, corrected for temperature");
    // The values are the corrected ones, as Save writes them.
    const auto a = file.values("a");
    // The first record corrected as Save writes it; the file's first a value must equal it and
    // differ from the raw record.
    const hyp_data first = main.data->correct_one_line(0);
    ASSERT_EQ(a.size(), main.data->records.size() * main.data->a_wl.size());
    EXPECT_EQ(a[0], first.a[0]);
    EXPECT_NE(a[0], main.data->records[0].a[0]);
}

TEST_F(PostProcessing, SaveAsNetcdfWithoutRecordsSaysSoAndCancelWritesNothing) {
    // With no records the command ends with a box before any dialog, yet still counts as run.
    EXPECT_TRUE(main.run_menu_item("M_SaveNetCDF"));
    EXPECT_EQ(ui.save_dialog.showings, 0);
    EXPECT_EQ(boxes.showings,
              (std::vector<shown_box>{{"There are no records to save.  Open a data file or acquire first.",
                                       "Save As NetCDF", ui::button::ok}}));

    open_data_file(hyp_data_file());
    EXPECT_TRUE(main.run_menu_item("M_SaveNetCDF"));  // cancelled
    // The proposal is cast1.nc beside the data file.
    EXPECT_EQ(ui.save_dialog.proposed.back(), (dir() / "cast1.nc").string());
    EXPECT_EQ(ui.save_dialog.filter(), "All Files (*.*)|*.*");
    EXPECT_FALSE(std::filesystem::exists(dir() / "cast1.nc"));
    EXPECT_EQ(modal.showings, 0) << "no start asked for a file not chosen";

    // A file chosen, the start box cancelled: nothing written either.
    ui.save_dialog.answers = {(dir() / "cast1.nc").string()};
    // No modal step is queued, so the start box shows once and closes without OK, and nothing is
    // written.
    EXPECT_TRUE(main.run_menu_item("M_SaveNetCDF"));
    EXPECT_EQ(modal.showings, 1);
    EXPECT_FALSE(std::filesystem::exists(dir() / "cast1.nc"));

    ui.save_dialog.answers = {(dir() / "no such folder" / "x.nc").string()};
    // A start is given, so only the missing folder stops the write; the menu item then returns
    // false and the report gives the path and the system's reason.
    modal.steps.push_back([this] {
        commands.start_query.E_Start = "2010-03-18T13:05:09Z";
        commands.start_query.B_OKClick();
    });
    EXPECT_FALSE(main.run_menu_item("M_SaveNetCDF"));
    EXPECT_EQ(ui.failures.reports, (std::vector<std::string>{"Unable to write " + (dir() / "no such folder" / "x.nc").string() +
                                                             ": No such file or directory"}));
}

// A data file that does not tell its start (no start line, no UTC in its
// name): the box is empty and says how to give it; a text without a zone is
// refused and the box stays; the start given is the file's.
TEST_F(PostProcessing, SaveAsNetcdfAsksForAStartTheFileDoesNotTell) {
    // cast1.dat has no start line and no stamp in its name, so no start is offered.
    open_data_file(hyp_data_file());
    const auto nc = (dir() / "given.nc").string();
    ui.save_dialog.answers = {nc};
    std::string offered, explanation, refusal;
    bool open_after_refusal = false;
    modal.steps.push_back([&] {
        offered = commands.start_query.E_Start;
        explanation = commands.start_query.L_Explanation;
        // A start without a zone makes OK throw a failure, and the box stays open.
        commands.start_query.E_Start = "2010-03-18 14:05:09";
        try {
            commands.start_query.B_OKClick();
        } catch (const failure& f) {
            refusal = f.what();
        }
        open_after_refusal = commands.start_query.showing();
        // 14:05:09 at +01:00 is 13:05:09 UTC, the time the units must show.
        commands.start_query.E_Start = "2010-03-18T14:05:09+01:00";
        commands.start_query.B_OKClick();
    });
    EXPECT_TRUE(main.run_menu_item("M_SaveNetCDF"));
    EXPECT_EQ(offered, "");
    EXPECT_EQ(explanation, start_unknown_program_text);
    EXPECT_EQ(refusal, "\"2010-03-18 14:05:09\" has no time zone: add Z for UTC or the offset it was taken in, e.g. "
                       "2010-03-18 14:05:09Z or 2010-03-18 14:05:09+01:00.");
    EXPECT_TRUE(open_after_refusal);
    EXPECT_EQ(testing::netcdf_file(nc).text("time", "units"), "milliseconds since 2010-03-18 13:05:09");
}

// Options > NetCDF Metadata: the attributes a user sets once go into every
// NetCDF file, are remembered, and can be given up again; a file that no
// longer reads is said before anything is asked.
TEST_F(PostProcessing, NetcdfMetadataChosenOnceGoesIntoEveryNetcdfFile) {
    activate();
    const auto attributes = write_file("cruise.txt", "title = Cruise AB1234\ncreator_name = Jane Doe\n");
    const auto broken = write_file("broken.txt", "title Cruise AB1234\n");
    // Two answers for two clicks: the broken file first, then the valid one.
    ui.open_dialog.answers = {broken, attributes};
    ASSERT_TRUE(main.run_menu_item("M_NetcdfMetadata"));
    ASSERT_EQ(boxes.showings.size(), 1u);
    // rfind at position 0 tests that the box text starts with the path and the failing line.
    EXPECT_EQ(boxes.showings[0].text.rfind(broken + ", line 1: ", 0), 0u) << boxes.showings[0].text;
    EXPECT_FALSE(main.menus.item("M_NetcdfMetadata").checked);
    EXPECT_EQ(main.settings->netcdf_metadata, "");

    ASSERT_TRUE(main.run_menu_item("M_NetcdfMetadata"));
    EXPECT_TRUE(main.menus.item("M_NetcdfMetadata").checked);
    // The chosen file's path is kept in the settings store under netcdf_metadata.
    EXPECT_EQ(store.read_string("netcdf_metadata"), attributes);

    open_data_file(hyp_data_file());
    // Answers the save dialog with nc and queues an accepted UTC start for the start box.
    const auto save_netcdf = [&](const std::string& nc) {
        ui.save_dialog.answers = {nc};
        modal.steps.push_back([this] {
            commands.start_query.E_Start = "2010-03-18T13:05:09Z";
            commands.start_query.B_OKClick();
        });
        return main.run_menu_item("M_SaveNetCDF");
    };
    const auto with = (dir() / "with.nc").string();
    ASSERT_TRUE(save_netcdf(with));
    EXPECT_EQ(testing::netcdf_file(with).text("", "title"), "Cruise AB1234");
    EXPECT_EQ(testing::netcdf_file(with).text("", "creator_name"), "Jane Doe");

    // Gone: said, and nothing asked or written.
    std::filesystem::rename(attributes, attributes + ".old");
    boxes.showings.clear();
    const int dialogs = ui.save_dialog.showings;
    // The remembered path now names a renamed file, so the save stops with a box before its
    // dialog.
    EXPECT_TRUE(save_netcdf((dir() / "none.nc").string()));
    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0].text, attributes + ": Unable to open file.\n\nOptions > NetCDF Metadata\u2026 "
                                                   "chooses another file, or none.");
    // The save dialog's count is unchanged: it was not shown.
    EXPECT_EQ(ui.save_dialog.showings, dialogs);
    EXPECT_FALSE(std::filesystem::exists(dir() / "none.nc"));
    // The start step queued for that save was never used; cleared so it cannot answer a later box.
    modal.steps.clear();

    // "No": none from now on.
    boxes.answers = {ui::button::no};
    // Answering No to the box this item shows gives the metadata file up.
    ASSERT_TRUE(main.run_menu_item("M_NetcdfMetadata"));
    EXPECT_FALSE(main.menus.item("M_NetcdfMetadata").checked);
    EXPECT_EQ(store.read_string("netcdf_metadata"), "");
    const auto without = (dir() / "without.nc").string();
    ASSERT_TRUE(save_netcdf(without));
    // Without metadata the title is no longer the one from the file.
    EXPECT_NE(testing::netcdf_file(without).text("", "title"), "Cruise AB1234");
}

// A NetCDF file Brinmar wrote opens for post-processing as the data file it
// was written from: the same records, wavelengths and start.
TEST_F(PostProcessing, OpenDataReadsBrinmarsNetcdf) {
    // Writes the opened data set as NetCDF with a UTC start of 13:05:09, then opens that file as
    // data.
    open_data_file(hyp_data_file());
    const std::size_t records = main.data->records.size();
    const auto nc = (dir() / "cast1.nc").string();
    ui.save_dialog.answers = {nc};
    modal.steps.push_back([this] {
        commands.start_query.E_Start = "2010-03-18T13:05:09Z";
        commands.start_query.B_OKClick();
    });
    ASSERT_TRUE(main.run_menu_item("M_SaveNetCDF"));

    open_data_file(nc);
    EXPECT_TRUE(boxes.showings.empty());
    EXPECT_TRUE(main.have_data);
    EXPECT_EQ(main.data->data_file, nc);
    EXPECT_EQ(main.data->kind, HYP_Data::hyp_kind);
    EXPECT_FALSE(main.data->is_processed) << "nothing was applied: the records are as calibrated";
    EXPECT_EQ(main.data->records.size(), records);
    ASSERT_TRUE(main.data->start.has_value());
    // The given start in seconds since 1970: 14686 whole days up to 2010-03-18 plus 13:05:09.
    EXPECT_EQ(main.data->start->utc_seconds, 14686LL * 86400 + 13 * 3600 + 5 * 60 + 9);
}

// Load CTD Data

TEST_F(PostProcessing, LoadCtdMergesTheChosenColumnsAndSwitchesBothSourcesToTheCtd) {
    open_data_file(hyp_data_file());
    const auto path = ctd_file();
    ui.open_dialog.answers.push_back(path);
    accept_columns();

    // The CTD file is chosen and the chooser accepted with its default columns.
    EXPECT_TRUE(main.run_command(action_id::A_LoadCTD));

    EXPECT_EQ(ui.open_dialog.showings.back().title, "Open CTD file");
    EXPECT_EQ(chooser.file_name, path);
    EXPECT_EQ(modal.showings, 1);
    // All 120 rows are kept; row 3 has pressure 3 because pressure counts the rows.
    EXPECT_EQ(main.data->ctd_file.rows.size(), 120u);
    EXPECT_EQ(main.data->ctd_file.rows[3].pres, 3.0) << "pressure from column 2";
    EXPECT_EQ(main.data->ctd_file.rows[3].temp, 14.5) << "temperature from column 3";
    EXPECT_EQ(main.data->ctd_file.rows[3].saln, 33.5) << "salinity from column 5";
    EXPECT_TRUE(main.data->ctd_merged);
    EXPECT_TRUE(main.data->ctd_loaded);
    EXPECT_TRUE(main.ctd_file_loaded);
    EXPECT_EQ(main.PostProcess.E_CTDFile.Text, path);
    const auto& tab = main.PostProcess;
    // Both source lists now offer the CTD file and select it.
    for (const auto* list : {&tab.PD_TempSource, &tab.PD_SalnSource}) {
        EXPECT_EQ(list->Items, (std::vector<std::string>{"Constant", "CTD File"}));
        EXPECT_EQ(list->ItemIndex, 1);
    }
    EXPECT_FALSE(tab.E_Temp.Visible);
    EXPECT_FALSE(tab.E_Saln.Visible);
    EXPECT_TRUE(tab.CB_Temp.Checked);
    EXPECT_TRUE(tab.CB_Saln.Checked);
    // Source 2 goes with list index 1, the CTD file.
    EXPECT_EQ(main.data->temp_source, 2);
    EXPECT_EQ(main.data->saln_source, 2);
    EXPECT_TRUE(main.commands[action_id::A_Depth].enabled);
}

TEST_F(PostProcessing, LoadCtdReadsTheColumnsTheChooserStored) {
    open_data_file(hyp_data_file());
    ui.open_dialog.answers.push_back(ctd_file());
    // The chooser's column boxes are changed before OK; the merge must use these, not the
    // defaults.
    modal.steps.push_back([this] {
        chooser.E_tempcol = "5";
        chooser.E_salncol = "3";
        chooser.B_OKClick();
    });

    commands.B_OpenCTDClick();

    // Temperature now comes from column 5 (33.5) and salinity from column 3 (14.5).
    EXPECT_EQ(main.data->ctd_file.rows[3].temp, 33.5);
    EXPECT_EQ(main.data->ctd_file.rows[3].saln, 14.5);
}

// A CTD program that writes its time in seconds: a quarter of a second
// apart, the pressure counting the rows. Read as milliseconds (the unit
// before the choice) every record after the first 30 ms got the last row.
TEST_F(PostProcessing, LoadCtdReadsTheTimeInTheUnitTheChooserStored) {
    open_data_file(hyp_data_file());
    std::string text = "time pres temp cond saln\n";
    // Row i has time i * 0.25 s and pressure i.
    for (int i = 0; i < 120; ++i) text += shortest_text(i * 0.25) + " " + std::to_string(i) + " 14.5 42.0 33.5\n";
    ui.open_dialog.answers.push_back(write_file("seconds_ctd.txt", text));
    modal.steps.push_back([this] {
        // Index 1 of the chooser's time unit list is the seconds this file needs; the choice is
        // kept in the settings.
        chooser.PD_TimeUnit.ItemIndex = 1;
        chooser.B_OKClick();
    });

    commands.B_OpenCTDClick();

    EXPECT_EQ(main.settings->ctd_time_unit, 1);
    ASSERT_EQ(main.data->ctd_file.rows.size(), 120u);
    EXPECT_EQ(main.data->ctd_file.rows[3].time, 750.0) << "0.75 s kept in milliseconds";
    ASSERT_TRUE(main.data->ctd_merged);
    const HYP_Data& d = *main.data;
    ASSERT_EQ(d.ctd_per_line.rows.size(), d.records.size());
    // Each record has the row nearest its own time: row k at k * 250 ms.
    for (std::size_t i = 0; i < d.records.size(); ++i) {
        // Pressure equals the row index, so row * 250 is the row's time in ms; the row nearest a
        // record is at most half a step, 125 ms, away.
        const double t = d.records[i].time, row = d.ctd_per_line.rows[i].pres;
        EXPECT_LE(std::abs(row * 250.0 - t), 125.0) << i;
    }
    // Early records match early rows and the last ones rows past 50, so the records did not all
    // fall on one row.
    EXPECT_LT(d.ctd_per_line.rows.front().pres, 5.0);
    EXPECT_GT(d.ctd_per_line.rows.back().pres, 50.0);
}

TEST_F(PostProcessing, LoadCtdCancelledAtTheDialogOrTheChooserChangesNothing) {
    open_data_file(hyp_data_file());
    // No answer is queued: the open dialog is cancelled and the chooser never shows.
    commands.B_OpenCTDClick();
    EXPECT_EQ(modal.showings, 0);

    ui.open_dialog.answers.push_back(ctd_file());
    // Now a file is chosen but the chooser is cancelled.
    modal.steps.push_back([this] { chooser.B_CancelClick(); });
    commands.B_OpenCTDClick();

    EXPECT_TRUE(main.data->ctd_file.rows.empty());
    EXPECT_FALSE(main.ctd_file_loaded);
    // The source list still shows its not-loaded item.
    EXPECT_EQ(main.PostProcess.PD_TempSource.Items, (std::vector<std::string>{"Constant", "CTD Not Loaded"}));
}

TEST_F(PostProcessing, LoadCtdOfAFileTheChooserCannotOpenEndsWithItsBox) {
    open_data_file(hyp_data_file());
    // A path that does not exist, so the chooser cannot read it.
    ui.open_dialog.answers.push_back((dir() / "missing.txt").string());

    commands.B_OpenCTDClick();

    EXPECT_EQ(boxes.showings,
              (std::vector<shown_box>{{"Unable to open file.", "Error opening file", ui::button::ok}}));
    // The chooser refuses before it is shown.
    EXPECT_EQ(modal.showings, 0);
    EXPECT_FALSE(main.ctd_file_loaded);
}

TEST_F(PostProcessing, LoadCtdOfAFileGoneAfterTheChooserShowsTheReadFailureAndGoesOn) {
    open_data_file(hyp_data_file());
    const auto path = ctd_file();
    ui.open_dialog.answers.push_back(path);
    // The file is removed after OK, so the later read of its rows fails.
    modal.steps.push_back([this, path] {
        chooser.B_OKClick();
        std::filesystem::remove(path);
    });

    main.run_command(action_id::A_LoadCTD);

    // A refused file changes nothing: no merge, no source switched.
    EXPECT_EQ(boxes.showings, (std::vector<shown_box>{{"Unable to open file.", "", ui::button::ok}}));
    EXPECT_EQ(main.PostProcess.E_CTDFile.Text, "");
    EXPECT_FALSE(main.ctd_file_loaded);
    EXPECT_FALSE(main.data->ctd_merged);
    // The read failure shows as a box without a title and does not reach the default report.
    EXPECT_TRUE(ui.failures.reports.empty());
}

// A CTD on another clock lies wholly beside the records: refused, and its
// rows not kept.
TEST_F(PostProcessing, LoadCtdBesideTheRecordsIsRefusedAndNotKept) {
    open_data_file(hyp_data_file());
    ASSERT_FALSE(main.data->records.empty());
    // The records end before 100000 ms, so a CTD starting there cannot overlap them.
    ASSERT_LT(main.data->records.back().time, 100000.0);
    const std::string path =
        write_file("later.txt", "time pres temp cond saln\n100000 1 14.5 42 33.5\n100001 2 14.5 42 33.5\n");
    ui.open_dialog.answers.push_back(path);
    accept_columns();

    EXPECT_TRUE(main.run_command(action_id::A_LoadCTD));

    ASSERT_EQ(boxes.showings.size(), 1u);
    // Only the start of the text is fixed; the records' range that follows depends on the capture.
    EXPECT_TRUE(boxes.showings[0].text.starts_with("The CTD file's times (100000 to 100001 ms) do not overlap the records' ("))
        << boxes.showings[0].text;
    // The refused rows are not kept.
    EXPECT_TRUE(main.data->ctd_file.rows.empty());
    EXPECT_FALSE(main.data->ctd_merged);
    EXPECT_FALSE(main.ctd_file_loaded);
    EXPECT_EQ(main.PostProcess.E_CTDFile.Text, "");
    EXPECT_EQ(main.PostProcess.PD_TempSource.Items, (std::vector<std::string>{"Constant", "CTD Not Loaded"}));
}

TEST_F(PostProcessing, LoadCtdOfAFileWithAnUnreadableNumberShowsWhereAndChangesNothing) {
    open_data_file(hyp_data_file());
    std::string text = "time pres temp cond saln\n";
    for (int i = 0; i < 120; ++i) text += std::to_string(i * 100) + " " + std::to_string(i) + (i == 7 ? " l4.5" : " 14.5") + " 42.0 33.5\n";
    const auto path = write_file("bad_ctd.txt", text);
    ui.open_dialog.answers.push_back(path);
    accept_columns();

    main.run_command(action_id::A_LoadCTD);

    EXPECT_EQ(boxes.showings,
              (std::vector<shown_box>{{path + ", line 9, column 3: \"l4.5\" is not a number.", "", ui::button::ok}}));
    EXPECT_FALSE(main.data->ctd_merged);
    EXPECT_TRUE(main.data->ctd_file.rows.empty());
    // Nothing switched: the source stays constant and the box unticked.
    EXPECT_EQ(main.PostProcess.PD_TempSource.ItemIndex, 0);
    EXPECT_FALSE(main.PostProcess.CB_Temp.Checked);
}

// Load Water

TEST_F(PostProcessing, LoadWaterShowsItsTemperatureAndSwitchesTheCalibrationOn) {
    open_data_file(hyp_data_file());
    const auto path = water_calibration_file();
    ui.open_dialog.answers.push_back(path);
    // Cleared so only the refreshes caused by loading the water file are compared.
    log.clear();

    commands.B_LoadWaterClick();

    EXPECT_EQ(ui.open_dialog.showings.back().title, "Open Water Blank");
    EXPECT_EQ(ui.open_dialog.showings.back().filter, water_filter);
    EXPECT_EQ(ui.open_dialog.filter(), all_files_only);
    // The file's temperature 20.04 is shown with one decimal.
    EXPECT_EQ(main.PostProcess.L_WaterTemp.Text, "Water Calibration Temperature: 20.0");
    EXPECT_TRUE(main.PostProcess.L_WaterTemp.Visible);
    EXPECT_EQ(main.PostProcess.E_Water.Text, path);
    EXPECT_TRUE(main.PostProcess.CB_Water.Visible);
    EXPECT_TRUE(main.PostProcess.CB_Water.Checked);
    EXPECT_TRUE(main.data->do_water) << "the check box's handler ran";
    // Each of the three frames is refreshed once and none attached: the data set is the same one.
    EXPECT_EQ(log, (std::vector<std::string>{"spectral:refresh", "time:refresh", "data:refresh"}));
}

TEST_F(PostProcessing, LoadWaterCancelledStillResetsTheFilter) {
    // Cancelled, yet the filter goes back to All Files, and the water panel stays hidden.
    commands.B_LoadWaterClick();
    EXPECT_EQ(ui.open_dialog.filter(), all_files_only);
    EXPECT_FALSE(main.PostProcess.CB_Water.Visible);
}

TEST_F(PostProcessing, LoadWaterFailureShowsItsTextAndLeavesThePanel) {
    open_data_file(hyp_data_file());
    // A text file is not a water calibration; the loader's text is shown under the window's own
    // title.
    ui.open_dialog.answers.push_back(write_file("notes.txt", "hello\nworld\n"));

    commands.B_LoadWaterClick();

    EXPECT_EQ(boxes.showings, (std::vector<shown_box>{{"File does not appear to be an HYP or FLT file.",
                                                       "Error loading file", ui::button::ok}}));
    EXPECT_FALSE(main.PostProcess.CB_Water.Visible);
    EXPECT_EQ(main.PostProcess.E_Water.Text, "");
}

// Correction controls

TEST_F(PostProcessing, ChoosingTheCtdItemBeforeAMergeFallsBackToConstant) {
    open_data_file(hyp_data_file());
    // The CTD item is chosen while no CTD is merged.
    main.PostProcess.PD_TempSource.ItemIndex = 1;

    commands.PD_TempSourceClick();

    // The list falls back to the constant, the value box shows again and the source is the
    // constant.
    EXPECT_EQ(main.PostProcess.PD_TempSource.ItemIndex, 0);
    EXPECT_TRUE(main.PostProcess.E_Temp.Visible);
    EXPECT_EQ(main.data->temp_source, 1);
}

TEST_F(PostProcessing, TypedTextInASourceListReportsMyLunch) {
    open_data_file(hyp_data_file());
    // ItemIndex -1: no item of the list is selected.
    main.PostProcess.PD_SalnSource.ItemIndex = -1;
    log.clear();

    // The click fails through run_handler, which reports the text shown, and no frame is
    // refreshed.
    EXPECT_FALSE(main.run_handler([this] { commands.PD_SalnSourceClick(); }));
    EXPECT_EQ(ui.failures.reports, (std::vector<std::string>{"my lunch"}));
    EXPECT_TRUE(log.empty());
}

TEST_F(PostProcessing, ReferenceWavelengthUpDownStepsWithinTheChannels) {
    open_data_file(hyp_data_file());
    const auto& a_wl = main.data->a_wl;
    // The typed wavelength 0 gives channel index 0.
    main.PostProcess.E_ScatWL.Text = "0";
    commands.E_ScatWLKeyDown1();
    EXPECT_EQ(main.data->scat_ref_a, 0);

    // Stepping down from the first channel stays at 0; stepping up moves to 1 and writes a_wl[1]
    // back into the box.
    commands.UpDown1Click(false);
    EXPECT_EQ(main.data->scat_ref_a, 0) << "held at the first channel";
    commands.UpDown1Click(true);
    EXPECT_EQ(main.data->scat_ref_a, 1);
    EXPECT_EQ(text_fields::number(main.PostProcess.E_ScatWL.Text), a_wl[1]);
}

TEST_F(PostProcessing, FurtherProcessingControlsReachTheDataSet) {
    open_data_file(hyp_data_file());
    auto& tab = main.PostProcess;
    EXPECT_FALSE(main.data->do_residual);
    EXPECT_FALSE(main.data->do_bin);
    tab.CB_Residual.Checked = true;
    tab.CB_Bin.Checked = true;
    // A bin with the s suffix is a number of seconds: 60s bins by time over 60 seconds.
    tab.E_Bin.Text = "60s";
    // Index 1 of the statistic list is the median.
    tab.PD_BinStatistic.ItemIndex = 1;
    main.apply_correction_controls();
    EXPECT_TRUE(main.data->do_residual);
    EXPECT_TRUE(main.data->do_bin);
    EXPECT_TRUE(main.data->binning.by_time);
    EXPECT_EQ(main.data->binning.seconds, 60.0);
    EXPECT_EQ(main.data->binning.statistic, bin_statistic::median);

    // 6m is neither a record count nor seconds: applying throws a failure naming both accepted
    // forms, and binning is switched off.
    tab.E_Bin.Text = "6m";
    try {
        main.apply_correction_controls();
        FAIL() << "a bin of 6m was taken";
    } catch (const failure& f) {
        EXPECT_STREQ(f.what(), "\"6m\" is not a number of records (6) or of seconds (60s).");
    }
    EXPECT_FALSE(tab.CB_Bin.Checked);
    EXPECT_FALSE(main.data->do_bin);
}

TEST_F(PostProcessing, TimeLagUtilityFindsTheLagAndTheMergeAppliesIt) {
    try {
        // Without a data set and a CTD file the utility throws instead of searching.
        commands.B_TimeLagClick();
        ADD_FAILURE() << "a lag was searched without data";
    } catch (const failure& f) {
        EXPECT_STREQ(f.what(), "Load ac data and a CTD file first.");
    }
    open_data_file(hyp_data_file());
    // A CTD temperature that varies, 100 ms apart over the records' time.
    std::string text = "time pres temp cond saln\n";
    // 400 rows 100 ms apart, the temperature 14.0 + 0.01 * (i mod 37), a sawtooth repeating every
    // 37 rows.
    for (int i = 0; i < 400; ++i)
        text += std::to_string(i * 100) + " " + std::to_string(i) + " " + std::to_string(14.0 + 0.01 * (i % 37)) +
                " 42.0 33.5\n";
    ui.open_dialog.answers.push_back(write_file("varying_ctd.txt", text));
    accept_columns();
    ASSERT_TRUE(main.run_command(action_id::A_LoadCTD));

    commands.B_TimeLagClick();
    ASSERT_TRUE(commands.last_lag.has_value());
    // The lag found is shown in the box, stored in the data set, and the CTD merged again with it.
    const double lag = commands.last_lag->lag_ms;
    EXPECT_EQ(text_fields::number(main.PostProcess.E_TimeLag.Text), lag);
    EXPECT_EQ(main.data->ctd_lag_ms, lag);
    EXPECT_EQ(main.data->ctd_merged_lag_ms, lag) << "merged anew with the lag";

    // A typed lag replaces it at the next apply, and the merge uses 250 ms.
    main.PostProcess.E_TimeLag.Text = "250";
    main.apply_correction_controls();
    EXPECT_EQ(main.data->ctd_merged_lag_ms, 250.0);

    // A lag belongs to this data file and this CTD file; it once carried
    // over silently to the next file opened. Both ways of opening forget it.
    const std::string raw_file = hyp_data_file();
    // The next file is opened both ways: as a data file and as a raw-capture import.
    for (const std::function<void()>& open_next :
         {std::function<void()>([&] { open_data_file(raw_file); }), std::function<void()>([&] {
              main.RealTime.E_Device.Text = hyp_dev;
              ui.open_dialog.answers.push_back(hyp_bin);
              ASSERT_TRUE(main.run_menu_item("M_OpenBinary"));
          })}) {
        // Before each open a typed lag and an empty estimate are set, so the test sees both
        // cleared.
        main.PostProcess.E_TimeLag.Text = "250";
        commands.last_lag = lag_estimate{};
        open_next();
        EXPECT_EQ(main.PostProcess.E_TimeLag.Text, "0");
        EXPECT_EQ(main.data->ctd_lag_ms, 0.0);
        EXPECT_FALSE(commands.last_lag.has_value()) << "the estimate shown is of the file before";
    }
}

TEST_F(PostProcessing, ReferenceWavelengthControlsDoNothingWithoutData) {
    // Without data, typing and stepping leave the box as typed and refresh nothing.
    main.PostProcess.E_ScatWL.Text = "600";
    commands.E_ScatWLKeyDown1();
    commands.UpDown1Click(true);
    EXPECT_EQ(main.PostProcess.E_ScatWL.Text, "600");
    EXPECT_TRUE(log.empty());
}

// Raw capture import

TEST_F(PostProcessing, ImportDecodesTheCaptureWithTheDeviceFileOfTheAcquisitionTab) {
    struct case_ {
        std::string dev, bin;
        int kind;
        bool reference_spectra;
    };
    // With the FLT device and capture Reference Spectra becomes available; with HYP it stays off.
    const std::vector<case_> cases = {
        {hyp_dev, hyp_bin, HYP_Data::hyp_kind, false},
        {flt_dev, flt_bin, HYP_Data::flt_kind, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dev);
        HYP_Data expected;
        // The decoder's records are what the import must reproduce, in both the data set and the
        // reader.
        const auto decoder = import_raw_capture(c.dev, c.bin, expected);
        main.RealTime.E_Device.Text = c.dev;
        // A contrary starting state, the acquisition tab, no data, an old file name and Load CTD
        // off, so each change is seen.
        main.active_tab = TF_Main::acquisition_tab;
        main.have_data = false;
        main.PostProcess.E_File.Text = "earlier.dat";
        main.commands[action_id::A_LoadCTD].enabled = false;
        ui.open_dialog.answers.push_back(c.bin);
        log.clear();

        EXPECT_TRUE(main.run_menu_item("M_OpenBinary"));

        EXPECT_EQ(ui.open_dialog.showings.back().title, "Open Raw Binary Data");
        EXPECT_EQ(ui.open_dialog.showings.back().filter, binary_filter);
        ASSERT_FALSE(decoder->records.empty());
        EXPECT_EQ(ui.open_dialog.filter(), all_files_only);
        EXPECT_TRUE(same_records(main.data->records, decoder->records));
        EXPECT_TRUE(same_records(main.reader->records, decoder->records));
        EXPECT_EQ(main.data->kind, c.kind);
        EXPECT_EQ(main.commands[action_id::A_ReferenceSpectra].enabled, c.reference_spectra);
        // The capture was opened for post-processing: its tab holds it, as
        // after Open ac file (once the records showed on the acquisition tab,
        // which named no file, with Load CTD Data grey).
        EXPECT_EQ(main.active_tab, TF_Main::post_processing_tab);
        EXPECT_EQ(main.PostProcess.E_File.Text, c.bin);
        EXPECT_EQ(ui.caption.text(), c.bin);
        EXPECT_TRUE(main.commands[action_id::A_LoadCTD].enabled);
        EXPECT_TRUE(main.PostProcess.B_LoadWater_Enabled);
        EXPECT_TRUE(main.have_data);
        // Saving proposes a name beside the capture, and the header names it
        // (once "_corrected_<stamp>.dat" in the current folder, "HYP file: ").
        const std::string saved = (dir() / "imported.dat").string();
        ui.save_dialog.answers.push_back(saved);
        commands.B_SavePostClick();
        // The proposal drops the four characters of .bin and adds _corrected_, the stamp and .dat,
        // beside the capture.
        EXPECT_EQ(ui.save_dialog.proposed.back(), c.bin.substr(0, c.bin.size() - 4) + "_corrected_20100318T140509Z.dat");
        std::ifstream written(saved);
        std::string line;
        // Set once any header line names the capture exactly.
        bool named = false;
        while (std::getline(written, line)) named = named || line == "HYP file: " + c.bin;
        EXPECT_TRUE(named) << "the processed file's header names the capture";
        // The import sets the acquisition start to the clock's current time.
        EXPECT_EQ(main.acquisition.acq_start_time, ui.clock.now());
        // Each frame is attached and set not live, in frame order, with no refresh, unlike an
        // opened data file.
        EXPECT_EQ(log, (std::vector<std::string>{"spectral:attach_data", "spectral:set_live(false)",
                                                 "time:attach_data", "time:set_live(false)", "data:attach_data",
                                                 "data:set_live(false)"}));
        EXPECT_TRUE(boxes.showings.empty());
        EXPECT_TRUE(ui.failures.reports.empty());
    }
}

TEST_F(PostProcessing, LongWorkShowsItsProgress) {
    open_data_file(hyp_data_file());
    // Opening reports at least two steps.
    ASSERT_GE(ui.progress.steps.size(), 2u) << "opening a data file";
    // The part of the file read: the first line of 61 is some way in, the
    // last at the end.
    EXPECT_EQ(ui.progress.steps[0].text, "Reading line 0");
    EXPECT_GT(ui.progress.steps[0].fraction, 0.0);
    EXPECT_LT(ui.progress.steps[0].fraction, 1.0);
    EXPECT_EQ(ui.progress.steps.end()[-2].text, "Reading line 60");
    EXPECT_EQ(ui.progress.steps.end()[-2].fraction, 1.0);
    EXPECT_EQ(ui.progress.steps.back().fraction, 1.0) << ui.progress.steps.back().text;

    // Saving: every line written of the 61.
    ui.progress.steps.clear();
    ui.save_dialog.answers.push_back((dir() / "saved.dat").string());
    commands.B_SavePostClick();
    // One header step, one step for each of the 61 lines, and one finishing step: 63.
    ASSERT_EQ(ui.progress.steps.size(), 1u + 61u + 1u) << "saving";
    EXPECT_EQ(ui.progress.steps[0].text, "Writing headers...");
    EXPECT_EQ(ui.progress.steps[1].text, "Writing line 0");
    EXPECT_DOUBLE_EQ(ui.progress.steps[1].fraction, 1.0 / 61.0);
    EXPECT_EQ(ui.progress.steps[61].text, "Writing line 60");
    EXPECT_EQ(ui.progress.steps[61].fraction, 1.0);
    EXPECT_EQ(ui.progress.steps.back().text, "Finished writing output to " + (dir() / "saved.dat").string());

    ui.progress.steps.clear();
    main.RealTime.E_Device.Text = hyp_dev;
    ui.open_dialog.answers.push_back(hyp_bin);
    EXPECT_TRUE(main.run_menu_item("M_OpenBinary"));
    ASSERT_FALSE(ui.progress.steps.empty()) << "importing a raw capture";
    EXPECT_EQ(ui.progress.steps.back().text, "Reading the raw capture");
    EXPECT_EQ(ui.progress.steps.back().fraction, 1.0);
}

TEST_F(PostProcessing, ImportFailuresShowTheirBoxes) {
    struct case_ {
        std::string dev_content, capture_content;
        shown_box box;
    };
    // The real device file's text, written to meter.dev in the cases that need a valid device.
    const std::string hyp_dev_text = [] {
        std::ifstream in(hyp_dev, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // An invalid device file, a valid one with an empty capture, and a valid one with a text
    // capture: each shows one box, and nothing is loaded or logged.
    const std::vector<case_> cases = {
        {"XYZ device\n", "", {"Invalid device file", "Unable to parse device file", ui::button::ok}},
        {hyp_dev_text, "", {no_records_text, "Unable to collect data from file", ui::button::ok}},
        {hyp_dev_text, "not a capture", {no_records_text, "Unable to collect data from file", ui::button::ok}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box.text);
        // Both files are rewritten for each case under the same names.
        main.RealTime.E_Device.Text = write_file("meter.dev", c.dev_content);
        ui.open_dialog.answers.push_back(write_file("capture.bin", c.capture_content));
        boxes.showings.clear();
        log.clear();

        EXPECT_TRUE(main.run_menu_item("M_OpenBinary"));

        EXPECT_EQ(boxes.showings, std::vector<shown_box>{c.box});
        EXPECT_TRUE(main.data->records.empty());
        EXPECT_FALSE(main.have_data);
        EXPECT_TRUE(log.empty());
    }
}

TEST_F(PostProcessing, ImportWithADeviceFileThatFailsToLoadReachesTheDefaultReport) {
    // A device file that starts like FLT but holds nothing else fails to load, and that failure
    // reaches the default report, not a box.
    main.RealTime.E_Device.Text = write_file("meter.dev", "FLT but nothing else\n");
    ui.open_dialog.answers.push_back(hyp_bin);
    auto* before = main.reader.get();
    const int kind = main.data->kind;

    EXPECT_FALSE(main.run_menu_item("M_OpenBinary"));

    EXPECT_EQ(ui.failures.reports.size(), 1u);
    EXPECT_TRUE(boxes.showings.empty());
    // The reader, the kind and the Reference Spectra command stay as they were.
    EXPECT_EQ(main.reader.get(), before);
    EXPECT_EQ(main.data->kind, kind);
    EXPECT_FALSE(main.commands[action_id::A_ReferenceSpectra].enabled);
    EXPECT_FALSE(main.have_data);
}

TEST_F(PostProcessing, AFailedImportKeepsTheUnsavedBytesOfTheLastAcquisition) {
    // Bytes an acquisition left in the reader, not yet saved as a raw capture.
    main.reader->rx_bytes = {0x01, 0x02, 0x03};
    auto* acquired = main.reader.get();
    main.RealTime.E_Device.Text = flt_dev;
    ui.open_dialog.answers.push_back(write_file("capture.bin", "not a capture"));

    EXPECT_TRUE(main.run_menu_item("M_OpenBinary"));

    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0].text, no_records_text);
    // The failed import keeps the same reader with its bytes.
    EXPECT_EQ(main.reader.get(), acquired);
    EXPECT_EQ(main.reader->rx_bytes, (std::vector<std::uint8_t>{0x01, 0x02, 0x03}));
}

TEST_F(PostProcessing, ImportIsRefusedWhileAnAcquisitionRuns) {
    // Stop enabled means an acquisition runs, so the import is refused before any dialog.
    main.commands[action_id::A_Stop].enabled = true;
    main.RealTime.E_Device.Text = hyp_dev;
    ui.open_dialog.answers.push_back(hyp_bin);
    auto* running = main.reader.get();

    commands.M_OpenBinaryClick();

    EXPECT_TRUE(ui.open_dialog.showings.empty());
    EXPECT_EQ(main.reader.get(), running);
}

// The import starts a clean data set: nothing of a processed file opened
// before (its processed state, CTD rows, water blank) acts on the records.
TEST_F(PostProcessing, ImportAfterAProcessedFileStartsACleanDataSet) {
    HYP_Data decoded;
    import_raw_capture(hyp_dev, hyp_bin, decoded);
    // Opens a processed file and loads a water blank, so the import has processed and water state
    // to clear.
    decoded.write_processed((dir() / "processed.dat").string(), false, false);
    open_data_file((dir() / "processed.dat").string());
    ui.open_dialog.answers.push_back(water_calibration_file());
    commands.B_LoadWaterClick();
    ASSERT_TRUE(main.data->is_processed);
    // The acquisition tab's temperature box, ticked so the import can be seen unticking it.
    main.RealTime.CB_Temp.Checked = true;
    main.RealTime.E_Device.Text = hyp_dev;
    ui.open_dialog.answers.push_back(hyp_bin);

    EXPECT_TRUE(main.run_menu_item("M_OpenBinary"));

    EXPECT_FALSE(main.data->is_processed);
    EXPECT_FALSE(main.data->water_loaded);
    EXPECT_TRUE(main.data->ctd_per_line.rows.empty());
    // All 61 records of the capture.
    EXPECT_EQ(main.data->records.size(), 61u);
    EXPECT_FALSE(main.RealTime.CB_Temp.Checked);
    EXPECT_FALSE(main.PostProcess.CB_Water.Checked);
    EXPECT_EQ(main.PostProcess.E_Water.Text, "");
    // Corrections now act on the imported records, from the post-processing
    // tab the import leads to.
    ASSERT_EQ(main.active_tab, TF_Main::post_processing_tab);
    main.PostProcess.CB_Temp.Checked = true;
    main.PostProcess.E_Temp.Text = "30";
    main.apply_correction_controls();
    // A temperature correction of 30 on the post-processing tab changes the first corrected value
    // from the raw one.
    EXPECT_NE(main.data->correct_one_line(0).a[0], main.data->records[0].a[0]);
}

// A record cut short at the end of the capture is left out, and said so.
TEST_F(PostProcessing, ImportSaysHowManyRecordsWereLost) {
    std::string bytes;
    {
        std::ifstream in(hyp_bin, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    main.RealTime.E_Device.Text = hyp_dev;
    // The capture less its last 5 bytes, cutting the final record short.
    ui.open_dialog.answers.push_back(write_file("cut.bin", bytes.substr(0, bytes.size() - 5)));

    EXPECT_TRUE(main.run_menu_item("M_OpenBinary"));

    // 60 of the 61 records remain, with one box saying one record was left out.
    EXPECT_EQ(main.data->records.size(), 60u);
    EXPECT_EQ(boxes.showings,
              (std::vector<shown_box>{{"1 record of the capture was cut short or damaged and left out; the others "
                                       "are shown.",
                                       "Records lost", ui::button::ok}}));
}

// The label is the same under a decimal-comma locale.
TEST_F(PostProcessing, TheWaterTemperatureLabelIgnoresTheLocale) {
    open_data_file(hyp_data_file());
    ui.open_dialog.answers.push_back(water_calibration_file());
    // setlocale returns text a later call may overwrite, so the current name is copied before
    // switching.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "scripts/setup generates de_DE.UTF-8";

    commands.B_LoadWaterClick();

    // Restored right after the click so later tests run in the previous locale.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(main.PostProcess.L_WaterTemp.Text, "Water Calibration Temperature: 20.0");
}

TEST_F(PostProcessing, ImportCancelledChangesNothing) {
    main.RealTime.E_Device.Text = hyp_dev;
    auto* before = main.reader.get();
    // No answer is queued: the import dialog is cancelled, the reader stays, and the dialog keeps
    // the binary filter.
    commands.M_OpenBinaryClick();
    EXPECT_EQ(main.reader.get(), before);
    EXPECT_EQ(ui.open_dialog.filter(), binary_filter) << "title and filter stay as set";
}

}  // namespace
}  // namespace brinmar

namespace brinmar {
namespace {

TEST_F(PostProcessing, FlagsSwitchingAndScatteringSettingsReachTheDataSet) {
    open_data_file(hyp_data_file());
    HYP_Data& d = *main.data;
    // Off, as a new data set starts.
    EXPECT_FALSE(d.do_flags || d.flags_exclude || d.do_switching || d.plot_residual || d.switching_by_schedule);
    auto& tab = main.PostProcess;
    tab.CB_Flags.Checked = tab.CB_FlagsExclude.Checked = true;
    tab.CB_Switching.Checked = tab.CB_PlotResidual.Checked = true;
    // Index 1 of the switching list is the schedule.
    tab.PD_SwitchingFrom.ItemIndex = 1;
    tab.E_SwitchChannel.Text = "532";
    tab.E_SwitchStep.Text = "0.1";
    // A duration of 90 s, stored as 90000 ms.
    tab.E_SwitchDuration.Text = "90";
    tab.E_Acceptance.Text = "0.7";
    tab.E_ResidualRef.Text = "740";
    main.apply_correction_controls();
    EXPECT_TRUE(d.do_flags && d.flags_exclude && d.do_switching && d.plot_residual && d.switching_by_schedule);
    EXPECT_EQ(d.switching_from_steps.channel_nm, 532.0);
    EXPECT_EQ(d.switching_from_steps.min_step, 0.1);
    EXPECT_EQ(d.switching_from_steps.min_duration_ms, 90000.0);
    EXPECT_EQ(d.rottgers.acceptance, 0.7);
    EXPECT_EQ(d.residual.reference_nm, 740.0);

    // An acceptance outside (0, 1] or unreadable leaves the one in use.
    const struct {
        const char* text;
        const char* status;
    } refusals[] = {
        {"1.5", "Acceptance e_c: 1.5 is not above 0 and at most 1.  0.7 stays in use."},
        {"0", "Acceptance e_c: 0 is not above 0 and at most 1.  0.7 stays in use."},
        {"0,5", "Acceptance e_c: \"0,5\" is not a number.  0.7 stays in use."},
    };
    // Each refused acceptance leaves 0.7 in use and puts the reason on the status line; the comma
    // in 0,5 is not read as a decimal point.
    for (const auto& r : refusals) {
        tab.E_Acceptance.Text = r.text;
        main.apply_correction_controls();
        EXPECT_EQ(d.rottgers.acceptance, 0.7) << r.text;
        EXPECT_EQ(ui.status_line.text(), r.status);
    }
}

// A refused text is said at its box (once only on the status line, which a
// short screen cut off), until the text reads or another file is opened.
TEST_F(PostProcessing, ARefusedTextIsSaidAtItsBoxUntilMendedOrAnotherFileIsOpened) {
    open_data_file(hyp_data_file());
    auto& tab = main.PostProcess;
    struct case_ {
        const char* name;
        edit_box* box;
        const char* refused;
        const char* reason;
        const char* mended;
    };
    // Each case gives the box, a refused text, the reason shown at the box, and a text that reads.
    const case_ cases[] = {
        {"time lag", &tab.E_TimeLag, "5 s", "Time Lag (ms): \"5 s\" is not a number.  0 stays in use.", "5000"},
        {"temperature", &tab.E_Temp, "21 C", "Temperature (C): \"21 C\" is not a number.  21 stays in use.", "20"},
        {"acceptance", &tab.E_Acceptance, "1.5", "Acceptance e_c: 1.5 is not above 0 and at most 1.  0.56 stays in use.",
         "0.6"},
        {"bin", &tab.E_Bin, "6m", "\"6m\" is not a number of records (6) or of seconds (60s).", "6"},
    };
    for (const auto& c : cases) {
        c.box->Text = c.refused;
        // A refused text sets the box's Error; the mended text clears it at the next apply.
        main.apply_correction_controls();
        EXPECT_EQ(c.box->Error, c.reason) << c.name;
        c.box->Text = c.mended;
        main.apply_correction_controls();
        EXPECT_EQ(c.box->Error, "") << c.name << ": mended";

        c.box->Text = c.refused;
        main.apply_correction_controls();
        ASSERT_FALSE(c.box->Error.empty()) << c.name;
        c.box->Text = c.mended;  // and so no longer refused when the next file's controls apply
        // Refused again, then another file is opened: the box's error and the status line are both
        // cleared.
        open_data_file(hyp_data_file());
        EXPECT_EQ(c.box->Error, "") << c.name << ": another file";
        EXPECT_EQ(ui.status_line.text(), "") << c.name << ": the status line is no longer about the file before";
    }
}

TEST_F(PostProcessing, PreviewCorrectionsOfferRottgersWithItsAcceptance) {
    open_data_file(hyp_data_file());
    // The preview corrections are on the acquisition tab.
    main.active_tab = TF_Main::acquisition_tab;
    auto& tab = main.RealTime;
    ASSERT_EQ(tab.PD_Scattering.Items.size(), 4u);
    EXPECT_EQ(tab.PD_Scattering.Items[3], "R\u00f6ttgers et al. 2013");
    tab.PD_Scattering.ItemIndex = 3;
    tab.E_Acceptance.Text = "0.8";
    main.apply_correction_controls();
    // List index 3 gives scat_method 4, and the acceptance typed there reaches the data set.
    EXPECT_EQ(main.data->scat_method, 4);
    EXPECT_EQ(main.data->rottgers.acceptance, 0.8);
}

TEST_F(PostProcessing, ValveScheduleIsReadWholeAndItsRefusalShown) {
    // Without data the schedule is refused with a box and no dialog.
    commands.B_LoadScheduleClick();
    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0], (shown_box{"Load ac data first.", "Valve schedule", ui::button::ok}));

    open_data_file(hyp_data_file());
    const auto bad = write_file("valve_bad.txt", "start end\n0 1000\n2000 3OOO\n");
    ui.open_dialog.answers.push_back(bad);
    commands.B_LoadScheduleClick();
    ASSERT_EQ(boxes.showings.size(), 2u);
    EXPECT_EQ(boxes.showings[1], (shown_box{bad + ", line 3, column 2: \"3OOO\" is not a number.", "Valve schedule",
                                            ui::button::ok}));
    // A refused file keeps none of its lines, and the switching source stays at index 0.
    EXPECT_TRUE(main.data->valve_schedule.empty());
    EXPECT_EQ(main.PostProcess.E_Schedule.Text, "");
    EXPECT_EQ(main.PostProcess.PD_SwitchingFrom.ItemIndex, 0);

    const auto good = write_file("valve.txt", "0 1000\n2000 3000\n");
    ui.open_dialog.answers.push_back(good);
    commands.B_LoadScheduleClick();
    // Each line gives a start and an end; both pairs are kept in order.
    EXPECT_EQ(main.data->valve_schedule, (std::vector<std::pair<double, double>>{{0, 1000}, {2000, 3000}}));
    EXPECT_EQ(main.PostProcess.E_Schedule.Text, good);
    EXPECT_EQ(main.PostProcess.PD_SwitchingFrom.ItemIndex, 1);
    EXPECT_TRUE(main.data->switching_by_schedule);
    EXPECT_EQ(ui.open_dialog.showings.back().title, "Open Valve Schedule");

    // A new data set forgets it.
    open_data_file(hyp_data_file());
    EXPECT_EQ(main.PostProcess.E_Schedule.Text, "");
    EXPECT_TRUE(main.data->valve_schedule.empty());
}

TEST_F(PostProcessing, SaveParticulateWritesThePeriodsOfTheSchedule) {
    // Without data, a box under the Save Particulate title.
    commands.B_SaveParticulateClick();
    EXPECT_EQ(boxes.showings.back().title, "Save Particulate");

    open_data_file(hyp_data_file());
    const HYP_Data& d = *main.data;
    ASSERT_GT(d.records.size(), 30u);
    // Records 10 to 19 ran through the filter.
    ui.open_dialog.answers.push_back(write_file(
        "valve.txt", shortest_text(d.records[10].time) + " " + shortest_text(d.records[19].time) + "\n"));
    commands.B_LoadScheduleClick();
    const auto out = (dir() / "p.dat").string();
    ui.save_dialog.answers = {out};
    commands.B_SaveParticulateClick();
    // The proposal is the data file less its last four characters plus _particulate.dat.
    EXPECT_EQ(ui.save_dialog.proposed.back(), d.data_file.substr(0, d.data_file.size() - 4) + "_particulate.dat");
    std::ifstream in(out);
    std::string line;
    // The fourth line of the output lists the filtered period by record index.
    for (int i = 0; i < 4; ++i) std::getline(in, line);
    EXPECT_EQ(line, "Filtered periods (records from 0): 10-19");
}

// "Launch Time Lag Utility" searches in the sense the tab's list gives, as
// brinmar-process's --ctd-lag-relation does: the example's meter
// temperature falls as its CTD warms, so Rises is refused, and Falls finds
// the lag with the series' own, negative, correlation. The choice is kept.
TEST_F(PostProcessing, TheTimeLagUtilitySearchesInTheSenseChosenAndKeepsIt) {
    HYP_Data decoded;
    import_raw_capture(hyp_dev, hyp_bin, decoded);
    // The data file also carries the meter's temperatures, which the lag search compares with the
    // CTD.
    decoded.write_meter_temperatures = true;
    const auto path = (dir() / "meter.dat").string();
    decoded.write_raw_text(path);
    open_data_file(path);
    ui.open_dialog.answers.push_back(examples + "/ctd_example.txt");
    accept_columns();
    ASSERT_TRUE(main.run_command(action_id::A_LoadCTD));
    auto& tab = main.PostProcess;
    EXPECT_EQ(tab.PD_LagRelation.Items, (std::vector<std::string>{"Rises", "Falls"}));
    // Rises, index 0, is the default.
    EXPECT_EQ(tab.PD_LagRelation.ItemIndex, 0);

    try {
        commands.B_TimeLagClick();
        ADD_FAILURE() << "a lag of the wrong sense was taken";
    } catch (const failure& f) {
        EXPECT_NE(std::string(f.what()).find("in the sense chosen (rises: the highest correlation, -"),
                  std::string::npos)
            << f.what();
    }
    // A refused search leaves no estimate.
    EXPECT_FALSE(commands.last_lag.has_value());

    tab.PD_LagRelation.ItemIndex = 1;
    // The Falls choice is in the settings store as soon as the controls are applied.
    main.apply_correction_controls();
    EXPECT_EQ(store.read_int("ctd_lag_relation"), 1) << "kept as soon as it is chosen";
    commands.B_TimeLagClick();
    ASSERT_TRUE(commands.last_lag.has_value());
    lag_settings falls;
    falls.invert = true;
    // The data set's own estimate with invert set is what the utility must have found.
    const lag_estimate expected = main.data->estimate_ctd_lag(HYP_Data::lag_source_onboard, 0, falls);
    EXPECT_EQ(commands.last_lag->lag_ms, expected.lag_ms);
    EXPECT_EQ(commands.last_lag->correlation, expected.correlation);
    EXPECT_LT(commands.last_lag->correlation, -0.5) << "the correlation of the series as they are";
    EXPECT_TRUE(commands.last_lag->falls);
    const std::vector<std::string> lines = main.data->processing_lines();
    ASSERT_FALSE(lines.empty());
    // The last processing line names the meter temperature and the falling sense.
    EXPECT_NE(lines.back().find("with the meter's temperature, taken to fall as the water warms (correlation -"),
              std::string::npos)
        << lines.back();

    // A fresh settings object loaded from the store sees the kept choice.
    reg next;
    next.load(store);
    EXPECT_EQ(next.ctd_lag_relation, 1);
}

// Exit status and combined output of one run of the command-line processor.
struct process_run {
    int status;
    std::string out;
};

// brinmar-process as a user runs it; every argument is the test's own.
process_run run_process(const std::filesystem::path& dir, const std::string& arguments) {
    // Standard output and errors both go to process_out.txt in dir, which is read back after the
    // shell command ends; the caller quotes the arguments in single quotes.
    const std::string out = (dir / "process_out.txt").string();
    const std::string command = "'" BRINMAR_PROCESS_PATH "' " + arguments + " >'" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(out, std::ios::binary);
    // The exit code when the process exited normally, otherwise -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

// The whole file as bytes; empty when it cannot be opened.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Save Particulate with the tab's flush time, longest edge and records
// beyond the periods writes what brinmar-process particulate writes with
// the same options, byte for byte; the choices are kept for the next run,
// and a time below 0 is refused, leaving the one in use.
TEST_F(PostProcessing, SaveParticulateWritesWhatTheCommandLineWritesWithTheSameChoices) {
    HYP_Data underway;
    import_raw_capture(hyp_dev, hyp_bin, underway);
    // Every other run of ten records through the filter: a and c drop.
    for (std::size_t i = 0; i < underway.records.size(); ++i) {
        // Records in an even block of ten are raised by 0.1 in a and 0.5 in c, and odd blocks keep
        // their values; e.g. record 15 is in block 1 and unchanged, record 25 in block 2 and
        // raised.
        if ((i / 10) % 2 == 1) continue;
        for (double& x : underway.records[i].a) x += 0.1;
        for (double& x : underway.records[i].c) x += 0.5;
    }
    const auto input = (dir() / "underway.dat").string();
    underway.write_raw_text(input);

    struct {
        const char* name;
        const char* flush_s;
        const char* max_edge_s;
        int span_item;
        // span_item is the list index and span_option the processor's word for the same choice: 1
        // is inside, 0 is marked.
        const char* span_option;
    } cases[] = {
        {"no flushing, the span's records left out", "0", "60", 1, "inside"},
        {"a second's flushing, a short edge, marked", "1", "2.5", 0, "marked"},
    };
    auto& tab = main.PostProcess;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened anew for each case so each run starts from the same data set.
        open_data_file(input);
        tab.E_SwitchStep.Text = "0.1";
        tab.E_SwitchDuration.Text = "1";
        tab.E_SwitchFlush.Text = c.flush_s;
        tab.E_SwitchMaxEdge.Text = c.max_edge_s;
        tab.PD_ParticulateSpan.ItemIndex = c.span_item;
        main.apply_correction_controls();
        EXPECT_EQ(tab.E_SwitchFlush.Error, "");
        const auto window_file = (dir() / (std::string("window_") + c.span_option + ".dat")).string();
        ui.save_dialog.answers = {window_file};
        ASSERT_TRUE(main.run_handler([this] { commands.B_SaveParticulateClick(); }));

        const auto command_file = (dir() / (std::string("command_") + c.span_option + ".dat")).string();
        // The processor gets the same input and the same step, duration, flush, edge and span as
        // the tab.
        const process_run r = run_process(dir(), "-f particulate '" + input + "' -o '" + command_file +
                                                     "' --min-step 0.1 --min-duration 1 --flush " + c.flush_s +
                                                     " --max-edge " + c.max_edge_s + " --particulate-span " +
                                                     c.span_option);
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string written = file_text(window_file);
        EXPECT_NE(written.find("Flushing: total water within " + std::string(c.flush_s) + " s"), std::string::npos)
            << written.substr(0, 800);
        // The window's file and the processor's file must match byte for byte.
        EXPECT_EQ(written, file_text(command_file));

        // Reloaded from the store, the settings hold the case's flush, edge and span.
        reg kept;
        kept.load(store);
        EXPECT_EQ(shortest_text(kept.particulate_flush_s), c.flush_s);
        EXPECT_EQ(shortest_text(kept.particulate_max_edge_s), c.max_edge_s);
        EXPECT_EQ(kept.particulate_span, c.span_item);
    }

    // A negative flush is refused: the box says why, and the flush from the last case, 1 s or 1000
    // ms, stays in use and in the store.
    tab.E_SwitchFlush.Text = "-5";
    main.apply_correction_controls();
    EXPECT_EQ(tab.E_SwitchFlush.Error, "Flush time (s): -5 is not a time of 0 s or more.  1 stays in use.");
    EXPECT_EQ(main.data->switching.flush_ms, 1000.0);
    reg kept;
    kept.load(store);
    EXPECT_EQ(kept.particulate_flush_s, 1.0) << "a refused time is not kept";
}

}  // namespace
}  // namespace brinmar
