#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace brinmar {

// Appends the rows of the time-dimension variables of a netCDF-4 file that
// the netCDF library has defined and closed with no row written.
//
// Deflate is most of the time a compressed file takes, and the library
// compresses one chunk after another on the caller's thread. Here the chunks
// of the wide variables (a spectrum per row) are shuffled and deflated on as
// many threads as there are variables to a chunk (up to the processor count)
// and handed to HDF5 ready-made: the bytes on disk are the very shuffle and
// zlib streams the library's own filters read, so every reader of netCDF-4
// reads them as it reads any other file. Narrow variables, and any variable
// whose filters are not shuffle and deflate, go through HDF5's own write.
//
// Failures throw brinmar::failure ("Unable to write the NetCDF file <path>:
// <reason>", the system's reason for a refused write), after which the file
// must be discarded: close() is not to be called then.
class netcdf_row_writer {
public:
    // Opens `path` for writing; `chunk_rows` is the variables' chunk length
    // along time, the same for all.
    netcdf_row_writer(const std::string& path, std::size_t chunk_rows);
    ~netcdf_row_writer();
    netcdf_row_writer(const netcdf_row_writer&) = delete;
    netcdf_row_writer& operator=(const netcdf_row_writer&) = delete;

    // The variable named `name` (as the netCDF library named it) with
    // `width` values per row; its index for write().
    std::size_t variable(const std::string& name, std::size_t width);

    // Appends `rows` rows of every variable, each given as rows × width
    // doubles (converted to the variable's type as nc_put_vara_double
    // does), at row `first`; rows is at most chunk_rows and first a
    // multiple of it.
    void write(std::size_t first, std::size_t rows, const std::vector<const double*>& values);
    // Writes `rows` of one narrow integer variable (int or signed char).
    void write_int(std::size_t variable, std::size_t first, std::size_t rows, const int* values);
    // Writes `rows` rows of an int variable of any width, given as
    // rows × width values, at row `first`, under the same terms as write().
    void write_int_rows(std::size_t variable, std::size_t first, std::size_t rows, const int* values);
    void write_byte(std::size_t variable, std::size_t first, std::size_t rows, const signed char* values);

    // Closes the file; throws as write() on a refused write.
    void close();

private:
    struct state;
    std::unique_ptr<state> state_;
};

}  // namespace brinmar
