#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// What every text file the data set writes has in common: how it is opened
// and finished, its number formats, which records and columns a data line
// holds. Internal to the data library.

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "data/data_set.h"

namespace brinmar::text_file {

// Significant digits: data values and record times, and every number of a
// header line (temperatures, wavelengths). Counts are plain integers.
inline constexpr int data_digits = 10;
inline constexpr int header_digits = 6;

inline constexpr const char* release_line = "Brinmar Release Candidate 1";
inline constexpr const char* processed_again_text =
    "This data set holds processed data: its values already carry the corrections its file's header names, "
    "so it is not written as processed again.  Open the instrument data file it came from to process it anew.";
inline constexpr const char* open_failed_text =
    "Unable to open file for saving.  Is this file opened in another program?";

// Opens `path` for writing in text mode, replacing the file: '\n' becomes the
// platform's line end (CR LF on Windows). Throws open_failed_text.
void open_for_saving(std::ofstream& out, const std::string& path);
// The same, keeping what the file holds and writing after it.
void open_for_appending(std::ofstream& out, const std::string& path);

// Closes `out` and reports "Finished writing output to <path>" through the
// data set's status_text and helper. Throws when the system did not take
// everything that was written (a full disk, a removed medium).
void finish_saving(std::ofstream& out, const std::string& path, HYP_Data& data);

// The record indices a writer works on: `lines` as given, or every record in
// order when it is empty. Throws when an index names no record.
std::vector<int> checked_lines(const HYP_Data& data, std::vector<int> lines);

// Record `line` itself, or its corrected copy kept in `corrected`. Throws
// when the record has fewer values than the data set has wavelengths.
record_view values_of(const HYP_Data& data, int line, bool corrected, hyp_data& corrected_copy);

// One column of a data line: channel `channel` (an index into a_wl or c_wl).
struct column {
    bool is_a;
    std::size_t channel;
};

// The columns of a data line. Instrument order for the nine-channel model is
// column_kinds as the instrument sends them, each a (c) column carrying the
// sorted channel whose a_order (c_order) entry is its rank among the a (c)
// columns; otherwise all c channels, then all a channels. Throws when the
// nine-channel column order does not name each channel exactly once.
std::vector<column> columns(const HYP_Data& data, bool instrument_order);

// Per channel, the mean over `lines` (already checked) of the a and of the c
// values, corrected or stored.
struct channel_means {
    std::vector<double> a, c;
};
channel_means means(const HYP_Data& data, const std::vector<int>& lines, bool corrected);

// Why the chlorophyll estimate of `line` cannot be made: corrected_records
// holds no copy of it.
std::string no_corrected_copy_text(int line);

// The processed header's line, and the warning, for records the residual
// temperature fit could not correct.
std::string residual_failures_text(std::size_t failures, std::size_t records);

}  // namespace brinmar::text_file
