/*
 * Writes and reads the header line that ties the acquisition start in UTC to the meter's clock.
 * The line holds the UTC time, a tab, the meter time, and then a fixed tail that both directions
 * share, so a written line reads back.
 */
#include "data/meter_clock_start.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/utc_time.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace {

constexpr std::string_view start_line_tail = "\t; acquisition start (UTC) and the meter's time then (ms)";

}  // namespace

std::string start_line_text(const meter_clock_start& start) {
    std::string text = iso_utc_text(start.utc_seconds);
    text += '\t';
    append_general(text, start.meter_ms, 10);
    text += start_line_tail;
    return text;
}

std::optional<meter_clock_start> read_start_line(std::string_view line) {
    // A line end of the other platform is left on the line by the readers.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() < start_line_tail.size() || line.substr(line.size() - start_line_tail.size()) != start_line_tail)
        return std::nullopt;
    line.remove_suffix(start_line_tail.size());
    const auto tab = line.find('\t');
    // The time text must fill exactly the 20 characters before the first tab, and its last
    // character must be Z.
    if (tab != 20) return std::nullopt;
    const std::string_view t = line.substr(0, tab);
    const auto fields = read_date_time(t, false);
    if (!fields || t[19] != 'Z') return std::nullopt;
    const auto meter_ms = whole_number(line.substr(tab + 1));
    if (!meter_ms) return std::nullopt;
    return meter_clock_start{utc_seconds(*fields), *meter_ms};
}

}  // namespace brinmar
