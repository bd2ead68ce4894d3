/*
 * Tests how an acquisition's start time in UTC is found: read from file names in two stamp forms
 * (a local fourteen-digit stamp and a UTC stamp ending in Z), parsed from a start-time text and a
 * time-zone offset text, chosen among several sources in a fixed priority, and printed as the
 * reference text of a CF time unit. The time_zone helper switches the process's TZ to each rule in
 * zones in turn, so each result must come out the same whatever the computer's own zone is. The
 * day constants give the UTC seconds the cases are built from.
 */
#include "data/netcdf/acquisition_start.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "instrument/failure.h"
#include "../writer_fixtures.h"

namespace brinmar {
namespace {

// Days from 1970-01-01: to 2000-01-01 there are 30 years with 7 leap days
// (1972 ... 1996), 30 * 365 + 7 = 10,957; to 2010-01-01 ten more years with
// 3 leap days (2000, 2004, 2008), + 3,653 = 14,610; then January (31) and
// February (28) and 17 days of March: 14,686 for 2010-03-18.
constexpr std::int64_t day = 86400;
// Midnight UTC at the start of 2010-03-18, in seconds since 1970.
constexpr std::int64_t march_18_2010 = 14686 * day;
constexpr std::int64_t january_1_2000 = 10957 * day;

// The process's time zone, as a POSIX rule (no zone database needed), for
// the life of the object.
class time_zone {
public:
    // The old TZ is saved before it is overwritten, so the destructor can put it back; tzset makes
    // the C library read the new rule before any conversion.
    explicit time_zone(const char* rule) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        ::setenv("TZ", rule, 1);
        ::tzset();
    }
    // Restores the zone on leaving the scope, so a later test never runs under the last rule tried
    // here.
    ~time_zone() {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was unset at construction, so the destructor unsets it rather than setting it
    // to some other value.
    std::optional<std::string> previous_;
};

// The stamp is taken only from the file's own name and only right after a hyp or flt serial; a
// later _corrected_ stamp is ignored, while a _chunk suffix or a bad date or hour makes the name
// carry none.
TEST(AcquisitionStart, FileNamesOfAcquisitionsCarryTheirStart) {
    const struct {
        const char* path;
        bool carries;
        int year, month, day, hour, minute, second;
    } cases[] = {
        {"/cruise/hyp_477_20100318140509.dat", true, 2010, 3, 18, 14, 5, 9},  // continuous saving
        {"hyp007_20100318140509.bin", true, 2010, 3, 18, 14, 5, 9},           // scheduled save
        {"flt1234_19991231235959.dat", true, 1999, 12, 31, 23, 59, 59},
        {"hyp_-5_20000229000000.dat", true, 2000, 2, 29, 0, 0, 0},  // a negative serial keeps its sign
        // Names made from an acquisition's keep its stamp, not the later one.
        {"hyp_477_20100318140509_corrected_20110101120000.dat", true, 2010, 3, 18, 14, 5, 9},
        {"hyp_477_20100318140509_previewcorrected.dat", true, 2010, 3, 18, 14, 5, 9},
        // Names of this Brinmar: the stamp in UTC.
        {"hyp_477_20100318T140509Z.dat", true, 2010, 3, 18, 14, 5, 9},
        {"flt217_19991231T235959Z.bin", true, 1999, 12, 31, 23, 59, 59},
        {"hyp_477_20100318T140509Z_corrected_20110101T120000Z.dat", true, 2010, 3, 18, 14, 5, 9},
        {"hyp_477_20100318T140509Z_previewcorrected.dat", true, 2010, 3, 18, 14, 5, 9},
        {"hyp_477_20100318T140509.dat", false, 0, 0, 0, 0, 0, 0},   // no Z: no zone
        {"hyp_477_20100318T250509Z.dat", false, 0, 0, 0, 0, 0, 0},  // hour 25
        {"hyp_477_20100318T140509Z_chunk.dat", false, 0, 0, 0, 0, 0, 0},  // a part, whose first record came later
        {"cast1.dat", false, 0, 0, 0, 0, 0, 0},
        {"cast1_corrected_20100318140509.dat", false, 0, 0, 0, 0, 0, 0},  // the stamp of a processing, not of an acquisition
        {"hyp_477_2010031814050.dat", false, 0, 0, 0, 0, 0, 0},           // thirteen digits
        {"hyp_477_201003181405091.dat", false, 0, 0, 0, 0, 0, 0},         // fifteen
        {"hyp_477_20101318140509.dat", false, 0, 0, 0, 0, 0, 0},          // month 13
        {"hyp_477_20100230140509.dat", false, 0, 0, 0, 0, 0, 0},          // 30 February
        {"hyp_477_20100318240509.dat", false, 0, 0, 0, 0, 0, 0},          // hour 24
        {"hyp__20100318140509.dat", false, 0, 0, 0, 0, 0, 0},             // no serial
        {"/data/hyp_477_20100318140509/cast.dat", false, 0, 0, 0, 0, 0, 0},  // a folder's name is no file's
    };
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1 in the checks below.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto t = start_in_file_name(c.path);
        ASSERT_EQ(t.has_value(), c.carries);
        if (!t) continue;
        EXPECT_EQ(t->tm_year + 1900, c.year);
        EXPECT_EQ(t->tm_mon + 1, c.month);
        EXPECT_EQ(t->tm_mday, c.day);
        EXPECT_EQ(t->tm_hour, c.hour);
        EXPECT_EQ(t->tm_min, c.minute);
        EXPECT_EQ(t->tm_sec, c.second);
    }
}

// Time zones of this computer that must make no difference: none, one east
// and one west of Greenwich, with and without daylight saving rules.
const char* const zones[] = {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "PST8PDT,M3.2.0,M11.1.0", "EST5"};

TEST(AcquisitionStart, FileNameStartIsNeverReadInThisComputersZone) {
    // 14 * 3600 + 5 * 60 + 9 = 50,709 seconds after that midnight.
    const std::int64_t at_14_05_09 = march_18_2010 + 14 * 3600 + 5 * 60 + 9;
    const struct {
        const char* name;
        const char* path;
        std::optional<int> zone_offset_s;  // --timezone
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"UTC name", "hyp_477_20100318T140509Z.dat", std::nullopt, at_14_05_09},
        {"UTC name, a zone given is not needed", "hyp_477_20100318T140509Z.dat", 3600, at_14_05_09},
        {"UTC name of a processed file", "hyp_477_20100318T140509Z_corrected_20110101T120000Z.dat", std::nullopt,
         at_14_05_09},
        {"older local name without a zone", "hyp_477_20100318140509.dat", std::nullopt, std::nullopt},
        {"older local name, an hour east", "hyp_477_20100318140509.dat", 3600, at_14_05_09 - 3600},
        {"older local name, seven hours west", "hyp007_20100318140509.bin", -7 * 3600, at_14_05_09 + 7 * 3600},
        {"no stamp", "cast1.dat", 0, std::nullopt},
    };
    // Each zone object lives for one pass, so TZ is restored before the next rule is set.
    for (const char* rule : zones) {
        time_zone zone(rule);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " under TZ=" + rule);
            // The offset is in seconds east of Greenwich and is subtracted from a local stamp:
            // 14:05:09 at +3600 is 13:05:09 UTC, and at -25200 it is 21:05:09. A Z stamp ignores
            // the offset, and a local stamp without one gives no start.
            const auto start = start_from_file_name(c.path, c.zone_offset_s);
            ASSERT_EQ(start.has_value(), c.expected.has_value());
            if (!start) continue;
            EXPECT_EQ(start->utc_seconds, *c.expected);
            // A file name gives a wall-clock time only, with no meter clock reading to pair it
            // with.
            EXPECT_EQ(start->meter_ms, std::nullopt) << "the first record's";
            EXPECT_NE(start->source.find(c.path), std::string::npos);
        }
    }
}

// An offset in the text wins over the one given; -05:30 is west of Greenwich, so 14:05:09 becomes
// 19:35:09 UTC, and 00:30 at +01:00 is 23:30 on the day before, january_1_2000 - 1800.
TEST(AcquisitionStart, StartTimeOptionNeedsItsZone) {
    const struct {
        const char* text;
        std::optional<int> zone_offset_s;
        std::int64_t expected;
    } cases[] = {
        {"2010-03-18T14:05:09Z", std::nullopt, march_18_2010 + 14 * 3600 + 5 * 60 + 9},
        {"2010-03-18 14:05:09Z", std::nullopt, march_18_2010 + 14 * 3600 + 5 * 60 + 9},
        {"2010-03-18T14:05:09+01:00", std::nullopt, march_18_2010 + 13 * 3600 + 5 * 60 + 9},
        {"2010-03-18T14:05:09-05:30", std::nullopt, march_18_2010 + 19 * 3600 + 35 * 60 + 9},
        {"2010-03-18T14:05:09+01:00", -7 * 3600, march_18_2010 + 13 * 3600 + 5 * 60 + 9},  // its own zone wins
        {"2010-03-18T14:05:09", 3600, march_18_2010 + 13 * 3600 + 5 * 60 + 9},              // --timezone +01:00
        {"2000-01-01T00:30:00+01:00", std::nullopt, january_1_2000 - 30 * 60},              // the day before in UTC
    };
    for (const char* rule : zones) {
        time_zone zone(rule);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " under TZ=" + rule);
            EXPECT_EQ(parse_start_time(c.text, c.zone_offset_s).utc_seconds, c.expected);
        }
        // Called without an offset, a text that names no zone is refused, with the same words
        // under each TZ rule.
        EXPECT_EQ(testing::failure_of([] { parse_start_time("2010-03-18T14:05:09"); }),
                  "\"2010-03-18T14:05:09\" has no time zone: add Z for UTC or the offset it was taken in, e.g. "
                  "2010-03-18T14:05:09Z or 2010-03-18T14:05:09+01:00.");
    }
    // Every text below gets this one message even with offset 0 given: an empty or date-only text,
    // missing seconds, 30 February, a blank before Z, a one-digit offset hour, offset minutes of
    // 60 and the compact fourteen-digit stamp.
    const std::string form = "is not a start time such as 2010-03-18T14:05:09Z or 2010-03-18T14:05:09+01:00.";
    for (const char* bad : {"", "yesterday", "2010-03-18", "2010-03-18T14:05", "2010-02-30T14:05:09Z",
                            "2010-03-18T14:05:09 Z", "2010-03-18T14:05:09+1", "2010-03-18T14:05:09+01:60",
                            "20100318140509"}) {
        EXPECT_EQ(testing::failure_of([bad] { parse_start_time(bad, 0); }), "\"" + std::string(bad) + "\" " + form)
            << bad;
    }
}

// Only UTC, Z or a sign with two-digit hours and minutes is accepted, from -14:00 up to +14:00
// here; +05:45 is 5 * 3600 + 45 * 60 = 20,700 seconds east.
TEST(AcquisitionStart, TimeZoneOptionIsAnOffsetOrUtc) {
    const struct {
        const char* text;
        std::optional<int> seconds_east;
    } cases[] = {
        {"UTC", 0},         {"Z", 0},           {"+02:00", 7200},   {"-07:00", -25200}, {"+05:45", 20700},
        {"-00:30", -1800},  {"+14:00", 50400},  {"+15:00", {}},     {"+2", {}},         {"02:00", {}},
        {"utc", {}},        {"", {}},           {"America/Los_Angeles", {}},
    };
    for (const auto& c : cases) {
        if (c.seconds_east) {
            EXPECT_EQ(parse_time_zone(c.text), *c.seconds_east) << c.text;
        } else {
            EXPECT_EQ(testing::failure_of([&] { parse_time_zone(c.text); }),
                      "\"" + std::string(c.text) +
                          "\" is not a time zone such as UTC, +02:00 or -07:00 (hours and minutes east of Greenwich).")
                << c.text;
        }
    }
}

// Priority is a given start text first, then the data set's own start, then the file name read
// with the given zone.
TEST(AcquisitionStart, StartIsFoundGivenFirstThenStartLineThenName) {
    HYP_Data lined;
    // A start taken from the data set carries the meter clock reading that goes with its UTC
    // seconds, here 5000 ms; no other source gives one.
    lined.start = meter_clock_start{march_18_2010 + 60, 5000.0};
    HYP_Data unlined;
    const std::string utc_name = "hyp_477_20100318T140509Z.dat";
    const std::int64_t named = march_18_2010 + 14 * 3600 + 5 * 60 + 9;
    const struct {
        const char* name;
        const HYP_Data* data;
        start_sources sources;
        std::optional<std::int64_t> utc_seconds;
        std::optional<double> meter_ms;
    } cases[] = {
        {"given wins over the line", &lined, {"2010-03-18T00:00:00Z", "", utc_name}, march_18_2010, std::nullopt},
        {"the line wins over the name", &lined, {"", "", utc_name}, march_18_2010 + 60, 5000.0},
        {"the UTC name", &unlined, {"", "", utc_name}, named, std::nullopt},
        {"an older name and its zone", &unlined, {"", "+01:00", "hyp_477_20100318140509.dat"}, named - 3600,
         std::nullopt},
        {"an older name alone", &unlined, {"", "", "hyp_477_20100318140509.dat"}, std::nullopt, std::nullopt},
        {"nothing", &unlined, {"", "", "cast1.dat"}, std::nullopt, std::nullopt},
    };
    for (const char* rule : zones) {
        time_zone zone(rule);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " under TZ=" + rule);
            // The fields of start_sources are, in the order written in each case above, the start
            // text, the time-zone text and the file name.
            const auto start = find_start(*c.data, c.sources);
            ASSERT_EQ(start.has_value(), c.utc_seconds.has_value());
            if (!start) continue;
            EXPECT_EQ(start->utc_seconds, *c.utc_seconds);
            EXPECT_EQ(start->meter_ms, c.meter_ms);
        }
    }
}

// The text is the date and time in UTC as YYYY-MM-DD HH:MM:SS with no zone suffix; negative
// seconds fall before 1970.
TEST(AcquisitionStart, UtcTextIsTheReferenceOfACfTimeUnit) {
    const struct {
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "1970-01-01 00:00:00"},
        {march_18_2010 + 13 * 3600 + 5 * 60 + 9, "2010-03-18 13:05:09"},
        {january_1_2000 - 1, "1999-12-31 23:59:59"},
        {january_1_2000 + 59 * day, "2000-02-29 00:00:00"},  // 31 days of January, 28 of February: the leap day
        {-1, "1969-12-31 23:59:59"},
    };
    // The 2000 leap day checks that 59 days after 1 January land on 29 February rather than 1
    // March.
    for (const auto& c : cases) EXPECT_EQ(utc_text(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace brinmar
