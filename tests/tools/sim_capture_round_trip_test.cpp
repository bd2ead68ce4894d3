// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's bytes through the real readers: every record the truth
// calls ok comes out to the last bit, the others leave exactly the trace the
// truth says.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "instrument/flt_reader.h"
#include "instrument/hyp_reader.h"
#include "sim/meter_generator.h"
#include "sim_truth.h"

namespace brinmar {
namespace {

using testing::decodable;
using testing::expect_records_are;

struct round_trip_case {
    const char* name;
    fault_plan faults;
    std::uint32_t clock_start_ms;
    // Counted by hand from the "every" rule (the N-th, 2N-th, ... counting
    // from 1; cut before bad pad before bad checksum).
    std::size_t dropped, lost;
    int chunks = 0;  // records or frames sent; 0: the test's usual number
};

struct captured {
    std::vector<std::uint8_t> bytes;
    std::vector<truth_record> truth;
};

captured capture(const devfile& dev, const meter_settings& settings, int chunks) {
    const auto meter = make_meter_generator(dev, settings);
    captured out;
    for (int k = 0; k < chunks; ++k) {
        meter_chunk chunk = meter->next();
        out.bytes.insert(out.bytes.end(), chunk.bytes.begin(), chunk.bytes.end());
        out.truth.insert(out.truth.end(), chunk.truth.begin(), chunk.truth.end());
    }
    return out;
}

std::size_t count_fate(const std::vector<truth_record>& truth, record_fate fate) {
    return static_cast<std::size_t>(
        std::count_if(truth.begin(), truth.end(), [&](const truth_record& r) { return r.fate == fate; }));
}

// Fed as the live reader gets it: one poll's worth at a time.
void feed_in_polls(parent_reader& reader, const std::vector<std::uint8_t>& bytes, std::size_t poll_bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += poll_bytes)
        reader.feed(bytes.data() + at, std::min(poll_bytes, bytes.size() - at));
}

TEST(SimCaptureRoundTrip, ContinuousSpectrum) {
    // 100 records. Every 3rd: 33; every 4th: 25; every 5th: 20; every 7th: 14.
    // All together: cut 20; bad pad 14 minus 35, 70 = 12; bad checksum 33
    // minus 15, 30, 45, 60, 75, 90 (cut) minus 21, 42, 63, 84 (pad) = 23.
    const round_trip_case cases[] = {
        {"clean", {}, 0, 0, 0},
        {"bad checksum every 3", {.bad_checksum_every = 3}, 0, 33, 0},
        {"bad pad every 4", {.bad_pad_every = 4}, 0, 0, 25},
        {"garbage every 2", {.garbage_every = 2}, 0, 0, 0},
        {"cut every 5", {.cut_every = 5}, 0, 0, 20},
        {"all at once",
         {.bad_checksum_every = 3, .bad_pad_every = 7, .garbage_every = 2, .cut_every = 5, .wrong_serial = true},
         0, 23, 32},
        {"wrong channels", {.wrong_channels = true}, 0, 0, 100},
        {"time stamps wrap", {}, 4294967000u, 0, 0},
        // Garbage after every cut record, a thousand times: where cut and
        // garbage together come close to a whole record, the reader must
        // still count it lost.
        {"cut every 2 and garbage after each", {.garbage_every = 1, .cut_every = 2}, 0, 0, 1000, 2000},
    };
    devfile dev;
    dev.parse(BRINMAR_EXAMPLES_DIR "/hyp_example.dev");
    for (const auto& c : cases) {
        meter_settings settings;
        settings.faults = c.faults;
        settings.clock_start_ms = c.clock_start_ms;
        const int records = c.chunks != 0 ? c.chunks : 100;
        const captured sent = capture(dev, settings, records);
        ASSERT_EQ(sent.truth.size(), static_cast<std::size_t>(records)) << c.name;
        EXPECT_EQ(count_fate(sent.truth, record_fate::dropped), c.dropped) << c.name;
        EXPECT_EQ(count_fate(sent.truth, record_fate::lost), c.lost) << c.name;

        hyp_reader reader;
        reader.load_devfile(BRINMAR_EXAMPLES_DIR "/hyp_example.dev");
        feed_in_polls(reader, sent.bytes, hyp_reader::max_poll_bytes);

        // The last record waits for a registration that never comes.
        const auto last = static_cast<std::uint64_t>(records - 1);
        expect_records_are(reader.records, decodable(sent.truth, last), c.name);
        EXPECT_EQ(static_cast<std::size_t>(reader.lost_count),
                  decodable(sent.truth, last, record_fate::lost).size() +
                      decodable(sent.truth, last, record_fate::dropped).size())
            << c.name;
        if (c.faults.wrong_channels) {
            EXPECT_EQ(reader.device_num_wl, -1) << c.name;
        } else {
            EXPECT_EQ(reader.device_serial, c.faults.wrong_serial ? dev.serial + 1 : dev.serial) << c.name;
        }

        // At the end of the input the last record is decoded, or counted
        // lost when the truth says it was cut.
        reader.finish_input();
        const auto all = static_cast<std::uint64_t>(records);
        expect_records_are(reader.records, decodable(sent.truth, all), c.name);
        EXPECT_EQ(static_cast<std::size_t>(reader.lost_count),
                  decodable(sent.truth, all, record_fate::lost).size() +
                      decodable(sent.truth, all, record_fate::dropped).size())
            << c.name;
    }
}

TEST(SimCaptureRoundTrip, NineChannel) {
    // 30 frames. Every 2nd: 15; every 3rd: 10. Faults strike whole frames of
    // ten records. All together: cut every 3rd (10 frames), bad pad every 2nd
    // (15, not checked: ok), bad checksum every 5th minus 15, 30 (cut) and
    // 10, 20 (bad pad comes first) = 2 frames; dropped (10 + 2) x 10.
    const round_trip_case cases[] = {
        {"clean", {}, 0, 0, 0},
        {"bad checksum every 3", {.bad_checksum_every = 3}, 0, 100, 0},
        {"bad pad every 2 (not checked)", {.bad_pad_every = 2}, 0, 0, 0},
        {"garbage every 2", {.garbage_every = 2}, 0, 0, 0},
        {"cut every 3", {.cut_every = 3}, 0, 100, 0},
        {"all at once",
         {.bad_checksum_every = 5, .bad_pad_every = 2, .garbage_every = 2, .cut_every = 3, .wrong_serial = true},
         0, 120, 0},
        // 300 records at 6 a second from 654 s: the word wraps at 655.36 s.
        {"time words wrap", {}, 654000, 0, 0},
    };
    devfile dev;
    dev.parse(BRINMAR_EXAMPLES_DIR "/flt_example.dev");
    for (const auto& c : cases) {
        meter_settings settings;
        settings.rate = flt_default_rate;
        settings.faults = c.faults;
        settings.clock_start_ms = c.clock_start_ms;
        const captured sent = capture(dev, settings, 30);
        ASSERT_EQ(sent.truth.size(), 300u) << c.name;
        EXPECT_EQ(count_fate(sent.truth, record_fate::dropped), c.dropped) << c.name;
        EXPECT_EQ(count_fate(sent.truth, record_fate::lost), c.lost) << c.name;

        flt_reader reader;
        reader.load_devfile(BRINMAR_EXAMPLES_DIR "/flt_example.dev");
        EXPECT_NO_THROW(feed_in_polls(reader, sent.bytes, flt_reader::max_poll_bytes)) << c.name;

        // The 30th frame waits for the bytes after it, unless a cut frame's
        // filler follows it.
        const std::uint64_t waiting = c.faults.cut_every != 0 && 30 % c.faults.cut_every == 0 ? 300 : 290;
        expect_records_are(reader.records, decodable(sent.truth, waiting), c.name);
        // Frames refused for their checksum count as their ten records; the
        // last frame's turn comes at the end of the input.
        EXPECT_EQ(static_cast<std::size_t>(reader.lost_count), decodable(sent.truth, 290, record_fate::dropped).size())
            << c.name;
        EXPECT_EQ(reader.device_serial, c.faults.wrong_serial ? dev.serial + 1 : dev.serial) << c.name;

        // A cut last frame is followed by its filler and fails its checksum,
        // as the truth's "dropped" says; nothing is left cut short.
        EXPECT_NO_THROW(reader.finish_input()) << c.name;
        expect_records_are(reader.records, decodable(sent.truth, 300), c.name);
        EXPECT_EQ(static_cast<std::size_t>(reader.lost_count), c.dropped) << c.name;
        EXPECT_EQ(reader.losses.checksum, c.dropped) << c.name;
    }
}

// Whole captures of N records (nine-channel: N frames of ten), the end of
// the input reached: every record comes out, to the last digit; the same
// capture cut inside its last record keeps the others and counts the cut
// one lost (a nine-channel frame as its ten records). Every split of the
// bytes gives the same.
TEST(SimCaptureRoundTrip, TheLastRecordIsDecodedAtTheEndOfTheInput) {
    struct model_case {
        const char* name;
        const char* devfile;
        std::size_t records_per_chunk;
        std::size_t poll_bytes;
    };
    const model_case models[] = {
        {"continuous-spectrum", BRINMAR_EXAMPLES_DIR "/hyp_example.dev", 1, hyp_reader::max_poll_bytes},
        {"nine-channel", BRINMAR_EXAMPLES_DIR "/flt_example.dev", 10, flt_reader::max_poll_bytes},
    };
    for (const model_case& m : models) {
        devfile dev;
        dev.parse(m.devfile);
        const bool nine = dev.model == 1;
        for (const int chunks : {1, 2, 10}) {
            meter_settings settings;
            if (nine) settings.rate = flt_default_rate;
            const captured sent = capture(dev, settings, chunks);
            const auto make_reader = [&]() -> std::unique_ptr<parent_reader> {
                std::unique_ptr<parent_reader> r;
                if (nine) r = std::make_unique<flt_reader>(); else r = std::make_unique<hyp_reader>();
                r->load_devfile(m.devfile);
                return r;
            };
            const std::string name = std::string(m.name) + ", " + std::to_string(chunks);
            const auto total = static_cast<std::uint64_t>(chunks) * m.records_per_chunk;
            ASSERT_EQ(sent.truth.size(), total) << name;

            auto whole = make_reader();
            feed_in_polls(*whole, sent.bytes, m.poll_bytes);
            whole->finish_input();
            expect_records_are(whole->records, decodable(sent.truth, total), name + " whole");
            EXPECT_EQ(whole->records.size(), total) << name;
            EXPECT_EQ(whole->lost_count, 0) << name;

            // Cut 5 bytes before its end: the registration of the last record
            // or frame is there, its checksum and pad are not.
            const std::vector<std::uint8_t> cut(sent.bytes.begin(), sent.bytes.end() - 5);
            for (const std::size_t split : {std::size_t{1}, std::size_t{7}, m.poll_bytes}) {
                auto reader = make_reader();
                feed_in_polls(*reader, cut, split);
                reader->finish_input();
                const auto kept = total - m.records_per_chunk;
                expect_records_are(reader->records, decodable(sent.truth, kept), name + " cut");
                EXPECT_EQ(reader->records.size(), kept) << name << " split " << split;
                EXPECT_EQ(static_cast<std::size_t>(reader->lost_count), m.records_per_chunk) << name << " split " << split;
            }
        }
    }
}

}  // namespace
}  // namespace brinmar
