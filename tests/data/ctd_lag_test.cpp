#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <random>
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
    for (double t = 100000; t < 1000000; t += 500) d.ctd_file.rows.push_back({t, 0, 30, water_temperature(t)});
    lag_settings settings;
    settings.max_lag_ms = 10000;
    EXPECT_NEAR(d.estimate_ctd_lag(HYP_Data::lag_source_onboard, 0, settings).lag_ms, 3000.0, 250.0);
    EXPECT_THROW(d.estimate_ctd_lag(HYP_Data::lag_source_a, 1, settings), failure);
}

}  // namespace
}  // namespace brinmar
