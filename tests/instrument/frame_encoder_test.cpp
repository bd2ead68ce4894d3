#include "instrument/frame_encoder.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

#include "instrument/flt_reader.h"
#include "instrument/flt_temperatures.h"
#include "instrument_fixtures.h"

namespace brinmar {
namespace {

using bytes = std::vector<std::uint8_t>;

std::uint32_t little_endian(const bytes& f, std::size_t at) { return f[at] | f[at + 1] << 8; }

// Values whose every channel decodes from ratio 1 at a temperature below the
// fixture's bins (held at bin 0: a compensation 0.002 + 0.0001 k, c 0.001 +
// 0.0001 k): value = offset - compensation.
flt_frame_values unit_ratio_values() {
    flt_frame_values v;
    v.internal_temp = 5.0;  // 242 counts, 4.96 degrees C
    for (int b = 0; b < 10; ++b) {
        for (int k = 0; k < 9; ++k) {
            v.a[b].push_back(0.05 + 0.01 * k - (0.002 + 0.0001 * k));
            v.c[b].push_back(0.1 + 0.01 * k - (0.001 + 0.0001 * k));
        }
    }
    return v;
}

TEST(FrameEncoder, FrameLayout) {
    struct {
        std::int32_t serial;
        std::array<std::uint8_t, 3> bcd;  // units first
        std::uint8_t model;
    } cases[] = {
        {217, {0x17, 0x02, 0x00}, 0x01},
        {4321, {0x21, 0x43, 0x00}, 0x01},
        {123456, {0x56, 0x34, 0x12}, 0x35},
        {0, {0x00, 0x00, 0x00}, 0x01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        flt_frame_values v = unit_ratio_values();
        v.model_byte = c.model;
        v.internal_temp = 24.234062584;  // exactly 500 counts
        for (int b = 0; b < 10; ++b) v.time_words[b] = static_cast<std::uint16_t>(0x1234 + 0x0101 * b);
        const bytes f = encode_flt_frame(testing::flt_calibration(c.serial), v);

        ASSERT_EQ(f.size(), 637u);
        EXPECT_EQ(bytes(f.begin(), f.begin() + 4), (bytes{0x00, 0xFF, 0x00, 0xFF}));
        EXPECT_EQ(little_endian(f, 4), 634u);
        EXPECT_EQ(f[6], c.bcd[0]);
        EXPECT_EQ(f[7], c.bcd[1]);
        EXPECT_EQ(f[8], c.bcd[2]);
        EXPECT_EQ(f[9], c.model);
        EXPECT_EQ(bytes(f.begin() + 10, f.begin() + 18), bytes(8, 0));
        for (int b = 0; b < 10; ++b) {
            EXPECT_EQ(little_endian(f, 18 + 56 * b), 0x1234u + 0x0101u * b) << "block " << b;
            for (int i = 0; i < 18; ++i) EXPECT_EQ(f[22 + 56 * b + 3 * i], 0) << "block " << b << " line " << i;
        }
        for (int i = 0; i < 18; ++i) EXPECT_EQ(f[580 + 3 * i], 0) << "reference " << i;
        EXPECT_EQ(little_endian(f, 632), 500u);
        std::uint32_t sum = 0;
        for (std::size_t k = 0; k < 634; ++k) sum += f[k];
        EXPECT_EQ(little_endian(f, 634), sum % 65536);
        EXPECT_EQ(f[636], 0);
    }
}

TEST(FrameEncoder, CountsInDeviceFileLineOrder) {
    // Sorted a channel k at ratio 0.1 (k + 1), c channel k at 0.05 (k + 1):
    // value = offset - compensation - ln(ratio)/0.25. With reference 50000
    // the signals are 5000 (k + 1) and 2500 (k + 1). Fixture lines:
    // a676 a412 a440 c715 a488 c412 a510 c440 a532 c488 a555 c510 a650 c532
    // a715 c555 c650 c676.
    const std::uint16_t by_line[18] = {40000, 5000,  10000, 22500, 15000, 2500,  20000, 5000,  25000,
                                       7500,  30000, 10000, 35000, 12500, 45000, 15000, 17500, 20000};
    flt_frame_values v = unit_ratio_values();
    for (int b = 0; b < 10; ++b) {
        for (int k = 0; k < 9; ++k) {
            v.a[b][k] -= std::log(0.1 * (k + 1)) / 0.25;
            v.c[b][k] -= std::log(0.05 * (k + 1)) / 0.25;
        }
    }
    const bytes f = encode_flt_frame(testing::flt_calibration(), v);
    for (int i = 0; i < 18; ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(little_endian(f, 578 + 3 * i), 50000u);
        for (int b = 0; b < 10; ++b) EXPECT_EQ(little_endian(f, 20 + 56 * b + 3 * i), by_line[i]) << "block " << b;
    }
}

TEST(FrameEncoder, ReferenceShrinksOnlyWhenASignalWouldOverflow) {
    // Ratios of sorted a channel 0 (line 1) in blocks 0, 1 and 2; the other
    // blocks stay at ratio 1. One reference serves all ten blocks:
    // 50000 unless the largest ratio times 50000 passes 65535, then
    // floor(65535 / largest ratio).
    struct {
        const char* name;
        double ratios[3];
        std::uint16_t reference;
        std::uint16_t signals[3];
    } cases[] = {
        {"all at 1", {1.0, 1.0, 1.0}, 50000, {50000, 50000, 50000}},
        {"1.3 still fits", {1.3, 0.25, 1.0}, 50000, {65000, 12500, 50000}},
        {"2 does not", {2.0, 0.25, 1.0}, 32767, {65534, 8192, 32767}},      // 8191.75 rounds up
        {"huge ratio", {1e5, 1.0, 0.5}, 1, {65535, 1, 1}},                  // reference held at 1; signal clamped
        {"tiny ratio", {1e-6, 1.0, 1.0}, 50000, {0, 50000, 50000}},         // 0.05 rounds to 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flt_frame_values v = unit_ratio_values();
        for (int b = 0; b < 3; ++b) v.a[b][0] -= std::log(c.ratios[b]) / 0.25;
        const bytes f = encode_flt_frame(testing::flt_calibration(), v);
        EXPECT_EQ(little_endian(f, 578 + 3), c.reference);
        for (int b = 0; b < 3; ++b) EXPECT_EQ(little_endian(f, 20 + 56 * b + 3), c.signals[b]) << "block " << b;
        EXPECT_EQ(little_endian(f, 578), 50000u);  // line 0, a676, untouched
    }
}

TEST(FrameEncoder, DecodesBackToTheLastBitAndWithinTheQuantisation) {
    const devfile dev = testing::flt_calibration();
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-5.0, 8.0);  // ratios from 0.13 to 3.5
    std::vector<flt_frame_values> wanted;
    std::vector<std::array<hyp_data, 10>> expected;
    bytes stream;
    for (double temp : {-40.0, 0.0, 10.0, 15.0, 20.0, 24.5, 30.0, 45.0}) {
        flt_frame_values v;
        v.internal_temp = temp;
        for (int b = 0; b < 10; ++b) {
            v.time_words[b] = static_cast<std::uint16_t>(10 * wanted.size() + b);
            for (int k = 0; k < 9; ++k) {
                v.a[b].push_back(value(random));
                v.c[b].push_back(value(random));
            }
        }
        std::array<hyp_data, 10> decoded;
        const bytes f = encode_flt_frame(dev, v, &decoded);
        stream.insert(stream.end(), f.begin(), f.end());
        wanted.push_back(v);
        expected.push_back(decoded);
    }
    stream.insert(stream.end(), 634, 0x55);

    flt_reader reader;
    reader.dev = dev;
    // Channel line of each sorted channel, from the fixture's line order.
    const int a_line[9] = {1, 2, 4, 6, 8, 10, 12, 0, 14};
    const int c_line[9] = {5, 7, 9, 11, 13, 15, 16, 17, 3};
    // Frame by frame: the packets keep the newest frame's counts, and a
    // frame is converted once the next one has arrived.
    const std::size_t size = flt_reader::frame_size;
    reader.feed(stream.data(), size);
    for (std::size_t f = 0; f < wanted.size(); ++f) {
        SCOPED_TRACE("frame at " + std::to_string(wanted[f].internal_temp) + " degrees C");
        const std::size_t from = (f + 1) * size;
        reader.feed(stream.data() + from, std::min(size, stream.size() - from));
        ASSERT_EQ(reader.records.size(), 10 * (f + 1));
        const packet& p = reader.packets.back();
        const packet_counts& counts = reader.packets.back_counts();
        if (wanted[f].internal_temp > -12.4) {  // the polynomial's minimum: nothing colder can be sent
            // Within half a count of the polynomial's local step.
            const auto x = static_cast<std::uint32_t>(p.int_temp_counts);
            const double step = (flt_internal_temperature(x + 1) - flt_internal_temperature(x - 1)) / 2;
            EXPECT_LE(std::abs(flt_internal_temperature(x) - wanted[f].internal_temp), step / 2);
        }
        for (std::size_t b = 0; b < 10; ++b) {
            SCOPED_TRACE("block " + std::to_string(b));
            const hyp_data& got = reader.records[10 * f + b];
            EXPECT_EQ(expected[f][b].time, 0.0);
            EXPECT_EQ(got.a, expected[f][b].a);
            EXPECT_EQ(got.c, expected[f][b].c);
            ASSERT_EQ(got.a.size(), 9u);
            ASSERT_EQ(got.c.size(), 9u);
            for (std::size_t k = 0; k < 9; ++k) {
                // Half a count on signal and reference moves ln(sig/ref) by
                // at most 0.5/sig + 0.5/ref.
                auto bound = [&](int line) {
                    const double sig = counts.flt_signals[18 * b + static_cast<std::size_t>(line)];
                    const double ref = counts.flt_references[static_cast<std::size_t>(line)];
                    return (0.5 / sig + 0.5 / ref) / dev.path_length + 1e-12;
                };
                EXPECT_NEAR(got.a[k], wanted[f].a[b][k], bound(a_line[k])) << "a" << k;
                EXPECT_NEAR(got.c[k], wanted[f].c[b][k], bound(c_line[k])) << "c" << k;
            }
        }
    }
}

TEST(FrameEncoder, InternalTemperatureCounts) {
    // 0.045113 x + 10.61831 - 4891.32/x + 208130.2/x^2 + 1171473/x^3 has its
    // minimum, -12.402 degrees C, at 87 counts and rises from there.
    struct {
        double celsius;
        std::uint16_t counts;
    } cases[] = {
        {24.234062584, 500},
        {10.20375566666667, 300},
        {-12.402219431159764, 87},
        {-50.0, 87},
        {3000.0, 65535},
        {1e9, 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.celsius);
        EXPECT_EQ(flt_internal_temp_counts(c.celsius), c.counts);
    }
    for (double t = -12.0; t < 60.0; t += 0.37) {
        SCOPED_TRACE(t);
        const std::uint16_t x = flt_internal_temp_counts(t);
        const double miss = std::abs(flt_internal_temperature(x) - t);
        EXPECT_LE(miss, std::abs(flt_internal_temperature(x - 1) - t));
        EXPECT_LE(miss, std::abs(flt_internal_temperature(x + 1) - t));
    }
}

TEST(FrameEncoder, RefusesWhatANineChannelFrameCannotCarry) {
    devfile seventeen_lines = testing::flt_calibration();
    seventeen_lines.column_kinds.pop_back();
    devfile model_zero = testing::flt_calibration();
    model_zero.model = 0;
    flt_frame_values short_block = unit_ratio_values();
    short_block.a[3].pop_back();
    flt_frame_values long_block = unit_ratio_values();
    long_block.c[9].push_back(0.1);
    struct {
        const char* name;
        devfile dev;
        flt_frame_values values;
    } cases[] = {
        {"continuous-spectrum calibration", testing::hyp_calibration(9), unit_ratio_values()},
        {"seventeen channel lines", seventeen_lines, unit_ratio_values()},
        {"model 0", model_zero, unit_ratio_values()},
        {"eight a values in block 3", testing::flt_calibration(), short_block},
        {"ten c values in block 9", testing::flt_calibration(), long_block},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(encode_flt_frame(c.dev, c.values), std::invalid_argument);
    }
}

}  // namespace
}  // namespace brinmar
