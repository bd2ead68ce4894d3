#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <utility>
#include <vector>

namespace brinmar {

// The ACDD attributes a user sets once for every NetCDF file: a text file of
// lines "name = value" (blank lines and lines starting with '#' are passed
// over; white space around name and value is dropped), e.g.
//   title = Absorption and attenuation, cruise AB1234
//   creator_name = Jane Doe
//   geospatial_lat = 54.18
// Names are those of ACDD-1.3 that describe the data set and its makers
// (metadata_names); geospatial_lat and geospatial_lon give a position in
// decimal degrees, north and east positive, which the writer turns into the
// bounds ACDD asks for. What Brinmar computes (time coverage, history,
// dates, Conventions) cannot be set.
//
// Throws brinmar::failure: "Unable to open file." when the file cannot be
// read; "<path>, line N: ..." naming a line that is not "name = value", a
// name that is not one of them, a name given twice, or a position that is
// no number of degrees in range.
std::vector<std::pair<std::string, std::string>> read_netcdf_metadata(const std::string& path);

// The names read_netcdf_metadata takes, in the order a reader looks for them.
const std::vector<std::string>& metadata_names();

}  // namespace brinmar
