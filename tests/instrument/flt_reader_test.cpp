#include "instrument/flt_reader.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "instrument/failure.h"
#include "instrument/flt_temperatures.h"
#include "instrument/frame_encoder.h"
#include "instrument_fixtures.h"
#include "scripted_link.h"

namespace brinmar {
namespace {

using bytes = std::vector<std::uint8_t>;

// A hand-made frame, laid out byte by byte (little-endian):
//   0 registration, 4 length, 6 BCD serial, 9 model byte, 10..17 kept words,
//   18 + 56 b time word of block b, 20 + 56 b + 3 i signal of line i,
//   578 + 3 i reference of line i, 632 internal temperature, 634 checksum,
//   636 pad.
// Signal of line i in block b: 1000 (i + 1) + 10 b; reference 40000, but
// 30000 for line 3. Every count's third byte is 0xAB, a fraction the decoder
// drops.
struct raw_frame {
    std::uint16_t length = 634;
    std::array<std::uint8_t, 3> serial = {0x17, 0x02, 0x00};  // 217
    std::uint8_t model = 0x01;
    std::array<std::uint16_t, 4> kept = {0x0A0B, 0x0C0D, 0x0E0F, 0x1011};
    std::array<std::uint16_t, 10> time_words = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
    std::uint16_t int_temp = 500;
    int checksum_error = 0;
    std::uint8_t pad = 0;

    std::uint16_t signal(int b, int i) const { return static_cast<std::uint16_t>(1000 * (i + 1) + 10 * b); }
    std::uint16_t reference(int i) const { return i == 3 ? 30000 : 40000; }

    bytes encode() const {
        bytes f = {0x00, 0xFF, 0x00, 0xFF};
        auto le = [&f](std::uint32_t v) {
            f.push_back(static_cast<std::uint8_t>(v));
            f.push_back(static_cast<std::uint8_t>(v >> 8));
        };
        auto count = [&](std::uint32_t v) {
            le(v);
            f.push_back(0xAB);
        };
        le(length);
        f.insert(f.end(), serial.begin(), serial.end());
        f.push_back(model);
        for (auto w : kept) le(w);
        for (int b = 0; b < 10; ++b) {
            le(time_words[b]);
            for (int i = 0; i < 18; ++i) count(signal(b, i));
        }
        for (int i = 0; i < 18; ++i) count(reference(i));
        le(int_temp);
        std::uint32_t sum = 0;
        for (auto byte : f) sum += byte;
        le((sum + checksum_error) & 0xFFFF);
        f.push_back(pad);
        return f;
    }
};

// Overwrites bytes of a frame and puts the checksum right again.
void patch(bytes& frame, std::size_t at, std::initializer_list<std::uint8_t> values) {
    std::copy(values.begin(), values.end(), frame.begin() + static_cast<std::ptrdiff_t>(at));
    std::uint32_t sum = 0;
    for (std::size_t k = 0; k < 634; ++k) sum += frame[k];
    frame[634] = static_cast<std::uint8_t>(sum);
    frame[635] = static_cast<std::uint8_t>(sum >> 8);
}

// What a frame needs behind it before it is decoded: 634 more bytes, here
// ones that never match the registration.
const bytes tail(634, 0x55);

bytes concat(std::initializer_list<bytes> parts) {
    bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct reader_under_test {
    testing::recording_status* status;
    flt_reader reader;
    explicit reader_under_test(const devfile& dev = testing::flt_calibration())
        : reader_under_test(std::make_unique<testing::recording_status>(), dev) {}
    reader_under_test(std::unique_ptr<testing::recording_status> s, const devfile& dev)
        : status(s.get()), reader({}, std::move(s)) {
        reader.dev = dev;
    }
    void feed(const bytes& b) { reader.feed(b.data(), b.size()); }
};

// Feeds the bytes; after each failure goes on with empty feeds, as the
// acquisition timer does on its next ticks. Returns the failure texts.
std::vector<std::string> feed_through_failures(flt_reader& reader, const std::uint8_t* data, std::size_t count) {
    std::vector<std::string> texts;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        try {
            reader.feed(data, count);
            return texts;
        } catch (const failure& f) {
            texts.push_back(f.what());
        }
        count = 0;
    }
    ADD_FAILURE() << "feed keeps failing";
    return texts;
}

std::string expect_failure(flt_reader& reader, const bytes& b) {
    try {
        reader.feed(b.data(), b.size());
    } catch (const failure& f) {
        return f.what();
    }
    ADD_FAILURE() << "feed did not fail";
    return {};
}

TEST(FltFrameDecode, HandMadeFrameCalibratesExactly) {
    reader_under_test t;
    t.feed(concat({raw_frame{}.encode(), tail}));
    ASSERT_EQ(t.reader.records.size(), 10u);
    ASSERT_EQ(t.reader.packets.size(), 10u);

    // 500 counts: T = 0.045113*500 + 10.61831 - 4891.32/500 + 208130.2/500^2
    // + 1171473/500^3 = 24.234062584, weight 0.4234062584 between the bins at
    // 20 and 30. Sorted channel k: a adjustment 0.004 + 0.0001 k + w 0.002,
    // c adjustment 0.002 + 0.0001 k + w 0.001; value = offset - ln(sig/ref)/0.25
    // - adjustment. Fixture line order: a412 is line 1, a510 line 6, a676
    // line 0, a715 line 14, c412 line 5, c715 line 3.
    struct {
        int block;
        bool is_a;
        int k;
        double value;
    } cases[] = {
        {0, true, 0, /* line 1: 2000/40000 */ 12.028082281699165},
        {0, true, 7, /* line 0: 1000/40000 */ 14.869971003938945},
        {0, true, 8, /* line 14: 15000/40000 */ 4.0476701995301045},
        {0, true, 3, /* line 6: 7000/40000 */ 7.046730407717692},
        {0, false, 0, /* line 5: 6000/40000 */ 7.686056533285125},
        {0, false, 8, /* line 3: 4000/30000 */ 8.236388675910659},
        {9, true, 0, /* line 1: 2090/40000 */ 11.852014740032068},
        {9, true, 7, /* line 0: 1090/40000 */ 14.525260218974736},
        {9, true, 8, /* line 14: 15090/40000 */ 4.023741912819915},
        {9, true, 3, /* line 6: 7090/40000 */ 6.9956296417628},
        {9, false, 0, /* line 5: 6090/40000 */ 7.626502083310123},
        {9, false, 8, /* line 3: 4090/30000 */ 8.14738624017138},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("block ") + std::to_string(c.block) + (c.is_a ? " a" : " c") + std::to_string(c.k));
        const hyp_data& r = t.reader.records[static_cast<std::size_t>(c.block)];
        ASSERT_EQ(r.a.size(), 9u);
        ASSERT_EQ(r.c.size(), 9u);
        EXPECT_NEAR((c.is_a ? r.a : r.c)[static_cast<std::size_t>(c.k)], c.value, 1e-12);
    }

    const packet& p = t.reader.packets.back();
    const packet_counts& counts = t.reader.packets.back_counts();
    EXPECT_EQ(p.record_length, 634);
    EXPECT_EQ(p.serial_number, 217);
    EXPECT_EQ(p.flt_word_10, 0x0A0B);
    EXPECT_EQ(p.flt_word_12, 0x0C0D);
    EXPECT_EQ(p.counts_b14, 0x0E0F);
    EXPECT_EQ(p.header_byte7, 0x1011);
    EXPECT_EQ(p.int_temp_counts, 500);
    const bytes frame = raw_frame{}.encode();
    EXPECT_EQ(p.checksum, frame[634] | frame[635] << 8);
    EXPECT_TRUE(std::isnan(p.ext_temp));
    EXPECT_TRUE(counts.c_ref.empty() && counts.a_ref.empty() && counts.c_sig.empty() && counts.a_sig.empty());
    ASSERT_EQ(counts.flt_signals.size(), 180u);
    ASSERT_EQ(counts.flt_references.size(), 18u);
    EXPECT_EQ(counts.flt_signals[18 * 9 + 17], 18090u);  // block 9, line 17
    EXPECT_EQ(counts.flt_references[3], 30000u);
    EXPECT_EQ(t.reader.device_serial, 217);
    EXPECT_EQ(t.reader.device_num_wl, 9);
    EXPECT_EQ(t.reader.lost_count, 0);

    EXPECT_EQ(t.status->last("serial"), "flt217");
    EXPECT_EQ(t.status->last("internal"), "Internal Temp: 24.2");
    ASSERT_EQ(t.status->shown["external"].size(), 1u);
    EXPECT_EQ(t.status->last("external"), "");
    EXPECT_EQ(t.status->last("time"), "Time running (ms): 90");
}

TEST(FltFrameDecode, ChannelLinesOfTheExampleDeviceFile) {
    // examples/flt_example.dev lists a676 (line 0) before a412 (line 1) and
    // c715 as line 3. At 24.234062584 degrees C (500 counts) the weight
    // between its bins 18.3 and 26.5 is 0.72366616878; a412: offset 0.3,
    // compensation 0.00346 + w (0.00592 - 0.00346); a676: offset 0.108317,
    // compensation 0.005142 + w (0.008673 - 0.005142).
    reader_under_test t(devfile{});
    t.reader.load_devfile(std::string(BRINMAR_EXAMPLES_DIR) + "/flt_example.dev");
    t.feed(concat({raw_frame{}.encode(), tail}));
    ASSERT_EQ(t.reader.records.size(), 10u);
    EXPECT_NEAR(t.reader.records[0].a[0], 12.277688875440765, 1e-12);  // 0.3 - ln(2000/40000)/0.25 - comp
    EXPECT_NEAR(t.reader.records[0].a[7], 14.85613755121378, 1e-12);   // 0.108317 - ln(1000/40000)/0.25 - comp
    EXPECT_EQ(t.reader.dev.a_wl[0], 412.0);
    EXPECT_EQ(t.reader.dev.c_wl[8], 715.0);
}

TEST(FltFrameDecode, ChannelOrderFollowsTheLines) {
    // Which line's counts land in sorted a channel 0 (412 nm) and c channel 8
    // (715 nm). Block 0 of the hand-made frame: line i signal 1000 (i + 1),
    // reference 40000 (30000 on line 3). a0 = 0.05 - ln(ratio)/0.25 -
    // 0.0048468125168, c8 = 0.18 - ln(ratio)/0.25 - 0.0032234062584
    // (compensations at 24.234062584 degrees C).
    const std::vector<std::string> a_first = {"a412", "a440", "a488", "a510", "a532", "a555", "a650", "a676", "a715",
                                              "c412", "c440", "c488", "c510", "c532", "c555", "c650", "c676", "c715"};
    struct {
        const char* name;
        std::vector<std::string> lines;
        double a0, c8;
    } cases[] = {
        // a412 on line 1 (2000/40000), c715 on line 3 (4000/30000)
        {"a676 before a412", {}, 12.028082281699165, 8.236388675910659},
        // a412 on line 0 (1000/40000), c715 on line 17 (18000/40000)
        {"a lines first, sorted", a_first, 14.800671003938946, 3.3708073786126866},
        // c715 on line 0 (1000/40000), a412 on line 17 (18000/40000)
        {"reversed", {a_first.rbegin(), a_first.rend()}, 3.239183972354286, 14.932294410197345},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reader_under_test t(c.lines.empty() ? testing::flt_calibration() : testing::flt_calibration(217, c.lines));
        t.feed(concat({raw_frame{}.encode(), tail}));
        ASSERT_EQ(t.reader.records.size(), 10u);
        EXPECT_NEAR(t.reader.records[0].a[0], c.a0, 1e-12);
        EXPECT_NEAR(t.reader.records[0].c[8], c.c8, 1e-12);
    }
}

TEST(FltFrameDecode, ReferenceAndRatioClamps) {
    // Line 1 is a412, sorted a channel 0: its block-0 signal sits at byte 23,
    // its reference at byte 581. a0 = 0.05 - ln(ratio)/0.25 - 0.0048468125168.
    struct {
        const char* name;
        std::initializer_list<std::uint8_t> signal, reference;
        double a0;
    } cases[] = {
        // reference taken as 100: ratio 100/100 = 1
        {"reference 0", {100, 0, 0}, {0, 0, 0}, 0.045153187483200005},
        // ratio 0 floored at 0.0005: -ln(0.0005)/0.25 = 30.4036098381683...
        {"signal 0", {0, 0, 0}, {0x40, 0x9C, 0}, 30.44876302565153},
        // 10/40000 = 0.00025, floored at 0.0005
        {"ratio below the floor", {10, 0, 0}, {0x40, 0x9C, 0}, 30.44876302565153},
        // reference 100, then ratio 0 floored
        {"signal and reference 0", {0, 0, 0}, {0, 0, 0}, 30.44876302565153},
        // the third bytes are fractions: 0x00FF = 255 reference 0 still
        {"reference 0 with a fraction", {100, 0, 0xFF}, {0, 0, 0xFF}, 0.045153187483200005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bytes frame = raw_frame{}.encode();
        patch(frame, 23, c.signal);
        patch(frame, 581, c.reference);
        reader_under_test t;
        t.feed(concat({frame, tail}));
        ASSERT_EQ(t.reader.records.size(), 10u);
        EXPECT_NEAR(t.reader.records[0].a[0], c.a0, 1e-12);
        EXPECT_TRUE(std::isfinite(t.reader.records[1].a[0]));
    }
}

TEST(FltFrameFields, SerialIsSixBcdDigitsUnitsFirst) {
    struct {
        std::initializer_list<std::uint8_t> bcd;
        std::int32_t serial;
        const char* shown;  // against the device file's 217
    } cases[] = {
        {{0x21, 0x43, 0x00}, 4321, "flt4321\tSerial number in devfile: 217"},
        {{0x17, 0x02, 0x00}, 217, "flt217"},
        {{0x05, 0x00, 0x00}, 5, "flt005\tSerial number in devfile: 217"},
        {{0x99, 0x99, 0x99}, 999999, "flt999999\tSerial number in devfile: 217"},
        {{0x00, 0x00, 0x10}, 100000, "flt100000\tSerial number in devfile: 217"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        bytes frame = raw_frame{}.encode();
        patch(frame, 6, c.bcd);
        reader_under_test t;
        t.feed(concat({frame, tail}));
        ASSERT_EQ(t.reader.packets.size(), 10u);
        EXPECT_EQ(t.reader.packets.back().serial_number, c.serial);
        EXPECT_EQ(t.reader.device_serial, c.serial);
        EXPECT_EQ(t.status->last("serial"), c.shown);
    }
}

// Labels are shown once per feed, with the newest frame's values: a chunk
// may hold many frames, and only the last texts would ever be seen. Frame
// times: (t - 100) x 10 ms from the first block of the first frame.
TEST(FltLabels, AChunkOfFramesShowsTheNewestOnce) {
    raw_frame first, second, third;
    second.time_words = {110, 111, 112, 113, 114, 115, 116, 117, 118, 119};
    third.time_words = {120, 121, 122, 123, 124, 125, 126, 127, 128, 129};
    third.serial = {0x21, 0x43, 0x00};  // 4321
    reader_under_test t;
    t.feed(concat({first.encode(), second.encode(), third.encode(), tail}));
    ASSERT_EQ(t.reader.records.size(), 30u);
    for (const char* label : {"serial", "internal", "external", "time"}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(t.status->shown[label].size(), 1u);
    }
    EXPECT_EQ(t.status->last("serial"), "flt4321\tSerial number in devfile: 217");
    EXPECT_EQ(t.status->last("time"), "Time running (ms): 290");

    // A feed that completes no frame shows nothing new.
    t.feed(bytes(10, 0x55));
    EXPECT_EQ(t.status->shown["time"].size(), 1u);
}

TEST(FltFrameFields, ThreeByteCountsDropTheirThirdByte) {
    // p + 256 q + r/256, truncated: the third byte never shows.
    struct {
        const char* name;
        std::initializer_list<std::uint8_t> count;
        std::uint32_t value;
    } cases[] = {
        {"10 02 FF", {0x10, 0x02, 0xFF}, 528},
        {"34 12 00", {0x34, 0x12, 0x00}, 0x1234},
        {"FF FF FF", {0xFF, 0xFF, 0xFF}, 65535},
        {"00 00 80", {0x00, 0x00, 0x80}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bytes frame = raw_frame{}.encode();
        patch(frame, 20 + 56 * 9 + 3 * 17, c.count);  // block 9, line 17
        patch(frame, 578 + 3 * 2, c.count);           // reference of line 2
        reader_under_test t;
        t.feed(concat({frame, tail}));
        ASSERT_EQ(t.reader.packets.size(), 10u);
        EXPECT_EQ(t.reader.packets.back_counts().flt_signals[18 * 9 + 17], c.value);
        EXPECT_EQ(t.reader.packets.back_counts().flt_references[2], c.value);
    }
}

TEST(FltTemperatures, PolynomialAtTellingCounts) {
    // 0.045113 x + 10.61831 - 4891.32/x + 208130.2/x^2 + 1171473/x^3
    struct {
        std::uint32_t counts;
        double celsius;
    } cases[] = {
        {500, 24.234062584},
        {300, 10.20375566666667},
        {1, 1374722.543423},
        {0, 1374722.543423},  // read as 1 count: finite
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counts);
        const double t = flt_internal_temperature(c.counts);
        EXPECT_TRUE(std::isfinite(t));
        EXPECT_NEAR(t, c.celsius, 1e-9 * std::max(1.0, c.celsius));
    }
}

TEST(FltFrameDecode, InternalTemperatureZeroCountsStillCalibrates) {
    raw_frame f;
    f.int_temp = 0;  // 1374722.5 degrees C: above the table, its last bin is held
    reader_under_test t;
    t.feed(concat({f.encode(), tail}));
    ASSERT_EQ(t.reader.records.size(), 10u);
    // a0 = 0.05 - ln(2000/40000)/0.25 - 0.006
    EXPECT_NEAR(t.reader.records[0].a[0], 0.05 + 4 * std::log(20.0) - 0.006, 1e-12);
    EXPECT_EQ(t.status->last("internal"), "Internal Temp: 1374722.5");
}

TEST(FltHeader, LengthNotCorrectResumesTheSearchAfterTheModelByte) {
    bytes short_frame = raw_frame{}.encode();
    patch(short_frame, 4, {0x79, 0x02});  // 633
    const bytes good = raw_frame{}.encode();
    struct {
        const char* name;
        bytes stream;
    } cases[] = {
        // The good frame starts at offset 10 of the refused one: found only
        // when the search resumes right there.
        {"a frame right after the model byte", concat({bytes(short_frame.begin(), short_frame.begin() + 10), good, tail})},
        {"a whole frame with length 633", concat({short_frame, good, tail})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reader_under_test t;
        EXPECT_EQ(expect_failure(t.reader, c.stream), "Pack record length not correct");
        EXPECT_EQ(t.reader.mode, 0);
        EXPECT_EQ(t.reader.read_pos, 10);
        EXPECT_TRUE(t.reader.records.empty());
        EXPECT_EQ(t.reader.device_serial, -1);
        // The refused frame is lost as its ten records, and the panel says so.
        EXPECT_EQ(t.reader.lost_count, 10);
        EXPECT_EQ(t.reader.losses, (decoder_losses{.wrong_length = 10}));
        EXPECT_EQ(t.status->shown.size(), 1u) << "no label but the count";
        EXPECT_EQ(t.status->last("progress"), "10 of 10 records lost");
        t.reader.feed(nullptr, 0);  // the next tick goes on
        EXPECT_EQ(t.reader.records.size(), 10u);
        EXPECT_EQ(t.reader.records[9].time, 90.0);
    }
}

TEST(FltHeader, ContinuousSpectrumModelByte) {
    raw_frame hyp;
    hyp.model = 0x35;
    reader_under_test t;
    const bytes stream = concat({hyp.encode(), raw_frame{}.encode(), tail});
    EXPECT_EQ(expect_failure(t.reader, stream), "This is an hyp meter, not an flt!");
    EXPECT_EQ(t.reader.mode, 1);
    EXPECT_EQ(t.reader.read_pos, 10);
    EXPECT_EQ(t.reader.device_serial, -1);
    // The next run reads the kept words after the model byte as a header:
    // length 0x0A0B.
    EXPECT_EQ(expect_failure(t.reader, {}), "Pack record length not correct");
    t.reader.feed(nullptr, 0);
    EXPECT_EQ(t.reader.records.size(), 10u);
    EXPECT_EQ(t.reader.device_serial, 217);
}

TEST(FltTime, FirstFrameOfASessionStartsAtZero) {
    reader_under_test t;
    t.feed(concat({raw_frame{}.encode(), tail}));  // time words 100 ... 109
    ASSERT_EQ(t.reader.records.size(), 10u);
    for (int b = 0; b < 10; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(t.reader.records[b].time, 10.0 * b);          // (100 + b) * 10 - 1000
        EXPECT_EQ(t.reader.packets.back().flt_times[b], 10 * b);  // relative once the frame is converted
    }
    EXPECT_EQ(t.reader.time_base, 1000u);
    EXPECT_EQ(t.status->last("time"), "Time running (ms): 90");
}

TEST(FltTime, WrapsOfTheTimeWord) {
    // Base 65530 * 10 = 655300. After a wrap each time is
    // (w + 40 + 65535 * wraps) * 10 - 655300.
    raw_frame first, second, third;
    first.time_words = {65530, 65531, 65532, 65533, 65534, 65535, 0, 1, 2, 3};
    second.time_words = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};  // 2 < 3: the second wrap
    third.time_words = {12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    const double expected[30] = {
        0, 10, 20, 30, 40, 50,
        450, 460, 470, 480,                              // (0 + 40 + 65535) * 10 - 655300 = 450
        655820, 655830, 655840, 655850, 655860,          // (2 + 40 + 131070) * 10 - 655300
        655870, 655880, 655890, 655900, 655910,
        655920, 655930, 655940, 655950, 655960,          // no further wrap: 12 > 11
        655970, 655980, 655990, 656000, 656010,
    };
    reader_under_test t;
    t.feed(concat({first.encode(), second.encode(), third.encode(), tail}));
    ASSERT_EQ(t.reader.records.size(), 30u);
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(t.reader.records[i].time, expected[i]);
    }
    EXPECT_EQ(t.reader.wrap_count, 2);
    EXPECT_EQ(t.status->last("time"), "Time running (ms): 656010");
}

TEST(FltChecksum, MismatchDropsTheFrameAndSearchesOnRightAfterTheChecksum) {
    raw_frame a, bad, c;
    bad.serial = {0x21, 0x43, 0x00};
    bad.checksum_error = 1;
    bad.time_words = {200, 201, 202, 203, 204, 205, 206, 207, 208, 209};
    c.time_words = {300, 301, 302, 303, 304, 305, 306, 307, 308, 309};
    const bytes bad_bytes = bad.encode(), c_bytes = c.encode();

    reader_under_test t;
    t.feed(concat({a.encode(), tail}));
    ASSERT_EQ(t.reader.records.size(), 10u);
    auto shown_before = t.status->shown;

    // The bad frame without its pad byte, then frame c where the pad was: c
    // is found only if the search starts right after the checksum. 576 bytes
    // of c complete the bad frame's last stage, not yet c's header.
    const bytes bad_then_c = concat({bytes(bad_bytes.begin(), bad_bytes.end() - 1), c_bytes});
    t.reader.feed(bad_then_c.data(), 636 + 576);
    EXPECT_EQ(t.reader.records.size(), 10u);
    EXPECT_EQ(t.reader.packets.size(), 10u);
    // Dropped, and counted as its ten records.
    EXPECT_EQ(t.reader.lost_count, 10);
    EXPECT_EQ(t.reader.losses, (decoder_losses{.checksum = 10}));
    EXPECT_EQ(t.status->last("progress"), "10 of 20 records lost");
    EXPECT_EQ(t.reader.device_serial, 4321);  // its header was read before the checksum
    for (const char* label : {"internal", "external", "time"}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(t.status->shown[label], shown_before[label]);
    }

    t.reader.feed(bad_then_c.data() + 636 + 576, bad_then_c.size() - 636 - 576);
    t.feed(tail);
    ASSERT_EQ(t.reader.records.size(), 20u);
    EXPECT_EQ(t.reader.records[10].time, 2000.0);  // (300 - 100) * 10
    EXPECT_EQ(t.reader.device_serial, 217);
}

TEST(FltStream, LastFrameWaitsFor634FurtherBytes) {
    const bytes frame = raw_frame{}.encode();
    reader_under_test t;
    t.feed(concat({frame, bytes(tail.begin(), tail.end() - 1)}));
    EXPECT_TRUE(t.reader.records.empty());
    EXPECT_TRUE(t.status->last("time").empty());
    t.feed({0x55});
    EXPECT_EQ(t.reader.records.size(), 10u);
}

// Frame f has time words 100 + 10 f + b.
bytes frames_back_to_back(int count) {
    bytes out;
    for (int f = 0; f < count; ++f) {
        raw_frame r;
        for (int b = 0; b < 10; ++b) r.time_words[b] = static_cast<std::uint16_t>(100 + 10 * f + b);
        const bytes one = r.encode();
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

TEST(FltStream, FramesSentBackToBackAllDecode) {
    // Each registration starts on the byte right after the previous pad.
    reader_under_test t;
    t.feed(frames_back_to_back(6));
    ASSERT_EQ(t.reader.records.size(), 50u);  // the sixth waits for bytes after it
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.reader.records[i].time, 10.0 * i);
    }
}

struct decoded_stream {
    std::vector<std::string> failures;
    std::unique_ptr<reader_under_test> t = std::make_unique<reader_under_test>();
};

void expect_same(const decoded_stream& expected, const decoded_stream& got) {
    const flt_reader &e = expected.t->reader, &g = got.t->reader;
    EXPECT_EQ(got.failures, expected.failures);
    ASSERT_EQ(g.records.size(), e.records.size());
    for (std::size_t i = 0; i < g.records.size(); ++i) {
        EXPECT_EQ(g.records[i].time, e.records[i].time) << "record " << i;
        EXPECT_EQ(g.records[i].a, e.records[i].a) << "record " << i;
        EXPECT_EQ(g.records[i].c, e.records[i].c) << "record " << i;
    }
    ASSERT_EQ(g.packets.size(), e.packets.size());
    if (!g.packets.empty()) {
        EXPECT_EQ(g.packets.back_counts().flt_signals, e.packets.back_counts().flt_signals);
    }
    EXPECT_EQ(g.device_serial, e.device_serial);
    EXPECT_EQ(g.rx_bytes, e.rx_bytes);
    EXPECT_EQ(g.mode, e.mode);
    EXPECT_EQ(g.read_pos, e.read_pos);
    for (const char* label : {"serial", "internal", "external", "time"})
        EXPECT_EQ(got.t->status->last(label), expected.t->status->last(label)) << label;
}

// Garbage with half a registration, frames, a short header, a frame with a
// bad checksum, a continuous-spectrum frame: everything the decoder does.
bytes mixed_stream() {
    raw_frame bad_sum, hyp;
    bad_sum.checksum_error = 3;
    hyp.model = 0x35;
    bytes short_header = raw_frame{}.encode();
    short_header.resize(10);
    short_header[4] = 0x79;
    const bytes frames = frames_back_to_back(4);
    const auto frame = [&frames](int f) { return bytes(frames.begin() + 637 * f, frames.begin() + 637 * (f + 1)); };
    return concat({{0x00, 0xFF, 0x00}, frame(0), short_header, frame(1), bad_sum.encode(), frame(2), hyp.encode(),
                   frame(3), frame(0)});
}

decoded_stream decode_in_pieces(const bytes& stream, const std::vector<std::size_t>& cuts) {
    decoded_stream d;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        auto texts = feed_through_failures(d.t->reader, stream.data() + from, cut - from);
        d.failures.insert(d.failures.end(), texts.begin(), texts.end());
        from = cut;
    }
    auto texts = feed_through_failures(d.t->reader, stream.data() + from, stream.size() - from);
    d.failures.insert(d.failures.end(), texts.begin(), texts.end());
    return d;
}

TEST(FltStream, EverySplitDecodesLikeOneChunk) {
    const bytes stream = mixed_stream();
    const decoded_stream whole = decode_in_pieces(stream, {});
    ASSERT_EQ(whole.t->reader.records.size(), 40u);  // frames 0 to 3; the repeat of 0 waits
    const std::vector<std::string> failures = {"Pack record length not correct", "This is an hyp meter, not an flt!",
                                               "Pack record length not correct"};
    ASSERT_EQ(whole.failures, failures);

    for (std::size_t split = 0; split <= stream.size(); ++split) {
        SCOPED_TRACE("split at " + std::to_string(split));
        expect_same(whole, decode_in_pieces(stream, {split}));
        if (::testing::Test::HasFailure()) return;
    }
    std::mt19937 random(4);
    for (int n = 0; n < 300; ++n) {
        std::size_t a = random() % (stream.size() + 1), b = random() % (stream.size() + 1);
        if (a > b) std::swap(a, b);
        SCOPED_TRACE("split at " + std::to_string(a) + " and " + std::to_string(b));
        expect_same(whole, decode_in_pieces(stream, {a, b}));
        if (::testing::Test::HasFailure()) return;
    }
    std::vector<std::size_t> every_byte(stream.size());
    for (std::size_t i = 0; i < stream.size(); ++i) every_byte[i] = i;
    SCOPED_TRACE("byte by byte");
    expect_same(whole, decode_in_pieces(stream, every_byte));
}

TEST(FltStream, GarbageNeverCrashes) {
    // Random bytes with registrations, headers that pass or fail, and whole
    // frames sprinkled in; fed in random chunks, going on after every failure.
    std::mt19937 random(7);
    bytes stream(300000);
    for (auto& b : stream) b = static_cast<std::uint8_t>(random());
    const bytes frame = raw_frame{}.encode();
    const bytes headers[] = {
        {0x00, 0xFF, 0x00, 0xFF},
        {0x00, 0xFF, 0x00, 0xFF, 0x7A, 0x02, 0x17, 0x02, 0x00, 0x01},
        {0x00, 0xFF, 0x00, 0xFF, 0x7A, 0x02, 0x17, 0x02, 0x00, 0x35},
        {0x00, 0xFF, 0x00, 0xFF, 0x79, 0x02},
    };
    for (std::size_t at = 0; at + frame.size() < stream.size(); at += 1 + random() % 900) {
        const auto kind = random() % 5;
        const bytes& piece = kind == 4 ? frame : headers[kind];
        std::copy(piece.begin(), piece.end(), stream.begin() + static_cast<std::ptrdiff_t>(at));
    }
    for (bool with_calibration : {true, false}) {
        SCOPED_TRACE(with_calibration ? "nine-channel device file" : "no device file");
        reader_under_test t(with_calibration ? testing::flt_calibration() : devfile{});
        std::size_t failures = 0;
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t chunk = std::min<std::size_t>(1 + random() % 5000, stream.size() - at);
            failures += feed_through_failures(t.reader, stream.data() + at, chunk).size();
            at += chunk;
        }
        EXPECT_EQ(t.reader.rx_bytes, stream);
        EXPECT_GT(failures, 0u);
        EXPECT_EQ(t.reader.records.size(), t.reader.packets.size());
        EXPECT_EQ(t.reader.records.size() % 10, 0u);
        if (with_calibration) {
            EXPECT_GT(t.reader.records.size(), 0u);
        }
        for (const hyp_data& r : t.reader.records) {
            ASSERT_EQ(r.a.size(), 9u);
            ASSERT_EQ(r.c.size(), 9u);
        }
    }
}

TEST(FltRelease, KeepsWhatTheNextRecordsNeed) {
    // Where the decoder stands when the scheduled save releases, what it
    // keeps, and the records the rest of the stream gives (frames with time
    // words 100 + 10 f + b, after a gap of 700 bytes).
    const bytes stream = concat({bytes(700, 0x55), frames_back_to_back(3), tail});
    struct {
        const char* name;
        std::size_t fed;  // bytes fed before the release
        int mode;
        std::size_t kept;
        std::size_t before, after;  // records taken before and after the release
        double last_time;
    } cases[] = {
        // The search stops 7 bytes short of the end: here after "00 FF 00".
        {"registration partly matched", 700 + 10, 0, 10, 0, 30, 290.0},
        {"header not yet read", 700 + 637, 1, 637, 0, 30, 290.0},
        {"in the blocks", 700 + 700, 2, 700, 0, 30, 290.0},
        {"frame read, waiting for the bytes after it", 700 + 1270, 4, 1270, 0, 30, 290.0},
        // Frame 0 converted; frame 1 opens a new time base: 110 -> 0.
        {"a frame converted, the next read", 700 + 637 + 1270, 4, 1270, 10, 20, 190.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reader_under_test t;
        t.reader.feed(stream.data(), c.fed);
        EXPECT_EQ(t.reader.mode, c.mode);
        EXPECT_EQ(t.reader.records.size(), c.before);
        t.reader.release_decoded();
        EXPECT_EQ(t.reader.rx_bytes.size(), c.kept);
        EXPECT_EQ(t.reader.rx_carried, c.kept);
        t.reader.feed(stream.data() + c.fed, stream.size() - c.fed);
        ASSERT_EQ(t.reader.records.size(), c.after);
        EXPECT_EQ(t.reader.records.front().time, 0.0);
        EXPECT_EQ(t.reader.records.back().time, c.last_time);
    }
}

TEST(FltReaderDevfile, EveryRefusalReadsTheSame) {
    const auto dir = std::filesystem::temp_directory_path() / ("brinmar-flt-devfile-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    const std::string broken = (dir / "broken.dev").string();
    std::ofstream(broken) << "FLT\tnine-channel\n217\n";
    const std::string examples = BRINMAR_EXAMPLES_DIR;
    struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing file", "/nonexistent/brinmar/meter.dev"},
        {"continuous-spectrum file", examples + "/hyp_example.dev"},
        {"nine-channel file cut short", broken},
        {"a folder", dir.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flt_reader reader;
        reader.load_devfile(examples + "/flt_example.dev");
        try {
            reader.load_devfile(c.path);
            ADD_FAILURE() << "loaded";
        } catch (const failure& f) {
            EXPECT_STREQ(f.what(), "Unable to open Device File.");
        }
        // The calibration loaded before stays whole.
        EXPECT_EQ(reader.dev.model, 1);
        EXPECT_EQ(reader.dev.serial, 217);
        EXPECT_EQ(reader.dev.a_wl.size(), 9u);
    }
    std::filesystem::remove_all(dir);
}

TEST(FltReaderDevfile, ConvertingWithoutANineChannelCalibrationDropsTheFrame) {
    reader_under_test t(devfile{});
    const bytes stream = frames_back_to_back(3);
    EXPECT_EQ(expect_failure(t.reader, stream), "No nine-channel device file is loaded.");
    EXPECT_TRUE(t.reader.records.empty());
    t.reader.dev = testing::flt_calibration();
    t.reader.feed(nullptr, 0);
    ASSERT_EQ(t.reader.records.size(), 10u);  // the second frame; the third waits
    EXPECT_EQ(t.reader.time_base, 1100u);
}

TEST(FltReaderRaw, SaveRawWritesExactlyTheReceivedBytes) {
    const auto dir = std::filesystem::temp_directory_path() / ("brinmar-flt-save-raw-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "capture.bin").string();
    reader_under_test t;
    const bytes stream = concat({frames_back_to_back(3), {0x00, 0xFF}});
    t.feed(stream);
    t.reader.save_raw(path);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(bytes(std::istreambuf_iterator<char>(in), {}), stream);
    try {
        t.reader.save_raw((dir / "missing-folder" / "capture.bin").string());
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const failure& f) {
        EXPECT_STREQ(f.what(), "Unable to open file for saving.");
    }
    std::filesystem::remove_all(dir);
}

using testing::scripted_link;

TEST(FltReaderLink, StartPollStop) {
    auto script = std::make_shared<scripted_link::script>();
    flt_reader reader([script] { return std::make_unique<scripted_link>(script); });
    reader.dev = testing::flt_calibration();
    reader.set_port(serial_port_name::from_number(4));
    // Left over from before: a decoded frame and most of two more.
    const bytes before = frames_back_to_back(3);
    reader.feed(before.data(), before.size() - 300);
    ASSERT_EQ(reader.records.size(), 10u);
    reader.start();
    EXPECT_EQ(script->baud, 19200);
    EXPECT_EQ(script->opened, serial_port_name::from_number(4));
    EXPECT_TRUE(reader.rx_bytes.empty());
    EXPECT_EQ(reader.rx_carried, 0u);
    EXPECT_TRUE(reader.records.empty());
    EXPECT_TRUE(reader.packets.empty());

    script->incoming = frames_back_to_back(8);  // 5096 bytes
    reader.poll();
    EXPECT_EQ(reader.rx_bytes.size(), 4096u);  // one chunk a tick; the rest waits
    reader.poll();
    EXPECT_EQ(reader.rx_bytes.size(), 8u * 637);
    ASSERT_EQ(reader.records.size(), 70u);
    EXPECT_EQ(reader.records[0].time, 0.0);  // a new session, a new time base
    reader.poll();
    EXPECT_EQ(reader.records.size(), 70u);
    reader.stop();
    EXPECT_TRUE(script->closed);
}

TEST(FltReaderLink, OpenFailurePropagatesCloseFailureDoesNot) {
    auto script = std::make_shared<scripted_link::script>();
    script->fail_open = true;
    flt_reader reader([script] { return std::make_unique<scripted_link>(script); });
    reader.set_port(serial_port_name::from_number(12));
    try {
        reader.start();
        ADD_FAILURE() << "start succeeded on a port that cannot open";
    } catch (const failure& f) {
        EXPECT_STREQ(f.what(), "Could Not Open COM12");
    }
    reader.poll();
    EXPECT_TRUE(reader.rx_bytes.empty());

    script->fail_open = false;
    script->fail_close = true;
    reader.start();
    EXPECT_NO_THROW(reader.stop());
}

}  // namespace
}  // namespace brinmar

namespace brinmar {
namespace {

TEST(FltDecoderCheck, AFrameDroppedForItsChecksumMarksTheFirstRecordOfTheNext) {
    raw_frame a, bad, c;
    bad.checksum_error = 1;
    c.int_temp = 900;
    reader_under_test t;
    t.feed(concat({a.encode(), bad.encode(), c.encode(), tail}));
    ASSERT_EQ(t.reader.records.size(), 20u);
    const float a_temp = static_cast<float>(flt_internal_temperature(500));
    const float c_temp = static_cast<float>(flt_internal_temperature(900));
    for (std::size_t i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.reader.records.check(i).internal_temp, i < 10 ? a_temp : c_temp);
        EXPECT_EQ(t.reader.records.check(i).lost_before, i == 10 ? 10u : 0u);
        // The nine-channel meter has no external sensor.
        EXPECT_TRUE(std::isnan(t.reader.records.check(i).external_temp));
    }
}

}  // namespace
}  // namespace brinmar
