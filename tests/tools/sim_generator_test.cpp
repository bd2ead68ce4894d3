// The simulated meter's bytes and the water it measures.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "instrument/devfile.h"
#include "sim/flt_session_clock.h"
#include "sim/meter_clock.h"
#include "sim/meter_generator.h"

namespace brinmar {
namespace {

devfile example(const std::string& name) {
    devfile dev;
    dev.parse(std::string(BRINMAR_EXAMPLES_DIR "/") + name);
    return dev;
}

std::vector<std::uint8_t> stream(const devfile& dev, const meter_settings& settings, int chunks) {
    const auto meter = make_meter_generator(dev, settings);
    std::vector<std::uint8_t> bytes;
    for (int k = 0; k < chunks; ++k) {
        const meter_chunk chunk = meter->next();
        bytes.insert(bytes.end(), chunk.bytes.begin(), chunk.bytes.end());
    }
    return bytes;
}

TEST(SimGenerator, SameSeedSameBytesOtherSeedOtherBytes) {
    meter_settings faulty;
    faulty.faults = {.bad_checksum_every = 3, .bad_pad_every = 4, .garbage_every = 2, .cut_every = 5};
    const struct {
        const char* name;
        const char* dev;
        meter_settings settings;
    } cases[] = {{"HYP", "hyp_example.dev", {}},
                 {"HYP with faults", "hyp_example.dev", faulty},
                 {"FLT", "flt_example.dev", {}},
                 {"FLT with faults", "flt_example.dev", faulty}};
    for (const auto& c : cases) {
        const devfile dev = example(c.dev);
        meter_settings other = c.settings;
        other.seed = c.settings.seed + 1;
        EXPECT_EQ(stream(dev, c.settings, 12), stream(dev, c.settings, 12)) << c.name;
        EXPECT_NE(stream(dev, c.settings, 12), stream(dev, other, 12)) << c.name;
    }
}

std::size_t nearest_channel(const std::vector<double>& wavelengths, double nm) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < wavelengths.size(); ++k)
        if (std::abs(wavelengths[k] - nm) < std::abs(wavelengths[best] - nm)) best = k;
    return best;
}

// What the meter reports must look like sea water: positive absorption,
// attenuation above it, absorption falling from the blue, and the red
// chlorophyll peak standing out from its neighbours (the difference is about
// 0.02 1/m, twenty times the noise).
TEST(SimGenerator, SpectraLookLikeSeaWater) {
    const struct {
        const char* name;
        const char* dev;
        double red_neighbour_nm;  // the next channel above the red peak
    } cases[] = {{"HYP", "hyp_example.dev", 705.0}, {"FLT", "flt_example.dev", 715.0}};
    for (const auto& c : cases) {
        const devfile dev = example(c.dev);
        const auto meter = make_meter_generator(dev, {});
        const std::size_t blue = nearest_channel(dev.a_wl, 440), green = nearest_channel(dev.a_wl, 600),
                          below_red = nearest_channel(dev.a_wl, 650), red = nearest_channel(dev.a_wl, 676),
                          above_red = nearest_channel(dev.a_wl, c.red_neighbour_nm);
        for (int k = 0; k < 20; ++k) {
            for (const truth_record& r : meter->next().truth) {
                const std::string where = std::string(c.name) + ", record " + std::to_string(r.seq);
                ASSERT_EQ(r.a.size(), dev.a_wl.size()) << where;
                for (std::size_t ch = 0; ch < r.a.size(); ++ch) {
                    EXPECT_GT(r.a[ch], 0.0) << where << ", channel " << ch;
                    EXPECT_GT(r.c[nearest_channel(dev.c_wl, dev.a_wl[ch])], r.a[ch]) << where << ", channel " << ch;
                }
                EXPECT_GT(r.a[blue], r.a[green]) << where;
                EXPECT_GT(r.a[red], r.a[below_red]) << where;
                EXPECT_GT(r.a[red], r.a[above_red]) << where;
            }
        }
    }
}

// The meter's clock runs at the nominal rate, whatever the wall clock does:
// record i is stamped start + floor(1000 i / rate) ms; the nine-channel word
// is that in 10 ms units, modulo 65536.
TEST(SimMeterClock, StampsAtTheNominalRate) {
    const struct {
        const char* name;
        double rate;
        std::uint32_t start_ms;
        std::vector<std::uint32_t> stamps;  // records 0, 1, 2, ...
        std::vector<std::uint16_t> words;
    } cases[] = {
        {"4 a second", 4, 0, {0, 250, 500, 750, 1000}, {0, 25, 50, 75, 100}},
        {"6 a second", 6, 0, {0, 166, 333, 500, 666}, {0, 16, 33, 50, 66}},
        // 655300 / 10 = 65530; then 655466 / 10 = 65546 = 65536 + 10.
        {"word wraps", 6, 655300, {655300, 655466, 655633}, {65530, 10, 27}},
        // 2^32 - 300 ms: the second stamp is 4294967296 - 300 + 250 - 2^32.
        {"stamp wraps", 4, 4294966996u, {4294966996u, 4294967246u, 200}, {}},
    };
    for (const auto& c : cases) {
        const meter_clock clock(c.rate, c.start_ms);
        for (std::size_t i = 0; i < c.stamps.size(); ++i) EXPECT_EQ(clock.time_ms(i), c.stamps[i]) << c.name << ", " << i;
        for (std::size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(clock.time_word(i), c.words[i]) << c.name << ", " << i;
    }
    EXPECT_EQ(meter_clock(4, 0).records_within(2.5), 10u);
    EXPECT_EQ(meter_clock(4, 0).records_within(2.6), 11u);  // the 11th record is taken at 2.5 s
}

// A reader's times for the records it decodes: 10 ms a word, from the first;
// after a word smaller than the one before, (w + 40 + 65535) x 10.
TEST(SimFltSessionClock, TimesAsTheReaderGivesThem) {
    const struct {
        const char* name;
        std::vector<std::uint16_t> words;
        std::vector<double> ms;
    } cases[] = {
        {"no wrap", {100, 101, 102, 109}, {0, 10, 20, 90}},
        // base 655300; (10 + 40 + 65535) x 10 = 655850; (27 + 40 + 65535) x 10 = 656020.
        {"one wrap", {65530, 10, 27}, {0, 550, 720}},
        // base 1000; (50 + 40 + 65535) x 10 = 656250; (60 + 40 + 65535) x 10 =
        // 656350; second wrap: (5 + 40 + 2 x 65535) x 10 = 1311150.
        {"two wraps", {100, 50, 60, 5}, {0, 656250 - 1000, 656350 - 1000, 1311150 - 1000}},
    };
    for (const auto& c : cases) {
        flt_session_clock clock;
        for (std::size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(clock.next(c.words[i]), c.ms[i]) << c.name << ", " << i;
    }
}

}  // namespace
}  // namespace brinmar
