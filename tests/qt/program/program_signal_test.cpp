// SPDX-License-Identifier: GPL-3.0-or-later
// The program told to end by a signal (Ctrl-C, kill, a logout) while it
// acquires: the real program in a child process of its own, brinmar-sim on
// a pseudo-terminal behind the real serial link, real signals. Nobody is
// there to answer, so the program asks nothing, and nothing it had received
// is lost: the continuous file holds whole records, exactly those the
// program held, or the raw spool stays for the next start.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "data/data_set.h"
#include "data/raw_capture_import.h"
#include "scratch_directory.h"
#include "sim_process.h"
#include "sim_truth.h"

namespace brinmar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::child_process;
using testing::scratch_directory;
using testing::sim_process;

const std::string hyp_dev = BRINMAR_EXAMPLES_DIR "/hyp_example.dev";

// Generous: the program starts offscreen on a machine busy with builds.
constexpr auto a_while = 120s;

// program_under_signal in a child process, its standard output read line by
// line through a pipe, its standard error kept in a file for the failure
// messages.
class program_child {
public:
    program_child(std::vector<std::string> arguments, std::string errors_file) : errors_file_(std::move(errors_file)) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        const int err = ::open(errors_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        arguments.insert(arguments.begin(), BRINMAR_PROGRAM_UNDER_SIGNAL_PATH);
        process_.emplace(arguments, testing::child_streams{.out = out[1], .err = err});
        ::close(out[1]);
        ::close(err);
        out_ = out[0];
    }
    ~program_child() {
        process_.reset();
        ::close(out_);
    }
    program_child(const program_child&) = delete;
    program_child& operator=(const program_child&) = delete;

    child_process& process() { return *process_; }

    // The next line it writes, without its end; none when it ends or stays
    // silent for `within`.
    std::optional<std::string> next_line(std::chrono::milliseconds within) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        for (;;) {
            if (const auto end = pending_.find('\n'); end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd ready{out_, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[512];
            const ssize_t got = ::read(out_, buffer, sizeof buffer);
            if (got <= 0) return std::nullopt;
            pending_.append(buffer, static_cast<std::size_t>(got));
        }
    }

    std::string errors() const { return testing::read_text(errors_file_); }

private:
    std::string errors_file_;
    std::optional<child_process> process_;
    int out_ = -1;
    std::string pending_;
};

// "held <n> saved <m>": the records the program held in memory and those
// its continuous file had got when it ended.
struct final_counts {
    long held = -1;
    long saved = -1;
};
final_counts counts_in(const std::optional<std::string>& line) {
    final_counts counts;
    if (line) std::sscanf(line->c_str(), "held %ld saved %ld", &counts.held, &counts.saved);
    return counts;
}

std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    return names;
}

std::string listing(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += " " + name;
    return text;
}

// The records read back are the simulator's first ones, each whole and in
// order: its time exactly, its first a value to the ten significant digits
// a data file prints.
template <typename Records>
void expect_first_records_sent(const Records& records, const std::string& truth_path) {
    const auto truth = testing::read_truth_file(truth_path).records;
    ASSERT_GE(truth.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(records[i].time, truth[i].time_ms) << "record " << i;
        ASSERT_NEAR(records[i].a[0], truth[i].a[0], 1e-9 * std::max(1.0, std::abs(truth[i].a[0]))) << "record " << i;
    }
}

class ProgramUnderSignal : public ::testing::Test {
protected:
    ProgramUnderSignal() {
        // Settings of the test's own; the raw spool then lives beside them.
        setenv("BRINMAR_SETTINGS", dir.path("brinmar.ini").c_str(), 1);
    }

    std::string start_sim() {
        sim.emplace(std::vector<std::string>{"--dev", hyp_dev, "--pty", "--rate", "20", "--truth", truth});
        const auto port = sim->first_line(30s);
        EXPECT_TRUE(port.has_value()) << sim->errors();
        return port.value_or("");
    }

    scratch_directory dir;
    const std::string truth = dir.path("truth.txt");
    const std::string spool = dir.path("spool");
    std::optional<sim_process> sim;
};

TEST_F(ProgramUnderSignal, StopsSavingWithWholeRecordsAndEndsWithTheSignalsStatus) {
    struct signal_case {
        const char* name;
        int signal_number;
        int status;
    };
    for (const signal_case c : {signal_case{"SIGTERM", SIGTERM, 143}, signal_case{"SIGHUP", SIGHUP, 129}}) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.path(std::string("saved_") + c.name), file = folder + "/continuous.dat";
        fs::create_directories(folder);
        const std::string port = start_sim();
        program_child program({"acquire", hyp_dev, port, file, "10"}, dir.path("errors.txt"));
        const auto saving = program.next_line(a_while);
        ASSERT_EQ(saving, "saving") << program.errors();

        program.process().send(c.signal_number);
        EXPECT_EQ(program.process().wait_for(a_while), c.status) << program.errors();
        const final_counts counts = counts_in(program.next_line(5s));
        EXPECT_EQ(sim->terminate(10s), 0) << sim->errors();

        EXPECT_GE(counts.held, 10);
        EXPECT_EQ(counts.saved, counts.held) << "every record the program held is in the file";
        const std::string text = testing::read_text(file);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n') << "the last line is whole";
        HYP_Data saved;
        saved.load_file(file, false);
        EXPECT_EQ(static_cast<long>(saved.records.size()), counts.held);
        expect_first_records_sent(saved.records, truth);

        EXPECT_EQ(files_in(folder), std::vector<std::string>{"continuous.dat"}) << "no temporary file";
        EXPECT_EQ(files_in(spool), std::vector<std::string>{}) << "the raw spool served its run:" << listing(files_in(spool));
        fs::remove(truth);
    }
}

// SIGINT (Ctrl-C) while the continuous-save question waits for an answer:
// the box does not hold the program, and the records that are in no file
// stay in the raw spool, which the next start offers.
TEST_F(ProgramUnderSignal, AnOpenQuestionDoesNotHoldItAndTheSpoolKeepsWhatNoFileHas) {
    const std::string port = start_sim();
    program_child program({"ask", hyp_dev, port}, dir.path("errors.txt"));
    ASSERT_EQ(program.next_line(a_while), "asked") << program.errors();

    program.process().send(SIGINT);
    EXPECT_EQ(program.process().wait_for(a_while), 130) << program.errors();
    const final_counts counts = counts_in(program.next_line(5s));
    EXPECT_EQ(sim->terminate(10s), 0) << sim->errors();
    EXPECT_GE(counts.held, 1) << "the question comes once the meter is recognised";
    EXPECT_EQ(counts.saved, 0);

    const std::vector<std::string> left = files_in(spool);
    ASSERT_EQ(left.size(), 1u) << listing(left);
    HYP_Data recovered;
    import_raw_capture(hyp_dev, spool + "/" + left.front(), recovered);
    EXPECT_GE(static_cast<long>(recovered.records.size()), counts.held) << "the spool holds all the program held";
    expect_first_records_sent(recovered.records, truth);
}

// Whether the process `pid` has handlers of its own for SIGINT, SIGTERM and
// SIGHUP, as /proc tells: the moment a signal is the program's to take.
bool catches_termination_signals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("SigCgt:")) continue;
        const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
        const auto bit = [](int signal_number) { return 1ULL << (signal_number - 1); };
        const unsigned long long wanted = bit(SIGINT) | bit(SIGTERM) | bit(SIGHUP);
        return (caught & wanted) == wanted;
    }
    return false;
}

// The installed program as main() runs it: a capture an interrupted run
// left behind is offered in a box before the window's own loop runs. A
// SIGTERM then closes the box unanswered, which keeps the capture, and the
// program exits by itself with 143 instead of dying of the signal.
TEST_F(ProgramUnderSignal, TheProgramItselfEndsOnSIGTERMWithItsFirstBoxOpen) {
    testing::child_process ended({"/bin/true"});
    ended.wait();
    fs::create_directories(spool);
    const std::string left = spool + "/hyp_477_20261214T013500Z_" + std::to_string(ended.pid()) + ".raw";
    fs::copy_file(BRINMAR_EXAMPLES_DIR "/hyp_example.bin", left);

    const int err = ::open(dir.path("errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    child_process program({BRINMAR_PATH, "--devfile", hyp_dev}, {.err = err});
    ::close(err);
    const auto deadline = std::chrono::steady_clock::now() + a_while;
    while (!catches_termination_signals(program.pid()) && !program.wait_for(10ms) &&
           std::chrono::steady_clock::now() < deadline) {
    }
    ASSERT_TRUE(catches_termination_signals(program.pid())) << testing::read_text(dir.path("errors.txt"));

    program.send(SIGTERM);
    EXPECT_EQ(program.wait_for(a_while), 143) << testing::read_text(dir.path("errors.txt"));
    EXPECT_FALSE(program.ended_by_signal()) << "the program ended itself";
    EXPECT_EQ(files_in(spool), std::vector<std::string>{fs::path(left).filename().string()})
        << "a box closed unanswered deletes nothing";
}

// A second SIGTERM while the first is being dealt with ends the process at
// once: a save in progress is abandoned with its temporary file, the earlier
// file under its name stays as it was. A different signal meanwhile changes
// nothing.
TEST(TerminationSignals, TheSameSignalTwiceEndsAtOnceLeavingCompleteFilesAlone) {
    scratch_directory dir;
    const std::string path = dir.path("kept.dat");
    std::FILE* earlier = std::fopen(path.c_str(), "w");
    ASSERT_NE(earlier, nullptr);
    std::fputs("old\n", earlier);
    std::fclose(earlier);

    program_child child({"hold-save", path}, dir.path("errors.txt"));
    const auto writing = child.next_line(a_while);
    ASSERT_TRUE(writing && writing->starts_with("writing ")) << writing.value_or("(nothing)") << child.errors();
    const std::string partial = writing->substr(std::string("writing ").size());
    EXPECT_TRUE(fs::exists(partial)) << partial;

    child.process().send(SIGTERM);
    EXPECT_EQ(child.next_line(a_while), "noted " + std::to_string(SIGTERM)) << child.errors();
    child.process().send(SIGHUP);
    child.process().send(SIGTERM);
    EXPECT_EQ(child.process().wait_for(a_while), 128 + SIGTERM) << "the second SIGTERM, not the SIGHUP, ended it";

    EXPECT_FALSE(fs::exists(partial)) << "the abandoned save's temporary file is removed";
    EXPECT_EQ(testing::read_text(path), "old\n") << "the complete file stays as it was";
    EXPECT_EQ(files_in(fs::path(path).parent_path().string()).size(), 2u) << listing(files_in(fs::path(path).parent_path().string()));
}

}  // namespace
}  // namespace brinmar
