/*
 * Appends rows to the time-dimension datasets of an existing netCDF-4 file through HDF5.
 * variable() opens each dataset and reads its on-disk type, width and filter chain to decide
 * whether it is "direct". write() sends non-direct variables through H5Dwrite. For direct ones it
 * builds the whole chunk, shuffles it, deflates it on an async task, and writes the finished bytes
 * with H5Dwrite_chunk at the start of the next write() or in close(). The shared state holds the
 * file, the datasets, the extent they all share and the chunks still compressing; variable() must
 * come before write(), and close() last.
 */
#include "data/netcdf/row_writer.h"
// SPDX-License-Identifier: GPL-3.0-or-later

#include <hdf5.h>
#include <libdeflate.h>
#include <netcdf.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <iterator>
#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "data/output_file.h"
#include "instrument/failure.h"

namespace brinmar {

namespace {

struct compressor_deleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// HDF5's shuffle filter: byte k of every element together, element order
// kept, for k from the first byte to the last.
std::vector<unsigned char> shuffled(const unsigned char* bytes, std::size_t elements, std::size_t size) {
    // Byte k of element e lands at k × elements + e: two 4-byte values ABCD and EFGH become
    // AEBFCGDH.
    std::vector<unsigned char> out(elements * size);
    for (std::size_t k = 0; k < size; ++k) {
        unsigned char* to = out.data() + k * elements;
        const unsigned char* from = bytes + k;
        for (std::size_t e = 0; e < elements; ++e) to[e] = from[e * size];
    }
    return out;
}

// A zlib stream, as HDF5's deflate filter writes one (compress2).
std::vector<unsigned char> deflated(const std::vector<unsigned char>& in, int level) {
    // A compressor per call, so each async task owns its own and nothing is shared between
    // threads.
    const std::unique_ptr<libdeflate_compressor, compressor_deleter> c(libdeflate_alloc_compressor(level));
    if (!c) throw std::bad_alloc();
    // The bound covers any input, so the compress call fits and returns the stream's real length,
    // which the resize keeps.
    std::vector<unsigned char> out(libdeflate_zlib_compress_bound(c.get(), in.size()));
    out.resize(libdeflate_zlib_compress(c.get(), in.data(), in.size(), out.data(), out.size()));
    return out;
}

}  // namespace

struct netcdf_row_writer::state {
    struct variable {
        hid_t dataset = -1;
        std::size_t width = 1;
        std::size_t element = 8;  // bytes of one value on disk
        bool real = true;
        // True only for the wide floating variables whose filters are shuffle then deflate at
        // level 1 to 9; decided in variable().
        bool direct = false;      // chunks compressed here
        bool shuffle = false;
        int level = 0;
    };
    // A chunk being compressed, written when done, in the order begun.
    struct pending {
        // An index into variables, and the chunk's first row, which is its offset in the dataset.
        std::size_t variable = 0;
        std::size_t first = 0;
        std::future<std::vector<unsigned char>> bytes;
    };

    std::string path;
    std::size_t chunk_rows = 1;
    hid_t file = -1;
    std::vector<variable> variables;
    std::vector<pending> in_flight;
    std::size_t rows = 0;  // the extent every variable has been given
    // Set by fail() so the destructor leaves the file's handles alone.
    bool refused = false;

    [[noreturn]] void fail() {
        // errno is read first, before building the message can change it.
        const int error = errno;
        // A full disk, a quota, a file too large or an I/O error becomes write_refusal with the
        // system's reason; anything else is a failure with netCDF's HDF error text.
        refused = error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO;
        if (refused) throw write_refusal("Unable to write the NetCDF file " + path + ": " + std::strerror(error), error);
        throw failure("Unable to write the NetCDF file " + path + ": " + nc_strerror(NC_EHDFERR));
    }
    void check(herr_t status) {
        if (status < 0) fail();
    }

    void extend_to(std::size_t end) {
        // Extents only grow, and every variable together, so a variable absent from one call still
        // reaches the same row count.
        if (end <= rows) return;
        for (const variable& v : variables) {
            const hsize_t dims[2] = {end, v.width};
            check(H5Dset_extent(v.dataset, dims));
        }
        rows = end;
    }

    // Writes `count` rows from `first` through HDF5's own pipeline.
    void put(const variable& v, std::size_t first, std::size_t count, hid_t memory_type, const void* values) {
        // A width-1 variable has a one-dimensional space; the second entries of start and shape
        // then go unread.
        const int rank = v.width > 1 ? 2 : 1;
        const hsize_t start[2] = {first, 0};
        const hsize_t shape[2] = {count, v.width};
        const hid_t file_space = H5Dget_space(v.dataset);
        if (file_space < 0) fail();
        const hid_t memory_space = H5Screate_simple(rank, shape, nullptr);
        herr_t status = memory_space < 0 ? -1 : H5Sselect_hyperslab(file_space, H5S_SELECT_SET, start, nullptr, shape, nullptr);
        if (status >= 0) status = H5Dwrite(v.dataset, memory_type, memory_space, file_space, H5P_DEFAULT, values);
        // The closes below may change errno, so the write's own cause is kept for fail().
        const int error = errno;
        if (memory_space >= 0) H5Sclose(memory_space);
        H5Sclose(file_space);
        errno = error;
        check(status);
    }

    void finish_in_flight() {
        for (pending& p : in_flight) {
            // get() waits for the task and rethrows anything it threw; chunks are written in the
            // order they were begun.
            const std::vector<unsigned char> bytes = p.bytes.get();
            const hsize_t offset[2] = {p.first, 0};
            // A filter mask of 0 tells HDF5 every filter of the chain was applied, so readers
            // inflate and unshuffle the bytes as their own.
            check(H5Dwrite_chunk(variables[p.variable].dataset, H5P_DEFAULT, 0, offset, bytes.size(), bytes.data()));
        }
        in_flight.clear();
    }

    void close_handles() {
        for (variable& v : variables)
            if (v.dataset >= 0) H5Dclose(v.dataset);
        variables.clear();
        if (file >= 0) H5Fclose(file);
        file = -1;
    }
};

netcdf_row_writer::netcdf_row_writer(const std::string& path, std::size_t chunk_rows) : state_(std::make_unique<state>()) {
    state_->path = path;
    state_->chunk_rows = chunk_rows;
    // The bounds the netCDF library gives the files it makes, so that a row
    // appended here leaves the file readable where the library's are.
    const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
    if (access < 0 || H5Pset_libver_bounds(access, H5F_LIBVER_EARLIEST, H5F_LIBVER_V18) < 0) state_->fail();
    // Cleared so a value left by earlier calls cannot be mistaken for this open's cause in fail().
    errno = 0;
    state_->file = H5Fopen(path.c_str(), H5F_ACC_RDWR, access);
    H5Pclose(access);
    if (state_->file < 0) state_->fail();
}

netcdf_row_writer::~netcdf_row_writer() {
    // After a refused write HDF5 crashes on closing the file: it stays open
    // to the end of the process, and the caller removes it.
    if (state_->refused) return;
    // Each pending compression finishes before the handles it belongs to are closed.
    for (state::pending& p : state_->in_flight)
        if (p.bytes.valid()) p.bytes.wait();
    state_->close_handles();
}

std::size_t netcdf_row_writer::variable(const std::string& name, std::size_t width) {
    state& s = *state_;
    state::variable v;
    v.width = width;
    v.dataset = H5Dopen2(s.file, name.c_str(), H5P_DEFAULT);
    if (v.dataset < 0) s.fail();
    s.variables.push_back(v);
    state::variable& added = s.variables.back();

    const hid_t type = H5Dget_type(added.dataset);
    if (type < 0) s.fail();
    // Integer datasets come out not real and so are never direct.
    added.real = H5Tget_class(type) == H5T_FLOAT;
    added.element = H5Tget_size(type);
    H5Tclose(type);
    const hid_t creation = H5Dget_create_plist(added.dataset);
    if (creation < 0) s.fail();
    const int filters = H5Pget_nfilters(creation);
    bool deflate = false, others = false;
    for (int k = 0; k < filters; ++k) {
        unsigned flags = 0, config = 0;
        unsigned values[4] = {};
        std::size_t count = std::size(values);
        const H5Z_filter_t id = H5Pget_filter2(creation, static_cast<unsigned>(k), &flags, &count, values, 0, nullptr, &config);
        // A shuffle counts only as the first filter and deflate only as the last, with its level
        // in the first value. Example: [shuffle, deflate 1] gives shuffle and level 1; [shuffle,
        // fletcher32, deflate] sets others, which rules out direct writing.
        if (id == H5Z_FILTER_SHUFFLE && k == 0) added.shuffle = true;
        else if (id == H5Z_FILTER_DEFLATE && k == filters - 1 && count >= 1) {
            deflate = true;
            added.level = static_cast<int>(values[0]);
        } else others = true;
    }
    H5Pclose(creation);
    added.direct = width > 1 && added.real && (added.element == 8 || added.element == 4) && deflate && !others &&
                   added.level >= 1 && added.level <= 9;
    return s.variables.size() - 1;
}

void netcdf_row_writer::write(std::size_t first, std::size_t rows, const std::vector<const double*>& values) {
    state& s = *state_;
    // Last call's chunks are written before this call's start, so at most one chunk per direct
    // variable is held in memory.
    s.finish_in_flight();
    s.extend_to(first + rows);
    // values[k] goes to variables[k]: the pointers follow the order of the variable() calls.
    for (std::size_t k = 0; k < values.size(); ++k) {
        const state::variable& v = s.variables[k];
        // The library refuses a finite value a float cannot hold.
        if (v.real && v.element == 4)
            for (std::size_t e = 0; e < rows * v.width; ++e)
                if (std::isfinite(values[k][e]) && std::fabs(values[k][e]) > std::numeric_limits<float>::max())
                    throw failure("Unable to write the NetCDF file " + s.path + ": " + nc_strerror(NC_ERANGE));
        if (!v.direct) {
            s.put(v, first, rows, H5T_NATIVE_DOUBLE, values[k]);
            continue;
        }
        // The whole chunk, its rows beyond the data not-a-number, as the
        // library fills the edge of a chunk.
        const std::size_t elements = s.chunk_rows * v.width;
        const std::size_t given = rows * v.width;
        std::vector<unsigned char> raw(elements * v.element);
        if (v.element == 8) {
            auto* to = reinterpret_cast<double*>(raw.data());
            std::memcpy(to, values[k], given * sizeof(double));
            std::fill(to + given, to + elements, std::numeric_limits<double>::quiet_NaN());
        } else {
            auto* to = reinterpret_cast<float*>(raw.data());
            // Each double narrows to float here; the range check above keeps finite values
            // representable.
            for (std::size_t e = 0; e < given; ++e) to[e] = static_cast<float>(values[k][e]);
            std::fill(to + given, to + elements, std::numeric_limits<float>::quiet_NaN());
        }
        if (v.shuffle) raw = shuffled(raw.data(), elements, v.element);
        // The buffer is moved into the task, which owns it until deflate is done; each direct
        // variable gets a thread of its own.
        s.in_flight.push_back({k, first, std::async(std::launch::async, [bytes = std::move(raw), level = v.level] {
                                   return deflated(bytes, level);
                               })});
    }
}

void netcdf_row_writer::write_int(std::size_t variable, std::size_t first, std::size_t rows, const int* values) {
    // The index is not checked: it must be one variable() returned.
    state_->extend_to(first + rows);
    state_->put(state_->variables[variable], first, rows, H5T_NATIVE_INT, values);
}

void netcdf_row_writer::write_int_rows(std::size_t variable, std::size_t first, std::size_t rows, const int* values) {
    // HDF5's own pipeline: an int matrix is not among the chunks compressed here.
    state_->extend_to(first + rows);
    state_->put(state_->variables[variable], first, rows, H5T_NATIVE_INT, values);
}

void netcdf_row_writer::write_byte(std::size_t variable, std::size_t first, std::size_t rows, const signed char* values) {
    state_->extend_to(first + rows);
    state_->put(state_->variables[variable], first, rows, H5T_NATIVE_SCHAR, values);
}

void netcdf_row_writer::close() {
    state& s = *state_;
    s.finish_in_flight();
    for (state::variable& v : s.variables) {
        // Each handle is marked closed before check() can throw, so the destructor does not close
        // it again.
        const herr_t status = H5Dclose(v.dataset);
        v.dataset = -1;
        s.check(status);
    }
    s.variables.clear();
    // Cleared so fail() reports only what closing the file sets.
    errno = 0;
    const herr_t status = H5Fclose(s.file);
    // Marked closed before the check, for the same reason as the datasets.
    s.file = -1;
    s.check(status);
}

}  // namespace brinmar
