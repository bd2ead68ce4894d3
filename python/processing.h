// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// brinmar.process: the corrections of `brinmar-process process`, with its
// option names, defaults and checks, on a data set made from a Dataset.

#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "process_options.h"

namespace brinmar::python {

// The options `brinmar-process process` takes that choose a correction
// (every one but the input files, --out and --format), as the names of
// their long forms without the dashes: "temperature_correction", ...; with
// whether each is a flag.
struct setting_name {
    std::string name;
    bool flag;
};
std::vector<setting_name> setting_names();

// The options parsed from command-line words ("--scattering",
// "proportional", "--temperature-correction", ...) exactly as
// `brinmar-process process` parses them. Throws brinmar::failure with the
// parser's message for a word it refuses.
process_options options_from(const std::vector<std::string>& words);

// The data set of `state` (see fill_data_set) processed with `words`:
// the contents (read_netcdf_contents) of the NetCDF file brinmar-process
// --format netcdf writes of it, and under "lag" the report of a lag
// estimated by --ctd-lag auto (None otherwise). The interpreter lock is let
// go while the data set is corrected.
pybind11::dict process_state(const pybind11::dict& state, const std::vector<std::string>& words);

// The same written to `path` as `brinmar-process process` writes it:
// the processed text file, or NetCDF with --format netcdf.
void write_processed_state(const pybind11::dict& state, const std::vector<std::string>& words, const std::string& path);

}  // namespace brinmar::python
