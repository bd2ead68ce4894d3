#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <ctime>
#include <string>

namespace brinmar {

// Texts of a local broken-down time (the fields std::localtime fills), built
// digit by digit so that no locale, and no C library's static buffer, is
// involved. Fields out of their range are written as numbers all the same;
// weekday and month names out of range read "???".

// YYYYMMDDhhmmss: the year with at least four digits, then month (01-12),
// day, hour, minute and second with two digits each. The stamp of generated
// file names.
std::string date_time_stamp(const std::tm& local);

// The text std::asctime gives, without its trailing line break:
// "Sun Dec 13 01:13:39 2026", the day of the month padded with a space
// ("Sun Dec  3 ...").
std::string asctime_text(const std::tm& local);

}  // namespace brinmar
