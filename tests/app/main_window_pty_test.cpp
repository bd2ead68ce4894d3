// SPDX-License-Identifier: GPL-3.0-or-later
// The main window, assembled as the toolkit assembles it, acquiring from
// brinmar-sim on a pseudo-terminal through the real serial link.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "app/acquisition_session.h"
#include "app/ctd_column_chooser.h"
#include "app/main_window.h"
#include "app/post_processing_commands.h"
#include "app/schedule.h"
#include "data/data_set.h"
#include "frame_fakes.h"
#include "instrument/flt_reader.h"
#include "instrument/hyp_reader.h"
#include "qt/adapters/serial.h"
#include "scratch_directory.h"
#include "sim_process.h"
#include "sim_truth.h"
#include "ui_fakes.h"
#include "window_fakes.h"

namespace brinmar {
namespace {

using namespace std::chrono_literals;
using testing::decodable;
using testing::read_truth_file;
using testing::scratch_directory;
using testing::sim_process;

const std::string hyp_dev = BRINMAR_EXAMPLES_DIR "/hyp_example.dev";
const std::string flt_dev = BRINMAR_EXAMPLES_DIR "/flt_example.dev";

constexpr std::time_t t0 = 1796260419;  // Thu Dec  3 01:13:39 2026 UTC

std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The main window with its session and post-processing commands, the real
// serial link and a schedule that is not set unless a test sets it.
class MainWindowPty : public ::testing::Test, protected fakes::window_fakes {
protected:
    // spooling: the session keeps its raw spool in the folder "spool" of the
    // scratch directory; otherwise the reader keeps its bytes in memory.
    // threaded: the port is read on the data path's own thread, as in the
    // program; otherwise each tick reads it.
    explicit MainWindowPty(bool spooling = false, bool threaded = false)
        : window_fakes(t0), spooling_(spooling), threaded_(threaded) {}

    bool activate() {
        main.FormActivate(spectral, time_series, selected_data);
        main.RealTime.E_Device.Text = hyp_dev;
        return true;
    }

    // Runs brinmar-sim on a pseudo-terminal with `arguments` and points the
    // window's port at it.
    void start_sim(std::vector<std::string> arguments) {
        arguments.push_back("--pty");
        sim = std::make_unique<sim_process>(arguments);
        const auto port = sim->first_line(5s);
        ASSERT_TRUE(port.has_value()) << sim->errors();
        main.settings->portname = *port;
    }

    // Start, which must leave the timer running.
    void start_acquisition() {
        ASSERT_TRUE(main.run_command(action_id::A_Start));
        ASSERT_TRUE(main.session().controls.Timer1_Enabled) << ::testing::PrintToString(boxes.showings);
    }

    // One tick of the 100 ms timer: the fake clock (whole seconds) follows
    // the tenths counted so far plus every jump; the tick runs only while
    // the session keeps the timer on.
    void tick() {
        ++tenths;
        clock.advance(t0 + tenths / 10 + jumped - clock.now());
        if (main.session().controls.Timer1_Enabled) main.Timer1Timer();
    }

    // Ticks, 10 ms apart in real time, until `done` holds or 5 s have
    // passed; whether it held.
    bool tick_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            tick();
            std::this_thread::sleep_for(10ms);
        }
        return done();
    }

    void end_sim() {
        if (!sim) return;
        EXPECT_EQ(sim->terminate(5s), 0) << sim->errors();
        sim.reset();
    }
    void TearDown() override { end_sim(); }

    // A run cut by the hour across a boundary, into `folder`, checked.
    void cut_across_an_hour(const std::string& folder);

    bool spooling_;
    bool threaded_;
    std::unique_ptr<sim_process> sim;
    scratch_directory dir;
    fakes::scripted_folder_chooser folder_chooser;
    std::time_t tenths = 0;
    std::time_t jumped = 0;  // seconds the clock was moved on beyond the ticks
    fakes::recording_text_sink L_FacCalTemp, L_SizeOfFile, L_Progress, L_Disconnections, L_NotSaving;
    fakes::scripted_modal_host modal;

    TF_Main main{toolkit()};
    bool activated = activate();
    TF_Schedule schedule{clock, boxes, folder_chooser, store, *main.settings};
    TF_LoadCTD chooser{*main.settings, store, boxes};
    acquisition_session session{main,
                                {L_FacCalTemp, L_SizeOfFile, L_Progress,
                                 [] { return std::make_unique<Serial>(); },
                                 [this](modal_form& form) { modal.run_modal(form); },
                                 {},
                                 &schedule,
                                 spooling_ ? dir.path("spool") : std::string(),
                                 &L_Disconnections,
                                 &L_NotSaving,
                                 threaded_}};
    post_processing_commands post{main, chooser, modal};
    bool held = [this] {
        main.hold(session, post);
        return true;
    }();
};

TEST_F(MainWindowPty, AcquiresExactlyTheSimulatorsRecords) {
    const std::string truth_path = dir.path("truth.txt");
    start_sim({"--dev", hyp_dev, "--rate", "100", "--count", "30", "--truth", truth_path});
    start_acquisition();
    save_dialog.answers.push_back(std::nullopt);  // no continuous saving

    // The 30th record waits for a successor that never comes, until Stop
    // ends the input: once all its bytes are in, it is decoded then.
    ASSERT_TRUE(tick_until([&] {
        return main.data->records.size() >= 29 && main.reader->rx_bytes.size() >= 30 * hyp_record_size(83);
    }));
    ASSERT_TRUE(main.run_command(action_id::A_Stop));
    EXPECT_FALSE(main.session().controls.Timer1_Enabled);

    const auto truth = decodable(read_truth_file(truth_path).records, 30);
    ASSERT_EQ(truth.size(), 30u);
    const auto& records = main.data->records;
    ASSERT_EQ(records.size(), 30u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].time, truth[i].time_ms) << "record " << truth[i].seq;
        EXPECT_EQ(records[i].a, truth[i].a) << "record " << truth[i].seq;
        EXPECT_EQ(records[i].c, truth[i].c) << "record " << truth[i].seq;
    }
    EXPECT_EQ(save_dialog.showings, 1);  // the continuous-save question, once
    EXPECT_TRUE(main.acquisition.live_save_name.empty());
    EXPECT_TRUE(boxes.showings.empty());
    EXPECT_TRUE(failures.reports.empty());
}

TEST_F(MainWindowPty, AcquiresExactlyTheNineChannelSimulatorsRecords) {
    main.RealTime.E_Device.Text = flt_dev;
    const std::string truth_path = dir.path("truth.txt");
    start_sim({"--dev", flt_dev, "--rate", "300", "--count", "60", "--truth", truth_path});
    start_acquisition();
    save_dialog.answers.push_back(std::nullopt);

    // Six frames of ten records; the sixth waits for a successor, or for
    // Stop once all its bytes are in.
    ASSERT_TRUE(tick_until(
        [&] { return main.data->records.size() >= 50 && main.reader->rx_bytes.size() >= 6 * flt_reader::frame_size; }));
    ASSERT_TRUE(main.run_command(action_id::A_Stop));

    const auto expected = decodable(read_truth_file(truth_path).records, 60);
    ASSERT_EQ(expected.size(), 60u) << "six frames of ten, none faulty";
    const auto& records = main.data->records;
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].time, expected[i].time_ms) << "record " << expected[i].seq;
        EXPECT_EQ(records[i].a, expected[i].a) << "record " << expected[i].seq;
        EXPECT_EQ(records[i].c, expected[i].c) << "record " << expected[i].seq;
    }
    EXPECT_EQ(main.data->kind, 2);
    EXPECT_TRUE(boxes.showings.empty());
    EXPECT_TRUE(failures.reports.empty());
}

TEST_F(MainWindowPty, ScheduledSamplesHoldEveryByteTheSimulatorSent) {
    constexpr int count = 90;
    // The same run written at once: the bytes the line will carry, and the
    // records a reader must decode from them.
    const std::string capture = dir.path("capture.bin");
    const std::string truth_path = dir.path("truth.txt");
    const auto made = testing::run_sim({"--dev", hyp_dev, "--rate", "100", "--count", std::to_string(count),
                                        "--seed", "7", "--out", capture, "--truth", truth_path});
    ASSERT_EQ(made.exit_status, 0) << made.errors;
    const auto sent = file_bytes(capture);
    ASSERT_FALSE(sent.empty());

    const std::string folder = dir.path("samples") + "/";
    std::filesystem::create_directories(folder);
    schedule.E_SampleLength = "1";
    schedule.PD_Units = TF_Schedule::minutes;
    schedule.E_Folder = folder;
    schedule.timer_tick();
    schedule.A_SetScheduleExecute();
    ASSERT_TRUE(schedule.schedule_active);

    start_sim({"--dev", hyp_dev, "--rate", "100", "--count", std::to_string(count), "--seed", "7"});
    start_acquisition();
    save_dialog.answers.push_back(std::nullopt);  // no continuous saving
    ASSERT_TRUE(tick_until([&] { return main.acquisition.acq_state == acquisition_state::acq_running; }));

    // Whenever a few records have come in, the clock moves on past the due
    // time, so that the next tick saves the sample. The jump does not count
    // as silence: the save releases the records, and the byte count after
    // the release differs from the one before.
    std::size_t decoded = 0;  // by the samples already saved
    int saves = 0;
    std::size_t saved_bytes = 0;
    const auto received = [&] { return saved_bytes + main.reader->rx_bytes.size() - main.reader->rx_carried; };
    for (; saves < 3; ++saves) {
        ASSERT_TRUE(tick_until([&] {
            const std::size_t held_now = main.reader->records.size();
            return held_now >= 10 || decoded + held_now >= count - 1;
        })) << "sample " << saves;
        const std::size_t held_records = main.reader->records.size();
        saved_bytes = received();
        jumped += 61;
        tick();
        ASSERT_TRUE(main.session().controls.Timer1_Enabled) << ::testing::PrintToString(boxes.showings);
        decoded += held_records;
    }
    // The last record waits for a successor, until Stop ends the input.
    ASSERT_TRUE(tick_until(
        [&] { return decoded + main.reader->records.size() >= count - 1 && received() >= sent.size(); }));
    ASSERT_TRUE(main.run_command(action_id::A_Stop));
    // The part not yet saved: "Save Raw Binary From Device", which needs a
    // decoded record, else the reader's remaining bytes.
    const std::vector<std::uint8_t> last = main.reader->rx_bytes.bytes(main.reader->rx_carried);
    if (!main.reader->records.empty()) {
        const std::string rest = dir.path("rest.bin");
        save_dialog.answers.push_back(rest);
        ASSERT_TRUE(main.run_command(action_id::A_SaveBinary));
        EXPECT_EQ(file_bytes(rest), last);
    }

    std::vector<std::string> bins, dats;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto name = entry.path().string();
        (entry.path().extension() == ".bin" ? bins : dats).push_back(name);
    }
    std::sort(bins.begin(), bins.end());  // the names end in the time of the save
    std::sort(dats.begin(), dats.end());
    ASSERT_EQ(bins.size(), 3u);
    ASSERT_EQ(dats.size(), 3u);
    std::vector<std::uint8_t> joined;
    for (const auto& name : bins) {
        const auto part = file_bytes(name);
        joined.insert(joined.end(), part.begin(), part.end());
    }
    joined.insert(joined.end(), last.begin(), last.end());
    EXPECT_EQ(joined.size(), sent.size());
    EXPECT_TRUE(joined == sent) << "the samples and the rest, joined, are the bytes sent";

    // Each decoded record sits in exactly one processed sample or in the rest.
    std::vector<double> times;
    for (const auto& name : dats) {
        HYP_Data sample;
        sample.load_file(name, false);
        for (const auto& r : sample.records) times.push_back(r.time);
    }
    for (const auto& r : main.reader->records) times.push_back(r.time);
    const auto truth = decodable(read_truth_file(truth_path).records, count);
    ASSERT_EQ(times.size(), truth.size());
    for (std::size_t i = 0; i < truth.size(); ++i) EXPECT_EQ(times[i], truth[i].time_ms) << "record " << truth[i].seq;
    EXPECT_TRUE(failures.reports.empty());
}

// A run with garbage between records, saved continuously: the states go
// from waiting through verifying and choosing a file to running, the continuous file is
// exactly what "Save Raw Data From Device" writes afterwards, both hold the
// simulator's records, and "Save Raw Binary From Device" holds every byte sent.
struct continuous_case {
    const char* name;
    std::string dev;
    std::string rate;
    int count;
    std::size_t decodable;  // every record: Stop decodes the last one (frame)
    std::string garbage_every;
};

TEST_F(MainWindowPty, ContinuousSavingAndTheDeviceSavesHoldTheSimulatorsRun) {
    const std::vector<continuous_case> cases = {
        {"continuous spectrum", hyp_dev, "100", 40, 40, "4"},
        {"nine channels", flt_dev, "300", 60, 60, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.path(c.name) + "/";
        std::filesystem::create_directories(folder);
        const std::vector<std::string> run = {"--dev",  c.dev,  "--rate",          c.rate, "--count",
                                              std::to_string(c.count), "--seed", "11", "--garbage-every",
                                              c.garbage_every};
        auto written = run;
        written.insert(written.end(), {"--out", folder + "capture.bin", "--truth", folder + "truth.txt"});
        const auto made = testing::run_sim(written);
        ASSERT_EQ(made.exit_status, 0) << made.errors;
        const auto sent = file_bytes(folder + "capture.bin");

        main.RealTime.E_Device.Text = c.dev;
        start_sim(run);
        start_acquisition();
        const std::string cont = folder + "cont.dat";
        save_dialog.answers.push_back(cont);

        std::vector<int> states{main.acquisition.acq_state};
        const auto note_state = [&] {
            if (states.back() != main.acquisition.acq_state) states.push_back(main.acquisition.acq_state);
        };
        ASSERT_TRUE(tick_until([&] {
            note_state();
            return main.data->records.size() + (c.dev == flt_dev ? 10 : 1) >= c.decodable &&
                   main.reader->rx_bytes.size() >= sent.size();
        }));
        tick();  // the tick that follows the last bytes appends what they completed
        ASSERT_TRUE(main.run_command(action_id::A_Stop));
        EXPECT_EQ(states, (std::vector<int>{acquisition_state::acq_waiting, acquisition_state::acq_verifying, acquisition_state::acq_choose_file,
                                            acquisition_state::acq_running}));

        const std::string device_text = folder + "device.dat";
        save_dialog.answers.push_back(device_text);
        ASSERT_TRUE(main.run_command(action_id::A_SaveFromDevice));
        const std::string device_bin = folder + "device.bin";
        save_dialog.answers.push_back(device_bin);
        ASSERT_TRUE(main.run_command(action_id::A_SaveBinary));

        EXPECT_TRUE(file_bytes(device_bin) == sent) << "every byte the simulator sent, garbage included";
        EXPECT_TRUE(file_bytes(cont) == file_bytes(device_text)) << "the continuous file is complete";

        HYP_Data saved;
        saved.load_file(cont, false);
        const auto truth = decodable(read_truth_file(folder + "truth.txt").records, c.decodable);
        ASSERT_EQ(saved.records.size(), truth.size());
        for (std::size_t i = 0; i < truth.size(); ++i) {
            EXPECT_EQ(saved.records[i].time, truth[i].time_ms) << "record " << truth[i].seq;
            // Written with ten significant digits.
            for (std::size_t j = 0; j < truth[i].a.size(); ++j) {
                EXPECT_NEAR(saved.records[i].a[j], truth[i].a[j], 1e-9 * std::abs(truth[i].a[j]) + 1e-12)
                    << "record " << truth[i].seq << " a" << j;
                EXPECT_NEAR(saved.records[i].c[j], truth[i].c[j], 1e-9 * std::abs(truth[i].c[j]) + 1e-12)
                    << "record " << truth[i].seq << " c" << j;
            }
        }
        EXPECT_TRUE(boxes.showings.empty());
        EXPECT_TRUE(failures.reports.empty());
        end_sim();
    }
}

// The meter falls silent with the line still open: once more than ten
// seconds have passed without a byte, one box, and the next tick stops.
TEST_F(MainWindowPty, AMeterThatFallsSilentStopsTheAcquisitionWhenNotReconnecting) {
    main.run_menu_item("M_Reconnect");
    ASSERT_FALSE(main.menus.item("M_Reconnect").checked);
    start_sim({"--dev", hyp_dev, "--rate", "100", "--count", "1000", "--silence-after", "1"});
    start_acquisition();
    save_dialog.answers.push_back(std::nullopt);
    boxes.answers = {ui::button::ok};

    ASSERT_TRUE(tick_until([&] { return !main.session().controls.Timer1_Enabled; }));

    EXPECT_EQ(boxes.showings,
              (std::vector<fakes::scripted_message_boxes::shown>{
                  {"Device timed out.  Did it get disconnected?\n\nNo data from " + main.settings->portname +
                       " for 10 s: the acquisition stops.  The records received until then are kept in memory "
                       "only: save them with one of the Save commands.",
                   "It stopped giving me data....", ui::button::ok}}));
    EXPECT_FALSE(main.data->records.empty());
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_waiting);
    EXPECT_TRUE(main.commands[action_id::A_Start].enabled);
    EXPECT_TRUE(failures.reports.empty());
}

// The meter on the line is not the one the device file describes: one box,
// answered OK, and the acquisition stops.
struct mismatch_case {
    const char* name;
    const char* fault;
    std::string text, title;
};

TEST_F(MainWindowPty, AMeterThatDoesNotMatchTheDeviceFileStopsTheAcquisition) {
    const std::vector<mismatch_case> cases = {
        {"wrong serial", "--wrong-serial",
         "The serial number of the device, 478, does not match the serial number of the device file, 477",
         "Serial number mismatch"},
        {"wrong channels", "--wrong-channels",
         "The number of wavelengths this device outputs does not match the number of wavelengths specified in "
         "the device file.  Please find the appropriate device file and try again.",
         "Odds are it's a device file mismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.showings.clear();
        boxes.answers = {ui::button::ok};
        start_sim({"--dev", hyp_dev, "--rate", "100", "--count", "20", c.fault});
        start_acquisition();

        EXPECT_TRUE(tick_until([&] { return !main.session().controls.Timer1_Enabled; }));

        EXPECT_EQ(boxes.showings,
                  (std::vector<fakes::scripted_message_boxes::shown>{{c.text, c.title, ui::button::ok}}));
        EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_waiting);
        EXPECT_TRUE(main.commands[action_id::A_Start].enabled);
        EXPECT_FALSE(main.commands[action_id::A_Stop].enabled);
        EXPECT_EQ(main.PostProcess.E_File.Text, "(data not saved)");
        EXPECT_TRUE(main.data->records.empty()) << "none of the refused meter's records";
        EXPECT_EQ(save_dialog.showings, 0) << "no continuous-save question";
        EXPECT_TRUE(failures.reports.empty());
        end_sim();
    }
}

// A USB adapter pulled and put back: the simulator hangs up, and a new one
// (the meter's clock having run on) appears under the same name, a symbolic
// link the test re-points. The hang-up is seen by the tick that reads it; the
// acquisition resumes by itself into the same continuous file, which then
// holds the records of both sides of the gap once each.
TEST_F(MainWindowPty, APortThatGoesAndComesBackResumesIntoTheSameFile) {
    const std::string link = dir.path("meter");
    const std::string truth_before = dir.path("before.txt"), truth_after = dir.path("after.txt");
    start_sim({"--dev", hyp_dev, "--rate", "100", "--count", "20", "--close-after", "1", "--truth", truth_before});
    std::filesystem::create_symlink(main.settings->portname, link);
    main.settings->portname = link;
    start_acquisition();
    const std::string cont = dir.path("cont.dat");
    save_dialog.answers.push_back(cont);

    // Ticks that begin with the link knowing it is gone and the session not
    // saying so yet.
    int ticks_unsaid = 0;
    ASSERT_TRUE(tick_until([&] {
        if (main.acquisition.acq_state == acquisition_state::acq_port_gone) return true;
        if (main.reader->serial_port && main.reader->serial_port->gone()) ++ticks_unsaid;
        return false;
    }));
    EXPECT_LE(ticks_unsaid, 1) << "said within one tick";
    EXPECT_EQ(L_Progress.text().rfind("Port gone since ", 0), 0u) << L_Progress.text();
    end_sim();  // it has ended by itself

    // Back a minute later by the meter's clock, under the same name.
    start_sim({"--dev", hyp_dev, "--rate", "100", "--count", "20", "--clock-start-ms", "60000", "--truth",
               truth_after});
    const std::string second_port = main.settings->portname;
    main.settings->portname = link;
    std::filesystem::remove(link);
    std::filesystem::create_symlink(second_port, link);

    // Sim one's last record waits for the next registration, which sim two
    // brings; sim two's last waits for Stop.
    ASSERT_TRUE(tick_until([&] { return main.data->records.size() >= 39; }));
    tick();
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_running);
    EXPECT_EQ(L_Disconnections.text().rfind("1 disconnection, ", 0), 0u) << L_Disconnections.text();
    EXPECT_EQ(L_Progress.text(), "");
    ASSERT_TRUE(main.run_command(action_id::A_Stop));

    std::vector<double> expected;
    for (const auto& r : decodable(read_truth_file(truth_before).records, 20)) expected.push_back(r.time_ms);
    // Stop completes sim two's last record.
    for (const auto& r : decodable(read_truth_file(truth_after).records, 20)) expected.push_back(r.time_ms);
    ASSERT_EQ(expected.size(), 40u);
    HYP_Data saved;
    saved.load_file(cont, false);
    std::vector<double> times;
    for (const auto& r : saved.records) times.push_back(r.time);
    EXPECT_EQ(times, expected);
    EXPECT_TRUE(boxes.showings.empty());
    EXPECT_TRUE(failures.reports.empty());
}

// Continuous saving onto a disk that is full: one box, the acquisition goes
// on, the panel says so in the meantime, and "Save Raw Data From Device"
// afterwards holds every record.
TEST_F(MainWindowPty, ContinuousSavingToAFullDiskLosesNothing) {
    const std::string truth_path = dir.path("truth.txt");
    start_sim({"--dev", hyp_dev, "--rate", "100", "--count", "30", "--truth", truth_path});
    start_acquisition();
    save_dialog.answers.push_back("/dev/full");

    ASSERT_TRUE(tick_until([&] { return main.data->records.size() >= 29; }));
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_running);
    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0].title, "Not saving");
    EXPECT_EQ(L_NotSaving.text(), "Not saving: Unable to write to the file being saved.  Is the disk full?");
    // Stop tries once more, then offers the records elsewhere: not now.
    boxes.answers = {ui::button::no};
    ASSERT_TRUE(main.run_command(action_id::A_Stop));
    ASSERT_EQ(boxes.showings.size(), 2u);
    EXPECT_NE(boxes.showings[1].text.find(" only in memory: continuous saving to /dev/full has stopped"),
              std::string::npos)
        << boxes.showings[1].text;

    const std::string saved_path = dir.path("saved.dat");
    save_dialog.answers.push_back(saved_path);
    ASSERT_TRUE(main.run_command(action_id::A_SaveFromDevice));
    HYP_Data saved;
    saved.load_file(saved_path, false);
    std::vector<double> times, expected;
    for (const auto& r : saved.records) times.push_back(r.time);
    for (const auto& r : decodable(read_truth_file(truth_path).records, 30)) expected.push_back(r.time_ms);
    EXPECT_EQ(times, expected);
    EXPECT_EQ(boxes.showings.size(), 2u);
    EXPECT_TRUE(failures.reports.empty());
}

// The lines of a text file.
std::vector<std::string> text_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class MainWindowPtySpool : public MainWindowPty {
protected:
    MainWindowPtySpool() : MainWindowPty(true) {}
};

template <typename Records>
std::vector<double> times_of(const Records& records) {
    std::vector<double> times;
    for (const auto& r : records) times.push_back(r.time);
    return times;
}

// SIGKILL during an acquisition. The acquiring program is a child process
// (fork) running the session against the simulator's pseudo-terminal with
// continuous saving; once it has decoded some records, it reports what it
// holds through a pipe and waits, still acquiring, while the simulator goes
// on sending, and the test kills it. The spool then holds exactly the bytes
// received until the kill; the next start (this process) offers the capture,
// and recovering it gives the records of the continuous file, then those the
// reader still held back at the kill (the record waiting for its successor).
TEST_F(MainWindowPtySpool, AKilledAcquisitionLeavesEveryReceivedByteAndIsRecoveredAtTheNextStart) {
    constexpr int count = 3000;  // 30 s at 100 a second: still sending at the kill
    const std::string capture = dir.path("capture.bin"), truth_path = dir.path("truth.txt");
    const auto made = testing::run_sim({"--dev", hyp_dev, "--rate", "100", "--count", std::to_string(count), "--seed",
                                        "11", "--out", capture, "--truth", truth_path});
    ASSERT_EQ(made.exit_status, 0) << made.errors;
    const std::vector<std::uint8_t> sent = file_bytes(capture);
    const std::string continuous = dir.path("continuous.dat");
    start_sim({"--dev", hyp_dev, "--rate", "100", "--count", std::to_string(count), "--seed", "11"});

    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The acquiring program: no test assertions here, only the report.
        ::close(report[0]);
        std::string said;
        save_dialog.answers.push_back(continuous);
        if (!main.run_command(action_id::A_Start) || !main.session().controls.Timer1_Enabled) {
            said = "not started";
        } else if (!tick_until([&] { return main.data->records.size() >= 40; })) {
            said = "no records";
        } else {
            said = std::to_string(main.reader->rx_bytes.size()) + " " + std::to_string(main.data->records.size()) +
                   " " + main.reader->rx_bytes.file_path() + "\n";
        }
        if (::write(report[1], said.data(), said.size()) < 0) ::_exit(2);
        for (;;) ::pause();
    }
    ::close(report[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (said.empty() || said.back() != '\n') && (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // "<bytes received> <records decoded> <spool file>"
    const std::size_t space = said.find(' '), second = said.find(' ', space + 1);
    ASSERT_TRUE(second != std::string::npos && said.back() == '\n') << "the child said: " << said;
    const std::size_t received = std::stoul(said.substr(0, space));
    const std::size_t decoded = std::stoul(said.substr(space + 1, second - space - 1));
    const std::string spool = said.substr(second + 1, said.size() - second - 2);
    ASSERT_EQ(std::filesystem::path(spool).parent_path(), std::filesystem::path(dir.path("spool")));

    // Every byte received until the kill, and nothing else.
    const std::vector<std::uint8_t> spooled = file_bytes(spool);
    ASSERT_EQ(spooled.size(), received);
    ASSERT_LT(received, sent.size()) << "killed while the meter was still sending";
    EXPECT_TRUE(std::equal(spooled.begin(), spooled.end(), sent.begin())) << "the bytes the simulator sent, in order";

    HYP_Data saved;
    saved.load_file(continuous, false);
    EXPECT_EQ(saved.records.size(), decoded) << "the continuous file held every record decoded";

    // The next start.
    const std::string target = dir.path("recovered.dat");
    boxes.answers = {ui::button::yes, ui::button::yes};  // recover it, then delete it
    save_dialog.answers.push_back(target);
    session.offer_interrupted_captures();
    ASSERT_EQ(boxes.showings.size(), 2u);
    EXPECT_NE(boxes.showings[0].text.find("Its raw capture of " + std::to_string(received) + " bytes is kept in " + spool),
              std::string::npos)
        << boxes.showings[0].text;
    EXPECT_FALSE(std::filesystem::exists(spool)) << "deleted after the yes";

    HYP_Data recovered;
    recovered.load_file(target, false);
    // The whole records among the bytes received, as the simulator made them.
    const std::size_t whole = received / hyp_record_size(83);
    const auto truth = decodable(read_truth_file(truth_path).records, whole);
    ASSERT_EQ(recovered.records.size(), whole);
    ASSERT_EQ(truth.size(), whole);
    for (std::size_t i = 0; i < whole; ++i) {
        ASSERT_EQ(recovered.records[i].time, truth[i].time_ms) << i;
        // The data file prints ten significant digits.
        ASSERT_EQ(recovered.records[i].a.size(), truth[i].a.size()) << i;
        for (std::size_t k = 0; k < truth[i].a.size(); ++k)
            ASSERT_NEAR(recovered.records[i].a[k], truth[i].a[k], 1e-9 * std::max(1.0, std::abs(truth[i].a[k])))
                << "record " << i << ", channel " << k;
    }
    // Both files print the same records alike.
    for (std::size_t i = 0; i < saved.records.size() && i < whole; ++i) {
        ASSERT_EQ(saved.records[i].a, recovered.records[i].a) << i;
        ASSERT_EQ(saved.records[i].c, recovered.records[i].c) << i;
    }
    // The continuous file's records first, then the one whose bytes had all
    // arrived while the reader still waited for its successor's header (none
    // when the bytes end inside a record after that header).
    const std::vector<double> in_file = times_of(saved.records), all = times_of(recovered.records);
    ASSERT_LE(in_file.size(), all.size());
    EXPECT_EQ(in_file, std::vector<double>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(in_file.size())));
    EXPECT_LE(all.size() - in_file.size(), 1u);
}


// Unattended, a meter that falls silent behind a port that stays open (its
// power gone, a cable cut behind a powered adapter) is a gap: no box, the
// acquisition goes on trying the port, and the panel counts the gap.
TEST_F(MainWindowPty, AMeterThatFallsSilentWhileReconnectingIsAGapNotAStop) {
    ASSERT_TRUE(main.menus.item("M_Reconnect").checked);
    start_sim({"--dev", hyp_dev, "--rate", "100", "--count", "1000", "--silence-after", "1"});
    start_acquisition();
    save_dialog.answers.push_back(std::nullopt);

    ASSERT_TRUE(tick_until([&] { return L_Disconnections.text().starts_with("1 disconnection, "); }))
        << L_Disconnections.text();
    // Long after the silence began, it still runs and still tries.
    for (int i = 0; i < 300; ++i) tick();
    EXPECT_TRUE(main.session().controls.Timer1_Enabled);
    EXPECT_TRUE(L_Disconnections.text().starts_with("1 disconnection, ")) << L_Disconnections.text();
    EXPECT_TRUE(boxes.showings.empty()) << ::testing::PrintToString(boxes.showings);
    EXPECT_FALSE(main.data->records.empty());
    ASSERT_TRUE(main.run_command(action_id::A_Stop));
}

// The simulator's faults on both meters: every record it sent that is not
// decoded is counted once, by its reason, and the panel's count is the
// truth's.
struct loss_case {
    const char* name;
    const char* device;
    std::vector<std::string> faults;
    std::uint64_t records;  // sent; a nine-channel frame holds ten
    // The reasons the faults must show up under.
    std::vector<std::uint64_t decoder_losses::*> reasons;
};

TEST_F(MainWindowPty, EveryRecordLostOnTheLineIsCountedOnce) {
    const std::vector<loss_case> cases = {
        {"continuous-spectrum", BRINMAR_EXAMPLES_DIR "/hyp_example.dev",
         {"--bad-checksum-every", "7", "--bad-pad-every", "11", "--cut-every", "13", "--garbage-every", "5"},
         120,
         {&decoder_losses::checksum, &decoder_losses::pad, &decoder_losses::cut}},
        {"nine-channel", BRINMAR_EXAMPLES_DIR "/flt_example.dev",
         {"--bad-checksum-every", "5", "--cut-every", "7", "--garbage-every", "3"},
         300,
         // A cut frame is followed by filler, which its checksum then refuses.
         {&decoder_losses::checksum}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main.RealTime.E_Device.Text = c.device;
        const std::string truth_path = dir.path(std::string(c.name) + ".txt");
        std::vector<std::string> arguments = {"--dev", c.device, "--rate", "400", "--count",
                                              std::to_string(c.records), "--truth", truth_path};
        arguments.insert(arguments.end(), c.faults.begin(), c.faults.end());
        start_sim(arguments);
        start_acquisition();
        save_dialog.answers.push_back(std::nullopt);
        // Until the simulator has written its whole truth, then a little
        // longer for the last bytes to be read.
        ASSERT_TRUE(tick_until([&] { return read_truth_file(truth_path).records.size() >= c.records; }));
        for (int i = 0; i < 20; ++i) tick();
        ASSERT_TRUE(main.run_command(action_id::A_Stop));

        std::int64_t ok = 0, not_decoded = 0;
        for (const auto& r : read_truth_file(truth_path).records) (r.fate == record_fate::ok ? ok : not_decoded) += 1;
        ASSERT_GT(not_decoded, 0);
        const parent_reader& reader = *main.reader;
        EXPECT_EQ(static_cast<std::int64_t>(reader.records.size()), ok);
        EXPECT_EQ(reader.lost_count, not_decoded);
        EXPECT_EQ(static_cast<std::int64_t>(reader.losses.total()), not_decoded);
        for (const auto reason : c.reasons) EXPECT_GT(reader.losses.*reason, 0u);
        end_sim();
    }
}

// The data path's own thread, as the program runs it.
class MainWindowPtyThreaded : public MainWindowPty {
protected:
    MainWindowPtyThreaded() : MainWindowPty(true, true) {}

    std::uintmax_t spool_size() const {
        std::error_code error;
        const auto size = std::filesystem::file_size(main.reader->rx_bytes.file_path(), error);
        return error ? 0 : size;
    }
    std::uintmax_t size_of(const std::string& path) const {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        return error ? 0 : size;
    }
};

// Start's dialog left open, then the window's thread kept busy: the meter's
// records go on into the spool and the record store meanwhile, reach the
// continuous file as soon as it is chosen and while nobody ticks, and in the
// end the file holds every record sent, once, in order.
TEST_F(MainWindowPtyThreaded, AQuestionLeftOpenOrABusyWindowHoldsNoData) {
    constexpr int count = 200;  // 5 s at 40 a second
    const std::string truth_path = dir.path("truth.txt"), path = dir.path("continuous.dat");
    start_sim({"--dev", hyp_dev, "--rate", "40", "--count", std::to_string(count), "--truth", truth_path});
    start_acquisition();

    std::size_t records_at_open = 0, records_at_close = 0;
    std::uintmax_t spool_at_open = 0, spool_at_close = 0;
    save_dialog.while_open = [&] {
        records_at_open = main.data->records.size();
        spool_at_open = spool_size();
        std::this_thread::sleep_for(1500ms);  // a person reading the dialog
        records_at_close = main.data->records.size();
        spool_at_close = spool_size();
    };
    save_dialog.answers.push_back(path);
    ASSERT_TRUE(tick_until([&] { return main.acquisition.acq_state == acquisition_state::acq_running; }));
    save_dialog.while_open = {};
    // 60 records were sent while the dialog stood open.
    EXPECT_GE(records_at_close, records_at_open + 20);
    EXPECT_GE(spool_at_close, spool_at_open + 20 * hyp_record_size(83));
    EXPECT_EQ(main.acquisition.live_save_name, path);

    // The window busy with something else: no tick, and the file grows.
    const std::uintmax_t file_before = size_of(path);
    std::this_thread::sleep_for(1500ms);
    EXPECT_GE(size_of(path), file_before + 20 * 83 * 2 * 8) << "the data path appends while no tick runs";

    ASSERT_TRUE(tick_until([&] {
        // The received bytes are the data path's to count.
        std::lock_guard hold(main.acquisition_lock);
        return main.reader->rx_bytes.size() >= count * hyp_record_size(83);
    }));
    ASSERT_TRUE(main.run_command(action_id::A_Stop));

    const auto truth = decodable(read_truth_file(truth_path).records, count);
    ASSERT_EQ(truth.size(), static_cast<std::size_t>(count));
    HYP_Data saved;
    saved.load_file(path, false);
    std::vector<double> expected;
    for (const auto& r : truth) expected.push_back(r.time_ms);
    EXPECT_EQ(times_of(saved.records), expected);
    EXPECT_EQ(spool_size(), count * hyp_record_size(83));
    EXPECT_TRUE(boxes.showings.empty());
    EXPECT_TRUE(failures.reports.empty());
}

// The last record reaches the port just before Stop; no tick reads it, Stop
// does, and it is in the file and the spool.
TEST_F(MainWindowPtySpool, StopTakesInTheRecordsThatArrivedSinceTheLastTick) {
    constexpr int count = 30;
    const std::string truth_path = dir.path("truth.txt"), path = dir.path("continuous.dat");
    start_sim({"--dev", hyp_dev, "--rate", "100", "--count", std::to_string(count), "--truth", truth_path});
    start_acquisition();
    save_dialog.answers.push_back(path);
    ASSERT_TRUE(tick_until([&] { return main.acquisition.acq_state == acquisition_state::acq_running; }));
    const std::size_t read_by_ticks = main.reader->rx_bytes.size();

    // The simulator sends the rest while no tick runs.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (read_truth_file(truth_path).records.size() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(200ms);  // the last bytes through the pseudo-terminal
    ASSERT_TRUE(main.run_command(action_id::A_Stop));

    ASSERT_LT(read_by_ticks, count * hyp_record_size(83));
    EXPECT_EQ(main.reader->rx_bytes.size(), count * hyp_record_size(83));
    EXPECT_EQ(file_bytes(main.reader->rx_bytes.file_path()).size(), count * hyp_record_size(83));
    HYP_Data saved;
    saved.load_file(path, false);
    std::vector<double> expected;
    for (const auto& r : decodable(read_truth_file(truth_path).records, count)) expected.push_back(r.time_ms);
    EXPECT_EQ(times_of(saved.records), expected);
}

// Cut by the hour, a run across 02:00 UTC. The file is named for the moment
// one second before two by the window's clock, so the records from a second
// of meter time after the choice belong to the next hour: the two files
// hold the simulator's records, each once and in order, split where their
// times on the calendar say, each with the header an uncut file has (that
// of "Save Raw Data From Device" afterwards, whose records they hold).
void MainWindowPty::cut_across_an_hour(const std::string& folder) {
    // Five seconds of records: the choice comes well before the last of
    // them, even on a busy machine.
    constexpr int count = 500;
    constexpr std::time_t before_two = 1796263199;  // 2026-12-03T01:59:59Z
    std::filesystem::create_directories(folder + "cut");
    ASSERT_TRUE(main.run_menu_item("M_SplitHourly"));
    const std::string truth = folder + "truth.txt";
    start_sim({"--dev", hyp_dev, "--rate", "100", "--count", std::to_string(count), "--truth", truth});
    start_acquisition();
    save_dialog.answers.push_back(folder + "cut/cruise.dat");
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (main.data->records.size() + 1 < count && std::chrono::steady_clock::now() < deadline) {
        if (main.acquisition.acq_state == acquisition_state::acq_choose_file)
            jumped = before_two - t0 - (tenths + 1) / 10;
        tick();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(main.data->records.size() + 1, static_cast<std::size_t>(count));
    tick();
    ASSERT_TRUE(main.run_command(action_id::A_Stop));
    ASSERT_TRUE(main.data->start.has_value());
    EXPECT_EQ(main.data->start->utc_seconds, before_two);
    const double boundary_ms = main.data->start->meter_ms + 1000;

    save_dialog.answers.push_back(folder + "whole.dat");
    ASSERT_TRUE(main.run_command(action_id::A_SaveFromDevice));
    const std::vector<std::string> whole = text_lines(folder + "whole.dat");
    ASSERT_GE(whole.size(), static_cast<std::size_t>(count));
    const std::vector<std::string> header(whole.begin(), whole.end() - count);

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "cut"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names, (std::vector<std::string>{"cruise_20261203T010000Z.dat", "cruise_20261203T020000Z.dat"}));

    std::vector<std::string> record_lines;
    std::vector<double> times;
    for (std::size_t f = 0; f < names.size(); ++f) {
        SCOPED_TRACE(names[f]);
        const std::string path = folder + "cut/" + names[f];
        const std::vector<std::string> lines = text_lines(path);
        ASSERT_GT(lines.size(), header.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(header.size())),
                  header);
        record_lines.insert(record_lines.end(), lines.begin() + static_cast<std::ptrdiff_t>(header.size()),
                            lines.end());
        HYP_Data part;
        part.load_file(path, false);
        ASSERT_FALSE(part.records.empty());
        for (const auto& r : part.records) {
            EXPECT_EQ(r.time >= boundary_ms, f == 1) << "record at " << r.time << " ms";
            times.push_back(r.time);
        }
    }
    EXPECT_EQ(record_lines, std::vector<std::string>(whole.end() - count, whole.end()));
    std::vector<double> expected;
    for (const auto& r : decodable(read_truth_file(truth).records, count)) expected.push_back(r.time_ms);
    EXPECT_EQ(times, expected);
    EXPECT_TRUE(boxes.showings.empty());
    EXPECT_TRUE(failures.reports.empty());
}

TEST_F(MainWindowPty, ContinuousSavingCutByTheHourKeepsEveryRecordOnceAcrossTheBoundary) {
    cut_across_an_hour(dir.path("hourly") + "/");
}

// The program's way: the data path's own thread writes the files as the
// bytes arrive, whenever that is.
TEST_F(MainWindowPtyThreaded, ContinuousSavingCutByTheHourKeepsEveryRecordOnceAcrossTheBoundary) {
    cut_across_an_hour(dir.path("hourly") + "/");
}

}  // namespace
}  // namespace brinmar

// Qt's serial port attaches a socket notifier to the open port, which wants an
// application object; no event loop is run.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
