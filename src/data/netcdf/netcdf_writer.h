#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "data/data_set.h"
#include "data/netcdf/acquisition_start.h"

namespace brinmar {

// What a NetCDF file of the data set holds besides the records.
struct netcdf_options {
    // The records through correct_one_line, as the processed text file has
    // them (with the merged CTD's temperature, salinity and pressure); false:
    // the stored records, calibrated only, as the instrument-style text file
    // has them.
    bool corrected = true;
    // Places the time coordinate on the calendar; without it the time is the
    // meter's own, milliseconds since it was switched on.
    std::optional<acquisition_start> start;
    std::string device_file;  // the device file that calibrated the records, when known
    std::string raw_capture;  // the raw capture they were decoded from, when they were
    std::time_t created = 0;  // when the file is written, for its history
    int deflate_level = 1;    // 1 (fast) to 9 (small); 0 writes the chunks uncompressed
    bool shuffle = true;      // the bytes of the doubles regrouped before deflate
    // Records (bins) per chunk, at least 1. A chunk of a or c is then about
    // 170 KB for the continuous-spectrum meter's 83 channels: the shuffled
    // chunk stays in the processor's cache while deflate reads it, and a
    // reader of a few minutes inflates little more than it asked for; chunks
    // of 1024 records took half as long again to compress.
    std::size_t chunk_records = 256;
};

// Writes the data set as a netCDF-4 file that follows the CF-1.8
// conventions, replacing any file at `path`:
// - dimensions time (unlimited), wavelength_a and wavelength_c, with their
//   coordinate variables (nm);
// - a(time, wavelength_a) and c(time, wavelength_c) in m-1, double, the
//   very values the text files print to 10 significant digits; channels in
//   the data set's order (ascending for the nine-channel meter);
// - time: milliseconds since the start when it is known (the first record at
//   0), else the meter's milliseconds; meter_time: always the meter's
//   milliseconds, the text file's Time(ms) column;
// - temperature, salinity and pressure of the merged CTD (corrected only);
// - global attributes: the meter's model and serial number, the device
//   file's lines, the source files, each correction applied with its
//   parameters, history, processing_level, and the source of the
//   temperature and salinity coefficients.
// Variables are compressed (shuffle and deflate) and chunked by time.
//
// Throws brinmar::failure: "Unable to open file for saving.  Is this file
// opened in another program?" when the file cannot be created; what
// correct_one_line throws; "Unable to write the NetCDF file <path>: <the
// library's reason>" for a failure of the library while writing. A file
// left unfinished by a failure is removed.
void write_netcdf(const HYP_Data& data, const std::string& path, const netcdf_options& options);

}  // namespace brinmar
