#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "data/data_set.h"

namespace brinmar {

// When an acquisition started, for a time coordinate that readers of the
// data can place on the calendar. Never taken from this computer's time
// zone: the same file gives the same times wherever it is processed.
struct acquisition_start {
    std::int64_t utc_seconds = 0;  // since 1970-01-01 00:00:00 UTC
    // The meter's time stamp at utc_seconds; nothing: the first record's.
    std::optional<double> meter_ms;
    std::string source;  // how it is known, in words, for the file's comment
    bool operator==(const acquisition_start&) const = default;
};

// The time in a name that Brinmar gave a file when an acquisition started
// (see acquisition_stamp_from_file_name): names of this Brinmar carry UTC
// ("hyp_7_20100318T140509Z.dat"), names an older one gave the local time of
// the computer that acquired ("hyp_7_20100318140509.dat"), in a zone the
// name does not tell. Nothing when the name carries no such stamp or its
// fields are out of range.
std::optional<std::tm> start_in_file_name(const std::string& path);

// --timezone: "UTC", "Z", or an offset east of Greenwich "+hh:mm" / "-hh:mm"
// (up to 14 hours), as seconds to add to UTC to get the local time. Throws
// brinmar::failure naming the expected form otherwise.
int parse_time_zone(const std::string& text);

// --start-time: "YYYY-MM-DDThh:mm:ss" (a space may replace the T) followed by
// "Z", "+hh:mm" or "-hh:mm"; without a zone, the offset `zone_offset_s`
// (from --timezone) is taken, and without that either the text is refused.
// Throws brinmar::failure naming the expected form when the text is not one.
acquisition_start parse_start_time(const std::string& text, std::optional<int> zone_offset_s = std::nullopt);

// The start an acquisition's file name carries, in UTC. A name in local time
// (from an older Brinmar) gives one only with the zone it was taken in;
// nothing when the name has none.
std::optional<acquisition_start> start_from_file_name(const std::string& path,
                                                      std::optional<int> zone_offset_s = std::nullopt);

// Where the start of a data set's acquisition may be read, first first:
// a start time given, the start line of the data file, the name of the file
// the records came from (the raw capture's or the data file's), read in
// UTC, or in local time with the zone given.
struct start_sources {
    std::string start_time;  // --start-time or the box; empty: not given
    std::string time_zone;   // --timezone; empty: not given
    std::string named_file;  // the file whose name may carry the start
};

// The start of the records in `data` from the first source that knows it;
// nothing when none does. Throws brinmar::failure for a malformed start time
// or zone.
std::optional<acquisition_start> find_start(const HYP_Data& data, const start_sources& sources);

// Why a NetCDF file is refused without a start, and how to give one:
// brinmar-process's options; the program's box.
extern const char* const start_unknown_process_text;
extern const char* const start_unknown_program_text;

// "2010-03-18 13:05:09": the UTC time in the form of a CF time unit's
// reference.
std::string utc_text(std::int64_t utc_seconds);

}  // namespace brinmar
