#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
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
    const std::vector<filtered_period> periods = periods_from_steps(s.t, c0, 0.05, 60000);
    // 0-599 s, 3600-4199 s, 7200-7799 s, 10200-10799 s.
    EXPECT_EQ(periods, (std::vector<filtered_period>{{0, 599}, {3600, 4199}, {7200, 7799}, {10200, 10799}}));
    // A series without a step holds no filtered period.
    EXPECT_TRUE(periods_from_steps(s.t, std::vector<double>(s.t.size(), 0.5), 0.05, 60000).empty());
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

}  // namespace
}  // namespace brinmar
