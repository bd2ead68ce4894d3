// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include <pybind11/pybind11.h>

namespace brinmar::python {

// The netCDF library may be in use by one thread at a time; every call into
// it from the module, the core's writer included, is made while one of
// these lives. It is made only with the interpreter lock let go, so that a
// thread waiting for it never holds up one that needs the interpreter to
// finish. HDF5 below the library keeps its error printing per thread and
// the library turns it off on its first thread only; it is turned off on
// the others too, or each would print the failed lookups the library makes
// on purpose.
class netcdf_access {
public:
    netcdf_access();

private:
    std::lock_guard<std::mutex> held_;
};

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

// The attributes alone, read in two steps so that the reading may run on a
// thread of its own: the constructor reads them without the interpreter,
// with a netcdf_access held (it throws as read_netcdf_contents does);
// to_python, with the interpreter, gives {"": global attributes, variable:
// its attributes} as read_netcdf_contents would.
class netcdf_attributes {
public:
    netcdf_attributes();
    explicit netcdf_attributes(const std::string& path);
    ~netcdf_attributes();
    netcdf_attributes(netcdf_attributes&&) noexcept;
    netcdf_attributes& operator=(netcdf_attributes&&) noexcept;
    pybind11::dict to_python() const;

private:
    struct read;
    std::unique_ptr<read> read_;
};

}  // namespace brinmar::python
