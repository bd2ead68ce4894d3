#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

namespace brinmar::ui {

// Ticks of an axis whose values are milliseconds, labelled as a clock
// ("14:05:30") instead of numbers.
struct clock_ticks {
    // The axis value that reads 00:00:00: the meter's time at local midnight
    // before the first record, or at the first record for elapsed time.
    double zero_ms = 0;
    // true: a time of day, hours wrap at 24. false: time elapsed since
    // zero_ms, hours count on (and values before it carry a minus sign).
    bool time_of_day = true;

    friend bool operator==(const clock_ticks&, const clock_ticks&) = default;
};

// Steps between clock ticks: whole seconds, minutes and hours a reader
// counts in, in milliseconds.
inline constexpr double clock_tick_steps_ms[] = {
    1e3, 2e3, 5e3, 10e3, 15e3, 30e3,                       // seconds
    60e3, 120e3, 300e3, 600e3, 900e3, 1800e3,              // minutes
    3600e3, 7200e3, 10800e3, 21600e3, 43200e3, 86400e3,    // hours
};

// The smallest step of clock_tick_steps_ms that puts at most `most_ticks`
// ticks on `span_ms`; the largest step when none does.
inline double clock_tick_step_ms(double span_ms, int most_ticks) {
    for (double step : clock_tick_steps_ms)
        if (span_ms / step <= most_ticks) return step;
    return *std::prev(std::end(clock_tick_steps_ms));
}

// The label of axis value `value_ms`: "hh:mm:ss", counted in whole seconds
// (the nearest) from ticks.zero_ms.
inline std::string clock_tick_text(double value_ms, const clock_ticks& ticks) {
    double seconds = std::round((value_ms - ticks.zero_ms) / 1000.0);
    const char* sign = "";
    if (ticks.time_of_day) {
        seconds = std::fmod(seconds, 86400.0);
        if (seconds < 0) seconds += 86400.0;
    } else if (seconds < 0) {
        sign = "-";
        seconds = -seconds;
    }
    const auto whole = static_cast<long long>(seconds);
    char text[40];
    std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld", sign, whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

}  // namespace brinmar::ui
