#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data/residual_temperature.h"
#include "data_set_fixtures.h"
#include "writer_fixtures.h"
#include "instrument/failure.h"

namespace brinmar {
namespace {

// A synthetic spectrum of known truth on the continuous-spectrum meter's
// 83 channels (400.6 nm on, 4.3 nm apart, up to 753.2 nm):
//   particulate a: a decaying shape that reaches zero at 705 nm and stays 0;
//   particulate b: 0.8 (550/λ)^0.7;
//   water's temperature coefficient ψ: 0.0002 plus a band 0.003 high at 742 nm;
//   measured a = a_p + ψ ΔT + e b_p (e the share of b the tube misses),
//   measured c = a_p + b_p + ψ ΔT.
struct synthetic {
    std::vector<double> wl, a_p, b_p, psi, a, c;
};

synthetic spectrum(double delta_t, double missed_share) {
    synthetic s;
    for (int k = 0; k < 83; ++k) {
        const double wl = 400.6 + 4.3 * k;
        const double a_p = wl < 705.0 ? 0.4 * (std::exp(-0.014 * (wl - 400.0)) - std::exp(-0.014 * 305.0)) : 0.0;
        const double b_p = 0.8 * std::pow(550.0 / wl, 0.7);
        const double psi = 0.0002 + 0.003 * std::exp(-std::pow((wl - 742.0) / 12.0, 2));
        s.wl.push_back(wl);
        s.a_p.push_back(a_p);
        s.b_p.push_back(b_p);
        s.psi.push_back(psi);
        s.a.push_back(a_p + psi * delta_t + missed_share * b_p);
        s.c.push_back(a_p + b_p + psi * delta_t);
    }
    return s;
}

TEST(ResidualTemperature, RecoversAKnownDifferenceAndTheParticulateSpectrum) {
    struct {
        const char* name;
        double delta_t, missed_share;
    } cases[] = {
        {"warm sample, biological scattering", 0.37, 0.14},
        {"cold sample, sediment scattering", -1.25, 0.18},
        {"no residual difference", 0.0, 0.10},
        {"near the first bracket's edge", 2.9, 0.05},
        // Beyond the first bracket of ±3 C: it widens on the side of the minimum.
        {"4 C warmer, as a 12 C CTD against a 16 C blank", 4.0, 0.14},
        {"5 C colder", -5.0, 0.14},
        {"10 C warmer", 10.0, 0.18},
        {"10 C colder", -10.0, 0.10},
        {"7.3 C colder", -7.3, 0.05},
    };
    const residual_settings settings;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        synthetic s = spectrum(c.delta_t, c.missed_share);
        const residual_channels channels = residual_channels_for(s.wl, settings);
        const double fitted = fit_residual_temperature(s.a, s.c, s.psi, channels, settings);
        EXPECT_NEAR(fitted, c.delta_t, 0.005);
        apply_residual_correction(s.a, s.c, s.psi, s.psi, channels, fitted);
        for (std::size_t k = 0; k < s.wl.size(); ++k) {
            EXPECT_NEAR(s.a[k], s.a_p[k], 1e-4) << s.wl[k] << " nm";
            EXPECT_NEAR(s.c[k], s.a_p[k] + s.b_p[k], 1e-4) << s.wl[k] << " nm";
        }
    }
}

TEST(ResidualTemperature, ChoosesTheWindowAndTheReferenceOfThePaper) {
    const std::vector<double> wl = {700.0, 709.9, 710.0, 728.0, 732.0, 750.0, 750.1};
    const residual_channels channels = residual_channels_for(wl, residual_settings{});
    EXPECT_EQ(channels.fit, (std::vector<std::size_t>{2, 3, 4, 5}));
    EXPECT_EQ(channels.reference, 3u);  // 728 and 732 are both 2 nm from 730: the lower index
}

TEST(ResidualTemperature, Refusals) {
    const struct {
        const char* name;
        std::vector<double> wavelengths;
        const char* message;
    } cases[] = {
        {"no channel in the window", {412.0, 555.0, 676.0},
         "The residual temperature correction needs at least two channels between 710 and 750 nm; this data set has 0."},
        // The nine-channel meter: 715 nm alone is the reference too, and every
        // difference flattens it alike.
        {"the nine-channel meter", {412.0, 440.0, 488.0, 510.0, 532.0, 555.0, 650.0, 676.0, 715.0},
         "The residual temperature correction needs at least two channels between 710 and 750 nm; this data set has 1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            residual_channels_for(c.wavelengths, residual_settings{});
            ADD_FAILURE() << "accepted";
        } catch (const failure& f) {
            EXPECT_STREQ(f.what(), c.message);
        }
    }
    const std::vector<double> two = {720.0, 740.0};
    residual_settings empty_bracket;
    empty_bracket.search_low = empty_bracket.search_high = 1.0;
    EXPECT_THROW(residual_channels_for(two, empty_bracket), failure);
    residual_settings beyond_limit;
    beyond_limit.limit = 2.0;  // the first bracket is ±3
    EXPECT_THROW(residual_channels_for(two, beyond_limit), failure);
}

// The nine-channel data set refuses the correction rather than writing
// values it could not correct under a header that names it.
TEST(ResidualTemperature, NineChannelDataSetIsRefusedNotWrittenAsCorrected) {
    HYP_Data d = testing::data_set_with({412.0, 440.0, 488.0, 510.0, 532.0, 555.0, 650.0, 676.0, 715.0},
                                        HYP_Data::flt_kind);
    d.records.push_back(testing::record(0, std::vector<double>(9, 0.3), std::vector<double>(9, 1.0)));
    d.do_residual = true;
    EXPECT_THROW(d.correct_one_line(0), failure);
    EXPECT_THROW(d.residual_temperatures(), failure);
}

TEST(ResidualTemperature, SameSpectrumSameDifferenceAndNoneBeyondTheLimit) {
    const synthetic s = spectrum(0.8, 0.14);
    residual_settings narrow;
    narrow.search_low = -0.5;
    narrow.search_high = 0.5;
    narrow.limit = 0.5;
    const residual_channels channels = residual_channels_for(s.wl, narrow);
    EXPECT_TRUE(std::isnan(fit_residual_temperature(s.a, s.c, s.psi, channels, narrow)));  // 0.8 lies beyond
    EXPECT_LT(residual_cost(s.a, s.c, s.psi, channels, 0.8), 1e-12);
    narrow.limit = 1.0;  // the bracket widens to take it in
    EXPECT_NEAR(fit_residual_temperature(s.a, s.c, s.psi, channels, narrow), 0.8, 0.005);
    const double first = fit_residual_temperature(s.a, s.c, s.psi, channels, residual_settings{});
    EXPECT_EQ(first, fit_residual_temperature(s.a, s.c, s.psi, channels, residual_settings{}));
    // Beyond the default limit of 15 C either way.
    for (const double beyond : {16.0, -16.0}) {
        const synthetic far = spectrum(beyond, 0.14);
        EXPECT_TRUE(std::isnan(fit_residual_temperature(far.a, far.c, far.psi, channels, residual_settings{})))
            << beyond;
    }
}

// A record the fit cannot correct is written as not-a-number, counted, and
// named in the processed header; the others are corrected.
class ResidualFailures : public testing::writer_test {};

using testing::warning_recorder;

TEST_F(ResidualFailures, AreNeverWrittenAsCorrectedAndAreCountedInTheHeader) {
    const synthetic good = spectrum(0.8, 0.14), far = spectrum(16.0, 0.14);
    HYP_Data d = testing::data_set_with(good.wl);
    for (std::size_t k = 0; k < good.wl.size(); ++k) d.tsc_a[k].temp_coef_a = d.tsc_c[k].temp_coef_c = good.psi[k];
    d.records.push_back({0.0, good.a, good.c});
    d.records.push_back({1000.0, far.a, far.c});
    d.records.push_back({2000.0, good.a, good.c});
    d.do_residual = true;
    std::vector<std::string> warnings;
    d.helper = std::make_unique<warning_recorder>(warnings);

    const hyp_data failed = d.correct_one_line(1);
    for (std::size_t k = 0; k < good.wl.size(); ++k) {
        EXPECT_TRUE(std::isnan(failed.a[k])) << good.wl[k] << " nm";
        EXPECT_TRUE(std::isnan(failed.c[k])) << good.wl[k] << " nm";
    }
    EXPECT_TRUE(std::isnan(d.corrected_series(10, true)[1]));
    EXPECT_NEAR(d.correct_one_line(0).a[10], good.a_p[10], 1e-4);
    EXPECT_EQ(d.residual_failures(), 1u);

    const std::string out = path("processed.dat");
    d.save_processed(out, false, false);
    const std::string text = testing::file_text(out);
    const std::string line =
        "Processing: the residual temperature fit failed on 1 of 3 records; their a, c and dT are written as nan.";
    EXPECT_NE(text.find(line + "\n"), std::string::npos) << text.substr(0, 2000);
    EXPECT_EQ(warnings, std::vector<std::string>{line});
    const std::vector<std::string> lines = testing::lines_of(text);
    const std::string& second = lines[lines.size() - 2];  // time, then every c, a and dT not-a-number
    EXPECT_TRUE(second.starts_with("1000\tnan\t")) << second;
    EXPECT_EQ(second.find_first_of("0123456789", 5), std::string::npos) << second;
}

TEST(ResidualTemperature, UnreadableSpectrumGivesNotANumber) {
    synthetic s = spectrum(0.3, 0.14);
    const residual_channels channels = residual_channels_for(s.wl, residual_settings{});
    s.a[channels.fit[1]] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(fit_residual_temperature(s.a, s.c, s.psi, channels, residual_settings{})));
    s = spectrum(0.3, 0.14);
    s.c[channels.reference] = s.a[channels.reference];  // no scattering at the reference
    EXPECT_TRUE(std::isnan(fit_residual_temperature(s.a, s.c, s.psi, channels, residual_settings{})));
}

// Through the data set, with the program's own coefficient table: the sample
// was measured at 15 degrees C but the temperature correction used 14.6.
TEST(ResidualTemperature, DataSetCorrectsFilesAndPlotsAlikeAndReportsTheDifference) {
    std::vector<double> wl;
    for (int k = 0; k < 83; ++k) wl.push_back(400.6 + 4.3 * k);
    HYP_Data d = testing::data_set_with(wl);
    d.factory_temp = 20.0;
    d.const_temp = 14.6;
    d.do_temp = true;
    d.do_residual = true;
    const synthetic truth = spectrum(0.0, 0.14);
    const double true_delta_t = 0.4;
    for (int i = 0; i < 3; ++i) {
        hyp_data r{1000.0 * i, {}, {}};
        for (std::size_t k = 0; k < wl.size(); ++k) {
            const double psi_a = d.tsc_a[k].temp_coef_a, psi_c = d.tsc_c[k].temp_coef_c;
            // What the meter reads: the particulate signal plus water at 15 degrees.
            r.a.push_back(truth.a[k] + psi_a * (14.6 + true_delta_t - 20.0));
            r.c.push_back(truth.c[k] + psi_c * (14.6 + true_delta_t - 20.0));
        }
        d.records.push_back(r);
    }
    const std::vector<double> delta_t = d.residual_temperatures();
    ASSERT_EQ(delta_t.size(), 3u);
    for (double x : delta_t) EXPECT_NEAR(x, true_delta_t, 0.005);
    const hyp_data got = d.correct_one_line(1);
    const std::deque<double> series = d.corrected_series(20, true);
    for (std::size_t k = 0; k < wl.size(); ++k) {
        EXPECT_NEAR(got.a[k], truth.a_p[k], 1e-4) << wl[k] << " nm";
        EXPECT_NEAR(got.c[k], truth.a_p[k] + truth.b_p[k], 1e-4) << wl[k] << " nm";
    }
    EXPECT_EQ(series[1], got.a[20]);
}

}  // namespace
}  // namespace brinmar
