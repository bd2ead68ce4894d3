// SPDX-License-Identifier: GPL-3.0-or-later
// Releasing decoded data in the middle of a stream, as the scheduled save
// does, must neither lose nor repeat a record or a raw byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "instrument/flt_reader.h"
#include "instrument/frame_encoder.h"
#include "instrument/hyp_reader.h"
#include "instrument/record_encoder.h"
#include "instrument_fixtures.h"

namespace brinmar {
namespace {

using bytes = std::vector<std::uint8_t>;

bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

// Feeds `stream` in random chunks; between chunks, at random, saves the raw
// bytes, takes the records and releases. Everything saved, in order, must be
// the stream; everything taken, in order, what one uninterrupted reader
// decodes.
void expect_lossless_releases(const std::function<std::unique_ptr<parent_reader>()>& make_reader,
                              const bytes& stream, std::uint32_t seed) {
    auto whole = make_reader();
    whole->feed(stream.data(), stream.size());
    ASSERT_FALSE(whole->records.empty());

    // Tests run in parallel: one folder per test and seed.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto dir = std::filesystem::temp_directory_path() /
                     ("brinmar-release-" + std::string(test->name()) + "-" + std::to_string(seed) + "-" +
                      std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "part.bin").string();

    std::mt19937 random(seed);
    auto reader = make_reader();
    // Odd seeds spool the received bytes to a file, as an acquisition does.
    const bool spooled = seed % 2 == 1;
    const std::string spool = (dir / "spool.raw").string();
    if (spooled) reader->rx_bytes.keep_in_file(spool);
    bytes saved;
    std::vector<hyp_data> taken;
    int releases = 0;
    auto save_take_release = [&] {
        reader->save_raw(file);
        const bytes part = read_file(file);
        saved.insert(saved.end(), part.begin(), part.end());
        taken.insert(taken.end(), reader->records.begin(), reader->records.end());
        reader->release_decoded();
        EXPECT_EQ(reader->lost_count, 0);
        EXPECT_TRUE(reader->records.empty());
        EXPECT_TRUE(reader->packets.empty());
        ++releases;
    };
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t chunk = std::min<std::size_t>(1 + random() % 300, stream.size() - at);
        reader->feed(stream.data() + at, chunk);
        at += chunk;
        if (random() % 3 == 0) save_take_release();
        if (random() % 7 == 0) save_take_release();  // twice in a row now and then
    }
    save_take_release();
    // Releases leave the spool whole: everything since start.
    if (spooled) {
        EXPECT_EQ(read_file(spool), stream);
    }
    reader.reset();
    std::filesystem::remove_all(dir);

    EXPECT_GT(releases, 10);
    EXPECT_EQ(saved, stream);
    ASSERT_EQ(taken.size(), whole->records.size());
    for (std::size_t i = 0; i < taken.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(taken[i].time, whole->records[i].time);
        EXPECT_EQ(taken[i].a, whole->records[i].a);
        EXPECT_EQ(taken[i].c, whole->records[i].c);
    }
}

TEST(ReaderRelease, ContinuousSpectrumStream) {
    const devfile dev = testing::hyp_calibration(5);
    bytes stream = {0x00, 0xFF, 0x00};  // the tail of a record from before the start
    for (int i = 0; i < 120; ++i) {
        hyp_record_values v;
        v.time_stamp = 250u * i;
        v.a.assign(5, 0.01 * i);
        v.c.assign(5, 0.02 * i);
        const bytes r = encode_hyp_record(dev, v);
        stream.insert(stream.end(), r.begin(), r.end());
        if (i % 17 == 0) stream.insert(stream.end(), {0xFF, 0x00, 0x12});  // noise between records
    }
    for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        expect_lossless_releases(
            [&dev] {
                auto r = std::make_unique<hyp_reader>();
                r->dev = dev;
                return r;
            },
            stream, seed);
    }
}

TEST(ReaderRelease, NineChannelStream) {
    const devfile dev = testing::flt_calibration();
    // After a release the next record starts a new time base. Every block
    // carries the same time word, so each record's time is 0 however the
    // stream is released, and the records still compare whole.
    bytes stream = {0x55, 0x00, 0xFF, 0x00};  // a registration's first three bytes, broken by the next 00
    for (int i = 0; i < 60; ++i) {
        flt_frame_values v;
        v.internal_temp = 12.0 + 0.25 * i;
        v.time_words.fill(777);
        for (int b = 0; b < 10; ++b) {
            v.a[b].assign(9, 0.01 * i + 0.001 * b);
            v.c[b].assign(9, 0.02 * i + 0.001 * b);
        }
        const bytes f = encode_flt_frame(dev, v);
        stream.insert(stream.end(), f.begin(), f.end());
        if (i % 13 == 0) stream.insert(stream.end(), {0x00, 0xFF, 0x12});  // noise between frames
        // A long gap of near-registrations: the search catches up with the
        // newest bytes there and often stops inside a partial match.
        for (int k = 0; k < (i % 20 == 19 ? 300 : 0); ++k) stream.insert(stream.end(), {0x00, 0xFF, 0x00, 0x55});
    }
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        expect_lossless_releases(
            [&dev] {
                auto r = std::make_unique<flt_reader>();
                r->dev = dev;
                return r;
            },
            stream, seed);
    }
}

}  // namespace
}  // namespace brinmar
