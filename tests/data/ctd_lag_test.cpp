#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include <vector>

#include "data/ctd_lag.h"
#include "data/data_set.h"
#include "data_set_fixtures.h"
#include "instrument/failure.h"

namespace brinmar {
namespace {

// A temperature record with structure on many scales: a random walk
// smoothed over 5 s, sampled every 100 ms for an hour.
double water_temperature(double t_ms) {
    static const std::vector<double> walk = [] {
        std::mt19937 random(11);
        std::normal_distribution<double> step(0.0, 0.02);
        std::vector<double> w(40000);
        double x = 12.0;
        for (double& v : w) v = x += step(random);
        std::vector<double> smooth(w.size());
        for (std::size_t i = 0; i < w.size(); ++i) {
            double sum = 0;
            int n = 0;
            for (std::size_t j = i >= 25 ? i - 25 : 0; j < std::min(w.size(), i + 25); ++j, ++n) sum += w[j];
            smooth[i] = sum / n;
        }
        return smooth;
    }();
    const double position = t_ms / 100.0;
    const auto i = static_cast<std::size_t>(position);
    return walk[i] + (walk[i + 1] - walk[i]) * (position - static_cast<double>(i));
}

// The meter's clock runs `lag` behind the CTD's: what the CTD logs at T the
// meter stamps T - lag, so the merge must pair meter time t with CTD time t + lag.
TEST(CtdLag, FindsAKnownLagWithinOneRecord) {
    struct {
        const char* name;
        double lag_ms, meter_interval_ms;
    } cases[] = {
        {"meter behind by 4.25 s, 4 Hz records", 4250.0, 250.0},
        {"meter ahead by 7 s, 4 Hz records", -7000.0, 250.0},
        {"no lag, 1 Hz records", 0.0, 1000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> ctd_t, ctd_temp, meter_t, meter_temp;
        for (double t = 100000; t < 3400000; t += 500) {  // the CTD at 2 Hz
            ctd_t.push_back(t);
            ctd_temp.push_back(water_temperature(t));
        }
        std::mt19937 random(3);
        std::normal_distribution<double> noise(0.0, 0.002);
        for (double t = 200000; t < 3200000; t += c.meter_interval_ms) {
            meter_t.push_back(t);
            meter_temp.push_back(0.98 * water_temperature(t + c.lag_ms) + 0.3 + noise(random));
        }
        lag_settings settings;
        settings.max_lag_ms = 20000;
        const lag_estimate got = estimate_ctd_lag(meter_t, meter_temp, ctd_t, ctd_temp, settings);
        EXPECT_LE(std::abs(got.lag_ms - c.lag_ms), c.meter_interval_ms);
        EXPECT_GT(got.correlation, 0.99);
        EXPECT_EQ(got.lags_ms.size(), got.correlations.size());
        EXPECT_EQ(got.lags_ms.front(), -got.lags_ms.back());
    }
}

// The lag search over a 50-minute cast with the meter `lag_ms` behind the
// CTD, its series following the temperature by `slope`.
struct lag_case_series {
    std::vector<double> ctd_t, ctd_temp, meter_t, meter_x;
};

lag_case_series lagged_series(double lag_ms, double slope) {
    lag_case_series s;
    for (double t = 100000; t < 3400000; t += 500) {
        s.ctd_t.push_back(t);
        s.ctd_temp.push_back(water_temperature(t));
    }
    for (double t = 200000; t < 3200000; t += 250) {
        s.meter_t.push_back(t);
        s.meter_x.push_back(slope * water_temperature(t + lag_ms) + 0.3);
    }
    return s;
}

// Beyond the search's limit, and with the sign of the relation mistaken
// (no lag correlates in the sense chosen), refused, never applied silently.
TEST(CtdLag, TheSignIsChosenAndALagAtTheLimitIsRefused) {
    const double refused = std::numeric_limits<double>::quiet_NaN();
    const std::string at_limit = "lies at the limit of the search (\u00b130000 ms)";
    struct {
        const char* name;
        double lag_ms, slope;
        bool falls;
        double max_lag_ms;
        double expected_ms;  // not-a-number: refused with `refusal`
        std::string refusal;
    } cases[] = {
        {"a channel that falls as the water warms, said so", 5000.0, -0.05, true, 30000, 5000.0, ""},
        {"the meter's temperature rises with the CTD's", 5000.0, 0.98, false, 30000, 5000.0, ""},
        {"beyond the limit: 40 s true, 30 s searched", 40000.0, 0.98, false, 30000, refused, at_limit},
        {"the same lag found once the search reaches it", 40000.0, 0.98, false, 45000, 40000.0, ""},
        // Every correlation of a falling channel is negative over this cast:
        // taken to rise, the least negative one would be "best".
        {"a falling channel taken to rise", 5000.0, -0.05, false, 30000, refused,
         "No CTD lag correlates the meter series with the CTD temperature in the sense chosen (rises: the highest "
         "correlation, -"},
        {"a rising series taken to fall", 5000.0, 0.98, true, 30000, refused,
         "No CTD lag correlates the meter series with the CTD temperature in the sense chosen (falls: the lowest "
         "correlation, 0."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const lag_case_series s = lagged_series(c.lag_ms, c.slope);
        lag_settings settings;
        settings.max_lag_ms = c.max_lag_ms;
        settings.invert = c.falls;
        if (std::isnan(c.expected_ms)) {
            try {
                estimate_ctd_lag(s.meter_t, s.meter_x, s.ctd_t, s.ctd_temp, settings);
                ADD_FAILURE() << "a lag at the limit was given";
            } catch (const failure& f) {
                EXPECT_NE(std::string(f.what()).find(c.refusal), std::string::npos) << f.what();
            }
            continue;
        }
        const lag_estimate got = estimate_ctd_lag(s.meter_t, s.meter_x, s.ctd_t, s.ctd_temp, settings);
        EXPECT_LE(std::abs(got.lag_ms - c.expected_ms), 250.0);
        // The correlation of the series as they are: a falling channel's is
        // negative, and the estimate its lowest.
        EXPECT_GT(c.falls ? -got.correlation : got.correlation, 0.99);
        EXPECT_EQ(got.falls, c.falls);
        for (std::size_t k = 0; k < got.correlations.size(); ++k)
            if (!std::isnan(got.correlations[k])) {
                EXPECT_TRUE(c.falls ? got.correlations[k] >= got.correlation
                                    : got.correlations[k] <= got.correlation)
                    << got.lags_ms[k] << " ms";
            }
        EXPECT_EQ(got.searched_ms, c.max_lag_ms);
        EXPECT_EQ(got.pairs, s.meter_t.size());  // the CTD covers every meter sample shifted by the lag
    }
}

// On a 15 s file a lag of -14.5 s pairs three records, whose correlation
// can be 1.0 by chance: a candidate needs half of the samples paired.
TEST(CtdLag, ACandidateNeedsHalfOfTheSamplesPaired) {
    std::vector<double> meter_t, meter_x, ctd_t, ctd_temp;
    for (int i = 0; i <= 60; ++i) {  // 61 records, 250 ms apart: 0 to 15 s
        meter_t.push_back(250.0 * i);
        meter_x.push_back(water_temperature(300000.0 + 250.0 * i));
    }
    for (int i = 0; i <= 42; ++i) {  // the CTD every 400 ms, 0 to 16.8 s
        ctd_t.push_back(400.0 * i);
        ctd_temp.push_back(water_temperature(300000.0 + 400.0 * i));
    }
    lag_settings settings;
    settings.max_lag_ms = 14500;
    const lag_estimate got = estimate_ctd_lag(meter_t, meter_x, ctd_t, ctd_temp, settings);
    EXPECT_LE(std::abs(got.lag_ms), 250.0);
    EXPECT_EQ(got.pairs, 61u);
    for (std::size_t k = 0; k < got.lags_ms.size(); ++k) {
        // Samples paired at lag L: meter times t with 0 <= t + L <= 16800.
        int paired = 0;
        for (const double t : meter_t) paired += t + got.lags_ms[k] >= 0 && t + got.lags_ms[k] <= 16800;
        if (paired < 31) {
            EXPECT_TRUE(std::isnan(got.correlations[k])) << got.lags_ms[k] << " ms, " << paired << " pairs";
        }
    }
}

TEST(CtdLag, Refusals) {
    const std::vector<double> t = {0, 1000, 2000, 3000}, x = {1, 2, 1, 3};
    const std::vector<double> far = {1e9, 1e9 + 1000, 1e9 + 2000, 1e9 + 3000};
    try {
        estimate_ctd_lag(t, x, far, x, lag_settings{});
        FAIL() << "series without overlap gave a lag";
    } catch (const failure& f) {
        EXPECT_STREQ(f.what(), "The lag search found no lag at which the meter and CTD series overlap and vary.");
    }
    lag_settings negative;
    negative.max_lag_ms = -1;
    EXPECT_THROW(estimate_ctd_lag(t, x, t, x, negative), failure);
    // Each candidate costs a pass: 1e10 ms in steps of 1 s, or 1e300, is no search.
    for (const double too_far : {1e10, 1e300, std::numeric_limits<double>::infinity()}) {
        lag_settings far_settings;
        far_settings.max_lag_ms = too_far;
        EXPECT_THROW(estimate_ctd_lag(t, x, t, x, far_settings), failure) << too_far;
    }
}

TEST(CtdLag, MergeAppliesTheLag) {
    HYP_Data d = testing::data_set_with({715.0});
    for (int i = 0; i < 4; ++i) d.records.push_back(testing::record(1000.0 * i, {0.1}, {0.2}));
    for (int i = 0; i < 10; ++i) d.ctd_file.rows.push_back({500.0 * i, 1.0 * i, 30.0, 10.0 + i});
    d.ctd_lag_ms = 1500.0;
    d.merge_ctd();
    // Record 2 at 2000 ms takes the CTD row at 3500 ms (the 8th), keeping its own time.
    EXPECT_EQ(d.ctd_per_line.rows[2].temp, 17.0);
    EXPECT_EQ(d.ctd_per_line.rows[2].time, 2000.0);
    EXPECT_EQ(d.ctd_per_line.rows[3].temp, 19.0);  // 4500 ms, the last row
    EXPECT_EQ(d.processing_lines(),
              std::vector<std::string>{"Processing: CTD rows merged at the record time plus a lag of 1500 ms."});
}

TEST(CtdLag, DataSetCorrelatesItsOnboardTemperatureWithTheCtd) {
    HYP_Data d = testing::data_set_with({715.0});
    for (int i = 0; i < 2000; ++i) {
        const double t = 200000.0 + 250.0 * i;
        d.records.push_back(testing::record(t, {0.1}, {0.2}));
        d.onboard_per_line.rows.push_back({t, 0.0, 0.0, water_temperature(t + 3000.0)});
    }
    d.onboard_temperatures = true;  // as a file with the meter's temperature column
    for (double t = 100000; t < 1000000; t += 500) d.ctd_file.rows.push_back({t, 0, 30, water_temperature(t)});
    lag_settings settings;
    settings.max_lag_ms = 10000;
    EXPECT_NEAR(d.estimate_ctd_lag(HYP_Data::lag_source_onboard, 0, settings).lag_ms, 3000.0, 250.0);
    EXPECT_THROW(d.estimate_ctd_lag(HYP_Data::lag_source_a, 1, settings), failure);
}

// An estimated lag is written with what it was estimated from, its
// correlation, the points it paired and the span searched; a lag of 0 too.
TEST(CtdLag, TheHeaderSaysTheLagWasEstimatedAndHow) {
    HYP_Data d = testing::data_set_with({715.0});
    for (int i = 0; i < 4; ++i) d.records.push_back(testing::record(1000.0 * i, {0.1}, {0.2}));
    for (int i = 0; i < 10; ++i) d.ctd_file.rows.push_back({500.0 * i, 1.0 * i, 30.0, 10.0 + i});
    lag_estimate estimate;
    estimate.lag_ms = 0.0;
    estimate.correlation = 0.9;
    estimate.pairs = 40;
    estimate.searched_ms = 5000.0;
    d.ctd_lag_estimated = estimate;
    d.ctd_lag_estimated_from = "c715";
    d.ctd_lag_ms = 0.0;
    d.merge_ctd();
    EXPECT_EQ(d.processing_lines(),
              std::vector<std::string>{"Processing: CTD rows merged at the record time plus a lag of 0 ms, estimated by "
                                       "correlating the CTD temperature with c715, taken to rise as the water warms "
                                       "(correlation 0.9000, 40 points, lags searched from -5000 to 5000 ms)."});
    // A falling series: its own, negative, correlation and the sense chosen.
    d.ctd_lag_estimated.correlation = -0.9;
    d.ctd_lag_estimated.falls = true;
    EXPECT_EQ(d.processing_lines(),
              std::vector<std::string>{"Processing: CTD rows merged at the record time plus a lag of 0 ms, estimated by "
                                       "correlating the CTD temperature with c715, taken to fall as the water warms "
                                       "(correlation -0.9000, 40 points, lags searched from -5000 to 5000 ms)."});
    // A lag typed after the estimate is no estimate.
    d.ctd_lag_ms = 1500.0;
    d.merge_ctd();
    EXPECT_EQ(d.processing_lines(),
              std::vector<std::string>{"Processing: CTD rows merged at the record time plus a lag of 1500 ms."});
}

}  // namespace
}  // namespace brinmar
