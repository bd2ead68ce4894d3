#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <ctime>
#include <optional>
#include <string>

namespace brinmar {

// The date and time an acquisition began, read from the name the program
// gave its file: the continuous file "hyp_7_20100318T140509Z.dat" (model
// tag, '_', serial, '_', stamp), the scheduled save
// "hyp007_20100318T140509Z.bin" (tag, serial, '_', stamp), and the files made
// from either one whole: the raw capture of the same name, the processed
// file "<name>_corrected_<stamp>.dat" and the preview
// "<name>_previewcorrected.dat". The folder is ignored, the extension may be
// any. The stamp is taken when the first records have arrived, so it is the
// time of the file's first record to within a few seconds.
//
// The stamp is the time in UTC, YYYYMMDDThhmmssZ; names an older Brinmar
// gave carry YYYYMMDDhhmmss, the local time of the computer that acquired,
// in a zone the name does not tell.
//
// nullopt for every other name, also for a part of an acquisition
// ("<name>_chunk.dat", whose first record came later) and for a stamp that
// is no date (month 13, hour 24). Fields set: tm_year (years since 1900),
// tm_mon (0-11), tm_mday, tm_hour, tm_min, tm_sec; tm_isdst -1, others 0.
struct file_name_start {
    std::tm time{};
    bool utc = false;  // false: the local time of an older name
};
std::optional<file_name_start> acquisition_stamp_from_file_name(const std::string& path);

// The time of acquisition_stamp_from_file_name, whichever its zone.
std::optional<std::tm> acquisition_start_from_file_name(const std::string& path);

// The date and time as a std::tm (tm_isdst -1) when every field is in range
// for the calendar (30 February is not); month 1-12. Nothing otherwise.
std::optional<std::tm> checked_local_time(int year, int month, int day, int hour, int minute, int second);

}  // namespace brinmar
