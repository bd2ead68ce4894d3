#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/data_set.h"
#include "data/netcdf/acquisition_start.h"
#include "data/record_counts.h"

namespace brinmar {

// What a NetCDF file of the data set holds besides the records.
struct netcdf_options {
    // The records through correct_one_line, as the processed text file has
    // them (with the merged CTD's temperature, salinity and pressure); false:
    // the stored records, calibrated only, as the instrument-style text file
    // has them.
    bool corrected = true;
    // Places the time coordinate on the calendar; required unless
    // start_required is false, when the coordinate stays the meter's
    // milliseconds (a Dataset in memory; never a file for others).
    std::optional<acquisition_start> start;
    bool start_required = true;
    std::string device_file;  // the device file that calibrated the records, when known
    std::string raw_capture;  // the raw capture they were decoded from, when they were
    std::time_t created = 0;  // when the file is written, for its history
    std::string command_line;  // the command that wrote it, for its history; empty: not told
    // Global attributes the user gives once (read_netcdf_metadata): title,
    // summary, keywords, creator, institution, project, license, platform,
    // the position. They take the place of the defaults of the same name.
    std::vector<std::pair<std::string, std::string>> metadata;
    // a and c (and their spreads) as 32-bit floats: seven significant
    // digits, more than the meter resolves, in half the room.
    bool float32 = false;
    int deflate_level = 1;    // 1 (fast) to 9 (small); 0 writes the chunks uncompressed
    bool shuffle = true;      // the bytes of the doubles regrouped before deflate
    // Records (bins) per chunk, at least 1. A chunk of a or c is then about
    // 170 KB for the continuous-spectrum meter's 83 channels: the shuffled
    // chunk stays in the processor's cache while deflate reads it, and a
    // reader of a few minutes inflates little more than it asked for; chunks
    // of 1024 records took half as long again to compress.
    std::size_t chunk_records = 256;
    // The meter's raw counts of every record (one row per record, the
    // records' channels), written beside a and c; none when null. Not kept
    // in a binned file, whose rows are bins.
    const record_counts* raw_counts = nullptr;
};

// Writes the data set as a netCDF-4 file that follows the CF-1.8
// conventions, replacing any file at `path`:
// - dimensions time (unlimited), wavelength_a and wavelength_c, with their
//   coordinate variables (nm);
// - a(time, wavelength_a) and c(time, wavelength_c) in m-1, double (float
//   with float32), the very values the text files print to 10 significant
//   digits; channels in the data set's order (ascending for the nine-channel
//   meter); CF standard names, _FillValue not-a-number;
// - internal_temperature and external_temperature: the meter's own sensors',
//   each when the decoder gave it (acquisition, raw capture, a file with the
//   meter's temperature columns) and the file is not binned;
// - binned: time_bnds, the first and last record time of each bin;
// - time: milliseconds since the start in UTC (the meter's time then at 0,
//   the first record's when the start does not say); meter_time: the
//   meter's milliseconds, the text file's Time(ms) column;
// - temperature, salinity and pressure of the merged CTD (corrected only);
// - with raw_counts: a_signal_counts, a_reference_counts (time,
//   wavelength_a), c_signal_counts and c_reference_counts (time,
//   wavelength_c), int, the meter's counts before calibration;
// - global attributes: CF-1.8 and ACDD-1.3; the meter's model and serial
//   number, the device file's lines, the source files, each correction
//   applied in words and its parameters as numbers and names (correction_*),
//   history with the command line, processing_level, the source of the
//   temperature and salinity coefficients, time_coverage_* from the records,
//   and the metadata given.
// Variables are compressed (shuffle and deflate) and chunked by time; the
// spectra's chunks are compressed on threads of their own (netcdf_row_writer).
//
// Throws brinmar::failure: start_unknown_program_text without a start,
// before anything is written; "Unable to open file for saving.  Is this file
// opened in another program?" when the file cannot be created; what
// correct_one_line throws; "The raw counts do not match the records."
// before anything is written when raw_counts has another shape; "Unable to
// write the NetCDF file <path>: <the library's reason>" for a failure of
// the library while writing. A file left unfinished by a failure is removed.
void write_netcdf(const HYP_Data& data, const std::string& path, const netcdf_options& options);

}  // namespace brinmar
