// SPDX-License-Identifier: GPL-3.0-or-later
// A capture decoded straight to its text file, a few thousand records at a
// time, must give the file the whole import writes, byte for byte.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "data/raw_capture_import.h"
#include "instrument/failure.h"
#include "instrument/frame_encoder.h"
#include "instrument/record_encoder.h"

namespace brinmar {
namespace {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RawCaptureStream : public ::testing::Test {
protected:
    RawCaptureStream() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("brinmar_stream_" + std::string(test->name()) + "_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~RawCaptureStream() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    void write(const std::string& name, const bytes& stream) const {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    }

    // Decodes the capture both ways and compares the files.
    void expect_same_file(const std::string& dev, std::size_t expected_records) {
        HYP_Data whole;
        import_raw_capture(dev, path("capture.bin"), whole);
        ASSERT_EQ(whole.records.size(), expected_records);
        whole.write_raw_text(path("whole.dat"));

        HYP_Data streamed;
        const streamed_capture result = decode_raw_capture_to_text(dev, path("capture.bin"), path("streamed.dat"), streamed);
        EXPECT_EQ(result.records, expected_records);
        EXPECT_TRUE(streamed.records.empty());
        EXPECT_EQ(streamed.status_text, "Finished writing output to " + path("streamed.dat"));
        EXPECT_TRUE(read_text(path("streamed.dat")) == read_text(path("whole.dat")));
    }

private:
    fs::path dir_;
};

// More records than one batch of 4096, so that batches meet inside the file.
TEST_F(RawCaptureStream, ContinuousSpectrumCaptureInBatches) {
    const std::string dev_path = BRINMAR_EXAMPLES_DIR "/hyp_example.dev";
    devfile dev;
    dev.parse(dev_path);
    bytes stream;
    for (int i = 0; i < 9000; ++i) {
        hyp_record_values v;
        v.time_stamp = 250u * static_cast<std::uint32_t>(i);
        v.internal_temp = 10.0 + 0.001 * i;
        for (std::size_t k = 0; k < dev.a_wl.size(); ++k) {
            v.a.push_back(0.1 + 0.0001 * static_cast<double>((i + k) % 97));
            v.c.push_back(0.4 + 0.0001 * static_cast<double>((i * 3 + k) % 89));
        }
        const bytes r = encode_hyp_record(dev, v);
        stream.insert(stream.end(), r.begin(), r.end());
    }
    write("capture.bin", stream);
    expect_same_file(dev_path, 9000);  // the end of the capture completes the last record
}

// The nine-channel time base runs on across batches: taking records is not a
// release.
TEST_F(RawCaptureStream, NineChannelCaptureKeepsItsTimeBaseAcrossBatches) {
    const std::string dev_path = BRINMAR_EXAMPLES_DIR "/flt_example.dev";
    devfile dev;
    dev.parse(dev_path);
    bytes stream;
    for (int f = 0; f < 700; ++f) {
        flt_frame_values v;
        v.internal_temp = 15.0 + 0.01 * f;
        for (int b = 0; b < 10; ++b) {
            v.time_words[static_cast<std::size_t>(b)] = static_cast<std::uint16_t>(25 * (10 * f + b));  // wraps
            v.a[static_cast<std::size_t>(b)].assign(9, 0.2 + 0.001 * b);
            v.c[static_cast<std::size_t>(b)].assign(9, 0.5 + 0.001 * (f % 10));
        }
        const bytes frame = encode_flt_frame(dev, v);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    stream.insert(stream.end(), 634, 0x55);
    write("capture.bin", stream);
    expect_same_file(dev_path, 7000);
}

// The Python module copies the records a capture has published after each
// chunk on another thread while the decoding goes on: what that thread
// reads is what the decoding gives, across the store's blocks (a few
// thousand records of 83 channels fill several), and every chunk is told.
TEST_F(RawCaptureStream, PublishedRecordsAreReadOnAnotherThreadWhileTheCaptureDecodes) {
    const std::string dev_path = BRINMAR_EXAMPLES_DIR "/hyp_example.dev";
    devfile dev;
    dev.parse(dev_path);
    bytes stream;
    for (int i = 0; i < 6000; ++i) {
        hyp_record_values v;
        v.time_stamp = 250u * static_cast<std::uint32_t>(i);
        v.a.assign(dev.a_wl.size(), 0.1 + 0.0001 * (i % 97));
        v.c.assign(dev.c_wl.size(), 0.4 + 0.0001 * (i % 89));
        const bytes r = encode_hyp_record(dev, v);
        stream.insert(stream.end(), r.begin(), r.end());
    }
    write("capture.bin", stream);

    std::atomic<const record_store*> store = nullptr;
    std::atomic<std::size_t> published = 0;
    std::atomic<bool> ended = false;
    std::vector<double> read;  // each record's time, first a and last c
    std::jthread reading([&] {
        std::size_t next = 0;
        for (bool last = false; !last;) {
            last = ended.load();
            const std::size_t count = published.load();
            for (; next < count; ++next) {
                const record_view r = (*store.load())[next];
                read.insert(read.end(), {r.time, r.a[0], r.c[r.c.size() - 1]});
            }
            std::this_thread::yield();
        }
    });
    std::size_t chunks = 0;
    const auto reader = decode_raw_capture(dev_path, path("capture.bin"), [&](const parent_reader& decoding) {
        ++chunks;
        store = &decoding.records;
        published = decoding.records.size();
    });
    published = reader->records.size();
    ended = true;
    reading.join();

    EXPECT_EQ(chunks, (stream.size() + 4095) / 4096);
    ASSERT_EQ(reader->records.size(), 6000u);
    ASSERT_EQ(read.size(), 3 * 6000u);
    for (std::size_t i = 0; i < 6000; ++i) {
        const record_view r = reader->records[i];
        ASSERT_EQ(read[3 * i], r.time) << "record " << i;
        ASSERT_EQ(read[3 * i + 1], r.a[0]) << "record " << i;
        ASSERT_EQ(read[3 * i + 2], r.c[r.c.size() - 1]) << "record " << i;
    }
}

TEST_F(RawCaptureStream, NothingDecodedCreatesNoFile) {
    write("capture.bin", bytes(5000, 0x12));
    HYP_Data data;
    try {
        decode_raw_capture_to_text(BRINMAR_EXAMPLES_DIR "/hyp_example.dev", path("capture.bin"), path("out.dat"), data);
        FAIL() << "no failure";
    } catch (const failure& f) {
        EXPECT_STREQ(f.what(), "Unable to read binary file.  Do you have the right devfile specified?");
    }
    EXPECT_FALSE(fs::exists(path("out.dat")));
}

}  // namespace
}  // namespace brinmar

namespace brinmar {
namespace {

// The import keeps what the decoder knew of each record, so the quality
// flags can tell a meter warmer than its calibration and a record lost.
TEST_F(RawCaptureStream, ImportKeepsTheDecodersChecksForTheQualityFlags) {
    const std::string dev_path = BRINMAR_EXAMPLES_DIR "/hyp_example.dev";  // bins 8.5 to 26.8 degrees C
    devfile dev;
    dev.parse(dev_path);
    const double internal[] = {20.0, 30.0, 20.0, 20.0, 20.0};
    bytes stream;
    for (int i = 0; i < 5; ++i) {
        hyp_record_values v;
        v.time_stamp = 250u * static_cast<std::uint32_t>(i);
        v.internal_temp = internal[i];
        v.a.assign(dev.a_wl.size(), 0.1);
        v.c.assign(dev.c_wl.size(), 0.4);
        bytes r = encode_hyp_record(dev, v);
        if (i == 2) r[40] ^= 0x01;  // a count changed: the checksum no longer matches
        stream.insert(stream.end(), r.begin(), r.end());
    }
    write("capture.bin", stream);
    HYP_Data d;
    import_raw_capture(dev_path, path("capture.bin"), d);
    ASSERT_EQ(d.records.size(), 4u);
    EXPECT_EQ(d.temp_bins, (std::vector<double>{8.5, 14.6, 20.7, 26.8}));
    ASSERT_EQ(d.record_checks.size(), 4u);
    EXPECT_EQ(d.record_checks[2].lost_before, 1u);
    EXPECT_NEAR(d.record_checks[1].internal_temp, 30.0, 0.05);
    // Record 1 was compensated beyond the last bin, record 2 came after a
    // dropped one: both suspect.
    EXPECT_EQ(d.record_flags(), (std::vector<std::uint8_t>{1, 3, 3, 1}));
}

}  // namespace
}  // namespace brinmar

namespace brinmar {
namespace {

// Each record's counts, read from the bytes the meter sent (after the
// 32-byte header, per channel big-endian c reference, a reference, c signal,
// a signal), and none of the record the checksum drops: the counts' rows stay
// the records'. A capture that decodes nothing leaves them as they were.
TEST_F(RawCaptureStream, ImportKeepsEachRecordsCountsOnlyWhenAsked) {
    const std::string dev_path = BRINMAR_EXAMPLES_DIR "/hyp_example.dev";
    devfile dev;
    dev.parse(dev_path);
    const std::size_t n = dev.a_wl.size();
    bytes stream;
    std::vector<bytes> kept;
    for (int i = 0; i < 5; ++i) {
        hyp_record_values v;
        v.time_stamp = 250u * static_cast<std::uint32_t>(i);
        v.a.assign(n, 0.1 * (i + 1));
        v.c.assign(n, 0.4 + 0.2 * i);
        bytes r = encode_hyp_record(dev, v);
        if (i == 2) r[40] ^= 0x01;  // the checksum no longer matches
        else kept.push_back(r);
        stream.insert(stream.end(), r.begin(), r.end());
    }
    write("capture.bin", stream);

    HYP_Data plain;
    import_raw_capture(dev_path, path("capture.bin"), plain);
    HYP_Data d;
    record_counts counts;
    import_raw_capture(dev_path, path("capture.bin"), d, {}, &counts);
    ASSERT_EQ(d.records.size(), 4u);
    for (std::size_t r = 0; r < 4; ++r) EXPECT_EQ(d.records[r].a, plain.records[r].a) << r;
    ASSERT_EQ(counts.a_channels, n);
    ASSERT_EQ(counts.c_channels, n);
    ASSERT_EQ(counts.rows(), 4u);
    const auto word = [](const bytes& r, std::size_t at) { return std::int32_t{r[at]} << 8 | std::int32_t{r[at + 1]}; };
    for (std::size_t r = 0; r < kept.size(); ++r) {
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t at = 32 + 8 * k, row = r * n + k;
            ASSERT_EQ(counts.c_reference[row], word(kept[r], at)) << "record " << r << " channel " << k;
            ASSERT_EQ(counts.a_reference[row], word(kept[r], at + 2)) << "record " << r << " channel " << k;
            ASSERT_EQ(counts.c_signal[row], word(kept[r], at + 4)) << "record " << r << " channel " << k;
            ASSERT_EQ(counts.a_signal[row], word(kept[r], at + 6)) << "record " << r << " channel " << k;
        }
    }
    // More absorption, less signal: the rows are the records' in order.
    EXPECT_GT(counts.a_signal[0], counts.a_signal[n]);
    EXPECT_GT(counts.a_signal[n], counts.a_signal[2 * n]);

    write("nothing.bin", bytes(4096, 0x55));
    const record_counts before = counts;
    EXPECT_THROW(import_raw_capture(dev_path, path("nothing.bin"), d, {}, &counts), failure);
    EXPECT_EQ(counts.a_signal, before.a_signal);
    EXPECT_EQ(counts.rows(), 4u);
}

}  // namespace
}  // namespace brinmar
