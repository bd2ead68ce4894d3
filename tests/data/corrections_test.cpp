/*
 * Tests the corrections HYP_Data applies to the a and c channels (temperature, salinity, water
 * blank and scattering) through its two entry points: correct_one_line for one record and
 * corrected_series for one channel over all records. Each test builds a small data set, sets
 * switches and inputs directly on its fields, and compares results with hand-computed numbers or
 * with the record as loaded. Refusals are read through failure_of, which turns a thrown failure
 * into its message text. The last test drives both entry points with random settings and demands
 * bit-identical results.
 */
#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <bit>
#include <functional>
#include <random>

#include "data/data_set.h"
#include "data_set_fixtures.h"
#include "instrument/failure.h"

namespace brinmar {
namespace {

using testing::record;

// Returns the message of a brinmar failure thrown by call, or "(no failure)" when call returns
// normally; any other exception type passes on to the test, so an unexpected error fails it
// instead of matching a text.
std::string failure_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const failure& f) {
        return f.what();
    }
    return "(no failure)";
}

// Three channels whose table rows are known exactly: 412.0 nm (salinity a
// -0.000021, c 0.00004, temperature 0.00003), 555.0 (-0.000039, 0.000004,
// 0.00001) and 715.0 (-0.000232, -0.000206, 0.00416), the scattering reference.
HYP_Data three_channels() {
    // The hand-computed expectations below rely on these three wavelengths finding the table rows
    // listed above.
    HYP_Data d = testing::data_set_with({412.0, 555.0, 715.0});
    // One record at time 1000 whose c lies above a on every channel, so c - a is 1.0, 0.7 and 0.6.
    d.records.push_back(record(1000, {0.5, 0.3, 0.2}, {1.5, 1.0, 0.8}));
    return d;
}

// Sets every input a correction reads, with the temperature, factory and water temperatures all
// different so no term cancels; the blanks have three entries, one per channel of three_channels,
// so callers with more channels must append the rest.
void switch_everything_on(HYP_Data& d, int method) {
    d.do_temp = d.do_saln = d.do_water = d.do_scat = true;
    d.factory_temp = 20.0;
    d.const_temp = 25.0;
    d.const_saln = 35.0;
    d.water_a = {0.01, 0.02, 0.03};
    d.water_c = {0.015, 0.025, 0.035};
    d.water_temp = 22.0;
    d.water_loaded = true;
    d.scat_method = method;
}

TEST(CorrectOneLine, Refusals) {
    struct {
        const char* name;
        std::function<void(HYP_Data&)> set_up;
        const char* text;
    } cases[] = {
        {"no records", [](HYP_Data& d) { d.records.clear(); }, "Calling correct_one_line before loading data!"},
        {"no coefficient table", [](HYP_Data& d) { d.tsc_table.clear(); }, "No TS.cor file loaded"},
        {"CTD temperature before merging", [](HYP_Data& d) { d.temp_source = 2; }, "CTD data not merged"},
        {"CTD salinity before merging", [](HYP_Data& d) { d.saln_source = 2; }, "CTD data not merged"},
        {"unknown temperature source", [](HYP_Data& d) { d.temp_source = 5; }, "Temperature source not recognized"},
        {"onboard salinity", [](HYP_Data& d) { d.saln_source = 3; }, "Salinity source not recognized"},
        {"line past the records", [](HYP_Data&) {}, "Line 1 is not in the data."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = three_channels();  // every switch off: the sources are checked all the same
        c.set_up(d);
        const int line = std::string(c.name) == "line past the records" ? 1 : 0;
        // Messages are compared whole, so any change to a refusal text must be matched here.
        EXPECT_EQ(failure_of([&] { d.correct_one_line(line); }), c.text);
    }
}

TEST(CorrectedSeries, Refusals) {
    struct {
        const char* name;
        int temp_source, saln_source;
        const char* text;
    } cases[] = {
        {"unknown temperature source", 0, 1, "Temperature source unrecognized."},
        {"onboard salinity", 1, 3, "Salinity source unrecognized."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = three_channels();
        d.temp_source = c.temp_source;
        d.saln_source = c.saln_source;
        // corrected_series has its own wording for these refusals, with a full stop, unlike
        // correct_one_line's; each is checked separately.
        EXPECT_EQ(failure_of([&] { d.corrected_series(0, true); }), c.text);
    }
}

TEST(CorrectOneLine, NothingSwitchedOnOrNothingToCorrect) {
    struct {
        const char* name;
        std::function<void(HYP_Data&)> set_up;
    } cases[] = {
        {"every switch off", [](HYP_Data&) {}},
        {"temperature at the factory temperature",
         [](HYP_Data& d) {
             // Equal temperatures make the psiT (T - factory) term zero, so switching temperature
             // on changes nothing.
             d.do_temp = true;
             d.factory_temp = d.const_temp = 18.5;
         }},
        {"salinity 0", [](HYP_Data& d) { d.do_saln = true; }},
        {"processed data",
         [](HYP_Data& d) {
             // With all four switches on, a processed data set must still come back unchanged.
             switch_everything_on(d, 1);
             d.is_processed = true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = three_channels();
        c.set_up(d);
        // Exact equality: nothing is corrected, so no rounding may appear, and both entry points
        // are checked on every channel.
        const hyp_data got = d.correct_one_line(0);
        EXPECT_EQ(got.time, 1000.0);
        EXPECT_EQ(got.a, d.records[0].a);
        EXPECT_EQ(got.c, d.records[0].c);
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(d.corrected_series(ch, true)[0], d.records[0].a[ch]);
            EXPECT_EQ(d.corrected_series(ch, false)[0], d.records[0].c[ch]);
        }
    }
}

TEST(CorrectOneLine, EveryCorrectionOnHandComputed) {
    // Per channel: K = psiT (25 - 20) + psiS 35 + (blank - psiT (22 - 20)); a' = a - Ka,
    // c' = c - Kc; then a = a' - S with the reference at 715 nm (index 2):
    //   baseline S = a'(2); proportional S = a'(2) (c' - a') / (c'(2) - a'(2));
    //   percentage S = 0.14 (c' - a').
    const std::vector<double> c_expected = {1.48351, 0.97483, 0.75973};
    struct {
        const char* name;
        int method;
        std::vector<double> a;
    } cases[] = {
        {"baseline", 1, {0.325005, 0.11569499999999999, 0.0}},
        {"proportional", 2, {0.21382135610766045, 0.08797959627329191, 0.0}},
        {"percentage of b", 3, {0.3516439, 0.1842457, 0.0824674}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d = three_channels();
        switch_everything_on(d, c.method);
        // Baseline at channel 0: a'(2) = 0.2 - 0.03436 = 0.16564, and 0.490645 - 0.16564 =
        // 0.325005. Percentage: 0.14 x (1.48351 - 0.490645) = 0.1390011 is taken from 0.490645,
        // leaving 0.3516439.
        const hyp_data got = d.correct_one_line(0);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(got.a[i], c.a[i], 1e-12) << "a channel " << i;
            EXPECT_NEAR(got.c[i], c_expected[i], 1e-12) << "c channel " << i;
            EXPECT_NEAR(d.corrected_series(static_cast<int>(i), true)[0], c.a[i], 1e-12) << "a series " << i;
            EXPECT_NEAR(d.corrected_series(static_cast<int>(i), false)[0], c_expected[i], 1e-12) << "c series " << i;
        }
    }
}

TEST(CorrectOneLine, NineChannelProportionalHandComputed) {
    // The meter's own temperature coefficients (0.0001, 0, 0, 0.0002, 0.0001,
    // 0.0001, -0.0001, -0.0001, 0.0029), salinity from the table rows, 12
    // degrees C, 34 psu, factory and water temperature 19.4, blanks 0.001 k
    // (a) and 0.002 k (c); the same formulas as above.
    HYP_Data d = testing::data_set_with({412, 440, 488, 510, 532, 555, 650, 676, 715}, HYP_Data::flt_kind);
    const std::vector<double> a = {0.4, 0.35, 0.3, 0.28, 0.25, 0.22, 0.2, 0.25, 0.15};
    std::vector<double> c;
    // Every c is its a plus 0.6, so the uncorrected c - a is equal on all channels.
    for (double x : a) c.push_back(x + 0.6);
    d.records.push_back(record(0, a, c));
    d.do_temp = d.do_saln = d.do_water = d.do_scat = true;
    d.scat_method = 2;
    // Equal factory and water temperatures let each blank enter unchanged; only the 12 - 19.4
    // difference is scaled by psiT.
    d.factory_temp = d.water_temp = 19.4;
    d.const_temp = 12.0;
    d.const_saln = 34.0;
    for (int k = 0; k < 9; ++k) {
        // The blanks grow with k, so channel 0 gets no blank term.
        d.water_a.push_back(0.001 * k);
        d.water_c.push_back(0.002 * k);
    }
    const double a_expected[] = {0.2281319714167778,  0.1771479878061159,   0.12654330335162645,
                                 0.10727917539027876, 0.07582904742893104,  0.045015929922384096,
                                 0.021726956766522976, 0.07199297315586109, 0.0};
    const double c_expected[] = {0.99938, 0.9471499999999999, 0.8956939999999999, 0.87514, 0.8423999999999999,
                                 0.810604, 0.7863760000000001, 0.835396, 0.762464};
    const hyp_data got = d.correct_one_line(0);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(got.a[i], a_expected[i], 1e-12) << "a channel " << i;
        EXPECT_NEAR(got.c[i], c_expected[i], 1e-12) << "c channel " << i;
    }
}

TEST(Scattering, PercentageOfBRemovesAFractionOfB) {
    // The lone 715 nm channel is its own reference; with no other switch on, a' = a and c' = c.
    HYP_Data d = testing::data_set_with({715.0});
    d.records.push_back(record(0, {0.5}, {1.5}));
    d.do_scat = true;
    d.scat_method = 3;
    // b = 1.5 - 0.5 = 1; 14 % of it is taken from a.
    EXPECT_DOUBLE_EQ(d.correct_one_line(0).a[0], 0.36);
    EXPECT_DOUBLE_EQ(d.corrected_series(0, true)[0], 0.36);
}

TEST(Scattering, BaselineLeavesZeroAtTheReference) {
    HYP_Data d = testing::data_set_with({412.0, 555.0, 700.0, 716.0});
    // A fixed seed keeps the 50 random records the same on every run.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> value(-0.2, 3.0);
    for (int i = 0; i < 50; ++i)
        d.records.push_back(record(i, {value(random), value(random), value(random), value(random)},
                                   {value(random), value(random), value(random), value(random)}));
    switch_everything_on(d, 1);
    // switch_everything_on fills three blanks; the fourth channel needs its own.
    d.water_a.push_back(0.04);
    d.water_c.push_back(0.045);
    // Exactly zero, not near: here the baseline subtracts channel 3's corrected value from itself.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(d.correct_one_line(i).a[3], 0.0) << "record " << i;
    for (double x : d.corrected_series(3, true)) EXPECT_EQ(x, 0.0);
}

TEST(Scattering, NegativeReferenceIsSkippedWhenAsked) {
    HYP_Data d = three_channels();
    d.records[0].a[2] = -0.05;  // the reference channel reads below zero
    d.do_scat = true;
    d.scat_method = 1;
    // With skipping asked, a negative reference leaves every a as loaded; no other correction is
    // on, so a' = a.
    d.scat_skip_negative = true;
    EXPECT_EQ(d.correct_one_line(0).a, d.records[0].a);
    EXPECT_EQ(d.corrected_series(0, true)[0], d.records[0].a[0]);
    d.scat_skip_negative = false;
    // Without skipping, the baseline subtracts -0.05: 0.5 + 0.05 = 0.55.
    EXPECT_DOUBLE_EQ(d.correct_one_line(0).a[0], 0.5 + 0.05);
}

TEST(Water, BlankAtTheFactoryTemperatureIsTakenAsItIs) {
    HYP_Data d = three_channels();
    d.do_water = true;
    d.water_a = {0.01, 0.02, 0.03};
    d.water_c = {0.1, 0.2, 0.3};
    // Equal temperatures make psiT (water_temp - factory_temp) zero, so each blank is subtracted
    // as given and the results match exactly.
    d.factory_temp = d.water_temp = 21.0;
    const hyp_data got = d.correct_one_line(0);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got.a[i], d.records[0].a[i] - d.water_a[i]);
        EXPECT_EQ(got.c[i], d.records[0].c[i] - d.water_c[i]);
    }
}

TEST(CorrectedSeries, CtdTemperatureBeforeMergingReadsTheOnboardRows) {
    HYP_Data d = three_channels();
    d.records.push_back(record(2000, {0.5, 0.3, 0.2}, {1.5, 1.0, 0.8}));
    // Before a merge the per-line CTD rows hold the onboard sensor values.
    d.ctd_per_line.rows = {{0, 0, 0, 30.0}, {0, 0, 0, 10.0}};
    d.do_temp = true;
    // correct_one_line refuses this source before a merge (see Refusals), while corrected_series
    // reads the fourth value of each ctd_per_line row as the temperature.
    d.temp_source = 2;
    d.factory_temp = 20.0;
    // Channel 2 is 715 nm, whose a is 0.2 in both records.
    const auto series = d.corrected_series(2, true);
    // 715 nm: psiT 0.00416 x (30 - 20) and x (10 - 20).
    EXPECT_NEAR(series[0], 0.2 - 0.0416, 1e-15);
    EXPECT_NEAR(series[1], 0.2 + 0.0416, 1e-15);
}

// The plots (corrected_series) and the files (correct_one_line) show the same
// numbers, whatever the settings.
TEST(CorrectedSeries, AgreesWithCorrectOneLineToTheLastBit) {
    // Fixed seed: a failing trial number reproduces on every run.
    std::mt19937 random(42);
    std::uniform_real_distribution<double> value(-0.3, 4.0), temp(-2.0, 32.0), saln(0.0, 40.0);
    int compared = 0;
    for (int trial = 0; trial < 300; ++trial) {
        // Odd trials use the nine-channel meter kind; even ones use twelve channels whose
        // wavelengths shift by 0.05 nm x (trial % 7).
        const bool nine = trial % 2 == 1;
        std::vector<double> wl;
        if (nine) {
            wl = {412, 440, 488, 510, 532, 555, 650, 676, 715};
        } else {
            for (int k = 0; k < 12; ++k) wl.push_back(400.0 + 31.7 * k + 0.05 * (trial % 7));
        }
        HYP_Data d = testing::data_set_with(wl, nine ? HYP_Data::flt_kind : HYP_Data::hyp_kind);
        const int records = 1 + trial % 6;
        for (int i = 0; i < records; ++i) {
            hyp_data r{1000.0 * i, {}, {}};
            for (std::size_t k = 0; k < wl.size(); ++k) {
                r.a.push_back(value(random));
                r.c.push_back(value(random));
            }
            d.records.push_back(r);
            // All three per-line temperature sets get a row per record, so any temperature source
            // drawn below has a value for each line.
            d.ctd_per_line.rows.push_back({1000.0 * i, 5.0 * i, saln(random), temp(random)});
            d.onboard_per_line.rows.push_back({0, 0, 0, temp(random)});
            d.onboard_temperatures = true;
            d.fitted_per_line.rows.push_back({0, 0, 0, temp(random)});
        }
        // Marked merged so the CTD sources pass the merge check in both entry points.
        d.ctd_merged = true;
        d.do_temp = random() % 2;
        d.do_saln = random() % 2;
        d.do_water = random() % 2;
        d.do_scat = random() % 4 != 0;
        // Draws 0 to 4, wider than the three methods used above; whatever each value does, both
        // entry points must agree.
        d.scat_method = static_cast<int>(random() % 5);
        d.scat_skip_negative = random() % 2;
        // Only the sources that correct_one_line accepts are drawn: temperature 1 to 4 and
        // salinity 1 or 2.
        d.temp_source = 1 + static_cast<int>(random() % 4);
        d.saln_source = 1 + static_cast<int>(random() % 2);
        d.const_temp = temp(random);
        d.const_saln = saln(random);
        d.factory_temp = temp(random);
        d.water_temp = temp(random);
        for (std::size_t k = 0; k < wl.size(); ++k) {
            d.water_a.push_back(0.1 * value(random));
            d.water_c.push_back(0.1 * value(random));
        }
        // Any channel may become the reference, including one whose c' - a' makes the proportional
        // division yield NaN or infinity.
        d.set_scat_ref(wl[random() % wl.size()]);

        for (int ch = 0; ch < static_cast<int>(wl.size()); ++ch) {
            const auto a_series = d.corrected_series(ch, true);
            const auto c_series = d.corrected_series(ch, false);
            // Each channel's series is computed once and compared with correct_one_line record by
            // record.
            for (int i = 0; i < records; ++i) {
                const hyp_data line = d.correct_one_line(i);
                // Bitwise: a division by a zero reference b gives the same NaN or infinity on both sides.
                EXPECT_EQ(std::bit_cast<std::uint64_t>(a_series[i]), std::bit_cast<std::uint64_t>(line.a[ch]))
                    << "trial " << trial << " record " << i << " a channel " << ch;
                EXPECT_EQ(std::bit_cast<std::uint64_t>(c_series[i]), std::bit_cast<std::uint64_t>(line.c[ch]))
                    << "trial " << trial << " record " << i << " c channel " << ch;
                ++compared;
            }
        }
    }
    // Every six trials pair 108 + 108 values, 10,800 over the 300 trials; the floor catches loops
    // that silently run short.
    EXPECT_GT(compared, 5000);
}

}  // namespace
}  // namespace brinmar
