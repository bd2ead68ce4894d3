#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brinmar {

// Times on the calendar in UTC, reckoned without the C library, whose
// conversions follow the computer's time zone (and whose timegm is not
// standard). Proleptic Gregorian calendar, no leap seconds.

struct utc_fields {
    std::int64_t year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    int hour = 0, minute = 0, second = 0;
};

// Seconds since 1970-01-01 00:00:00 UTC of the fields, which are taken as
// they are (the caller has checked them).
std::int64_t utc_seconds(const utc_fields& t);

utc_fields utc_fields_of(std::int64_t utc_seconds);

// "2010-03-18T13:05:09Z" (ISO 8601).
std::string iso_utc_text(std::int64_t utc_seconds);

// "20100318T130509Z": the stamp of the names Brinmar gives files, the zone
// in the name so that no reader has to guess it.
std::string utc_stamp(std::int64_t utc_seconds);

// The fields of a utc_stamp text (exactly sixteen characters, every field in
// range for the calendar); nothing otherwise.
std::optional<utc_fields> read_utc_stamp(std::string_view text);

// "YYYY-MM-DDThh:mm:ss" (the first 19 characters of `text`; 'T' or, with
// `space_allowed`, ' ' between date and time), every field in range for the
// calendar; nothing otherwise. What follows is the caller's.
std::optional<utc_fields> read_date_time(std::string_view text, bool space_allowed);

// The fields when every one is in range for the calendar (30 February is
// not; second 60 is, for a leap second); month 1-12.
std::optional<utc_fields> checked_fields(std::int64_t year, int month, int day, int hour, int minute, int second);

}  // namespace brinmar
