/*
 * Works out when an acquisition began, as seconds since 1970 in UTC, from the first source that
 * knows it: a start time given as text, the data file's start line, or a time stamp in a file
 * name, which in local time needs a zone offset. Zones are read as UTC, Z or a signed hh:mm offset
 * and kept as seconds east of Greenwich. Each result carries words saying where it came from, for
 * the NetCDF file's comment. A malformed zone or start time throws failure, and a start that no
 * source knows gives nothing.
 */
#include "data/netcdf/acquisition_start.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/acquisition_start.h"

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "data/utc_time.h"
#include "instrument/failure.h"

namespace brinmar {

namespace {

// False also when the text ends before `count` digits, so number_at may then read those positions
// without further checks.
bool digits_at(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return false;
    for (std::size_t i = at; i < at + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// Expects digits already checked by digits_at; e.g. "0730" read at 0 with count 2 gives 7.
int number_at(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

// The last two decimal digits of a non-negative value, e.g. 7 gives "07" and 14 gives "14".
std::string two_digits(int value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// "+hh:mm" or "-hh:mm", up to 14 hours, as seconds east of Greenwich.
std::optional<int> offset_of(std::string_view zone) {
    // Exactly six characters: a sign, two digits, a colon and two digits; more than 14 hours or
    // more than 59 minutes is refused.
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || !digits_at(zone, 1, 2) || zone[3] != ':' ||
        !digits_at(zone, 4, 2) || number_at(zone, 1, 2) > 14 || number_at(zone, 4, 2) > 59)
        return std::nullopt;
    // The sign applies to the whole offset: "-07:00" gives (7 * 3600 + 0) * -1 = -25200.
    return (number_at(zone, 1, 2) * 3600 + number_at(zone, 4, 2) * 60) * (zone[0] == '-' ? -1 : 1);
}

// Works in whole minutes from the absolute value: -25200 gives 420 minutes, written "-07:00";
// seconds below a minute are dropped.
std::string offset_text(int offset_s) {
    const int minutes = (offset_s < 0 ? -offset_s : offset_s) / 60;
    return std::string(offset_s < 0 ? "-" : "+") + two_digits(minutes / 60) + ":" + two_digits(minutes % 60);
}

std::int64_t seconds_of(const std::tm& t) {
    // std::tm counts years from 1900 and months from 0, so both are shifted to calendar values;
    // utc_seconds reads the fields as UTC, never in this computer's zone.
    return utc_seconds(utc_fields{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec});
}

}  // namespace

const char* const start_unknown_process_text =
    "The start of the acquisition is not known, and a NetCDF file needs it for the time of every record: the data "
    "file has no start line and its name no time in UTC.  Give it with --start-time (e.g. --start-time "
    "2026-06-01T08:00:00Z), or, for a file named by an older Brinmar in the local time of the computer that "
    "acquired, give that computer's zone with --timezone (e.g. --timezone -07:00).";

const char* const start_unknown_program_text =
    "The start of the acquisition is not known, and a NetCDF file needs it for the time of every record: the data "
    "file has no start line and its name no time in UTC.  Give the start in UTC in the box, e.g. "
    "2026-06-01T08:00:00Z, or with the zone it was taken in, e.g. 2026-06-01T10:00:00+02:00.";

std::optional<std::tm> start_in_file_name(const std::string& path) {
    return acquisition_start_from_file_name(path);
}

// Both spellings of UTC give 0; anything that is neither these nor a valid offset is refused.
int parse_time_zone(const std::string& text) {
    if (text == "UTC" || text == "Z") return 0;
    if (const auto offset = offset_of(text)) return *offset;
    throw failure("\"" + text + "\" is not a time zone such as UTC, +02:00 or -07:00 (hours and minutes east of "
                  "Greenwich).");
}

acquisition_start parse_start_time(const std::string& text, std::optional<int> zone_offset_s) {
    // Built on demand so that each refusal quotes the text as given.
    const auto refused = [&text] {
        return failure("\"" + text +
                       "\" is not a start time such as 2010-03-18T14:05:09Z or 2010-03-18T14:05:09+01:00.");
    };
    const std::string_view t = text;
    const auto fields = read_date_time(t, true);
    // Years before 1900 are refused along with text that holds no date and time.
    if (!fields || fields->year < 1900) throw refused();
    // Whatever follows the 19 characters of the date and time is the zone; nothing there means no
    // zone was written.
    const std::string_view zone = t.substr(19);
    if (zone.empty()) {
        if (!zone_offset_s)
            throw failure("\"" + text + "\" has no time zone: add Z for UTC or the offset it was taken in, e.g. " +
                          text + "Z or " + text + "+01:00.");
        // Local time less its offset east is UTC: 10:00:00 read at +02:00 (7200 s) gives 08:00:00.
        // No meter time is set, so the first record is taken as the start.
        return {utc_seconds(*fields) - *zone_offset_s, std::nullopt,
                "given as " + text + " at " + offset_text(*zone_offset_s)};
    }
    if (zone == "Z") return {utc_seconds(*fields), std::nullopt, "given as " + text};
    const auto offset = offset_of(zone);
    if (!offset) throw refused();
    // Same rule as with --timezone, but with the offset written in the text, which wins over any
    // zone given separately.
    return {utc_seconds(*fields) - *offset, std::nullopt, "given as " + text};
}

std::optional<acquisition_start> start_from_file_name(const std::string& path, std::optional<int> zone_offset_s) {
    // The stamp carries whether its time is UTC (this program's names) or local time (older
    // names).
    const auto stamp = acquisition_stamp_from_file_name(path);
    if (!stamp) return std::nullopt;
    const std::string name = std::filesystem::path(path).filename().string();
    // The stamp is taken within about a second of the first record.
    if (stamp->utc)
        return acquisition_start{seconds_of(stamp->time), std::nullopt,
                                 "from the time in UTC in the file's name (" + name + ")"};
    // A local-time name without a zone gives nothing, so the caller can ask for --timezone or
    // --start-time.
    if (!zone_offset_s) return std::nullopt;
    return acquisition_start{seconds_of(stamp->time) - *zone_offset_s, std::nullopt,
                             "from the local time in the file's name (" + name + "), read at " +
                                 offset_text(*zone_offset_s)};
}

// The zone is parsed first, so a malformed --timezone throws even when a start time or the file's
// start line settles the start.
std::optional<acquisition_start> find_start(const HYP_Data& data, const start_sources& sources) {
    const std::optional<int> zone =
        sources.time_zone.empty() ? std::nullopt : std::optional<int>(parse_time_zone(sources.time_zone));
    // A start time given wins over both the data file's start line and the file name.
    if (!sources.start_time.empty()) return parse_start_time(sources.start_time, zone);
    // Only this source keeps the meter's milliseconds at the start; the others tie the start to
    // the first record.
    if (data.start)
        return acquisition_start{data.start->utc_seconds, data.start->meter_ms,
                                 "from the start line of the data file, taken in UTC when the acquisition began"};
    return start_from_file_name(sources.named_file, zone);
}

// Turns the T at index 10 of the ISO form into a space and drops its last character, the Z, giving
// e.g. "2010-03-18 13:05:09".
std::string utc_text(std::int64_t utc_seconds) {
    std::string text = iso_utc_text(utc_seconds);
    text[10] = ' ';
    text.pop_back();
    return text;
}

}  // namespace brinmar
