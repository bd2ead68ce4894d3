#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "data/filtered_switching.h"
#include "instrument/failure.h"

namespace brinmar {
namespace {

// Three hours of records, one a second, five channels. The dissolved part
// drifts linearly in time; the particulate part is a known spectrum that
// changes slowly. The intake runs through the filter for ten minutes at the
// start of every hour and for the last ten minutes.
struct stream {
    std::vector<double> t;
    std::vector<std::vector<double>> a, c;  // [record][channel]
    std::vector<std::vector<double>> ap, cp;
    std::vector<bool> filtered;
};

stream underway() {
    stream s;
    for (int i = 0; i < 3 * 3600; ++i) {
        const double t = 1000.0 * i;
        const double minute = i / 60.0;
        const bool filtered = std::fmod(minute, 60.0) < 10.0 || minute >= 170.0;
        std::vector<double> a, c, ap, cp;
        for (int k = 0; k < 5; ++k) {
            const double ag = 0.3 * std::exp(-0.3 * k) + 0.00001 * i;  // drifting CDOM
            const double cg = ag + 0.01;
            const double a_p = 0.05 + 0.02 * k + 0.01 * std::sin(i / 900.0);
            const double c_p = 0.6 + 0.05 * k + 0.03 * std::sin(i / 700.0);
            ap.push_back(a_p);
            cp.push_back(c_p);
            a.push_back(ag + (filtered ? 0.0 : a_p));
            c.push_back(cg + (filtered ? 0.0 : c_p));
        }
        s.t.push_back(t);
        s.a.push_back(a);
        s.c.push_back(c);
        s.ap.push_back(ap);
        s.cp.push_back(cp);
        s.filtered.push_back(filtered);
    }
    return s;
}

double value_of(const void* context, std::size_t record, std::size_t channel, bool is_a) {
    const auto& s = *static_cast<const stream*>(context);
    return (is_a ? s.a : s.c)[record][channel];
}

TEST(FilteredSwitching, FindsThePeriodsFromTheStepInC) {
    const stream s = underway();
    std::vector<double> c0;
    for (const auto& c : s.c) c0.push_back(c[0]);
    const switching_detection detection{660.0, 0.05, 60000.0};
    const std::vector<filtered_period> periods = periods_from_steps(s.t, c0, detection);
    // 0-599 s, 3600-4199 s, 7200-7799 s, 10200-10799 s.
    EXPECT_EQ(periods, (std::vector<filtered_period>{{0, 599}, {3600, 4199}, {7200, 7799}, {10200, 10799}}));
    // A series without a step holds no filtered period.
    EXPECT_TRUE(periods_from_steps(s.t, std::vector<double>(s.t.size(), 0.5), detection).empty());
}

TEST(FilteredSwitching, ScheduleGivesTheRecordsInsideEachInterval) {
    const std::vector<double> t = {0, 1000, 2000, 3000, 4000, 5000};
    const std::vector<std::pair<double, double>> schedule = {{500, 2000}, {2500, 2900}, {4000, 9000}};
    EXPECT_EQ(periods_from_schedule(t, schedule), (std::vector<filtered_period>{{1, 2}, {4, 5}}));
}

TEST(FilteredSwitching, GivesBackTheParticulateSpectrum) {
    const stream s = underway();
    const std::vector<std::pair<double, double>> schedule = {
        {0, 599000}, {3600000, 4199000}, {7200000, 7799000}, {10200000, 10799000}};
    const auto references =
        filtered_references(s.t, 5, &s, value_of, periods_from_schedule(s.t, schedule), switching_settings{});
    ASSERT_EQ(references.size(), 4u);
    std::vector<double> ag, cg;
    double worst = 0;
    for (std::size_t i = 0; i < s.t.size(); ++i) {
        if (s.filtered[i]) continue;
        dissolved_at(references, s.t[i], ag, cg);
        for (std::size_t k = 0; k < 5; ++k) {
            worst = std::max(worst, std::abs(s.a[i][k] - ag[k] - s.ap[i][k]));
            worst = std::max(worst, std::abs(s.c[i][k] - cg[k] - s.cp[i][k]));
        }
    }
    EXPECT_LT(worst, 1e-4);
    EXPECT_THROW(dissolved_at({}, 0.0, ag, cg), failure);
}

// One channel of c, one record a second at i + 0.5 s (so that no record
// lies exactly on the level), 3000 s: total water 0.5 1/m, filtered water
// 0.02, so the level lies at 0.26 (halfway between the 5th and 95th
// percentiles).
struct step_case {
    const char* name;
    double (*c_at)(double seconds);
    double max_edge_ms;
    std::vector<filtered_period> expected;
};

double ramp(double t, double from, double seconds) { return std::clamp((t - from) / seconds, 0.0, 1.0); }

TEST(FilteredSwitching, TakesOnlyASharpStepAtBothEndsForAPeriod) {
    const step_case cases[] = {
        // Filtered from 1000 s to 1600 s: records 1000 (1000.5 s) to 1599.
        {"sharp switching", [](double t) { return t >= 1000 && t < 1600 ? 0.02 : 0.5; }, 60000.0, {{1000, 1599}}},
        // The tubes turning over in 20 s: c passes the level halfway, 10 s
        // after each switch, so records 1010 (1010.5 s) to 1609.
        {"switching through a 20 s flush",
         [](double t) {
             const double f = ramp(t, 1000, 20) - ramp(t, 1600, 20);  // share of filtered water
             return 0.02 + (1.0 - f) * 0.48;
         },
         60000.0, {{1010, 1609}}},
        // cp falls by 60 % over 400 s from 1000 s, stays 600 s and comes
        // back over 400 s: below the level (r > 0.5, the 5th percentile
        // being the low 0.212) from 1200 s to 2200 s, 1000 s long, but
        // within a minute of 1200 s c moves 0.043 1/m of its 0.15 depth.
        {"a gradual drop of 60 % of cp over 400 s",
         [](double t) { return 0.02 + 0.48 * (1.0 - 0.6 * (ramp(t, 1000, 400) - ramp(t, 2000, 400))); }, 60000.0,
         {}},
        // The same with no bound on the step's time: the run below the
        // level is taken, as every run was before the check.
        {"the gradual drop, any step counting as sharp",
         [](double t) { return 0.02 + 0.48 * (1.0 - 0.6 * (ramp(t, 1000, 400) - ramp(t, 2000, 400))); }, 1e12,
         {{1200, 2199}}},
        // Sharp into the filter, back over 400 s: one sharp step is not enough.
        {"sharp in, gradual out", [](double t) { return t < 1000 ? 0.5 : 0.02 + 0.48 * ramp(t, 1600, 400); },
         60000.0, {}},
        // A series that begins filtering has only the step at its end to judge.
        {"a period that begins the series", [](double t) { return t < 600 ? 0.02 : 0.5; }, 60000.0, {{0, 599}}},
    };
    for (const step_case& k : cases) {
        std::vector<double> t, c;
        for (int i = 0; i < 3000; ++i) {
            t.push_back(1000.0 * i + 500.0);
            c.push_back(k.c_at(i + 0.5));
        }
        switching_detection detection;
        detection.max_edge_ms = k.max_edge_ms;
        EXPECT_EQ(periods_from_steps(t, c, detection), k.expected) << k.name;
    }
}

}  // namespace
}  // namespace brinmar
