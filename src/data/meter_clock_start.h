#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brinmar {

// When an acquisition started, in UTC, tied to the meter's own clock: at
// `utc_seconds` the meter's time stamp read `meter_ms`. A record's time on
// the calendar is then utc_seconds + (its time - meter_ms) / 1000, for every
// record of the acquisition, also in a file that holds only some of them.
struct meter_clock_start {
    std::int64_t utc_seconds = 0;  // since 1970-01-01 00:00:00 UTC
    double meter_ms = 0.0;
    bool operator==(const meter_clock_start&) const = default;
};

// The header line that records it in the text files Brinmar writes:
//   "2026-06-01T08:00:00Z\t123456\t; acquisition start (UTC) and the meter's time then (ms)"
// The device file's lines keep their own form, value then "\t; what it is",
// and so does this one; readers that know nothing of it keep it as one more
// header line.
std::string start_line_text(const meter_clock_start& start);

// The start such a line records; nothing for any other line (also for one
// whose time is no date or whose meter time is no number).
std::optional<meter_clock_start> read_start_line(std::string_view line);

}  // namespace brinmar
