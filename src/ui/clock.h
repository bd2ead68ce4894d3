#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <ctime>

namespace brinmar::ui {

// The wall clock, injected so that time-outs and schedules are tested by
// advancing a fake instead of sleeping. Whole seconds, as time-outs such as
// "more than 20 seconds" are counted in whole seconds.
class clock {
public:
    virtual ~clock() = default;

    // Seconds since the epoch; elapsed time is the difference of two readings.
    virtual std::time_t now() const = 0;
    // `t` as local broken-down time (the fields of localtime: tm_year since
    // 1900, tm_mon 0-11, tm_mday 1-31, tm_hour 0-23, tm_min, tm_sec,
    // tm_wday 0-6 from Sunday).
    virtual std::tm local_time(std::time_t t) const = 0;
};

}  // namespace brinmar::ui
