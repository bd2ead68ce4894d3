#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data_set_fixtures.h"
#include "writer_fixtures.h"

namespace brinmar {
namespace {

using testing::file_text;
using testing::lines_of;

using ParticulateWriter = testing::writer_test;

// An underway system, 6000 s, one record a second at i + 0.5 s. The intake
// runs through the filter from 600 s to 1200 s and from 3600 s to 4200 s;
// after each switch the tubes turn over in 20 s (the share of filtered
// water ramps), so the records of the ramps are neither kind of water. The
// dissolved part drifts linearly in time (interpolation between two
// filtered periods is exact, holding it beyond them is not); from 1800 s the
// particles fall gradually by 60 % over 400 s, stay low and come back by
// 3000 s. Five a channels 3.3 nm apart near 660 nm, the c channels 0.6 nm
// below them, as in our continuous-spectrum device file; cp is steep enough
// that pairing c with a by channel would be off by about 7e-4 1/m.
const std::vector<double> a_nm = {650.0, 653.3, 656.6, 659.9, 663.2};

double seconds_of(std::size_t i) { return static_cast<double>(i) + 0.5; }
double ramp(double t, double from, double seconds) { return std::clamp((t - from) / seconds, 0.0, 1.0); }
double filtered_share(double t) {
    return ramp(t, 600, 20) - ramp(t, 1200, 20) + ramp(t, 3600, 20) - ramp(t, 4200, 20);
}
double particles(double t) { return 1.0 - 0.6 * (ramp(t, 1800, 400) - ramp(t, 2600, 400)); }
double ag(double nm, double t) { return 0.05 * std::exp(-0.014 * (nm - 440.0)) + 2e-6 * t; }
double cg(double nm, double t) { return ag(nm, t) + 0.01; }
double ap(double nm, double t) { return 0.1 * (550.0 / nm) * (1.0 + 0.2 * std::sin(t / 700.0)) * particles(t); }
double cp(double nm, double t) {
    return 0.5 * std::pow(550.0 / nm, 2.0) * (1.0 + 0.1 * std::sin(t / 900.0)) * particles(t);
}

HYP_Data underway() {
    HYP_Data d = testing::data_set_with(a_nm);
    d.c_wl.clear();
    for (const double nm : a_nm) d.c_wl.push_back(nm - 0.6);
    d.data_file = "underway.dat";
    for (std::size_t i = 0; i < 6000; ++i) {
        const double t = seconds_of(i), total = 1.0 - filtered_share(t);
        std::vector<double> a, c;
        for (const double nm : a_nm) {
            a.push_back(ag(nm, t) + total * ap(nm, t));
            c.push_back(cg(nm - 0.6, t) + total * cp(nm - 0.6, t));
        }
        d.records.push_back(testing::record(1000.0 * t, a, c));
    }
    return d;
}

// The data rows of a particulate file by their time in seconds: ap, cp, ag,
// cg (five each), then span_flag if there is one.
std::map<double, std::vector<double>> rows_of(const std::vector<std::string>& lines, std::size_t first_row) {
    std::map<double, std::vector<double>> rows;
    for (std::size_t l = first_row; l < lines.size(); ++l) {
        std::vector<double> values;
        const char* p = lines[l].c_str();
        for (char* end = nullptr;; p = end) {
            const double x = std::strtod(p, &end);
            if (end == p) break;
            values.push_back(x);
        }
        rows[values.front() / 1000.0] = std::vector<double>(values.begin() + 1, values.end());
    }
    return rows;
}

TEST_F(ParticulateWriter, WritesTheTruthBetweenPeriodsAndMarksOrLeavesOutTheRest) {
    HYP_Data d = underway();
    const particulate_counts counts = d.write_particulate(path("marked.dat"));
    const std::vector<std::string> lines = lines_of(file_text(path("marked.dat")));
    ASSERT_GT(lines.size(), 11u);
    // The periods begin about halfway down the 20 s ramp and end about 10 s
    // after the switch back (the level lies halfway between the whole
    // series' 5th and 95th percentiles, and the second period's step is
    // smaller, cp lower at 3600 s); the gradual drop is no period.
    EXPECT_EQ(lines[3], "Filtered periods (records from 0): 610-1209 3608-4211");
    EXPECT_EQ(lines[4], "Stable middle: 50 % of each period");
    EXPECT_EQ(lines[5], "Filtered periods found from the step in c at 659.3 nm (the c channel nearest 660 nm): at least "
                        "0.05 1/m deep, at least 120 s long, 75 % of the step within 60 s at both ends");
    // 30 records either side of each period: 580.5 to 609.5 s, 1210.5 to
    // 1239.5 s, 3578.5 to 3607.5 s, 4212.5 to 4241.5 s.
    EXPECT_EQ(lines[6], "Flushing: total water within 30 s of a filtered period left out (120 records)");
    // Before the first reference (the median time of the middle half,
    // 760.5-1059.5 s: 910 s) and after the last (3759.5-4060.5 s: 3910 s);
    // the records of the periods and their flushing are not among them:
    // 0.5-579.5 s and 4242.5-5999.5 s, 580 + 1758.
    EXPECT_EQ(lines[7], "Outside the filtered periods (before the first, after the last; dissolved part held at the "
                        "nearest period's): span_flag 3, between periods 1 (2338 records)");
    EXPECT_EQ(lines[8], "c interpolated linearly to the a wavelengths");
    EXPECT_TRUE(lines[9].starts_with("Time(ms)\tap650\tap653.3\t")) << lines[9];
    EXPECT_TRUE(lines[9].ends_with("\tcp663.2\tag650\tag653.3\tag656.6\tag659.9\tag663.2\tcg650\tcg653.3\tcg656.6\tcg659.9\tcg663.2\tspan_flag\t")) << lines[9];
    EXPECT_EQ(counts.periods, 2u);
    EXPECT_EQ(counts.flushing, 120u);
    EXPECT_EQ(counts.outside, 2338u);
    EXPECT_EQ(counts.written, 6000u - 600u - 604u - 120u);

    const auto rows = rows_of(lines, 10);
    EXPECT_EQ(rows.size(), counts.written);
    double worst_between = 0, worst_outside = 0;
    for (const auto& [t, values] : rows) {
        ASSERT_EQ(values.size(), 21u) << t;
        double worst = 0;
        for (std::size_t k = 0; k < 5; ++k) {
            worst = std::max(worst, std::abs(values[k] - ap(a_nm[k], t)));
            worst = std::max(worst, std::abs(values[5 + k] - cp(a_nm[k], t)));
        }
        const bool outside = t < 910.0 || t > 3910.0;
        EXPECT_EQ(values[20], outside ? 3.0 : 1.0) << t;
        (outside ? worst_outside : worst_between) = std::max(outside ? worst_outside : worst_between, worst);
    }
    EXPECT_LT(worst_between, 1e-4);
    // What the mark is for: held, the dissolved part is off by the drift.
    EXPECT_GT(worst_outside, 1e-3);

    // What becomes of a record, by its time in seconds.
    enum fate { written_between, written_outside, left_out };
    const struct {
        const char* name;
        double t;
        fate marked, inside;
    } cases[] = {
        {"before the first period", 300.5, written_outside, left_out},
        {"total water just before a switch", 595.5, left_out, left_out},
        {"the tubes turning over into the filter", 605.5, left_out, left_out},
        {"filtered", 900.5, left_out, left_out},
        {"the tubes turning over out of the filter", 1215.5, left_out, left_out},
        {"total water flushing", 1239.5, left_out, left_out},
        {"total water after the flush", 1240.5, written_between, written_between},
        {"the gradual drop", 2400.5, written_between, written_between},
        {"turning over into the last period", 3605.5, left_out, left_out},
        {"flushing after the last period", 4230.5, left_out, left_out},
        {"after the last period", 4300.5, written_outside, left_out},
        {"the last record", 5999.5, written_outside, left_out},
    };
    d.switching.span = particulate_span::inside;
    const particulate_counts inside_counts = d.write_particulate(path("inside.dat"));
    const std::vector<std::string> inside_lines = lines_of(file_text(path("inside.dat")));
    ASSERT_GT(inside_lines.size(), 10u);
    EXPECT_EQ(inside_lines[7], "Outside the filtered periods (before the first, after the last; dissolved part held at "
                               "the nearest period's): left out (2338 records)");
    EXPECT_TRUE(inside_lines[9].ends_with("\tcg663.2\t")) << inside_lines[9];
    EXPECT_EQ(inside_counts.written, counts.written - 2338u);
    const auto inside_rows = rows_of(inside_lines, 10);
    for (const auto& c : cases) {
        const auto row = rows.find(c.t);
        EXPECT_EQ(row == rows.end(), c.marked == left_out) << c.name;
        if (row != rows.end()) {
            EXPECT_EQ(row->second[20], c.marked == written_outside ? 3.0 : 1.0) << c.name;
        }
        EXPECT_EQ(inside_rows.count(c.t) == 0, c.inside == left_out) << c.name;
    }
    for (const auto& [t, values] : inside_rows) {
        ASSERT_EQ(values.size(), 20u) << t;
        EXPECT_EQ(values, std::vector<double>(rows.at(t).begin(), rows.at(t).end() - 1)) << t;
    }
}

// The settings the writer was given are the ones its header states.
TEST_F(ParticulateWriter, HeaderStatesTheSettingsApplied) {
    HYP_Data d = underway();
    d.switching_from_steps.min_step = 0.1;
    d.switching_from_steps.min_duration_ms = 90000.0;
    d.switching_from_steps.max_edge_ms = 45000.0;
    d.switching.flush_ms = 0.0;
    d.switching.trim = 0.1;
    const particulate_counts counts = d.write_particulate(path("p.dat"));
    EXPECT_EQ(counts.flushing, 0u);
    const std::vector<std::string> lines = lines_of(file_text(path("p.dat")));
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[4], "Stable middle: 80 % of each period");
    EXPECT_EQ(lines[5], "Filtered periods found from the step in c at 659.3 nm (the c channel nearest 660 nm): at least "
                        "0.1 1/m deep, at least 90 s long, 75 % of the step within 45 s at both ends");
    EXPECT_EQ(lines[6], "Flushing: total water within 0 s of a filtered period left out (0 records)");

    d.switching_by_schedule = true;
    d.valve_schedule = {{600000.0, 1200000.0}, {3600000.0, 4200000.0}};
    d.write_particulate(path("scheduled.dat"));
    const std::vector<std::string> scheduled = lines_of(file_text(path("scheduled.dat")));
    ASSERT_GT(scheduled.size(), 8u);
    EXPECT_EQ(scheduled[3], "Filtered periods (records from 0): 600-1199 3600-4199");
    EXPECT_EQ(scheduled[5], "Filtered periods from a valve schedule");
}

}  // namespace
}  // namespace brinmar
