#pragma once

#include <string>

#include <pybind11/pybind11.h>

namespace brinmar::python {

// Everything a NetCDF file holds, as plain Python values, for an xarray
// Dataset made without a NetCDF library in Python:
//   {"attrs": {name: value}, "variables": {name: {"dims": (dim, ...),
//    "data": numpy array, "attrs": {name: value}}}}
// Text attributes become str, numeric ones a scalar (one value) or an
// array. Each variable is read once, straight into its array; the
// interpreter lock is let go meanwhile. Throws brinmar::failure "Unable to
// open file." when the file cannot be opened as NetCDF, and "Unable to read
// the NetCDF file <path>: <the library's reason>" for a variable of a type
// it does not read.
pybind11::dict read_netcdf_contents(const std::string& path);

}  // namespace brinmar::python
