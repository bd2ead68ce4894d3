// SPDX-License-Identifier: GPL-3.0-or-later
// brinmar-sim as a live meter on a pseudo-terminal, heard through the real
// serial link by the real readers, as the program will hear it.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "instrument/flt_reader.h"
#include "instrument/hyp_reader.h"
#include "qt/adapters/serial.h"
#include "scratch_directory.h"
#include "sim_process.h"
#include "sim_truth.h"

namespace brinmar {
namespace {

using namespace std::chrono_literals;
using testing::decodable;
using testing::expect_records_are;
using testing::read_truth_file;
using testing::scratch_directory;
using testing::sim_process;

const std::string hyp_dev = BRINMAR_EXAMPLES_DIR "/hyp_example.dev";
const std::string flt_dev = BRINMAR_EXAMPLES_DIR "/flt_example.dev";

std::unique_ptr<parent_reader> reader_on(const std::string& port, bool flt) {
    auto link = [] { return std::make_unique<Serial>(); };
    std::unique_ptr<parent_reader> reader;
    if (flt) {
        reader = std::make_unique<flt_reader>(link);
    } else {
        reader = std::make_unique<hyp_reader>(link);
    }
    reader->load_devfile(flt ? flt_dev : hyp_dev);
    reader->set_port(serial_port_name::from_path(port));
    reader->start();
    return reader;
}

// Polls as the program's acquisition timer does, a tick every 100 ms, until
// done() or ten seconds have passed.
bool tick_until(parent_reader& reader, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        reader.poll();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(100ms);
    }
}

std::vector<std::uint64_t> frames_to_records(const std::vector<std::uint64_t>& frames) {
    std::vector<std::uint64_t> records;
    for (std::uint64_t f : frames)
        for (std::uint64_t b = 0; b < 10; ++b) records.push_back(10 * f + b);
    return records;
}

struct live_case {
    const char* name;
    bool flt;
    std::vector<std::string> options;
    std::uint64_t records;  // sent
    std::vector<std::uint64_t> dropped, lost;  // seq of the records the faults strike
};

// Runs the simulator on a pseudo-terminal, reads it until every record it
// sent has been decoded or counted, and holds the result against the truth
// and the faults expected.
void expect_live_stream_as_truth(const live_case& c) {
    SCOPED_TRACE(c.name);
    scratch_directory dir;
    const std::string truth_path = dir.path("truth.txt");
    std::vector<std::string> arguments{"--dev", c.flt ? flt_dev : hyp_dev, "--pty", "--truth", truth_path};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    sim_process sim(arguments);
    const auto port = sim.first_line(5s);
    ASSERT_TRUE(port.has_value()) << sim.errors();

    const auto reader = reader_on(*port, c.flt);
    // The last record or frame waits for a successor that never comes.
    const std::uint64_t waiting = c.records - (c.flt ? 10 : 1);
    std::vector<truth_record> truth;
    const bool all_heard = tick_until(*reader, [&] {
        truth = read_truth_file(truth_path).records;
        return truth.size() == c.records && reader->records.size() == decodable(truth, waiting).size() &&
               // Dropped for their checksum or lost otherwise, all are counted.
               static_cast<std::size_t>(reader->lost_count) ==
                   decodable(truth, waiting, record_fate::lost).size() +
                       decodable(truth, waiting, record_fate::dropped).size();
    });
    EXPECT_TRUE(all_heard) << reader->records.size() << " records, " << reader->lost_count << " lost, "
                           << truth.size() << " lines of truth";

    const std::set<std::uint64_t> dropped(c.dropped.begin(), c.dropped.end()), lost(c.lost.begin(), c.lost.end());
    for (const truth_record& r : truth) {
        const record_fate expected = lost.contains(r.seq)      ? record_fate::lost
                                     : dropped.contains(r.seq) ? record_fate::dropped
                                                               : record_fate::ok;
        EXPECT_EQ(fate_name(r.fate), fate_name(expected)) << "record " << r.seq;
    }
    expect_records_are(reader->records, decodable(truth, waiting), c.name);
    reader->stop();
    EXPECT_EQ(sim.terminate(5s), 0) << sim.errors();
}

TEST(SimOnPty, ReadersDecodeExactlyTheTruth) {
    const live_case cases[] = {
        {"HYP", false, {"--rate", "200", "--count", "40"}, 40, {}, {}},
        {"FLT", true, {"--rate", "300", "--count", "40"}, 40, {}, {}},
    };
    for (const auto& c : cases) expect_live_stream_as_truth(c);
}

// Counted by hand from the "every" rule: the N-th, 2N-th, ... record (HYP) or
// frame (FLT) counting from 1, given here 0-based.
TEST(SimOnPty, FaultsLoseAndDropExactlyTheirRecords) {
    const live_case cases[] = {
        // Cut every 5th: 4, 9, ...; bad checksum every 4th but 19, 39 (cut).
        {"HYP garbage, bad checksum, cut",
         false,
         {"--rate", "200", "--count", "40", "--garbage-every", "3", "--bad-checksum-every", "4", "--cut-every", "5"},
         40,
         {3, 7, 11, 15, 23, 27, 31, 35},
         {4, 9, 14, 19, 24, 29, 34, 39}},
        // Frames: cut every 4th: 3, 7; bad checksum every 3rd: 2, 5; all
        // four dropped.
        {"FLT garbage, bad checksum, cut",
         true,
         {"--rate", "300", "--count", "80", "--garbage-every", "2", "--bad-checksum-every", "3", "--cut-every", "4"},
         80,
         frames_to_records({2, 3, 5, 7}),
         {}},
    };
    for (const auto& c : cases) expect_live_stream_as_truth(c);
}

TEST(SimOnPty, CloseAfterHangsUpTheReadersLine) {
    scratch_directory dir;
    const std::string truth_path = dir.path("truth.txt");
    sim_process sim({"--dev", hyp_dev, "--pty", "--rate", "100", "--close-after", "0.3", "--truth", truth_path});
    const auto port = sim.first_line(5s);
    ASSERT_TRUE(port.has_value()) << sim.errors();

    const auto reader = reader_on(*port, false);
    EXPECT_TRUE(tick_until(*reader, [&] { return reader->serial_port->gone(); }));
    EXPECT_EQ(sim.wait(5s), 0) << sim.errors();

    // What arrived before the hang-up is a clean beginning of the stream.
    const auto truth = read_truth_file(truth_path).records;
    std::vector<truth_record> heard = decodable(truth, truth.size());
    ASSERT_LE(reader->records.size(), heard.size());
    heard.resize(reader->records.size());
    expect_records_are(reader->records, heard, "before the hang-up");
    EXPECT_EQ(reader->lost_count, 0);
    reader->stop();
}

TEST(SimOnPty, SilenceAfterKeepsTheLineOpen) {
    scratch_directory dir;
    const std::string truth_path = dir.path("truth.txt");
    sim_process sim({"--dev", hyp_dev, "--pty", "--rate", "100", "--silence-after", "0.2", "--truth", truth_path});
    const auto port = sim.first_line(5s);
    ASSERT_TRUE(port.has_value()) << sim.errors();

    // Records taken before 0.2 s at 100 a second: 0 to 19; the 20th waits
    // for a successor.
    const auto reader = reader_on(*port, false);
    std::vector<truth_record> truth;
    EXPECT_TRUE(tick_until(*reader, [&] {
        truth = read_truth_file(truth_path).records;
        return truth.size() == 20 && reader->records.size() == 19;
    }));
    // A few more ticks of silence: nothing more comes, the line stays up.
    for (int tick = 0; tick < 3; ++tick) {
        std::this_thread::sleep_for(100ms);
        reader->poll();
    }
    EXPECT_EQ(read_truth_file(truth_path).records.size(), 20u);
    expect_records_are(reader->records, decodable(truth, 19), "before the silence");
    EXPECT_FALSE(reader->serial_port->gone());
    EXPECT_TRUE(sim.running());
    reader->stop();
    EXPECT_EQ(sim.terminate(5s), 0) << sim.errors();
}

TEST(SimOnPty, AReaderThatComesBackHearsTheRecordsFromThenOn) {
    scratch_directory dir;
    const std::string truth_path = dir.path("truth.txt");
    sim_process sim({"--dev", hyp_dev, "--pty", "--rate", "100", "--truth", truth_path});
    const auto port = sim.first_line(5s);
    ASSERT_TRUE(port.has_value()) << sim.errors();

    auto first = reader_on(*port, false);
    ASSERT_TRUE(tick_until(*first, [&] { return first->records.size() >= 3; }));
    const double last_heard_ms = first->records.back().time;
    first->stop();
    first.reset();

    const auto second = reader_on(*port, false);
    ASSERT_TRUE(tick_until(*second, [&] { return second->records.size() >= 5; }));
    EXPECT_TRUE(sim.running());
    EXPECT_GT(second->records.front().time, last_heard_ms);

    // A HYP record is known by its time stamp.
    const auto truth = read_truth_file(truth_path).records;
    for (const hyp_data& record : second->records) {
        const auto same = std::find_if(truth.begin(), truth.end(),
                                       [&](const truth_record& r) { return r.time_ms == record.time; });
        ASSERT_NE(same, truth.end()) << record.time;
        EXPECT_EQ(record.a, same->a) << record.time;
        EXPECT_EQ(record.c, same->c) << record.time;
    }
    second->stop();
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
