// SPDX-License-Identifier: GPL-3.0-or-later
// brinmar-sim run as a user runs it: capture files and truth read back by
// the real readers, refusals with a reason, the help.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "instrument/flt_reader.h"
#include "instrument/hyp_reader.h"
#include "scratch_directory.h"
#include "sim_process.h"
#include "sim_truth.h"

namespace brinmar {
namespace {

using testing::decodable;
using testing::expect_records_are;
using testing::read_truth_file;
using testing::run_sim;
using testing::scratch_directory;
using testing::sim_process;
using namespace std::chrono_literals;

// The two example device files, built by string-literal concatenation onto a directory the build
// passes in as a macro.
const std::string hyp_dev = BRINMAR_EXAMPLES_DIR "/hyp_example.dev";
const std::string flt_dev = BRINMAR_EXAMPLES_DIR "/flt_example.dev";

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty vector, because
// the stream iterator starts at its end.
std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each comparison adds 1 when it is true and 0 when it is false, so `n` ends as the number of
// records with that fate.
std::size_t count_fate(const std::vector<truth_record>& truth, record_fate fate) {
    std::size_t n = 0;
    for (const truth_record& r : truth) n += r.fate == fate;
    return n;
}

TEST(SimBinary, CaptureFileDecodesAsItsTruthSays) {
    // `dropped` and `lost` count the fates in the truth file. A record struck by several faults
    // counts once, under the fault applied first, which is why the worked comments subtract the
    // overlaps.
    const struct {
        const char* name;
        bool flt;
        std::vector<std::string> options;
        std::size_t records;  // lines of truth expected
        std::size_t dropped, lost;  // by hand from the "every" rule
    } cases[] = {
        {"HYP clean, --count", false, {"--count", "60"}, 60, 0, 0},
        // 60 records: cut 5th: 12; bad pad 6th minus 30, 60: 8; bad checksum
        // 4th minus 20, 40, 60 (cut) minus 12, 24, 36, 48 (pad): 8.
        {"HYP faults",
         false,
         {"--count", "60", "--garbage-every", "3", "--bad-checksum-every", "4", "--cut-every", "5", "--bad-pad-every",
          "6", "--wrong-serial"},
         60, 8, 20},
        // 2.5 s at 4 a second: records at 0 to 2.25 s.
        {"HYP --seconds", false, {"--seconds", "2.5"}, 10, 0, 0},
        // 10 s at 6 a second: 60 records, 6 frames.
        {"FLT clean, --seconds", true, {"--seconds", "10"}, 60, 0, 0},
        // 25 records round up to 3 frames.
        {"FLT --count rounds up to frames", true, {"--count", "25"}, 30, 0, 0},
        // 8 frames: cut 4th: 4, 8; bad checksum 3rd: 3, 6; dropped 40 records.
        {"FLT faults",
         true,
         {"--count", "80", "--garbage-every", "2", "--bad-checksum-every", "3", "--cut-every", "4", "--bad-pad-every",
          "5"},
         80, 40, 0},
    };
    for (const auto& c : cases) {
        scratch_directory dir;
        // Each run writes its capture and its truth file into that case's own fresh directory, and
        // the case's options are appended after these.
        std::vector<std::string> arguments{"--dev", c.flt ? flt_dev : hyp_dev, "--out", dir.path("capture.bin"),
                                           "--truth", dir.path("truth.txt")};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const auto run = run_sim(arguments);
        // Everything after this depends on a capture existing, so a failed run stops the whole
        // test here and shows standard error.
        ASSERT_EQ(run.exit_status, 0) << c.name << ": " << run.errors;

        const auto truth = read_truth_file(dir.path("truth.txt"));
        EXPECT_TRUE(truth.comment.starts_with(c.flt ? "# brinmar-sim truth: model FLT, 9 channels"
                                                    : "# brinmar-sim truth: model HYP, 83 channels"))
            << c.name << ": " << truth.comment;
        ASSERT_EQ(truth.records.size(), c.records) << c.name;
        // Sequence numbers must run 0, 1, 2, … with no gaps, whatever the faults did to the bytes.
        for (std::size_t i = 0; i < truth.records.size(); ++i) EXPECT_EQ(truth.records[i].seq, i) << c.name;
        EXPECT_EQ(count_fate(truth.records, record_fate::dropped), c.dropped) << c.name;
        EXPECT_EQ(count_fate(truth.records, record_fate::lost), c.lost) << c.name;

        std::unique_ptr<parent_reader> reader;
        if (c.flt) {
            reader = std::make_unique<flt_reader>();
        } else {
            reader = std::make_unique<hyp_reader>();
        }
        // The reader is given the same device file the simulator used, so both sides agree on the
        // channels and the serial.
        reader->load_devfile(c.flt ? flt_dev : hyp_dev);
        const auto bytes = file_bytes(dir.path("capture.bin"));
        // The whole capture goes in as a single feed call. Faulty bytes must be counted by the
        // reader, not thrown out of it.
        EXPECT_NO_THROW(reader->feed(bytes.data(), bytes.size())) << c.name;

        // The last record or frame waits for its successor.
        const std::uint64_t waiting = c.records - (c.flt ? 10 : 1);
        // `waiting` is how many leading truth records the reader can already have finished. For
        // HYP faults it is 60 - 1 = 59. For FLT --count 25 it is 30 - 10 = 20, because the third
        // frame is held back.
        expect_records_are(reader->records, decodable(truth.records, waiting), c.name);
        // Every record the line destroyed counts, dropped for its checksum or lost.
        EXPECT_EQ(static_cast<std::size_t>(reader->lost_count),
                  decodable(truth.records, waiting, record_fate::lost).size() +
                      decodable(truth.records, waiting, record_fate::dropped).size())
            << c.name;
    }
}

// Two runs with seed 7 must give identical bytes, and seed 8 must give different bytes. Garbage is
// injected every 3rd record in all three runs.
TEST(SimBinary, SeedDecidesTheBytes) {
    scratch_directory dir;
    // Each call writes to its own file name in the shared directory, so earlier captures are not
    // overwritten before they are compared.
    auto capture = [&](const std::string& name, const std::string& seed) {
        const auto run = run_sim({"--dev", hyp_dev, "--out", dir.path(name), "--count", "20", "--seed", seed,
                                  "--garbage-every", "3"});
        EXPECT_EQ(run.exit_status, 0) << run.errors;
        return file_bytes(dir.path(name));
    };
    const auto first = capture("a.bin", "7");
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(capture("b.bin", "7"), first);
    EXPECT_NE(capture("c.bin", "8"), first);
}

// Every case must end with a non-zero exit status, put the expected phrase on standard error, and
// write nothing to standard output.
TEST(SimBinary, RefusesWithAReason) {
    scratch_directory dir;
    const std::string out = dir.path("x.bin");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* reason;  // part of what standard error says
    } cases[] = {
        {"no device file", {"--pty"}, "--dev is required"},
        {"device file missing", {"--dev", dir.path("none.dev"), "--out", out, "--count", "1"}, "cannot be used"},
        {"not a device file", {"--dev", BRINMAR_SIM_PATH, "--out", out, "--count", "1"}, "cannot be used"},
        {"no output", {"--dev", hyp_dev}, "exactly one output"},
        {"two outputs", {"--dev", hyp_dev, "--pty", "--out", out, "--count", "1"}, "exactly one output"},
        {"endless capture", {"--dev", hyp_dev, "--out", out}, "needs --count or --seconds"},
        {"count and seconds", {"--dev", hyp_dev, "--out", out, "--count", "1", "--seconds", "1"}, "excludes"},
        {"no records", {"--dev", hyp_dev, "--out", out, "--count", "0"}, "must be a whole number, 1 or more"},
        {"no rate", {"--dev", hyp_dev, "--out", out, "--count", "1", "--rate", "0"}, "must be a number above 0"},
        {"silence in a file", {"--dev", hyp_dev, "--out", out, "--count", "1", "--silence-after", "1"}, "need a line"},
        {"nine-channel wrong channels",
         {"--dev", flt_dev, "--out", out, "--count", "1", "--wrong-channels"},
         "applies to the continuous-spectrum meter only"},
        {"port missing", {"--dev", hyp_dev, "--port", dir.path("ttyNone")}, "Cannot open the serial port"},
        {"port not a serial device", {"--dev", hyp_dev, "--port", "/dev/null"}, "is not a serial port"},
        {"truth not writable",
         {"--dev", hyp_dev, "--out", out, "--count", "1", "--truth", dir.path("no/such/dir/t.txt")},
         "Cannot create the truth file"},
    };
    for (const auto& c : cases) {
        const auto run = run_sim(c.arguments);
        // An empty exit status fails the case before it is dereferenced on the next line.
        ASSERT_TRUE(run.exit_status.has_value()) << c.name;
        EXPECT_NE(*run.exit_status, 0) << c.name;
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << c.name << ": " << run.errors;
        // A refusal must leave standard output empty, including any help text.
        EXPECT_EQ(run.output, "") << c.name;
    }
}

// The far end of a serial cable: a pseudo-terminal whose slave the simulator
// opens as its port, while the test reads the master.
class far_end {
public:
    // Opens a pseudo-terminal master and gets it ready for the slave to be opened. Any failed step
    // throws, and so does a failed lookup of the slave's name. O_NOCTTY keeps the master from
    // becoming the test's controlling terminal.
    far_end() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        char name[128];
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
            ::ptsname_r(master_, name, sizeof name) != 0)
            throw std::runtime_error("cannot create a pseudo-terminal");
        // The slave's path is what the simulator is given as --port.
        port_ = name;
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    // Closes the master, ending the pseudo-terminal for both sides.
    ~far_end() { ::close(master_); }
    far_end(const far_end&) = delete;
    far_end& operator=(const far_end&) = delete;

    const std::string& port() const { return port_; }
    // The slave's line settings, which on Linux the master shares.
    termios line() const {
        // Zero-initialised, so a failed tcgetattr returns all-zero settings, which the speed and
        // flag checks will then reject.
        termios t{};
        ::tcgetattr(master_, &t);
        return t;
    }
    // What has arrived, waiting with short naps until `count` bytes have or
    // five seconds have passed.
    std::vector<std::uint8_t> receive(std::size_t count) const {
        // Reads up to 4096 bytes at a time, so the result can be longer than `count`. It is
        // shorter only when the five-second deadline passes first.
        std::vector<std::uint8_t> bytes;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::uint8_t buffer[4096];
            // The master is non-blocking, so a read with nothing waiting returns at once. That
            // case, and any other result of 0 or below, takes the nap branch until the deadline.
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) {
                bytes.insert(bytes.end(), buffer, buffer + n);
            } else {
                std::this_thread::sleep_for(2ms);
            }
        }
        return bytes;
    }

private:
    int master_ = -1;
    std::string port_;
};

// Runs the same meter twice: first to a file for the expected bytes, then to a pseudo-terminal.
// The port must carry exactly those bytes, at the device file's baud rate, with 8 data bits, no
// parity, one stop bit and no canonical mode or echo.
TEST(SimOnPort, SendsFromTheStartRawAtTheDeviceFilesSpeed) {
    const struct {
        const char* name;
        const std::string& dev;
        speed_t speed;  // the device file's baud rate
    } cases[] = {{"HYP", hyp_dev, B115200}, {"FLT", flt_dev, B19200}};
    for (const auto& c : cases) {
        scratch_directory dir;
        // The same seed makes the file and the port carry identical bytes. The rate of 100 a
        // second keeps the run short.
        const std::vector<std::string> meter{"--dev", c.dev, "--rate", "100", "--count", "20", "--seed", "3"};
        std::vector<std::string> to_file = meter;
        to_file.insert(to_file.end(), {"--out", dir.path("capture.bin")});
        ASSERT_EQ(run_sim(to_file).exit_status, 0) << c.name;
        const auto expected = file_bytes(dir.path("capture.bin"));

        // Nobody reads yet when the meter starts: its bytes wait in the line.
        far_end cable;
        // The cable already exists before the simulator starts, so its slave path is known and the
        // early bytes wait in the pseudo-terminal.
        std::vector<std::string> to_port = meter;
        to_port.insert(to_port.end(), {"--port", cable.port()});
        // Starts the simulator in the background. Its standard error is shown in failure messages.
        sim_process sim(to_port);
        EXPECT_EQ(cable.receive(expected.size()), expected) << c.name << ": " << sim.errors();

        const termios line = cable.line();
        // Only the output speed is checked, read from the master, whose settings the slave shares.
        EXPECT_EQ(::cfgetospeed(&line), c.speed) << c.name;
        EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8)) << c.name;
        EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB), 0u) << c.name;
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO), 0u) << c.name;
        // After 20 records the simulator must keep running with the line open instead of exiting.
        EXPECT_TRUE(sim.running()) << c.name << ": the line stays open after the last record";
        // Ending the simulator within five seconds must give exit status 0.
        EXPECT_EQ(sim.terminate(5s), 0) << c.name << ": " << sim.errors();
    }
}

TEST(SimBinary, HelpShowsExamplesAndEveryOption) {
    // Help must exit with status 0 and name every option with its argument word, plus the examples
    // heading and the stated purpose.
    const auto run = run_sim({"--help"});
    ASSERT_EQ(run.exit_status, 0);
    for (const char* text :
         {"--dev FILE", "--pty", "--port PATH", "--out FILE.bin", "--rate R", "--count N", "--seconds S", "--seed N",
          "--clock-start-ms MS", "--truth FILE", "--bad-checksum-every N", "--bad-pad-every N", "--garbage-every N",
          "--cut-every N", "--wrong-serial", "--wrong-channels", "--silence-after S", "--close-after S", "Examples:",
          "for testing readers"})
        EXPECT_NE(run.output.find(text), std::string::npos) << text;
}

}  // namespace
}  // namespace brinmar
