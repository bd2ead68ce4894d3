#pragma once

#include <mutex>
#include <string>

#include <pybind11/pybind11.h>

namespace brinmar::python {

// The netCDF library (and HDF5 below it, as Debian builds it) may be in use
// by one thread at a time; every call into it from the module, the core's
// writer included, holds this lock. It is taken only with the interpreter
// lock let go, so that a thread waiting for it never holds up one that
// needs the interpreter to finish.
std::mutex& netcdf_library_lock();

// Everything a NetCDF file holds, as plain Python values, for an xarray
// Dataset made without a NetCDF library in Python:
//   {"attrs": {name: value}, "variables": {name: {"dims": (dim, ...),
//    "data": numpy array, "attrs": {name: value}}}}
// Text attributes become str, numeric ones a scalar (one value) or an
// array. Each variable is read once, straight into its array. Throws
// brinmar::failure "Unable to open file." when the file cannot be opened as
// NetCDF, and "Unable to read the NetCDF file <path>: <the library's
// reason>" for a variable or attribute of a type it does not read.
pybind11::dict read_netcdf_contents(const std::string& path);

}  // namespace brinmar::python
