#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <ctime>
#include <string>

namespace brinmar {

// What a scheduled save writes: the raw capture or the processed text file.
enum class schedule_file_kind { raw, processed };

// The separator put between the folder and the file name: the backslash on
// Windows, '/' elsewhere.
#ifdef _WIN32
inline constexpr char path_separator = '\\';
#else
inline constexpr char path_separator = '/';
#endif

// The name of a scheduled save:
//   folder, separator, model tag, serial, '_', YYYYMMDDThhmmssZ, ".bin" | ".dat"
// e.g. "C:\data\hyp007_20100318T140509Z.bin".
// - `folder` is taken as typed, never checked. The separator is left out when
//   the folder already ends with `separator` or with '/' (which every
//   platform accepts), so "C:\" and "C:\data\" give no doubled separator; an
//   empty folder gives a name that starts with the separator, the root of
//   the current drive.
// - The model tag follows the data set's kind: "hyp" for 1, "flt" for 2,
//   "acx" for any other.
// - `serial` in decimal, at least three digits with leading zeros (7 gives
//   "007", 1234 stays "1234"; a negative number keeps its sign in front).
// - `utc_seconds` is the time of the save; the stamp gives it in UTC, so
//   that the name says when the data were taken wherever it is read.
// The text does not depend on the locale.
std::string schedule_file_name(const std::string& folder, int data_kind, long serial, std::time_t utc_seconds,
                               schedule_file_kind kind, char separator = path_separator);

}  // namespace brinmar
