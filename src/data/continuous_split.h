#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <string>

#include "data/meter_clock_start.h"

namespace brinmar {

// How a continuous file is cut while an underway system logs for a whole
// cruise: the community works with hourly or daily files. Each part is a
// whole file, with the header an uncut file has.
enum class continuous_split { never, hourly, daily };

// The length of one part's period; 0 for never.
std::int64_t split_period_seconds(continuous_split split);

// The UTC start (seconds since 1970) of the period that holds the record the
// meter stamped `record_meter_ms`, placed on the calendar by `start`. The
// period is the record's own, whatever the clock of the computer or its time
// zone says; a period begins on the hour (hourly) or at midnight UTC (daily).
// Not for never.
std::int64_t split_period_start(continuous_split split, const meter_clock_start& start, double record_meter_ms);

// The file of the period starting at `period_start_utc_seconds`: the chosen
// name with "_YYYYMMDDThhmmssZ" before its extension ("cruise.dat" →
// "cruise_20260601T080000Z.dat"); at the end of a name without one. The
// folder is kept as it is.
std::string split_file_name(const std::string& chosen, std::int64_t period_start_utc_seconds);

}  // namespace brinmar
