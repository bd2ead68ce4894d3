#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "data/data_set.h"

namespace brinmar {

// Whether the file begins as a NetCDF file does (netCDF-4/HDF5 or classic);
// false for a file that cannot be read.
bool is_netcdf_file(const std::string& path);

// Reads a NetCDF file Brinmar wrote (write_netcdf) into a fresh data set, as
// load_file reads the text file of the same data:
// - calibrated records (processing_level "calibrated with the device file;
//   no further correction") become an instrument data set of the meter's
//   kind, with the device file's lines, serial number and factory
//   calibration temperature, the meter's internal temperature and the start
//   of the acquisition (from the time coordinate, tied to meter_time);
// - corrected or binned records become processed data (is_processed), whose
//   values no correction touches again; the merged CTD's columns come back
//   as the per-record CTD rows.
// Records keep the meter's milliseconds (meter_time) as their time.
//
// Throws brinmar::failure: "Unable to open file." when the library cannot
// open it; "File does not appear to be an HYP or FLT file." for a NetCDF file
// without Brinmar's variables (a, c, wavelength_a, wavelength_c,
// meter_time).
void read_netcdf(const std::string& path, HYP_Data& data);

// What opening a data file does: read_netcdf for a NetCDF file, else
// load_file(path, false).
void load_data_file(HYP_Data& data, const std::string& path);

}  // namespace brinmar
