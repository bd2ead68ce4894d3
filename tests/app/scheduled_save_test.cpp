// SPDX-License-Identifier: GPL-3.0-or-later
// The scheduled save as an acquisition tick drives it: a real reader fed
// encoded records, a data set filled from it, files in a folder of the
// test's own.

#include "app/scheduled_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "../instrument/instrument_fixtures.h"
#include "../tools/full_file_system.h"
#include "app/schedule.h"
#include "instrument/failure.h"
#include "instrument/hyp_reader.h"
#include "instrument/record_encoder.h"
#include "ui_fakes.h"

namespace brinmar {
namespace {

using namespace fakes;
using bytes = std::vector<std::uint8_t>;

// 14:05:09 UTC on Thursday 18 March 2010.
constexpr std::time_t march_18 = 1268921109;

devfile example_device() {
    devfile dev;
    dev.parse(std::string(BRINMAR_EXAMPLES_DIR) + "/hyp_example.dev");
    return dev;
}

// What a meter with this device file sends: `count` records 250 ms apart,
// after three bytes of a record from before the start.
bytes meter_stream(const devfile& dev, int count) {
    bytes stream = {0x12, 0x34, 0x00};
    for (int i = 0; i < count; ++i) {
        hyp_record_values v;
        v.time_stamp = 250u * static_cast<std::uint32_t>(i);
        for (std::size_t k = 0; k < dev.a_wl.size(); ++k) {
            v.a.push_back(0.01 * i + 0.001 * static_cast<double>(k));
            v.c.push_back(0.02 * i + 0.001 * static_cast<double>(k));
        }
        const bytes r = encode_hyp_record(dev, v);
        stream.insert(stream.end(), r.begin(), r.end());
    }
    return stream;
}

// The data set as an acquisition with this device file sets it up.
void prepare_for_acquisition(HYP_Data& data, const devfile& dev) {
    data.kind = HYP_Data::hyp_kind;
    data.a_wl.assign(dev.a_wl.begin(), dev.a_wl.end());
    data.c_wl.assign(dev.c_wl.begin(), dev.c_wl.end());
    data.header_lines.assign(dev.lines.begin(), dev.lines.end());
    data.num_wl = static_cast<int>(dev.a_wl.size());
    data.serial = dev.serial;
    data.factory_temp = dev.factory_temp;
    data.assign_ts_coefficients();
    data.set_scat_ref(715);
}

bytes file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

// Files of `folder` ending in `extension`, by name: by time, as the names
// end in the time stamp.
std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder, const std::string& extension) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == extension) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// Values as a text file keeps them: 10 significant digits.
template <typename Records>
void expect_same_records(const std::vector<hyp_data>& actual, const Records& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    const auto near = [](double a, double e) { return std::abs(a - e) <= 1e-9 * std::abs(e) + 1e-15; };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(actual[i].time, expected[i].time);
        ASSERT_EQ(actual[i].a.size(), expected[i].a.size());
        ASSERT_EQ(actual[i].c.size(), expected[i].c.size());
        for (std::size_t k = 0; k < expected[i].a.size(); ++k) {
            EXPECT_PRED2(near, actual[i].a[k], expected[i].a[k]) << "a" << k;
            EXPECT_PRED2(near, actual[i].c[k], expected[i].c[k]) << "c" << k;
        }
    }
}

// An acquisition with a schedule set for one minute, saving into `folder`.
struct acquisition {
    explicit acquisition(const std::filesystem::path& folder) {
        reader.dev = dev;
        prepare_for_acquisition(data, dev);
        schedule.E_Folder = folder.string();
        schedule.PD_Units = TF_Schedule::minutes;
        schedule.timer_tick();
        schedule.A_SetScheduleExecute();
    }

    // One acquisition tick, in its order: the schedule first, then the bytes
    // that arrived, then the copy of the records into the data set.
    void tick(const std::uint8_t* arrived = nullptr, std::size_t count = 0) {
        if (schedule.schedule_due()) scheduled_save(reader, data, schedule, dev.serial, clock);
        if (count > 0) reader.feed(arrived, count);
        data.records.assign(reader.records.begin(), reader.records.end());
    }
    // The clock just past the due time.
    void pass_due_time() { clock.advance(schedule.next_save_time + 1 - clock.now()); }

    const devfile dev = example_device();
    manual_clock clock{march_18};
    scripted_message_boxes boxes;
    scripted_folder_chooser chooser;
    memory_settings_store store;
    reg settings;
    TF_Schedule schedule{clock, boxes, chooser, store, settings};
    hyp_reader reader;
    HYP_Data data;
};

// A folder of the test's own, removed afterwards.
class ScheduledSave : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               (std::string("brinmar_") + info->test_suite_name() + "_" + info->name() + "_" +
                std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path folder(const std::string& name) const {
        std::filesystem::create_directories(root / name);
        return root / name;
    }

    std::filesystem::path root;
};

TEST_F(ScheduledSave, ThreeSamplesHoldTheStreamAndEveryRecordOnce) {
    const devfile dev = example_device();
    ASSERT_EQ(dev.serial, 477);  // 0x1DD, as the example device file's serial line says
    const bytes stream = meter_stream(dev, 30);
    hyp_reader whole;
    whole.dev = dev;
    whole.feed(stream.data(), stream.size());
    ASSERT_EQ(whole.records.size(), 29u);  // the last record waits for a next registration

    for (std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto samples = folder("seed" + std::to_string(seed));
        acquisition run(samples);

        // Saves after two random bytes of the stream and at its end. Between
        // them the ticks come within one second: nothing is due.
        std::mt19937 random(seed);
        std::vector<std::size_t> cuts = {1 + random() % (stream.size() - 1), 1 + random() % (stream.size() - 1)};
        std::sort(cuts.begin(), cuts.end());
        cuts.push_back(stream.size());
        std::size_t at = 0;
        for (std::size_t cut : cuts) {
            while (at < cut) {
                const std::size_t chunk = std::min<std::size_t>(1 + random() % 700, cut - at);
                run.tick(stream.data() + at, chunk);
                at += chunk;
            }
            run.pass_due_time();
            run.tick();
        }

        // Due at 14:06:09, passed at 14:06:10; then one minute after each
        // save, passed a second later: 14:07:11, 14:08:12.
        std::vector<std::string> names;
        for (const auto& p : files_in(samples, ".bin")) names.push_back(p.filename().string());
        for (const auto& p : files_in(samples, ".dat")) names.push_back(p.filename().string());
        const std::vector<std::string> expected_names = {
            "hyp477_20100318T140610Z.bin", "hyp477_20100318T140711Z.bin", "hyp477_20100318T140812Z.bin",
            "hyp477_20100318T140610Z.dat", "hyp477_20100318T140711Z.dat", "hyp477_20100318T140812Z.dat"};
        EXPECT_EQ(names, expected_names);

        bytes saved;
        for (const auto& p : files_in(samples, ".bin")) {
            const bytes part = file_bytes(p);
            saved.insert(saved.end(), part.begin(), part.end());
        }
        EXPECT_EQ(saved, stream);

        std::vector<hyp_data> loaded;
        for (const auto& p : files_in(samples, ".dat")) {
            HYP_Data sample;
            sample.load_file(p.string(), false);
            loaded.insert(loaded.end(), sample.records.begin(), sample.records.end());
        }
        expect_same_records(loaded, whole.records);
        EXPECT_TRUE(run.data.records.empty());
        EXPECT_TRUE(run.reader.records.empty());
    }
}

// A save finds at least as many new records as continuous saving had written
// before the previous release: the continuous file must still get each
// record once.
TEST_F(ScheduledSave, ContinuousSavingGoesOnAcrossReleases) {
    const auto samples = folder("samples");
    acquisition run(samples);
    const bytes stream = meter_stream(run.dev, 16);
    const std::size_t record_size = hyp_record_size(run.dev.a_wl.size());
    run.data.start_cont_saving((root / "continuous.dat").string());

    // Records arriving per tick (after the 3-byte tail), and whether a save
    // is due first. A record decodes when the next one arrives, so the ticks
    // decode 0, 3, 3 and 9 records: the third finds as many as were written
    // before the release, the fourth more.
    struct step {
        std::size_t records;
        bool save_first;
    };
    std::size_t at = 0;
    for (const step s : {step{1, false}, step{3, false}, step{3, true}, step{9, true}}) {
        const std::size_t chunk = s.records * record_size + (at == 0 ? 3 : 0);
        if (s.save_first) run.pass_due_time();
        run.tick(stream.data() + at, chunk);
        run.data.append_cont_saving();
        at += chunk;
    }
    ASSERT_EQ(at, stream.size());
    run.data.cont_stream.close();

    hyp_reader whole;
    whole.dev = run.dev;
    whole.feed(stream.data(), stream.size());
    HYP_Data continuous;
    continuous.load_file((root / "continuous.dat").string(), false);
    expect_same_records({continuous.records.begin(), continuous.records.end()}, whole.records);
    EXPECT_EQ(files_in(samples, ".bin").size(), 2u);
}

TEST_F(ScheduledSave, StoppedBeforeAnySaveWritesNothing) {
    const auto samples = folder("samples");
    acquisition run(samples);
    const bytes stream = meter_stream(run.dev, 10);
    run.clock.advance(30);
    run.tick(stream.data(), stream.size() / 2);
    run.schedule.A_StopScheduleExecute();
    for (int second = 0; second < 3600; ++second) {
        run.clock.advance(1);
        run.schedule.timer_tick();
        run.tick();
    }
    EXPECT_TRUE(std::filesystem::is_empty(samples));
    EXPECT_FALSE(run.reader.records.empty());
}

TEST_F(ScheduledSave, AFolderThatCannotBeWrittenKeepsTheSampleAndTheNextDueTime) {
    const auto missing = root / "no such folder";
    acquisition run(missing);
    const bytes stream = meter_stream(run.dev, 6);
    run.tick(stream.data(), stream.size());
    ASSERT_EQ(run.reader.records.size(), 5u);

    run.pass_due_time();
    try {
        run.tick();
        ADD_FAILURE() << "no failure";
    } catch (const failure& f) {
        // The file and the system's reason.
        EXPECT_EQ(f.what(), "Unable to write " + (missing / "hyp477_20100318T140610Z.bin").string() +
                                ": No such file or directory");
    }
    EXPECT_EQ(run.reader.records.size(), 5u);
    EXPECT_EQ(run.data.records.size(), 5u);
    EXPECT_TRUE(run.schedule.schedule_active);
    EXPECT_EQ(run.schedule.next_save_time, run.clock.now() + 60);
}

// A full disk (a real one) at the due time: the sample's files that were
// there (a clock set back, a second save within the second) stay whole,
// nothing else is left beside them, the failure names the file and the
// system's reason, and the sample is kept for the next save.
TEST_F(ScheduledSave, AFullDiskKeepsTheEarlierFilesWholeAndTheSample) {
    const auto full = folder("full");
    const std::string raw = "hyp477_20100318T140610Z.bin", processed = "hyp477_20100318T140610Z.dat";
    const std::string result = testing::on_full_file_system(
        full.string(), {{raw, "an earlier capture\n"}, {processed, "an earlier data file\n"}}, [&] {
            acquisition run(full);
            const bytes stream = meter_stream(run.dev, 6);
            run.tick(stream.data(), stream.size());
            run.pass_due_time();
            std::string text;
            try {
                run.tick();
                text = "no failure\n";
            } catch (const failure& f) {
                text = std::string(f.what()) + "\n";
            }
            return text + "records kept " + std::to_string(run.reader.records.size()) + " " +
                   std::to_string(run.data.records.size()) + "\n";
        });
    EXPECT_EQ(result, "Unable to write " + (full / raw).string() +
                          ": No space left on device\nrecords kept 5 5\nfile fill\nfile " + raw +
                          " (earlier, whole)\nfile " + processed + " (earlier, whole)\n");
}

// The schedule's folder holding the continuous file under the name a save
// would take: refused, the file as continuous saving left it.
TEST_F(ScheduledSave, NeverOverTheContinuousFile) {
    const auto samples = folder("samples");
    acquisition run(samples);
    const std::string live = (samples / "hyp477_20100318T140610Z.dat").string();
    run.data.data_file = live;
    std::ofstream(live) << "the continuous file\n";
    const bytes stream = meter_stream(run.dev, 6);
    run.tick(stream.data(), stream.size());
    run.pass_due_time();
    try {
        run.tick();
        ADD_FAILURE() << "no failure";
    } catch (const failure& f) {
        EXPECT_EQ(f.what(), live + " is one of the files it would be made from: an output never replaces its input.");
    }
    std::ifstream in(live);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the continuous file\n");
    EXPECT_EQ(run.reader.records.size(), 5u) << "the sample is kept";
}

}  // namespace
}  // namespace brinmar
