/*
 * Tests schedule_file_name and asctime_text. schedule_file_name joins a folder, a prefix chosen by
 * data kind, the serial padded to at least three digits, a UTC stamp and an extension chosen by
 * file kind. asctime_text formats a broken-down time in the fixed asctime layout. One table covers
 * separators, folder endings, data kinds, padding and stamp edge values. A further test installs a
 * locale that groups thousands, to show that neither function uses the global locale.
 */
#include "app/schedule_file_name.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ctime>
#include <locale>
#include <string>
#include <vector>

#include "app/time_text.h"

namespace brinmar {
namespace {

// Only the fields the formatter reads are filled. tm_year counts from 1900 and tm_mon from 0. The
// weekday is passed in, not computed, so callers must supply the right one.
std::tm local(int year, int month, int day, int hour, int minute, int second, int weekday = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_wday = weekday;
    return t;
}

// Seconds since 1970-01-01 UTC. Days to 2010-03-18: 40 years with 10 leap
// days (1972 ... 2008) to 2010-01-01, 14,610, then 31 + 28 + 17 = 76: 14,686.
// To 2009-01-02: 14,610 - 365 + 1 = 14,246. To 1999-12-31: 30 years with 7
// leap days to 2000-01-01, 10,957, less one: 10,956.
constexpr std::time_t at(std::time_t days, int hour, int minute, int second) {
    // This is plain arithmetic with no zone handling: at(14686, 14, 5, 9) = 14686 * 86400 + 50709
    // = 1,268,870,400 + 50,709 = 1,268,921,109.
    return days * 86400 + hour * 3600 + minute * 60 + second;
}
const std::time_t march_18 = at(14686, 14, 5, 9);

// One row gives the inputs, the separator passed explicitly, and the exact path expected.
struct name_case {
    const char* name;
    std::string folder;
    int data_kind;
    long serial;
    std::time_t when;
    schedule_file_kind kind;
    char separator;
    std::string expected;
};

// Data kinds 1 and 2 give hyp and flt, while 3, 4 and 0 all give acx. Raw files end in .bin and
// processed ones in .dat. A separator is added even to an empty folder, but not after a folder
// that already ends in a slash or a backslash, whichever separator was passed.
const std::vector<name_case> name_cases = {
    {"continuous-spectrum raw", "C:\\data", 1, 7, march_18, schedule_file_kind::raw, '\\',
     "C:\\data\\hyp007_20100318T140509Z.bin"},
    {"continuous-spectrum processed", "C:\\data", 1, 7, march_18, schedule_file_kind::processed, '\\',
     "C:\\data\\hyp007_20100318T140509Z.dat"},
    {"nine-channel", "C:\\data", 2, 217, march_18, schedule_file_kind::raw, '\\',
     "C:\\data\\flt217_20100318T140509Z.bin"},
    {"four-digit serial in full", "C:\\data", 1, 1234, march_18, schedule_file_kind::raw, '\\',
     "C:\\data\\hyp1234_20100318T140509Z.bin"},
    {"serial 0", "C:\\data", 1, 0, march_18, schedule_file_kind::raw, '\\', "C:\\data\\hyp000_20100318T140509Z.bin"},
    {"two-digit serial", "C:\\data", 1, 12, march_18, schedule_file_kind::raw, '\\',
     "C:\\data\\hyp012_20100318T140509Z.bin"},
    {"water calibration kind", "C:\\data", 3, 7, march_18, schedule_file_kind::raw, '\\',
     "C:\\data\\acx007_20100318T140509Z.bin"},
    {"nothing loaded", "C:\\data", 0, 7, march_18, schedule_file_kind::processed, '\\',
     "C:\\data\\acx007_20100318T140509Z.dat"},
    {"processed kind", "C:\\data", 4, 7, march_18, schedule_file_kind::raw, '\\',
     "C:\\data\\acx007_20100318T140509Z.bin"},
    {"empty folder, backslash", "", 1, 7, march_18, schedule_file_kind::raw, '\\', "\\hyp007_20100318T140509Z.bin"},
    {"empty folder, slash", "", 1, 7, march_18, schedule_file_kind::raw, '/', "/hyp007_20100318T140509Z.bin"},
    {"drive root keeps one backslash", "C:\\", 1, 7, march_18, schedule_file_kind::raw, '\\',
     "C:\\hyp007_20100318T140509Z.bin"},
    {"folder ending in a slash on Windows", "C:/data/", 1, 7, march_18, schedule_file_kind::raw, '\\',
     "C:/data/hyp007_20100318T140509Z.bin"},
    {"folder as typed, not checked", "no such place", 1, 7, march_18, schedule_file_kind::raw, '/',
     "no such place/hyp007_20100318T140509Z.bin"},
    {"slash separator", "/home/ocean/casts", 1, 7, march_18, schedule_file_kind::processed, '/',
     "/home/ocean/casts/hyp007_20100318T140509Z.dat"},
    {"slash folder ending in a slash", "/home/ocean/casts/", 2, 7, march_18, schedule_file_kind::raw, '/',
     "/home/ocean/casts/flt007_20100318T140509Z.bin"},
    // Every field of the stamp below ten: each padded to two digits.
    {"small fields padded", "/d", 1, 7, at(14246, 3, 4, 5), schedule_file_kind::raw, '/',
     "/d/hyp007_20090102T030405Z.bin"},
    {"last second of a year", "/d", 1, 7, at(10956, 23, 59, 59), schedule_file_kind::raw, '/',
     "/d/hyp007_19991231T235959Z.bin"},
};

TEST(ScheduleFileName, Table) {
    for (const name_case& c : name_cases) {
        // The row's name is streamed into the failure message so a failing row can be identified.
        EXPECT_EQ(schedule_file_name(c.folder, c.data_kind, c.serial, c.when, c.kind, c.separator), c.expected)
            << c.name;
    }
}

TEST(ScheduleFileName, ThisPlatformsSeparator) {
#ifdef _WIN32
    // Without a separator argument, backslash is used on Windows and slash elsewhere.
    EXPECT_EQ(schedule_file_name("C:\\data", 1, 7, march_18, schedule_file_kind::raw),
              "C:\\data\\hyp007_20100318T140509Z.bin");
#else
    EXPECT_EQ(schedule_file_name("/data", 1, 7, march_18, schedule_file_kind::raw), "/data/hyp007_20100318T140509Z.bin");
#endif
}

// A locale that groups thousands ("1.234") must not reach the serial or the
// year.
TEST(ScheduleFileName, IgnoresTheProgramsLocale) {
    struct grouping : std::numpunct<char> {
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // std::locale::global returns the locale it replaces. The global locale is restored before the
    // checks, so later tests do not run under the grouping locale.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new grouping));
    const std::string name = schedule_file_name("/d", 1, 1234, march_18, schedule_file_kind::raw, '/');
    // asctime_text is called under the same locale, so its year 2026 must not come out as "2.026".
    const std::string text = asctime_text(local(2026, 12, 13, 1, 13, 39, 0));
    std::locale::global(previous);
    EXPECT_EQ(name, "/d/hyp1234_20100318T140509Z.bin");
    EXPECT_EQ(text, "Sun Dec 13 01:13:39 2026");
}

struct asctime_case {
    const char* name;
    std::tm when;
    const char* expected;
};

// Weekdays taken from a calendar: 13 and 3 December 2026 are a Sunday and a
// Thursday, 18 March 2010 a Thursday, 1 January 2000 a Saturday.
const std::vector<asctime_case> asctime_cases = {
    {"two-digit day", local(2026, 12, 13, 1, 13, 39, 0), "Sun Dec 13 01:13:39 2026"},
    {"one-digit day padded with a space", local(2026, 12, 3, 1, 13, 39, 4), "Thu Dec  3 01:13:39 2026"},
    {"afternoon", local(2010, 3, 18, 15, 5, 9, 4), "Thu Mar 18 15:05:09 2010"},
    {"midnight", local(2000, 1, 1, 0, 0, 0, 6), "Sat Jan  1 00:00:00 2000"},
};

// A day below ten is padded with a space, as asctime does, while hours, minutes and seconds are
// padded with zeros.
TEST(AsctimeText, Table) {
    for (const asctime_case& c : asctime_cases) EXPECT_EQ(asctime_text(c.when), c.expected) << c.name;
}

}  // namespace
}  // namespace brinmar
