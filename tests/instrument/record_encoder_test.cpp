#include "instrument/record_encoder.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

#include "instrument/hyp_reader.h"
#include "instrument/hyp_temperatures.h"
#include "instrument_fixtures.h"

namespace brinmar {
namespace {

std::uint32_t big_endian(const std::vector<std::uint8_t>& r, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | r[at + i];
    return v;
}

TEST(HypRecordEncoder, RecordLayout) {
    const devfile dev = testing::hyp_calibration(83, 0x1DD);
    hyp_record_values v;
    v.time_stamp = 0x01020304;
    v.a.assign(83, 0.3);
    v.c.assign(83, 0.5);
    const auto r = encode_hyp_record(dev, v);

    ASSERT_EQ(r.size(), 35u + 8 * 83);
    EXPECT_EQ(big_endian(r, 0, 4), 0xFF00FF00u);
    EXPECT_EQ(big_endian(r, 8, 4), 0x530001DDu);  // the device file's serial line
    EXPECT_EQ(big_endian(r, 26, 4), 0x01020304u);
    EXPECT_EQ(r[31], 83);
    std::uint32_t sum = 0;
    for (std::size_t k = 0; k < 32 + 8 * 83; ++k) sum += r[k];
    EXPECT_EQ(big_endian(r, 32 + 8 * 83, 2), sum % 65536);
    EXPECT_EQ(r.back(), 0);
}

TEST(HypRecordEncoder, DecodesBackWithinTheQuantisationOfTheCounts) {
    const devfile dev = testing::hyp_calibration(83);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-0.5, 8.0);
    std::vector<hyp_record_values> wanted;
    std::vector<std::uint8_t> stream;
    for (double temp : {2.0, 10.0, 15.0, 20.0, 25.5, 30.0, 40.0}) {
        hyp_record_values v;
        v.internal_temp = temp;
        v.external_temp = temp - 3.0;
        v.time_stamp = static_cast<std::uint32_t>(wanted.size()) * 250;
        for (int k = 0; k < 83; ++k) {
            v.a.push_back(value(random));
            v.c.push_back(value(random));
        }
        const auto r = encode_hyp_record(dev, v);
        stream.insert(stream.end(), r.begin(), r.end());
        wanted.push_back(v);
    }
    stream.insert(stream.end(), {0xFF, 0x00, 0xFF, 0x00});

    hyp_reader reader;
    reader.dev = dev;
    // Record by record: the packets keep the newest record's counts, and the
    // next record's registration completes a record.
    const std::size_t size = hyp_record_size(83);
    reader.feed(stream.data(), size);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        const std::size_t from = (i + 1) * size;
        reader.feed(stream.data() + from, std::min(size, stream.size() - from));
        ASSERT_EQ(reader.records.size(), i + 1);
        const packet& p = reader.packets.back();
        const packet_counts& counts = reader.packets.back_counts();
        EXPECT_EQ(reader.records[i].time, wanted[i].time_stamp);
        EXPECT_NEAR(hyp_internal_temperature(p.int_temp_counts), wanted[i].internal_temp, 0.02);
        EXPECT_NEAR(p.ext_temp, wanted[i].external_temp, 0.01);
        for (int k = 0; k < 83; ++k) {
            // Half a count on signal and reference moves ln(sig/ref) by at most
            // 0.5/sig + 0.5/ref.
            const double path = dev.path_length;
            const double c_bound = (0.5 / counts.c_sig[k] + 0.5 / counts.c_ref[k]) / path;
            const double a_bound = (0.5 / counts.a_sig[k] + 0.5 / counts.a_ref[k]) / path;
            EXPECT_NEAR(reader.records[i].c[k], wanted[i].c[k], c_bound) << "channel " << k;
            EXPECT_NEAR(reader.records[i].a[k], wanted[i].a[k], a_bound) << "channel " << k;
        }
    }
}

TEST(HypRecordEncoder, RefusesValuesThatDoNotMatchTheChannels) {
    const devfile dev = testing::hyp_calibration(3);
    hyp_record_values v;
    v.a = {0.1, 0.2, 0.3};
    v.c = {0.1, 0.2};
    EXPECT_THROW(encode_hyp_record(dev, v), std::invalid_argument);
}

}  // namespace
}  // namespace brinmar
