#include "ui/clock_ticks.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

namespace brinmar {
namespace {

TEST(clock_ticks, label_the_time_of_day_or_the_time_elapsed) {
    // A clock whose midnight is at axis value -50 709 000 ms: value 0 reads
    // 14:05:09 (50 709 s after midnight).
    const ui::clock_ticks day{-50709000.0, true};
    const ui::clock_ticks elapsed{1000.0, false};
    struct case_ {
        const char* name;
        double value_ms;
        ui::clock_ticks ticks;
        const char* text;
    };
    const case_ cases[] = {
        {"the start", 0.0, day, "14:05:09"},
        {"twenty seconds on", 20000.0, day, "14:05:29"},
        {"half a second rounds up", 20500.0, day, "14:05:30"},
        {"past midnight wraps", 35752000.0, day, "00:01:01"},  // next midnight at 35 691 000, + 61 s
        {"before midnight", -50709000.0 - 1000.0, day, "23:59:59"},
        {"elapsed zero", 1000.0, elapsed, "00:00:00"},
        {"elapsed past a day counts on", 1000.0 + 90061000.0, elapsed, "25:01:01"},
        {"before the first record", 0.0, elapsed, "-00:00:01"},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::clock_tick_text(c.value_ms, c.ticks), c.text) << c.name;
}

TEST(clock_ticks, steps_are_whole_seconds_minutes_or_hours) {
    struct case_ {
        double span_ms;
        int most;
        double step_ms;
    };
    const case_ cases[] = {
        {20000.0, 5, 5000.0},          // 20 s in at most 5 ticks: every 5 s
        {20000.0, 25, 1000.0},         // plenty of room: every second
        {3600000.0, 5, 900000.0},      // an hour: every 15 min
        {86400000.0, 5, 21600000.0},   // a day: every 6 h
        {1e12, 5, 86400000.0},         // beyond every step: the largest
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::clock_tick_step_ms(c.span_ms, c.most), c.step_ms) << c.span_ms << " ms, " << c.most << " ticks";
}

}  // namespace
}  // namespace brinmar
