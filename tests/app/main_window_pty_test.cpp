// The main window, assembled as the toolkit assembles it, acquiring from
// brinmar-sim on a pseudo-terminal through the real serial link.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/acquisition_session.h"
#include "app/ctd_column_chooser.h"
#include "app/main_window.h"
#include "app/post_processing_commands.h"
#include "frame_fakes.h"
#include "instrument/serial.h"
#include "scratch_directory.h"
#include "sim_process.h"
#include "sim_truth.h"
#include "ui_fakes.h"

namespace brinmar {
namespace {

using namespace std::chrono_literals;
using testing::decodable;
using testing::read_truth_file;
using testing::scratch_directory;
using testing::sim_process;

const std::string hyp_dev = BRINMAR_EXAMPLES_DIR "/hyp_example.dev";

constexpr std::time_t t0 = 1796260419;  // Thu Dec  3 01:13:39 2026 UTC

// Closes every modal window as its close box would.
class closing_modal_host : public modal_host {
public:
    void run_modal(modal_form& form) override { form.FormClose(); }
};

class MainWindowPty : public ::testing::Test {
protected:
    bool activate() {
        main.FormActivate(spectral, time_series, selected_data);
        main.RealTime.E_Device.Text = hyp_dev;
        return true;
    }

    // One tick of the 100 ms timer: the fake clock (whole seconds) follows
    // the tenths counted so far; the tick runs only while the session keeps
    // the timer on.
    void tick() {
        ++tenths;
        clock.advance(t0 + tenths / 10 - clock.now());
        if (main.session().controls.Timer1_Enabled) main.Timer1Timer();
    }

    fakes::memory_settings_store store;
    fakes::scripted_message_boxes boxes;
    fakes::scripted_open_file_dialog open_dialog;
    fakes::scripted_save_file_dialog save_dialog;
    fakes::manual_clock clock{t0};
    std::time_t tenths = 0;
    fakes::recording_failure_report failures;
    fakes::recording_text_sink caption, status_line, clock_label;
    fakes::recording_text_sink L_FacCalTemp, L_SizeOfFile, L_Progress;
    std::vector<std::string> log;
    fakes::recording_frame spectral{"spectral", log};
    fakes::recording_frame time_series{"time", log};
    fakes::recording_frame selected_data{"data", log};
    closing_modal_host modal;

    TF_Main main{{boxes, open_dialog, save_dialog, store, clock, failures, caption, status_line, clock_label}};
    bool activated = activate();
    TF_LoadCTD chooser{*main.settings, store, boxes};
    acquisition_session session{main,
                                {L_FacCalTemp, L_SizeOfFile, L_Progress,
                                 [] { return std::make_unique<Serial>(); },
                                 [this](modal_form& form) { modal.run_modal(form); }}};
    post_processing_commands post{main, chooser, modal};
    bool held = [this] {
        main.hold(session, post);
        return true;
    }();
};

TEST_F(MainWindowPty, AcquiresExactlyTheSimulatorsRecords) {
    scratch_directory dir;
    const std::string truth_path = dir.path("truth.txt");
    sim_process sim({"--dev", hyp_dev, "--pty", "--rate", "100", "--count", "30", "--truth", truth_path});
    const auto port = sim.first_line(5s);
    ASSERT_TRUE(port.has_value()) << sim.errors();
    main.settings->portname = *port;

    ASSERT_TRUE(main.run_command(action_id::A_Start));
    ASSERT_TRUE(main.session().controls.Timer1_Enabled) << ::testing::PrintToString(boxes.showings);
    save_dialog.answers.push_back(std::nullopt);  // no continuous saving

    // The 30th record waits for a successor that never comes.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (main.data->records.size() < 29 && std::chrono::steady_clock::now() < deadline) {
        tick();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(main.run_command(action_id::A_Stop));
    EXPECT_FALSE(main.session().controls.Timer1_Enabled);

    const auto truth = decodable(read_truth_file(truth_path).records, 30);
    ASSERT_EQ(truth.size(), 30u);
    const auto& records = main.data->records;
    ASSERT_EQ(records.size(), 29u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].time, truth[i].time_ms) << "record " << truth[i].seq;
        EXPECT_EQ(records[i].a, truth[i].a) << "record " << truth[i].seq;
        EXPECT_EQ(records[i].c, truth[i].c) << "record " << truth[i].seq;
    }
    EXPECT_EQ(save_dialog.showings, 1);  // the continuous-save question, once
    EXPECT_TRUE(main.live_save_name.empty());
    EXPECT_TRUE(boxes.showings.empty());
    EXPECT_TRUE(failures.reports.empty());

    EXPECT_EQ(sim.terminate(5s), 0) << sim.errors();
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
