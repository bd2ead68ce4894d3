/*
 * Tests acquisition_session end to end against scripted fakes from window_fakes and link_script.
 * The link's chunks and failures are set by each test; message boxes and save dialogs answer from
 * queues; the clock is moved by tick_at before each Timer1Timer call. The fixture wires a TF_Main
 * and a session to these fakes, to the example device files and to a scratch directory, which
 * spooling fixtures use for the raw spool. Tests drive Start, ticks, Stop and the save commands,
 * then check window state, boxes shown, the frame call log, and files read back through
 * HYP_Data::load_file.
 */
#include "app/acquisition_session.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/raw_spool.h"
#include "app/time_text.h"
#include "../data/writer_fixtures.h"
#include "../tools/full_file_system.h"
#include "frame_fakes.h"
#include "instrument/devfile.h"
#include "instrument/failure.h"
#include "instrument/record_encoder.h"
#include "link_fakes.h"
#include "ui_fakes.h"
#include "window_fakes.h"

namespace brinmar {
namespace {

using fakes::link_script;
using fakes::scripted_serial_link;

constexpr const char* hyp_device_file = BRINMAR_EXAMPLES_DIR "/hyp_example.dev";
// The nine-channel example, read as flt_kind with 9 wavelengths in
// NineChannelDeviceFileGetsItsReaderAndColumnLayout.
constexpr const char* flt_device_file = BRINMAR_EXAMPLES_DIR "/flt_example.dev";
// hyp_example.dev: serial line 0x530001DD, "tcal: 20.6 C", 83 channels.
constexpr std::int32_t example_serial = 0x1DD;  // 477

constexpr std::time_t t0 = 1796260419;  // Thu Dec  3 01:13:39 2026 UTC

// The buttons of every "keep waiting?" and "continue saving?" question below.
const ui::buttons ok_cancel = ui::button::ok | ui::button::cancel;

// What a meter sends, and what happened to the link.
// An empty directory of the running test's own, removed afterwards.
class scratch_directory {
public:
    // Named after the test and the process id, so tests and test processes running side by side
    // get separate directories; leftovers of an earlier run under the same name are removed first.
    scratch_directory() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                ("brinmar_acq_" + std::string(test->name()) + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~scratch_directory() {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;
    // path("") yields the root with a trailing separator, which the schedule tests use as a folder
    // to append file names to.
    std::string path(const std::string& name) const { return (root_ / name).string(); }

private:
    std::filesystem::path root_;
};

devfile parsed(const std::string& path) {
    devfile dev;
    // Parses the device file; used for the fixture's meter and for altered copies of it.
    dev.parse(path);
    return dev;
}

// One record of a meter calibrated like `dev`, stamped `time_ms`.
std::vector<std::uint8_t> record_bytes(const devfile& dev, std::uint32_t time_ms) {
    hyp_record_values values;
    values.time_stamp = time_ms;
    // One value per wavelength of dev, so a device with fewer wavelengths yields a record with
    // fewer channels, which the mismatch tests rely on.
    values.a.assign(dev.a_wl.size(), 0.1);
    values.c.assign(dev.c_wl.size(), 0.3);
    return encode_hyp_record(dev, values);
}

// The reader's labels of the acquisition tab, each a sink of its own; the
// progress texts go to the session's L_Progress in the program, and are
// dropped here.
struct reader_labels {
    fakes::recording_text_sink serial, time_stamp, internal_temp, external_temp;

    // Forwards the reader's label calls to the four sinks; it keeps a reference, so the labels
    // member must outlive every sink the session gets.
    struct sink : ACR_Helper {
        explicit sink(reader_labels& to) : to_(to) {}
        void show_serial(const std::string& t) override { to_.serial.set_text(t); }
        void show_time_stamp(const std::string& t) override { to_.time_stamp.set_text(t); }
        void show_internal_temp(const std::string& t) override { to_.internal_temp.set_text(t); }
        void show_external_temp(const std::string& t) override { to_.external_temp.set_text(t); }
        reader_labels& to_;
    };
};

// Members are built in declaration order, and the session is built last. Everything its
// initializer reads must come before it: the sinks, labels, link, answer_modal, scratch,
// spooling_, chooser and schedule.
class AcquisitionSession : public ::testing::Test, protected fakes::window_fakes {
protected:
    // spooling: the session spools into the folder "spool" of the scratch
    // directory; otherwise the reader keeps its bytes in memory.
    explicit AcquisitionSession(bool spooling = false) : window_fakes(t0), spooling_(spooling) {}

    // Labels the session writes to, read back by the tests.
    fakes::recording_text_sink L_FacCalTemp, L_SizeOfFile, L_Progress, L_Disconnections, L_NotSaving;
    reader_labels labels;
    link_script link;
    // Answers each modal form the session shows; by default closes it.
    std::function<void(modal_form&)> answer_modal = [](modal_form& form) { form.FormClose(); };
    // Every modal form shown, in order, before it is answered.
    std::vector<modal_form*> modal_showings;
    scratch_directory scratch;
    bool spooling_;
    fakes::scripted_folder_chooser chooser;
    reg schedule_settings;
    // Built over the fakes' clock, boxes and store; it only acts once a test sets schedule_active
    // and a save time.
    TF_Schedule schedule{clock, boxes, chooser, store, schedule_settings};  // not set unless a test sets it

    TF_Main main{toolkit()};
    // Each open gets a new scripted_serial_link over the one link script, so a reconnect reads the
    // same script's chunks and flags.
    acquisition_session session{
        main,
        {L_FacCalTemp, L_SizeOfFile, L_Progress,
         [this] { return std::make_unique<scripted_serial_link>(link); },
         [this](modal_form& form) {
             // Recorded before answering, so a form that opens another one still appears first.
             modal_showings.push_back(&form);
             answer_modal(form);
         },
         [this] { return std::make_unique<reader_labels::sink>(labels); },
         &schedule,
         spooling_ ? scratch.path("spool") : std::string(),
         &L_Disconnections,
         &L_NotSaving}};
    // The meter the link plays: records are encoded from this parse of the hyp example.
    devfile meter = parsed(hyp_device_file);

    // The three frame fakes are activated, the hyp example becomes the device file, and the log is
    // cleared, so each test sees only its own frame calls.
    void SetUp() override {
        main.FormActivate(spectral, time_series, selected_data);
        main.RealTime.E_Device.Text = hyp_device_file;
        log.clear();
    }

    // A tick `seconds` after t0.
    void tick_at(std::time_t seconds) {
        // Moves by the difference, so the clock reads exactly t0 + seconds; 945 passes a negative
        // difference to rewind it.
        clock.advance(t0 + seconds - clock.now());
        session.Timer1Timer();
    }

    // One chunk per call; the fake link hands out chunks one at a time, and a record is decoded
    // only once the next one arrives.
    void send(std::uint32_t time_ms) { link.chunks.push_back(record_bytes(meter, time_ms)); }

    // Start, then records 1000 and 2000 ms: after the tick at +3 the session
    // runs, with the continuous-save dialog answered by `save_answer`.
    void start_and_run(std::optional<std::string> save_answer) {
        session.B_StartClick();
        // Three records are sent, but only 1000 and 2000 are decoded by the end, since 3000 waits
        // for a successor.
        send(1000);
        send(2000);
        send(3000);
        // std::nullopt cancels the continuous-save dialog, and a path chooses that file.
        save_dialog.answers.push_back(std::move(save_answer));
        tick_at(1);  // the first bytes
        tick_at(2);  // the first record's header
        tick_at(3);  // the continuous-save dialog
        // ASSERT here ends only this helper; the calling test goes on.
        ASSERT_EQ(main.acquisition.acq_state, acquisition_state::acq_running);
    }

    // start_and_run into `path`, record 4000 on the line by the tick at +4,
    // and the port gone at the tick at +5.
    void run_then_lose_the_port(const std::string& path) {
        start_and_run(path);
        // Sending 4000 completes 3000, which is decoded at the tick at +4.
        send(4000);
        tick_at(4);  // 3000 decoded now
        // From here the link reports the port as gone, which the tick at +5 finds.
        link.gone = true;
        tick_at(5);
    }

    // Timer off, Start enabled, Stop disabled and the state back to waiting: every way the
    // acquisition can end.
    void expect_stopped() {
        EXPECT_FALSE(session.controls.Timer1_Enabled);
        EXPECT_TRUE(main.commands[action_id::A_Start].enabled);
        EXPECT_FALSE(main.commands[action_id::A_Stop].enabled);
        EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_waiting);
    }
};

TEST_F(AcquisitionSession, StartOnThePostProcessingTabDoesNothing) {
    // On the post-processing tab Start must open no link, replace no data set, change no command
    // and call no frame.
    main.active_tab = TF_Main::post_processing_tab;
    const HYP_Data* before = main.data.get();

    session.B_StartClick();

    EXPECT_EQ(main.data.get(), before);
    EXPECT_EQ(link.opens, 0);
    EXPECT_TRUE(main.commands[action_id::A_Start].enabled);
    EXPECT_TRUE(log.empty());
}

TEST_F(AcquisitionSession, StartOpensTheLinkAndPutsTheWindowInAcquisition) {
    // The chosen port is written to the settings at Start.
    main.RealTime.UD_Port = 7;

    session.B_StartClick();

    EXPECT_TRUE(boxes.showings.empty());
    EXPECT_EQ(link.opens, 1);
    EXPECT_TRUE(session.controls.Timer1_Enabled);
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_waiting);
    EXPECT_EQ(main.settings->commport, 7);
    // An empty caption while no continuous file has been chosen.
    EXPECT_EQ(caption.text(), "");
    EXPECT_EQ(L_FacCalTemp.text(), "Device File Calibration Temp: 20.6");
    EXPECT_EQ(main.PostProcess.E_File.Text, "(Collecting data--please don't use until finished)");
    EXPECT_TRUE(main.have_data);

    const auto& c = main.commands;
    EXPECT_FALSE(c[action_id::A_Start].enabled);
    EXPECT_TRUE(c[action_id::A_Stop].enabled);
    EXPECT_TRUE(c[action_id::A_SaveBinary].enabled);
    EXPECT_TRUE(c[action_id::A_SaveFromDevice].enabled);
    EXPECT_FALSE(c[action_id::A_LoadCTD].enabled);
    EXPECT_FALSE(c[action_id::A_SaveWCorrections].enabled);
    EXPECT_FALSE(c[action_id::A_ReferenceSpectra].enabled) << "continuous-spectrum meter";
    EXPECT_FALSE(session.controls.B_Device_Enabled);
    EXPECT_FALSE(session.controls.port_enabled);
    EXPECT_FALSE(main.PostProcess.B_SavePost_Enabled);
    EXPECT_FALSE(main.PostProcess.B_LoadData_Enabled);
    EXPECT_FALSE(session.controls.post_processing_tab_enabled);

    const HYP_Data& data = *main.data;
    EXPECT_EQ(data.kind, HYP_Data::hyp_kind);
    EXPECT_EQ(data.a_wl.size(), 83u);
    EXPECT_EQ(data.c_wl.size(), 83u);
    EXPECT_EQ(data.a_wl.front(), 400.6);
    EXPECT_EQ(data.header_lines.size(), meter.lines.size());
    EXPECT_EQ(data.header_lines.front(), meter.lines.front());
    EXPECT_EQ(data.serial, example_serial);
    EXPECT_FLOAT_EQ(static_cast<float>(data.factory_temp), 20.6f);
    EXPECT_FALSE(data.do_temp || data.do_saln || data.do_scat || data.do_water || data.ctd_merged);

    // Each frame in turn is attached to the new data set and then put in live mode.
    EXPECT_EQ(log, (std::vector<std::string>{"spectral:attach_data", "spectral:set_live(true)", "time:attach_data",
                                             "time:set_live(true)", "data:attach_data", "data:set_live(true)"}));
    EXPECT_EQ(spectral.attached, main.data.get());
}

TEST_F(AcquisitionSession, NineChannelDeviceFileGetsItsReaderAndColumnLayout) {
    main.RealTime.E_Device.Text = flt_device_file;

    session.B_StartClick();

    // The first box's text is streamed into the failure message, if any box appeared.
    ASSERT_TRUE(boxes.showings.empty()) << boxes.showings.front();
    EXPECT_EQ(main.data->kind, HYP_Data::flt_kind);
    EXPECT_TRUE(main.commands[action_id::A_ReferenceSpectra].enabled);
    EXPECT_EQ(main.data->a_wl.size(), 9u);
    EXPECT_EQ(main.data->a_order.size(), 9u);
    EXPECT_EQ(main.data->c_order.size(), 9u);
    EXPECT_EQ(main.data->column_kinds.size(), 18u);
}

TEST_F(AcquisitionSession, LinkThatCannotOpenIsACommErrorAndNothingStarts) {
    // The link's open failure text is shown as it is, under the title "Comm Error".
    link.open_failure = "Could Not Open COM3";

    session.B_StartClick();

    EXPECT_EQ(boxes.showings,
              (std::vector<fakes::scripted_message_boxes::shown>{{"Could Not Open COM3", "Comm Error", ui::button::ok}}));
    EXPECT_FALSE(session.controls.Timer1_Enabled);
    EXPECT_TRUE(main.commands[action_id::A_Start].enabled);
    EXPECT_FALSE(main.commands[action_id::A_Stop].enabled);
    EXPECT_TRUE(session.controls.port_enabled);
    // Even when Start fails, the frames are attached to the data set now held, not to the one it
    // replaced.
    EXPECT_EQ(spectral.attached, main.data.get()) << "frames must not keep the replaced data set";
    EXPECT_EQ(selected_data.attached, main.data.get());
}

// The example device file with its first line replaced.
std::string device_file_with_first_line(const scratch_directory& scratch, const std::string& first_line) {
    // The first line is read and dropped, and the rest is copied after the new one; both streams
    // close when the function returns, so the file is complete when the caller opens it.
    std::ifstream in(flt_device_file);
    const std::string path = scratch.path("first_line.dev");
    std::ofstream out(path);
    std::string line;
    std::getline(in, line);
    out << first_line << '\n' << in.rdbuf();
    return path;
}

TEST_F(AcquisitionSession, DeviceFileThatCannotBeLoadedIsShownUnderTheDefaultTitle) {
    struct load_case {
        const char* name;
        std::string path;
        const char* text;
    };
    // Both failures use the message box's default title, "".
    const std::vector<load_case> cases = {
        {"missing file", scratch.path("missing.dev"), "Unable to open devfile."},
        {"neither model: tried as continuous-spectrum", device_file_with_first_line(scratch, "XYZ"),
         "This file does not seem to be an FLT or HYP devfile."},
    };
    for (const auto& c : cases) {
        // Names the case in any failure reported inside the loop.
        SCOPED_TRACE(c.name);
        boxes.showings.clear();
        main.RealTime.E_Device.Text = c.path;

        session.B_StartClick();

        EXPECT_EQ(boxes.showings,
                  (std::vector<fakes::scripted_message_boxes::shown>{{c.text, "", ui::button::ok}}));
        EXPECT_EQ(link.opens, 0);
        EXPECT_FALSE(session.controls.Timer1_Enabled);
        EXPECT_TRUE(main.commands[action_id::A_Start].enabled);
        EXPECT_EQ(time_series.attached, main.data.get()) << "frames must not keep the replaced data set";
    }
}

TEST_F(AcquisitionSession, LowerCaseNineChannelTagGetsTheNineChannelReaderWhoseParserRefusesIt) {
    // A lower-case "flt" tag: the reader is still chosen as nine-channel, but its parser refuses
    // the file.
    main.RealTime.E_Device.Text = device_file_with_first_line(scratch, "flt");

    session.B_StartClick();

    EXPECT_EQ(main.data->kind, HYP_Data::flt_kind);
    EXPECT_EQ(boxes.showings, (std::vector<fakes::scripted_message_boxes::shown>{
                                  {"Unable to open Device File.", "", ui::button::ok}}));
}

// The example device file with its factory-temperature line made unreadable.
std::string device_file_without_factory_temp(const scratch_directory& scratch) {
    std::ifstream in(hyp_device_file);
    const std::string path = scratch.path("no_tcal.dev");
    std::ofstream out(path);
    std::string line;
    // n is zero-based, so the fourth line is replaced with a factory temperature that cannot be
    // parsed.
    for (int n = 0; std::getline(in, line); ++n) out << (n == 3 ? "tcal: unknown\t; damaged" : line) << '\n';
    return path;
}

TEST_F(AcquisitionSession, UnreadableFactoryTemperatureIsAskedFor) {
    struct answer_case {
        const char* name;
        std::function<void(TF_FacCalQuery&)> answer;
        bool started;
        const char* fac_cal_label;
    };
    // Entering a value uses it; closing the box keeps the value parsed from the damaged line, 0.0;
    // cancelling stops the start.
    const std::vector<answer_case> cases = {
        {"value entered", [](TF_FacCalQuery& q) { q.E_Temperature = "19.5"; q.B_OKClick(); }, true,
         "Device File Calibration Temp: 19.5"},
        {"close box keeps the parsed value", [](TF_FacCalQuery& q) { q.FormClose(); }, true,
         "Device File Calibration Temp: 0.0"},
        {"cancelled", [](TF_FacCalQuery& q) { q.B_CancelClick(); }, false,
         "Unable to parse Factory Temperature Calibration"},
    };
    const std::string path = device_file_without_factory_temp(scratch);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counters shared across cases are reset, so each case sees only its own opens and
        // forms.
        link.opens = 0;
        modal_showings.clear();
        // The cast holds because the ASSERT below expects the factory-temperature query to be the
        // only form shown.
        answer_modal = [&](modal_form& form) { c.answer(static_cast<TF_FacCalQuery&>(form)); };
        main.RealTime.E_Device.Text = path;

        session.B_StartClick();

        ASSERT_EQ(modal_showings, std::vector<modal_form*>{&session.fac_cal_query});
        EXPECT_EQ(L_FacCalTemp.text(), c.fac_cal_label);
        EXPECT_EQ(link.opens, c.started ? 1 : 0);
        EXPECT_EQ(session.controls.Timer1_Enabled, c.started);
        if (!c.started) {
            EXPECT_EQ(main.PostProcess.E_File.Text, "(data not saved)");
        }
        // Stopped after every case, so the next Start begins from a stopped session.
        session.B_StopClick();
    }
}

TEST_F(AcquisitionSession, NoByteForTwentySecondsAsksAndOkRestartsTheWait) {
    session.B_StartClick();
    const fakes::scripted_message_boxes::shown question{
        "Device timed out.  Continue waiting?\n\nNothing has arrived from /dev/ttyS0 yet.", "No data yet...",
        ok_cancel};

    // Exactly 20 s since Start is not yet a timeout.
    tick_at(20);
    EXPECT_TRUE(boxes.showings.empty()) << "20 s is not more than 20 s";
    EXPECT_EQ(L_Progress.text(), "Waiting for data...");

    // The answers are used in order: OK to the first question, Cancel to the second.
    boxes.answers = {ui::button::ok, ui::button::cancel};
    tick_at(21);
    EXPECT_EQ(boxes.showings, std::vector{question});
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_waiting);
    EXPECT_TRUE(session.controls.Timer1_Enabled);

    // OK at +21 restarted the wait, so +41 is 20 s after it and not yet a timeout.
    tick_at(41);
    EXPECT_EQ(boxes.showings.size(), 1u) << "the wait restarted at the answer";

    // More than 20 s since the answer: Cancel stops the acquisition and closes the link.
    tick_at(42);
    EXPECT_EQ(boxes.showings, (std::vector{question, question}));
    expect_stopped();
    EXPECT_EQ(link.closes, 1);
    EXPECT_EQ(main.PostProcess.E_File.Text, "(data not saved)");
}

TEST_F(AcquisitionSession, BytesWithoutARecordHeaderForThirtySecondsAsks) {
    session.B_StartClick();
    // One chunk of 100 bytes that holds no record header.
    link.chunks.push_back(std::vector<std::uint8_t>(100, 0x11));
    const fakes::scripted_message_boxes::shown question{
        "Unable to parse data.  This could be one of a few things.\n\n1) Wrong baud rate\n2) Wrong type of device "
        "(hyp and flt use different baud rates)\n3) Device spitting out bad data\n\nKeep trying?",
        "Unable to parse data", ok_cancel};

    tick_at(1);
    // Bytes have arrived, so the session is checking them, no longer waiting.
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_verifying);

    boxes.answers = {ui::button::ok, ui::button::cancel};
    // The bytes came at +1, so +31 is exactly 30 s after them and no box yet; +32 is more than 30
    // s.
    tick_at(31);
    EXPECT_TRUE(boxes.showings.empty());
    tick_at(32);
    EXPECT_EQ(boxes.showings, std::vector{question});
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_verifying);

    // OK at +32 restarted the count, so the second question comes at +63 and its Cancel stops.
    tick_at(62);
    EXPECT_EQ(boxes.showings.size(), 1u);
    tick_at(63);
    EXPECT_EQ(boxes.showings, (std::vector{question, question}));
    expect_stopped();
}

TEST_F(AcquisitionSession, MeterThatDoesNotMatchTheDeviceFileStops) {
    struct mismatch_case {
        const char* name;
        std::function<void(devfile&)> change_meter;
        fakes::scripted_message_boxes::shown expected;
    };
    const std::vector<mismatch_case> cases = {
        {"four channels instead of 83",
         [](devfile& d) {
             d.a_wl.resize(4);
             d.c_wl.resize(4);
             d.a_offsets.resize(4);
             d.c_offsets.resize(4);
             d.temp_adjustments_a.resize(4 * d.num_tempbins);
             d.temp_adjustments_c.resize(4 * d.num_tempbins);
         },
         {"The number of wavelengths this device outputs does not match the number of wavelengths specified in "
          "the device file.  Please find the appropriate device file and try again.",
          "Odds are it's a device file mismatch", ui::button::ok}},
        {"serial 478 instead of 477", [](devfile& d) { d.serial = 478; },
         {"The serial number of the device, 478, does not match the serial number of the device file, 477",
          "Serial number mismatch", ui::button::ok}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.showings.clear();
        // The clock is rewound to t0, so each case's ticks at +1 and +2 lie ahead of it.
        clock.advance(t0 - clock.now());
        devfile other = parsed(hyp_device_file);
        c.change_meter(other);
        session.B_StartClick();
        // Set after Start, replacing whatever the previous case left on the link.
        link.chunks = {record_bytes(other, 1000), record_bytes(other, 2000)};

        // Two records, so the first is complete and the meter can be checked against the device
        // file by +2.
        tick_at(1);
        tick_at(2);

        EXPECT_EQ(boxes.showings, std::vector{c.expected});
        expect_stopped();
    }
}

TEST_F(AcquisitionSession, ContinuousSavingWritesEveryRecordOnceAndStopCompletesTheFile) {
    const std::string path = scratch.path("live.dat");
    start_and_run(path);
    // Named from the serial and the UTC time of the tick at +3: 01:13:39 plus 3 s is 01:13:42.
    EXPECT_EQ(save_dialog.proposed, std::vector<std::string>{"hyp_477_20261203T011342Z.dat"});
    EXPECT_EQ(caption.text(), path);
    EXPECT_EQ(main.acquisition.live_save_name, path);
    EXPECT_EQ(main.data->data_file, path);

    // The tick writes the records decoded so far and shows the file's size.
    tick_at(4);  // the records so far
    EXPECT_EQ(L_SizeOfFile.text().rfind("File size: ", 0), 0u) << L_SizeOfFile.text();
    send(4000);
    send(5000);
    tick_at(5);
    tick_at(6);
    // Ticks with nothing new, so the file must not gain a record from them.
    tick_at(7);  // nothing new: nothing written twice
    // A corrected record is planted so the test can see that Stop clears corrected_records.
    main.data->corrected_records.push_back(main.data->records[0]);
    session.B_StopClick();

    expect_stopped();
    EXPECT_TRUE(main.data->corrected_records.empty()) << "no copy of every record, and none left from before";
    EXPECT_EQ(main.PostProcess.E_File.Text, path);
    EXPECT_EQ(main.acquisition.live_save_name, "");
    // Five records received and none lost, a count that Stop leaves on the label.
    EXPECT_EQ(L_Progress.text(), "0 of 5 records lost") << "the final count stays after Stop";
    EXPECT_FALSE(main.data->cont_stream.is_open());
    EXPECT_FLOAT_EQ(static_cast<float>(main.data->factory_temp), 20.6f) << "the device file's value is kept";

    HYP_Data saved;
    saved.load_file(path, false);
    std::vector<double> times;
    for (const auto& r : saved.records) times.push_back(r.time);
    // The last record sent has no successor: Stop ends the input, so it is
    // decoded and written too.
    EXPECT_EQ(times, (std::vector<double>{1000, 2000, 3000, 4000, 5000}));
    EXPECT_EQ(main.data->records.size(), 5u);
    // The start in UTC, taken as the file was named (t0 + 3 s), when the
    // newest record the meter had stamped was 2000 ms: every record's time in
    // UTC follows from the file alone.
    const meter_clock_start start{t0 + 3, 2000.0};
    EXPECT_EQ(saved.start, start);
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The start and bin-size lines as the file's header carries them.
    EXPECT_NE(text.find("\n2026-12-03T01:13:42Z\t2000\t; acquisition start (UTC) and the meter's time then (ms)\n1\t\t\t; "
                        "acquisition bin size\n"),
              std::string::npos);

    // The next Start shows no file size of this run's file (it once did).
    ASSERT_FALSE(L_SizeOfFile.text().empty());
    // A new Start with no continuous file chosen yet must empty the size label.
    session.B_StartClick();
    EXPECT_EQ(L_SizeOfFile.text(), "");
    session.B_StopClick();
}

// Until the new run's first record, the labels say nothing of the meter the
// run before heard: not its serial, its clock or its temperatures.
TEST_F(AcquisitionSession, StartEmptiesTheLabelsOfTheRunBefore) {
    start_and_run(std::nullopt);
    session.B_StopClick();
    const std::vector<std::pair<const char*, const fakes::recording_text_sink*>> shown = {
        {"serial", &labels.serial},
        {"time stamp", &labels.time_stamp},
        {"internal temperature", &labels.internal_temp},
        {"external temperature", &labels.external_temp}};
    // All four labels are checked as filled first, so the blank labels later show the effect of
    // the new Start.
    for (const auto& [name, label] : shown) ASSERT_FALSE(label->text().empty()) << name << " after the first run";
    EXPECT_EQ(labels.serial.text(), "hyp477");
    EXPECT_EQ(labels.time_stamp.text().rfind("Time stamp: ", 0), 0u) << labels.time_stamp.text();

    session.B_StartClick();
    // +10 is 10 s after Start, within the 20 s wait, so no timeout box interferes.
    tick_at(10);  // the line is silent

    for (const auto& [name, label] : shown) EXPECT_EQ(label->text(), "") << name;
    EXPECT_EQ(L_Progress.text(), "Waiting for data...") << "the progress of the run before is gone too";
    // Two records, so the first is decoded and the labels are filled again.
    send(20000);
    send(21000);
    tick_at(11);
    tick_at(12);
    EXPECT_EQ(labels.serial.text(), "hyp477") << "the new run's meter shows once heard";
    session.B_StopClick();
}

// What the preview boxes show is what the plots apply, before and after
// Stop: saving continuously, Stop leaves the uncorrected records the file
// holds and unticks the boxes; otherwise the corrections stay, ticked.
class AcquisitionSessionPreviews : public AcquisitionSession {
protected:
    void run_then_stop(bool saving) {
        auto& tab = main.RealTime;
        start_and_run(saving ? std::optional<std::string>(scratch.path("live.dat")) : std::nullopt);
        // The preview boxes are ticked while running, and the tick at +4 applies them to the data
        // set, as the ASSERT checks.
        tab.CB_Temp.Checked = tab.CB_Saln.Checked = tab.CB_Scat.Checked = true;
        tick_at(4);
        ASSERT_TRUE(main.data->do_temp && main.data->do_saln && main.data->do_scat);

        session.B_StopClick();

        EXPECT_EQ(tab.CB_Temp.Checked, main.data->do_temp);
        EXPECT_EQ(tab.CB_Saln.Checked, main.data->do_saln);
        EXPECT_EQ(tab.CB_Scat.Checked, main.data->do_scat);
        // Saving continuously ends with the boxes unticked; without saving they stay ticked.
        EXPECT_EQ(tab.CB_Temp.Checked, !saving);
    }
};

TEST_F(AcquisitionSessionPreviews, StopAfterSavingUnticksThePreviewBoxes) { run_then_stop(true); }

TEST_F(AcquisitionSessionPreviews, StopWithoutSavingKeepsThePreviewsItStillApplies) { run_then_stop(false); }

TEST_F(AcquisitionSession, FileSizeLabelAtItsThresholds) {
    struct size_case {
        std::uintmax_t bytes;
        const char* text;
    };
    // Bytes below 1024; whole KB up to 1048575, which is 1023.99 KB shown as 1023; MB with one
    // decimal, where 1572864 bytes is 1.5 MB.
    const std::vector<size_case> cases = {
        {0, "File size: 0 bytes"},          {1023, "File size: 1023 bytes"},
        {1024, "File size: 1 KB"},          {1048575, "File size: 1023 KB"},
        {1048576, "File size: 1.0 MB"},     {1572864, "File size: 1.5 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(acquisition_session::file_size_text(c.bytes), c.text) << c.bytes << " bytes";
}

TEST_F(AcquisitionSession, ContinuousSaveFileThatCannotBeOpenedIsReportedAndAcquisitionGoesOn) {
    // The folders of this path do not exist, so opening the file fails.
    start_and_run(scratch.path("no/such/folder/live.dat"));

    EXPECT_EQ(boxes.showings, (std::vector<fakes::scripted_message_boxes::shown>{
                                  {"Unable to open file for saving.  Is this file opened in another program?",
                                   "Error Opening File", ui::button::ok}}));
    // A file that could not be opened is not kept as the continuous file, and acquisition goes on
    // without it.
    EXPECT_EQ(main.acquisition.live_save_name, "");
    send(4000);
    tick_at(4);
    tick_at(5);
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_running);
    EXPECT_TRUE(session.controls.Timer1_Enabled);
}

TEST_F(AcquisitionSession, CancelledContinuousSaveLeavesTheProposedNameForTheRawCapture) {
    start_and_run(std::nullopt);

    EXPECT_EQ(L_SizeOfFile.text(), "");
    // A cancelled dialog still leaves the proposed name as the data set's file name.
    EXPECT_EQ(main.data->data_file, "hyp_477_20261203T011342Z.dat");
    tick_at(4);
    session.A_SaveBinaryClick();
    // Save Binary proposes the same stem with .bin.
    EXPECT_EQ(save_dialog.proposed.back(), "hyp_477_20261203T011342Z.bin");
}

TEST_F(AcquisitionSession, StopWithoutSavingTakesTheFramesOutOfLiveMode) {
    start_and_run(std::nullopt);
    tick_at(4);
    log.clear();

    // Stop with no continuous file: the records remain only in memory, so every save command stays
    // enabled.
    session.B_StopClick();

    expect_stopped();
    EXPECT_EQ(main.PostProcess.E_File.Text, "(data not saved)");
    EXPECT_NE(L_Progress.text().find(" records lost"), std::string::npos) << "the final count stays after Stop";
    EXPECT_TRUE(main.commands[action_id::A_SaveBinary].enabled);
    EXPECT_TRUE(main.commands[action_id::A_SaveFromDevice].enabled);
    EXPECT_TRUE(main.commands[action_id::A_SaveWCorrections].enabled);
    EXPECT_TRUE(session.controls.post_processing_tab_enabled);
    // Each frame leaves live mode before it is attached again; that order lets
    // TFr_Spectral::set_live's just_stopped_ reach the attach_data that follows.
    EXPECT_EQ(log, (std::vector<std::string>{"spectral:set_live(false)", "spectral:attach_data",
                                             "time:set_live(false)", "time:attach_data", "data:set_live(false)",
                                             "data:attach_data"}));
    EXPECT_EQ(link.closes, 1);
}

TEST_F(AcquisitionSession, SilentMeterWhileRunningWithoutReconnectIsReportedAndStoppedAtTheNextTick) {
    // With reconnecting off, a silent meter ends the run instead of starting a gap.
    main.menus.item("M_Reconnect").checked = false;
    start_and_run(std::nullopt);
    tick_at(4);  // progress seen at +4

    // Data was last seen at +4, so +14 is exactly 10 s without data and no box yet; +15 is more.
    tick_at(14);
    EXPECT_TRUE(boxes.showings.empty());
    tick_at(15);
    EXPECT_EQ(boxes.showings,
              (std::vector<fakes::scripted_message_boxes::shown>{
                  {"Device timed out.  Did it get disconnected?\n\nNo data from /dev/ttyS0 for 10 s: the "
                   "acquisition stops.  The records received until then are kept in memory only: save them with "
                   "one of the Save commands.",
                   "It stopped giving me data....", ui::button::ok}}));
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_stop_pending);
    EXPECT_TRUE(session.controls.Timer1_Enabled);
    // The pending stop is carried out at the next tick, which turns the timer off.
    tick_at(15);
    expect_stopped();
}

TEST_F(AcquisitionSession, RunningTickRefreshesFramesAndUpdatesTheTemperatureWhenAsked) {
    // With M_AutoTemp checked, each running tick writes the meter's temperature to E_Temp.
    main.menus.item("M_AutoTemp").checked = true;
    start_and_run(std::nullopt);
    log.clear();

    tick_at(4);

    // First every frame is told of new data, then every frame is refreshed.
    EXPECT_EQ(log, (std::vector<std::string>{"spectral:new_data", "time:new_data", "data:new_data",
                                             "spectral:refresh", "time:refresh", "data:refresh"}));
    // The encoder's external temperature is 15 C, within a count's resolution.
    EXPECT_NEAR(std::stod(main.RealTime.E_Temp.Text), 15.0, 0.05) << main.RealTime.E_Temp.Text;
    // The data set holds exactly the records the reader decoded.
    EXPECT_EQ(main.data->records.size(), main.reader->records.size());
    // What the decoder knew of each record comes along for the quality flags.
    EXPECT_EQ(main.data->temp_bins, meter.temp_bins);
    ASSERT_EQ(main.data->record_checks.size(), main.data->records.size());
    // One decoder check per record, in the same order as the reader's.
    for (std::size_t i = 0; i < main.data->records.size(); ++i)
        EXPECT_EQ(main.data->record_checks[i], main.reader->records.check(i)) << i;
}

TEST_F(AcquisitionSession, DueScheduleSavesTheSampleAndReleasesItBeforeTheTickGoesOn) {
    start_and_run(std::nullopt);  // three records received, two decoded
    const std::string folder = scratch.path("");
    schedule.E_Folder = folder;
    schedule.schedule_active = true;
    // Due from t0 + 3, so the tick at +4 saves.
    schedule.next_save_time = t0 + 3;

    tick_at(4);

    // Named from the time of the tick at +4, 01:13:43 UTC.
    const std::string stem = folder + "hyp477_20261203T011343Z";
    ASSERT_TRUE(std::filesystem::exists(stem + ".bin"));
    // The binary file holds all three records received; the data file holds the two decoded.
    EXPECT_EQ(std::filesystem::file_size(stem + ".bin"), 3u * (35 + 8 * 83)) << "every byte received";
    HYP_Data sample;
    sample.load_file(stem + ".dat", false);
    EXPECT_EQ(sample.records.size(), 2u);
    EXPECT_EQ(sample.start, (meter_clock_start{t0 + 3, 2000.0})) << "the scheduled file carries the start too";
    // After the save, the reader and the data set hold no records or checks, and the acquisition
    // keeps running.
    EXPECT_TRUE(main.reader->records.empty());
    EXPECT_TRUE(main.data->records.empty());
    EXPECT_TRUE(main.data->record_checks.empty());
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_running);
}

TEST_F(AcquisitionSession, ReferenceWavelengthControlsStepThroughTheChannels) {
    // hyp_example.dev: a channels 400.6, 404.9, ... 744.6, 748.9, 753.2 nm.
    struct step_case {
        const char* name;
        const char* start_nm;
        std::function<void(acquisition_session&)> act;
        const char* shown;
    };
    const std::vector<step_case> cases = {
        {"enter takes the nearest channel", "500", [](acquisition_session& s) { s.E_ScatWLEnter(); }, "499.5"},
        {"up", "748.9", [](acquisition_session& s) { s.UD_ScatWLClick(true); }, "753.2"},
        {"up at the last channel stays", "753.2", [](acquisition_session& s) { s.UD_ScatWLClick(true); }, "753.2"},
        {"down", "404.9", [](acquisition_session& s) { s.UD_ScatWLClick(false); }, "400.6"},
        {"down at the first channel stays", "400.6", [](acquisition_session& s) { s.UD_ScatWLClick(false); },
         "400.6"},
    };
    start_and_run(std::nullopt);
    tick_at(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main.RealTime.E_ScatWL.Text = c.start_nm;
        // The edited text is applied before the step, so each case starts from its own wavelength.
        main.apply_correction_controls();

        c.act(session);

        EXPECT_EQ(main.RealTime.E_ScatWL.Text, c.shown);
    }
}

TEST_F(AcquisitionSession, SavesFromTheReaderDoNothingBeforeARecordIsDecoded) {
    session.B_StartClick();
    // One record only, which stays undecoded without a successor.
    send(1000);
    tick_at(1);
    save_dialog.answers = {scratch.path("a.bin"), scratch.path("b.dat")};

    session.A_SaveBinaryClick();
    session.B_SaveRawClick();

    // Neither save opens a dialog while no record has been decoded.
    EXPECT_EQ(save_dialog.showings, 0);
}

TEST_F(AcquisitionSession, SaveRawDataWritesTheRecordsUncorrectedWithTheDeviceFilesTemperature) {
    // Temperature correction is on before Start; the raw save must not apply it.
    main.RealTime.CB_Temp.Checked = true;
    start_and_run(std::nullopt);
    tick_at(4);
    const std::string path = scratch.path("raw.dat");
    save_dialog.answers = {path};

    session.B_SaveRawClick();

    // The save leaves the data set with no temperature correction, a constant temperature of 0 and
    // the device file's factory temperature.
    EXPECT_FALSE(main.data->do_temp);
    EXPECT_EQ(main.data->const_temp, 0.0);
    EXPECT_FLOAT_EQ(static_cast<float>(main.data->factory_temp), 20.6f);
    HYP_Data saved;
    saved.load_file(path, false);
    EXPECT_EQ(saved.records.size(), 2u) << "without Stop, the last record waits for a successor";
}

TEST_F(AcquisitionSession, SaveRawDataFromDeviceAfterStopWritesWhatWasRead) {
    start_and_run(std::nullopt);
    tick_at(4);
    session.B_StopClick();
    // Stop came at +4; 60 s later the clock reads 01:14:43, which names the proposed file.
    clock.advance(60);
    const std::string path = scratch.path("after.dat");
    save_dialog.answers = {path};

    session.A_SaveFromDeviceExecute();

    EXPECT_EQ(save_dialog.proposed.back(), "hyp_477_20261203T011443Z.dat");
    // After Stop no continuous-saving form is offered.
    EXPECT_TRUE(modal_showings.empty());
    HYP_Data saved;
    saved.load_file(path, false);
    // Stop decoded 3000 even though no successor came.
    EXPECT_EQ(saved.records.size(), 3u) << "Stop decoded the last record too";
}

TEST_F(AcquisitionSession, SaveRawDataFromDeviceWhileSavingContinuouslyAsksFirst) {
    start_and_run(scratch.path("live.dat"));
    tick_at(4);
    const std::string snapshot = scratch.path("snapshot.dat");
    // Cancel answers the first question, so nothing is written; OK answers the second.
    boxes.answers = {ui::button::cancel, ui::button::ok};
    save_dialog.answers = {snapshot};

    session.A_SaveFromDeviceExecute();
    EXPECT_FALSE(std::filesystem::exists(snapshot)) << "cancelled";
    session.A_SaveFromDeviceExecute();

    const fakes::scripted_message_boxes::shown question{
        "You are still collecting data.  The file will only contain data up to this point.  Continue saving?",
        "You're still in the middle of things....", ok_cancel};
    EXPECT_EQ(boxes.showings, (std::vector{question, question}));
    EXPECT_TRUE(std::filesystem::exists(snapshot));
    // The caption shows the snapshot last written, while continuous saving stays on live.dat.
    EXPECT_EQ(caption.text(), snapshot);
    EXPECT_EQ(main.acquisition.live_save_name, scratch.path("live.dat")) << "continuous saving goes on";
}

TEST_F(AcquisitionSession, SaveRawDataFromDeviceCanStartContinuousSaving) {
    start_and_run(std::nullopt);
    tick_at(4);
    const std::string path = scratch.path("later.dat");
    // The continuous-saving form's keep-saving button makes the chosen file the continuous one.
    answer_modal = [](modal_form& form) { static_cast<TF_ContSaving&>(form).B_KeepSavingClick(); };
    save_dialog.answers = {path};

    session.A_SaveFromDeviceExecute();

    EXPECT_EQ(modal_showings, std::vector<modal_form*>{&session.cont_saving});
    EXPECT_EQ(main.acquisition.live_save_name, path);
    EXPECT_EQ(caption.text(), path);
    send(4000);
    tick_at(5);
    session.B_StopClick();
    HYP_Data saved;
    saved.load_file(path, false);
    // Four records, each once: those held when the file was chosen, then 4000 appended, and the
    // last decoded at Stop.
    EXPECT_EQ(saved.records.size(), 4u) << "records 1000 to 4000 once each, the last decoded at Stop";
}

// With "Meter Temperatures in Saved Raw Data" checked, the command's files
// carry each record's temperatures from the decoder, and the onboard source
// works from them; so does every other raw-data text save (it once wrote
// the plain file).
TEST_F(AcquisitionSession, SaveRawDataFromDeviceWritesTheMetersTemperaturesWhenAsked) {
    // The option is checked before Start, so every raw-data file of the run includes the columns.
    main.menus.item("M_MeterTemperatures").checked = true;
    start_and_run(std::nullopt);
    tick_at(4);
    session.B_StopClick();
    const std::string with_columns = scratch.path("meter.dat");
    const std::string other_save = scratch.path("raw.dat");
    // Two dialog answers, one for each save command.
    save_dialog.answers = {with_columns, other_save};

    session.A_SaveFromDeviceExecute();
    session.B_SaveRawClick();

    HYP_Data saved;
    saved.load_file(with_columns, false);
    ASSERT_EQ(saved.records.size(), 3u);
    ASSERT_EQ(saved.record_checks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Each saved record's temperatures must equal what the decoder recorded for that record.
        const decoder_check& decoded = main.reader->records.check(i);
        EXPECT_TRUE(std::isfinite(decoded.external_temp));
        EXPECT_EQ(saved.record_checks[i].external_temp, decoded.external_temp) << i;
        EXPECT_EQ(saved.record_checks[i].internal_temp, decoded.internal_temp) << i;
    }
    EXPECT_TRUE(saved.onboard_temperatures);

    HYP_Data raw;
    raw.load_file(other_save, false);
    EXPECT_EQ(raw.records.size(), 3u);
    EXPECT_EQ(raw.record_checks.size(), 3u) << "Save Raw Data follows the option too";
    EXPECT_TRUE(raw.onboard_temperatures);

    // Unchecked, the files are what they always were.
    ASSERT_TRUE(main.run_menu_item("M_MeterTemperatures"));
    const std::string plain_path = scratch.path("plain.dat");
    save_dialog.answers = {plain_path};
    session.A_SaveFromDeviceExecute();
    HYP_Data plain;
    plain.load_file(plain_path, false);
    EXPECT_EQ(plain.records.size(), 3u);
    // Without the option, no per-record checks are saved and the file offers no onboard
    // temperatures.
    EXPECT_TRUE(plain.record_checks.empty());
    EXPECT_FALSE(plain.onboard_temperatures);
}

// The records of a live acquisition carry the meter's external temperature:
// the onboard source takes it, tick by tick, as it takes a capture's (it
// was refused with the text meant for a file without the column).
TEST_F(AcquisitionSession, LiveRecordsGiveTheOnboardSourceTheMetersTemperature) {
    start_and_run(std::nullopt);
    // Sending 4000 completes 3000, so three records are held after +4.
    send(4000);
    tick_at(4);
    HYP_Data& data = *main.data;
    ASSERT_EQ(data.records.size(), 3u);
    // On failure, the refusal text explains why onboard temperatures are not available.
    EXPECT_TRUE(data.onboard_temperatures) << data.onboard_refusal_text();
    ASSERT_EQ(data.onboard_per_line.rows.size(), 3u);
    data.do_temp = true;
    data.temp_source = 3;
    // With temperature correction on, each row carries the decoder's external temperature and each
    // line corrects without throwing.
    for (std::size_t i = 0; i < 3; ++i) {
        const float external = main.reader->records.check(i).external_temp;
        ASSERT_TRUE(std::isfinite(external));
        EXPECT_EQ(data.onboard_per_line.rows[i].temp, static_cast<double>(external)) << i;
        EXPECT_NO_THROW(data.correct_one_line(static_cast<int>(i))) << i;
    }
    data.do_temp = false;
    data.temp_source = 1;
    send(5000);
    tick_at(5);
    // A row is added for the record decoded at the next tick.
    EXPECT_EQ(main.data->onboard_per_line.rows.size(), 4u) << "the record of the next tick has its row";
}

// Continuous saving started by the command with the option keeps the
// columns on every later tick.
TEST_F(AcquisitionSession, ContinuousSavingStartedWithTheMetersTemperaturesKeepsThem) {
    main.menus.item("M_MeterTemperatures").checked = true;
    start_and_run(std::nullopt);
    tick_at(4);
    const std::string path = scratch.path("later.dat");
    // Continuous saving is started through the form while the option is checked.
    answer_modal = [](modal_form& form) { static_cast<TF_ContSaving&>(form).B_KeepSavingClick(); };
    save_dialog.answers = {path};
    session.A_SaveFromDeviceExecute();
    send(4000);
    tick_at(5);
    session.B_StopClick();

    HYP_Data saved;
    saved.load_file(path, false);
    ASSERT_EQ(saved.records.size(), 4u);
    ASSERT_EQ(saved.record_checks.size(), 4u);
    // Every saved record, including the one appended after the switch, carries a finite external
    // temperature.
    for (const decoder_check& check : saved.record_checks) EXPECT_TRUE(std::isfinite(check.external_temp));
}

// The record times a data file holds, in order.
std::vector<double> times_in(const std::string& path) {
    // Reads back with false as the second argument, as every read-back in these tests does.
    HYP_Data saved;
    saved.load_file(path, false);
    std::vector<double> times;
    for (const auto& r : saved.records) times.push_back(r.time);
    return times;
}

// Every save of an acquisition's records as every save of the program: never
// over a file the acquisition itself writes or reads (the continuous file it
// appends to, the spool of its bytes, the device file), whatever name
// reaches it; complete under its name or not there at all; on a full disk
// (a real one) the earlier file of that name whole and the failure naming it
// with the system's reason. Continuous saving goes on through all of it.
class AcquisitionSessionSaves : public AcquisitionSession {
protected:
    // The session spools received bytes into scratch/spool.
    AcquisitionSessionSaves() : AcquisitionSession(true) {}
};

TEST_F(AcquisitionSessionSaves, NeverOverWhatTheAcquisitionUsesAndWholeOrNotAtAll) {
    const struct {
        const char* name;
        std::function<void()> save;
        std::string file_name;
    } kinds[] = {
        {"Save Raw Data", [this] { session.B_SaveRawClick(); }, "raw.dat"},
        {"Save Binary", [this] { session.A_SaveBinaryClick(); }, "raw.bin"},
        {"Save Raw Data From Device",
         [this] {
             // The question is answered because the session is still collecting.
             boxes.answers = {ui::button::ok};  // "You are still collecting data."
             session.A_SaveFromDeviceExecute();
         },
         "device.dat"},
        {"Save With Corrections", [this] { session.A_SaveWCorrectionsExecute(); }, "corrected.dat"},
    };
    const auto bytes_of = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // A copy: a save that wrongly replaced it must not reach the examples.
    const std::string device = scratch.path("meter.dev");
    // The device file in use is a copy, so a save that replaced it would not reach the examples.
    std::filesystem::copy_file(hyp_device_file, device);
    main.RealTime.E_Device.Text = device;
    const std::string live = scratch.path("live.dat");
    start_and_run(live);
    tick_at(4);
    // The spool file the reader writes the received bytes to.
    const std::string spool = main.reader->rx_bytes.file_path();
    ASSERT_FALSE(spool.empty());
    const std::string linked_live = scratch.path("live link.dat");
    // A second name for the live file through a hard link: a save must still recognise it as the
    // continuous file.
    std::filesystem::create_hard_link(live, linked_live);
    const std::string earlier = "an earlier file\n";

    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Each save is aimed at every file in use, must fail with the same text, and must leave
        // that file's bytes unchanged.
        for (const std::string& in_use : {live, linked_live, spool, device}) {
            const std::string before = bytes_of(in_use);
            save_dialog.answers = {in_use};
            EXPECT_EQ(testing::failure_of(kind.save),
                      in_use + " is one of the files it would be made from: an output never replaces its input.");
            EXPECT_EQ(bytes_of(in_use), before);
        }

        const std::string full = scratch.path(kind.file_name + ".full");
        std::filesystem::create_directories(full);
        const std::string target = full + "/" + kind.file_name;
        // The helper fills a file system holding an earlier file of the target name, then runs the
        // save; its result is the failure text followed by the files left.
        const std::string result = testing::on_full_file_system(full, {{kind.file_name, earlier}}, [&] {
            save_dialog.answers = {target};
            return testing::failure_of(kind.save) + "\n";
        });
        std::vector<std::string> listed = {"file " + kind.file_name + " (earlier, whole)", "file fill"};
        // Sorted to match the listing the helper returns.
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(result, "Unable to write " + target + ": No space left on device\n" + listed[0] + "\n" + listed[1] + "\n");

        // Room enough: the earlier file replaced by the whole save.
        const std::string roomy = scratch.path(kind.file_name);
        std::ofstream(roomy, std::ios::binary) << earlier;
        save_dialog.answers = {roomy};
        // With room on the disk, the save replaces the earlier file and reports no failure.
        EXPECT_EQ(testing::failure_of(kind.save), "(no failure)");
        // The dialog offers the kind of file the save writes, every file second.
        ASSERT_FALSE(save_dialog.filters.empty());
        EXPECT_EQ(save_dialog.filters.back(), kind.file_name == "raw.bin"
                                                  ? "Binary Files (*.bin)|*.bin|All Files|*.*"
                                                  : "Data Files (*.dat)|*.dat|All Files|*.*");
        if (kind.file_name == "raw.bin") {
            // The binary save copies the spool byte for byte.
            EXPECT_EQ(bytes_of(roomy), bytes_of(spool)) << "every byte received";
        } else {
            HYP_Data saved;
            saved.load_file(roomy, false);
            // Two records, since 3000 still waits for a successor.
            EXPECT_EQ(saved.records.size(), 2u);
        }
    }
    // A save that failed must leave no .partial file behind.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path("")))
        EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();

    send(4000);
    tick_at(5);
    session.B_StopClick();
    // The continuous file was appended through every failed save and ends with 4000 after Stop.
    EXPECT_EQ(times_in(live), (std::vector<double>{1000, 2000, 3000, 4000})) << "continuous saving went on";
}

using shown = fakes::scripted_message_boxes::shown;
TEST_F(AcquisitionSession, PortGoneWithoutReconnectIsSaidAtOnceAndTheFileLeftWhole) {
    // With reconnecting off, a port that goes ends the run at once.
    main.menus.item("M_Reconnect").checked = false;
    const std::string path = scratch.path("live.dat");
    const shown disconnected{"The meter's port /dev/ttyS0 went away (unplugged, or switched off).\n\nThe "
                             "acquisition stops.  The records received until then are saved in " +
                                 path +
                                 ".\n\nWith Options > Reconnect automatically, Brinmar waits for the port to "
                                 "come back instead.",
                             "Port gone", ui::button::ok};
    run_then_lose_the_port(path);  // said at the tick at +5: no 10 s wait
    EXPECT_EQ(boxes.showings, std::vector{disconnected});
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_stop_pending);
    // The continuous file is closed before the box is shown.
    EXPECT_FALSE(main.data->cont_stream.is_open()) << "closed before the box";
    // 4000 arrived whole before the port went: nothing after the gap can
    // complete it, so it is in the file at once.
    EXPECT_EQ(times_in(path), (std::vector<double>{1000, 2000, 3000, 4000}));
    // The pending stop is carried out by the next tick, with no box of its own.
    tick_at(6);
    expect_stopped();
    EXPECT_EQ(boxes.showings, std::vector{disconnected}) << "Stop adds no box of its own";
    EXPECT_EQ(link.opens, 1) << "no retry";
}

// The meter keeps its clock while its adapter is out; the records on either
// side of each gap reach the same file once each, in order.
TEST_F(AcquisitionSession, PortGoneWithReconnectRetriesWithoutABoxAndResumesIntoTheSameFile) {
    // Reconnecting is on by default, so this test changes no setting.
    ASSERT_TRUE(main.menus.item("M_Reconnect").checked) << "on for new settings";
    const std::string path = scratch.path("live.dat");
    run_then_lose_the_port(path);  // 01:13:44
    // Every reopen fails until the test clears this.
    link.open_failure = "Could Not Open COM1";  // the adapter is out
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_port_gone);
    // The gap began at the tick at +5: 01:13:39 plus 5 s is 01:13:44.
    EXPECT_EQ(L_Progress.text(), "Port gone since 01:13:44, retrying");
    EXPECT_TRUE(L_Progress.needs_action) << "seen across the lab";
    EXPECT_EQ(L_Disconnections.text(), "1 disconnection, 0 s without data");
    EXPECT_FALSE(main.data->cont_stream.is_open());
    EXPECT_EQ(times_in(path), (std::vector<double>{1000, 2000, 3000, 4000}));
    tick_at(7);
    // Retries come 3 s apart: none at +7, the first at +8.
    EXPECT_EQ(link.opens, 1) << "not before 3 s";
    tick_at(8);
    EXPECT_EQ(link.opens, 2);
    EXPECT_EQ(L_Disconnections.text(), "1 disconnection, 3 s without data");
    EXPECT_TRUE(L_Progress.needs_action) << "still away";

    link.open_failure.clear();  // back under the same name
    send(50000);
    send(51000);
    send(52000);
    // The retry at +11, 3 s after +8, succeeds, and the new meter must pass the checks again.
    tick_at(11);  // opened
    EXPECT_EQ(link.opens, 3);
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_verifying);
    EXPECT_EQ(L_Progress.text(), "") << "the port is back";
    EXPECT_FALSE(L_Progress.needs_action);
    // The checks wait for a record of the meter now on the port: 50000,
    // whole once 51000's registration is in.
    tick_at(12);
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_verifying);
    tick_at(13);
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_running);
    // The first gap lasted from +5 to +13.
    EXPECT_EQ(L_Disconnections.text(), "1 disconnection, 8 s without data");
    EXPECT_EQ(L_Progress.text(), "");
    tick_at(14);

    // A second gap, still open at Stop.
    link.gone = true;
    tick_at(20);
    // The second gap begins at +20 and adds no time yet.
    EXPECT_EQ(L_Disconnections.text(), "2 disconnections, 8 s without data");
    EXPECT_TRUE(L_Progress.needs_action);
    send(90000);
    send(91000);
    tick_at(23);
    tick_at(24);
    tick_at(25);
    // 8 s of the first gap plus the 5 s from +20 to +25.
    EXPECT_EQ(L_Disconnections.text(), "2 disconnections, 13 s without data");
    link.gone = true;
    tick_at(26);
    ASSERT_TRUE(L_Progress.needs_action);
    // Stop during the open gap clears needs_action.
    session.B_StopClick();
    EXPECT_FALSE(L_Progress.needs_action) << "nothing to act on after Stop";

    EXPECT_TRUE(boxes.showings.empty()) << "no box at all";
    // Stop completes the last record, which nothing followed.
    EXPECT_EQ(times_in(path), (std::vector<double>{1000, 2000, 3000, 4000, 50000, 51000, 52000, 90000, 91000}));
}

// A scheduled save lets go of the records it writes; one due on the tick
// after records were decoded but before continuous saving appended them must
// leave them in the continuous file all the same.
class AcquisitionSessionSaveDue : public AcquisitionSession {
protected:
    // The schedule saves at the tick at `seconds` into the scratch directory,
    // and is set no more after it.
    void save_due_at(std::time_t seconds) {
        schedule.E_Folder = scratch.path("");
        schedule.schedule_active = true;
        // Due from one second before the tick, so that tick saves.
        schedule.next_save_time = t0 + seconds - 1;
        tick_at(seconds);
        // Turned off afterwards, so later ticks save nothing more.
        schedule.schedule_active = false;
    }
};

TEST_F(AcquisitionSessionSaveDue, TheTickAfterTheContinuousFileWasChosen) {
    const std::string path = scratch.path("live.dat");
    start_and_run(path);  // 1000 and 2000 decoded and in the file at once
    ASSERT_EQ(times_in(path), (std::vector<double>{1000, 2000}));
    send(4000);
    save_due_at(4);
    // Named from the tick at +4, 01:13:43 UTC.
    const std::string sample = scratch.path("hyp477_20261203T011343Z.dat");  // t0 + 4 s
    tick_at(5);
    session.B_StopClick();

    // The scheduled save released the records, yet 3000 and 4000 still reached the continuous
    // file.
    EXPECT_EQ(times_in(path), (std::vector<double>{1000, 2000, 3000, 4000}));
    EXPECT_EQ(times_in(sample), (std::vector<double>{1000, 2000}));
    EXPECT_TRUE(boxes.showings.empty());
}

// Record 4000 ends as the port goes; the returning meter's 50000 passes the
// checks once 51000 is in.
TEST_F(AcquisitionSessionSaveDue, TheTickAfterAPortCameBack) {
    const std::string path = scratch.path("live.dat");
    run_then_lose_the_port(path);
    ASSERT_EQ(main.acquisition.acq_state, acquisition_state::acq_port_gone);
    // Reopened 3 s after the gap began at +5.
    tick_at(8);  // opened again
    send(50000);
    send(51000);
    tick_at(9);
    tick_at(10);
    ASSERT_EQ(main.acquisition.acq_state, acquisition_state::acq_running);
    ASSERT_EQ(main.reader->records.size(), 5u) << "4000 and 50000 decoded";
    save_due_at(11);
    // Named from the tick at +11, 01:13:50 UTC.
    const std::string sample = scratch.path("hyp477_20261203T011350Z.dat");  // t0 + 11 s
    for (std::time_t s = 12; s <= 14; ++s) tick_at(s);
    session.B_StopClick();

    // 52000 was never sent, so 51000, decoded at Stop, is the last record.
    EXPECT_EQ(times_in(path), (std::vector<double>{1000, 2000, 3000, 4000, 50000, 51000}));
    EXPECT_EQ(times_in(sample), (std::vector<double>{1000, 2000, 3000, 4000, 50000}));
    EXPECT_TRUE(boxes.showings.empty());
}

// The checks after a gap are the new meter's: the record the gap ended must
// not answer them for whatever came back under the port's name.
// What comes back under the port's name after a gap: the checks of Start
// are made again, and a meter that fails them leaves no record in the file,
// the data set or a save.
struct returning_meter {
    const char* name;
    std::function<void(devfile&)> change;       // of the device file's meter
    std::optional<fakes::scripted_message_boxes::shown> refusal;  // none: it resumes
};

class AcquisitionSessionReturningMeter : public AcquisitionSession,
                                         public ::testing::WithParamInterface<returning_meter> {};

TEST_P(AcquisitionSessionReturningMeter, OnlyTheSameMeterResumes) {
    const std::string path = scratch.path("live.dat");
    run_then_lose_the_port(path);
    ASSERT_EQ(main.acquisition.acq_state, acquisition_state::acq_port_gone);

    // A copy of the fixture's meter, altered per case.
    devfile back = meter;
    GetParam().change(back);
    // The returning meter's records replace anything left on the link.
    link.chunks = {record_bytes(back, 50000), record_bytes(back, 51000), record_bytes(back, 52000)};
    tick_at(8);  // opened
    tick_at(9);
    tick_at(10);
    tick_at(11);

    const std::vector<double> before_gap{1000, 2000, 3000, 4000};
    // A case with no refusal expects the same meter, which resumes into the file.
    if (!GetParam().refusal) {
        EXPECT_TRUE(boxes.showings.empty()) << ::testing::PrintToString(boxes.showings);
        EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_running);
        session.B_StopClick();
        EXPECT_EQ(times_in(path), (std::vector<double>{1000, 2000, 3000, 4000, 50000, 51000, 52000}));
        return;
    }
    EXPECT_EQ(boxes.showings, std::vector{*GetParam().refusal});
    expect_stopped();
    EXPECT_EQ(times_in(path), before_gap) << "nothing of the other meter in the file";
    std::vector<double> held;
    for (const auto& r : main.data->records) held.push_back(r.time);
    EXPECT_EQ(held, before_gap) << "nor in the data set";
    const std::string saved = scratch.path("saved.dat");
    save_dialog.answers = {saved};
    // A save after the refusal holds only the records from before the gap.
    session.A_SaveFromDeviceExecute();
    EXPECT_EQ(times_in(saved), before_gap) << "nor in Save Raw Data From Device";
}

INSTANTIATE_TEST_SUITE_P(
    Reconnect, AcquisitionSessionReturningMeter,
    ::testing::Values(
        returning_meter{"the_same_meter", [](devfile&) {}, std::nullopt},
        returning_meter{"another_serial", [](devfile& dev) { dev.serial = 478; },
                        fakes::scripted_message_boxes::shown{"The serial number of the device, 478, does not match "
                                                             "the serial number of the device file, 477",
                                                             "Serial number mismatch", ui::button::ok}},
        returning_meter{"another_channel_count",
                        [](devfile& dev) {
                            dev.a_wl.pop_back();
                            dev.c_wl.pop_back();
                        },
                        fakes::scripted_message_boxes::shown{
                            "The number of wavelengths this device outputs does not match the number of "
                            "wavelengths specified in the device file.  Please find the appropriate device file and "
                            "try again.",
                            "Odds are it's a device file mismatch", ui::button::ok}}),
    [](const ::testing::TestParamInfo<returning_meter>& info) { return std::string(info.param.name); });

// Unattended, a meter that falls silent is a gap like a port that went: the
// port is closed and tried again, the gap counted, and logging resumes by
// itself when the meter speaks again.
TEST_F(AcquisitionSession, SilentMeterWhileReconnectingIsAGapAndLoggingResumes) {
    ASSERT_TRUE(main.menus.item("M_Reconnect").checked);
    const std::string path = scratch.path("live.dat");
    start_and_run(path);
    send(4000);
    tick_at(4);
    // Data was last seen at +4, so +15 is 11 s of silence; with reconnecting on, this becomes a
    // gap without a box.
    tick_at(15);  // 11 s without a byte
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_port_gone);
    EXPECT_EQ(link.closes, 1);
    EXPECT_EQ(L_Disconnections.text(), "1 disconnection, 0 s without data");
    // 3 s after the gap began at +15, the port is opened again and the checks start over.
    tick_at(18);  // tried again
    EXPECT_EQ(link.opens, 2);
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_verifying);
    // Still silent: the port is tried again, the same gap.
    tick_at(29);
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_port_gone);
    tick_at(32);
    EXPECT_EQ(link.opens, 3);
    send(60000);
    send(61000);
    send(62000);
    tick_at(33);
    tick_at(34);
    tick_at(35);
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_running);
    EXPECT_EQ(L_Disconnections.text(), "1 disconnection, 19 s without data");
    session.B_StopClick();
    EXPECT_TRUE(boxes.showings.empty()) << ::testing::PrintToString(boxes.showings);
    EXPECT_EQ(times_in(path), (std::vector<double>{1000, 2000, 3000, 4000, 60000, 61000, 62000}));
}

// Records on the line when Stop is pressed, read by no tick, are taken in
// and saved.
TEST_F(AcquisitionSession, StopTakesInWhatArrivedSinceTheLastTick) {
    const std::string path = scratch.path("live.dat");
    start_and_run(path);
    send(4000);
    send(5000);
    send(6000);
    session.B_StopClick();
    // Stop drains every chunk left on the link.
    EXPECT_TRUE(link.chunks.empty());
    // 6000 has no successor, yet Stop decodes and writes it.
    EXPECT_EQ(times_in(path), (std::vector<double>{1000, 2000, 3000, 4000, 5000, 6000}));
}

TEST_F(AcquisitionSession, StartsDialogSaysWhatItIsForAndCancellingItIsShownAsNeedingAction) {
    start_and_run(std::nullopt);
    ASSERT_EQ(save_dialog.titles.size(), 1u);
    // The dialog title is checked as given, including its ellipsis character.
    EXPECT_EQ(save_dialog.titles[0], "Save continuously to\u2026");
    EXPECT_EQ(L_NotSaving.text(), "Not saving continuously: no file was chosen.");
    EXPECT_TRUE(L_NotSaving.needs_action);
    send(4000);
    tick_at(4);
    EXPECT_EQ(L_NotSaving.text(), "Not saving continuously: no file was chosen.") << "it lasts";
    EXPECT_TRUE(L_NotSaving.needs_action);
    // The dialog's title is reset after use.
    EXPECT_EQ(save_dialog.title(), "") << "the shared dialog's title is not left behind";
}

// Stop while continuous saving has failed: one last try; when that fails
// too, the records that exist only in memory are offered a file elsewhere.
TEST_F(AcquisitionSession, StopWhileNotSavingOffersTheRecordsOnlyInMemory) {
    // Every write to /dev/full fails, so continuous saving stops.
    start_and_run("/dev/full");
    send(4000);
    tick_at(4);
    ASSERT_EQ(boxes.showings.size(), 1u);
    const std::string elsewhere = scratch.path("elsewhere.dat");
    // Yes to the offer, then the save dialog's answer chooses the other file.
    boxes.answers = {ui::button::yes};
    save_dialog.answers = {elsewhere};
    session.B_StopClick();
    // The second box offers the four records that exist only in memory.
    ASSERT_EQ(boxes.showings.size(), 2u);
    EXPECT_EQ(boxes.showings[1].title, "Not saving");
    EXPECT_EQ(boxes.showings[1].text,
              "4 records exist only in memory: continuous saving to /dev/full has stopped: Unable to write to the "
              "file being saved.  Is the disk full?\n\nSave all 4 records of this acquisition to another file "
              "now?");
    // All four records: the last, 4000, was decoded at Stop.
    EXPECT_EQ(times_in(elsewhere), (std::vector<double>{1000, 2000, 3000, 4000}));
    expect_stopped();
}

// The records saved elsewhere after continuous saving failed follow
// "Meter Temperatures in Saved Raw Data" as the command's own files do.
TEST_F(AcquisitionSession, TheRecordsSavedElsewhereCarryTheMetersTemperaturesWhenAsked) {
    // Running the menu item checks the option before Start.
    ASSERT_TRUE(main.run_menu_item("M_MeterTemperatures"));
    start_and_run("/dev/full");
    send(4000);
    tick_at(4);
    const std::string elsewhere = scratch.path("elsewhere.dat");
    boxes.answers = {ui::button::yes};
    save_dialog.answers = {elsewhere};
    session.B_StopClick();
    HYP_Data saved;
    saved.load_file(elsewhere, false);
    ASSERT_EQ(saved.records.size(), 4u);
    ASSERT_EQ(saved.record_checks.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(saved.record_checks[i].external_temp, main.reader->records.check(i).external_temp) << i;
    EXPECT_TRUE(saved.onboard_temperatures);
}

TEST_F(AcquisitionSession, PortGoneBeforeTheMeterWasCheckedStartsTheChecksOver) {
    session.B_StartClick();
    link.gone = true;
    // The port goes before any record, so the meter has not been checked yet.
    tick_at(1);
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_port_gone);
    send(1000);
    send(2000);
    send(3000);
    // Reopened 3 s later, the session is back to waiting for its first record.
    tick_at(4);
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_waiting);
    save_dialog.answers.push_back(std::nullopt);
    tick_at(5);
    tick_at(6);
    tick_at(7);
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_running);
    // The continuous-save dialog comes only once the meter passes, not at the first attempt.
    EXPECT_EQ(save_dialog.proposed.size(), 1u) << "the file is asked for once the meter is checked";
    // The gap lasted from +1 to +4.
    EXPECT_EQ(L_Disconnections.text(), "1 disconnection, 3 s without data");
}

TEST_F(AcquisitionSession, ContinuousSavingToAFullDiskIsReportedOnceAndEverythingStaysSaveable) {
    start_and_run("/dev/full");
    const std::string reason = "Unable to write to the file being saved.  Is the disk full?";
    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0].title, "Not saving");
    EXPECT_NE(boxes.showings[0].text.find(reason), std::string::npos) << boxes.showings[0].text;
    EXPECT_EQ(L_NotSaving.text(), "Not saving: " + reason);
    EXPECT_TRUE(L_NotSaving.needs_action);
    EXPECT_EQ(main.acquisition.live_save_name, "/dev/full");

    // One record per second: record ms is sent and then read at the tick at ms / 1000 s.
    for (std::uint32_t ms = 4000; ms <= 20000; ms += 1000) {
        send(ms);
        tick_at(ms / 1000);
    }
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_running);
    // Only the first failure showed a box; later retries were silent.
    EXPECT_EQ(boxes.showings.size(), 1u) << "reported once, retried quietly";
    EXPECT_EQ(L_NotSaving.text(), "Not saving: " + reason);

    const std::string snapshot = scratch.path("snapshot.dat");
    save_dialog.answers = {snapshot};
    session.A_SaveFromDeviceExecute();  // "You are still collecting data..." answered OK
    std::vector<double> expected;
    // Records 1000 to 19000; 20000 still waits for a successor.
    for (int ms = 1000; ms <= 19000; ms += 1000) expected.push_back(ms);
    EXPECT_EQ(times_in(snapshot), expected) << "every decoded record";
}

TEST_F(AcquisitionSession, ContinuousSaveFolderRemovedMidRunIsReportedAndSavingTakesUpAgain) {
    const std::string folder = scratch.path("stick");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/live.dat";
    start_and_run(path);
    send(4000);
    tick_at(4);
    // The folder of the continuous file is removed while the run goes on.
    std::filesystem::remove_all(folder);  // the stick pulled
    send(5000);
    tick_at(5);
    ASSERT_EQ(boxes.showings.size(), 1u);
    // The next write finds the file gone and reports it once.
    EXPECT_EQ(L_NotSaving.text(), "Not saving: " + path + " no longer exists.");
    EXPECT_TRUE(L_NotSaving.needs_action);
    send(6000);
    tick_at(6);
    send(7000);
    tick_at(10);  // retried: the folder is still missing
    EXPECT_EQ(L_NotSaving.text(), "Not saving: " + path + " no longer exists.");

    std::filesystem::create_directories(folder);  // back
    send(8000);
    // The folder is back, so the next write succeeds and the label clears.
    tick_at(15);
    EXPECT_EQ(L_NotSaving.text(), "");
    EXPECT_FALSE(L_NotSaving.needs_action) << "nothing to act on once it saves again";
    send(9000);
    tick_at(16);
    session.B_StopClick();
    EXPECT_EQ(boxes.showings.size(), 1u);
    // Stop completes the last record, which nothing followed.
    EXPECT_EQ(times_in(path), (std::vector<double>{1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000}))
        << "written anew with every record held";
}

// Cut by the hour, the file of the next hour cannot be opened (a folder of
// that name stands in its way): said as a continuous save that failed, the
// acquisition goes on with every record, and once the way is clear each
// record is in the file of its hour, once. The file is named at t0 + 3 s
// (01:13:42 UTC) with the meter at 2000 ms, so the meter's 2780000 ms is
// 02:00:00.000 UTC.
TEST_F(AcquisitionSession, CutByTheHourANextFileThatCannotBeOpenedIsAFailedSaveAndNothingIsLost) {
    // Each hour gets its own file, named after the hour it starts.
    main.run_menu_item("M_SplitHourly");
    const std::string folder = scratch.path("cut");
    std::filesystem::create_directories(folder);
    const std::string first = folder + "/cruise_20261203T010000Z.dat";
    const std::string second = folder + "/cruise_20261203T020000Z.dat";
    // A folder with the next hour's file name, so that file cannot be opened.
    std::filesystem::create_directory(second);
    start_and_run(folder + "/cruise.dat");
    EXPECT_EQ(main.acquisition.live_save_name, folder + "/cruise.dat");
    // One chunk a tick; a record is decoded once the next one arrives.
    send(2779750);  // 01:59:59.750
    send(2780000);  // 02:00:00.000
    send(2781000);
    // Each tick reads one chunk: +4 completes 3000, +5 completes 2779750, and +6 completes
    // 2780000, the first record of the next hour.
    tick_at(4);
    tick_at(5);
    EXPECT_TRUE(boxes.showings.empty());
    tick_at(6);  // 02:00:00.000 decoded
    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0].title, "Not saving");
    const std::string reason = "Unable to open file for saving.  Is this file opened in another program?";
    EXPECT_EQ(L_NotSaving.text(), "Not saving: " + reason);
    EXPECT_EQ(main.acquisition.acq_state, acquisition_state::acq_running);
    // The first hour's file ends at 01:59:59.750.
    EXPECT_EQ(times_in(first), (std::vector<double>{1000, 2000, 3000, 2779750}));

    std::filesystem::remove(second);
    send(2782000);
    // The folder is removed, and the retry at +12 opens the second hour's file.
    tick_at(12);  // retried
    EXPECT_EQ(L_NotSaving.text(), "");
    send(2783000);
    tick_at(13);
    session.B_StopClick();
    EXPECT_EQ(boxes.showings.size(), 1u);
    // The chosen name was never written: only the hour files exist.
    EXPECT_EQ(main.PostProcess.E_File.Text, second) << "the last part, not the chosen name, which is no file";
    EXPECT_EQ(times_in(first), (std::vector<double>{1000, 2000, 3000, 2779750}));
    // The next hour's file holds every record from 02:00:00, each once, and 2783000 was decoded at
    // Stop.
    EXPECT_EQ(times_in(second), (std::vector<double>{2780000, 2781000, 2782000, 2783000}));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"cruise_20261203T010000Z.dat", "cruise_20261203T020000Z.dat"}));
}

class AcquisitionSpool : public AcquisitionSession {
protected:
    // The session spools into scratch/spool.
    AcquisitionSpool() : AcquisitionSession(true) {}

    // What start_and_run sends.
    std::vector<std::uint8_t> sent() const {
        // The bytes of 1000, 2000 and 3000, in the order they are sent.
        std::vector<std::uint8_t> all;
        for (std::uint32_t time_ms : {1000u, 2000u, 3000u}) {
            const auto record = record_bytes(meter, time_ms);
            all.insert(all.end(), record.begin(), record.end());
        }
        return all;
    }
    static std::vector<std::uint8_t> file_bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(AcquisitionSpool, EveryReceivedByteIsOnDiskUnderANameThatSaysWhoseItIs) {
    start_and_run(std::nullopt);
    tick_at(4);
    ASSERT_TRUE(link.chunks.empty());
    // The time of Start, in UTC, names the file.
    const std::string spool =
        scratch.path("spool/hyp_477_20261203T011339Z_" + std::to_string(::getpid()) + ".raw");
    EXPECT_EQ(main.reader->rx_bytes.file_path(), spool);
    ASSERT_TRUE(std::filesystem::exists(spool));
    EXPECT_EQ(file_bytes(spool), sent());
    // Ours is running, so it is not an interrupted one.
    EXPECT_TRUE(interrupted_raw_spools(scratch.path("spool")).empty());

    const std::string copy = scratch.path("copy.bin");
    save_dialog.answers.push_back(copy);
    session.A_SaveBinaryClick();
    // Save Binary copies the spooled bytes.
    EXPECT_EQ(file_bytes(copy), sent());

    // Stop keeps it for later saves; the next Start's reader replaces it.
    session.B_StopClick();
    EXPECT_TRUE(std::filesystem::exists(spool));
    // 60 s later, the next Start names its spool differently and removes the old one.
    clock.advance(60);
    session.B_StartClick();
    EXPECT_FALSE(std::filesystem::exists(spool));
    EXPECT_EQ(std::filesystem::path(main.reader->rx_bytes.file_path()).parent_path(),
              std::filesystem::path(scratch.path("spool")));
    EXPECT_TRUE(main.reader->rx_bytes.empty());
}

TEST_F(AcquisitionSpool, WithoutAFolderToSpoolInTheBytesStayInMemory) {
    // A file where the folder should be: the spool cannot be made.
    std::ofstream(scratch.path("spool")) << "in the way";
    start_and_run(std::nullopt);
    tick_at(4);
    EXPECT_EQ(main.reader->rx_bytes.file_path(), "");
    EXPECT_EQ(main.reader->rx_bytes, sent());
}

// A process that has ended: the owner of a spool it left behind.
long ended_process_id() {
    // The child exits at once and is reaped by waitpid, so the returned id belongs to a process
    // that has ended.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<long>(child);
}

// Spools left by acquisitions that were killed: each is offered at start-up;
// only a yes deletes one.
TEST_F(AcquisitionSpool, InterruptedCapturesAreOfferedAndDeletedOnlyOnAYes) {
    const std::string folder = scratch.path("spool");
    std::filesystem::create_directories(folder);
    const std::string dead = std::to_string(ended_process_id());
    std::vector<std::uint8_t> bytes = sent();
    // A fourth record after the three, so the third has a successor in the capture.
    const auto fourth = record_bytes(meter, 4000);
    bytes.insert(bytes.end(), fourth.begin(), fourth.end());
    const auto spool = [&](const char* started) {
        const std::string path = folder + "/hyp_477_" + started + "_" + dead + ".raw";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    };
    // Four spools of the same ended process, each with its own start time.
    const std::string recovered = spool("20261214010000"), discarded = spool("20261214020000"),
                      later = spool("20261214030000"), unsaved = spool("20261214040000");
    const std::string target = scratch.path("recovered.dat");
    // The answers go to the questions in the order the captures are offered.
    boxes.answers = {ui::button::yes, ui::button::yes,  // recover, then delete
                     ui::button::no,                    // delete
                     ui::button::cancel,                // keep for the next start
                     ui::button::yes};                  // recover, but the save dialog is cancelled
    // The first recovery saves to target; the last one's dialog is cancelled, so nothing is
    // written and the capture is kept.
    save_dialog.answers = {target, std::nullopt};

    session.offer_interrupted_captures();

    ASSERT_EQ(boxes.showings.size(), 5u);
    for (const auto& box : boxes.showings) EXPECT_EQ(box.title, "Interrupted acquisition");
    EXPECT_NE(boxes.showings[0].text.find("hyp 477, started 20261214010000"), std::string::npos);
    EXPECT_EQ(boxes.showings[1].text, "Recovered.  Delete the raw capture " + recovered + "?");
    // The proposed name keeps the device, serial and start time, without the process id.
    EXPECT_EQ(save_dialog.proposed.front(), "hyp_477_20261214010000.dat");
    EXPECT_FALSE(std::filesystem::exists(recovered));
    EXPECT_FALSE(std::filesystem::exists(discarded));
    EXPECT_TRUE(std::filesystem::exists(later));
    EXPECT_TRUE(std::filesystem::exists(unsaved));
    const auto times = times_in(target);
    // At least the first three records must be in the file; this check holds whether or not the
    // fourth is written.
    ASSERT_GE(times.size(), 3u);
    EXPECT_EQ(std::vector<double>(times.begin(), times.begin() + 3), (std::vector<double>{1000, 2000, 3000}));
}

// A capture recovered while "Meter Temperatures in Saved Raw Data" is
// checked is saved with the meter's temperatures, as the acquisition's own
// files would have been.
TEST_F(AcquisitionSpool, ARecoveredCaptureCarriesTheMetersTemperaturesWhenAsked) {
    ASSERT_TRUE(main.run_menu_item("M_MeterTemperatures"));
    const std::string folder = scratch.path("spool");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/hyp_477_20261214010000_" + std::to_string(ended_process_id()) + ".raw";
    const std::vector<std::uint8_t> bytes = sent();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const std::string target = scratch.path("recovered.dat");
    // Yes recovers the capture, and No keeps it.
    boxes.answers = {ui::button::yes, ui::button::no};  // recover, keep the capture
    save_dialog.answers = {target};

    session.offer_interrupted_captures();

    HYP_Data saved;
    saved.load_file(target, false);
    ASSERT_GE(saved.records.size(), 2u);
    // One decoder check per record, so the temperature columns were written.
    ASSERT_EQ(saved.record_checks.size(), saved.records.size());
    for (const decoder_check& check : saved.record_checks) EXPECT_TRUE(std::isfinite(check.external_temp));
    EXPECT_TRUE(saved.onboard_temperatures);
}

}  // namespace
}  // namespace brinmar
