// SPDX-License-Identifier: GPL-3.0-or-later
#include "netcdf_contents.h"

#include <hdf5.h>
#include <netcdf.h>

#include <pybind11/numpy.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "instrument/failure.h"

namespace py = pybind11;

namespace brinmar::python {

namespace {

// One mutex for the whole module, made on first use as a function-local static, so every
// netcdf_access on every thread waits on the same lock.
std::mutex& netcdf_library_lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

// The lock is taken in the member initializer, before anything else runs. The thread_local flag
// makes H5Eset_auto2 run once per thread, and only while the lock is held.
netcdf_access::netcdf_access() : held_(netcdf_library_lock()) {
    thread_local bool quiet = false;
    if (!quiet) H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    quiet = true;
}

namespace {

// A value as the file holds it, read without the interpreter.
struct attribute {
    // The length is the element count that nc_inq_att gives: characters for NC_CHAR, strings for
    // NC_STRING, and values for numbers, whose bytes hold length times size_of(type).
    std::string name;
    nc_type type = NC_NAT;
    std::string text;                 // NC_CHAR
    std::vector<std::string> texts;   // NC_STRING
    std::vector<unsigned char> bytes; // numbers, in the type's own layout
    std::size_t length = 0;
};

struct variable {
    std::string name;
    nc_type type = NC_NAT;
    std::vector<std::string> dims;
    std::vector<py::ssize_t> shape;
    std::vector<attribute> attributes;
    // This stays null for a zero-size array, so read_values never asks the library to fill a
    // buffer that does not exist.
    void* into = nullptr;  // the array's buffer, once made
};

// Only fixed-width numeric types get a size. Every other type gives 0, which the readers turn into
// NC_EBADTYPE, so a variable of NC_CHAR or NC_STRING is refused.
std::size_t size_of(nc_type type) {
    switch (type) {
        case NC_BYTE: case NC_UBYTE: return 1;
        case NC_SHORT: case NC_USHORT: return 2;
        case NC_INT: case NC_UINT: case NC_FLOAT: return 4;
        case NC_INT64: case NC_UINT64: case NC_DOUBLE: return 8;
        default: return 0;
    }
}

class file_reader {
public:
    explicit file_reader(const std::string& path) : path_(path) {}
    // The early return matters: netcdf_attributes closes the file on its worker thread without the
    // interpreter, and releasing the interpreter here there would be invalid.
    ~file_reader() {
        if (id_ < 0) return;
        py::gil_scoped_release unlocked;
        const netcdf_access held;
        nc_close(id_);
    }
    // Closes the file now, with a netcdf_access held by the caller.
    void close() {
        // No lock is taken here. Taking netcdf_access on a thread that already holds one would
        // block forever on the non-recursive mutex.
        if (id_ >= 0) nc_close(id_);
        id_ = -1;
    }
    file_reader(const file_reader&) = delete;
    file_reader& operator=(const file_reader&) = delete;

    // Opens the file and reads everything but the variables' values.
    void read_layout(std::vector<attribute>& global, std::vector<variable>& variables) {
        // An embedded NUL would cut the path short through c_str(), so it is refused like an
        // unopenable file. id_ is reset so the destructor never closes an id left by a failed
        // nc_open.
        if (path_.find('\0') != std::string::npos || nc_open(path_.c_str(), NC_NOWRITE, &id_) != NC_NOERR) {
            id_ = -1;
            throw failure("Unable to open file.");
        }
        global = attributes(NC_GLOBAL);
        int count = 0;
        check(nc_inq_nvars(id_, &count));
        for (int var = 0; var < count; ++var) {
            variable one;
            char name[NC_MAX_NAME + 1] = {};
            int ndims = 0;
            check(nc_inq_var(id_, var, name, &one.type, &ndims, nullptr, nullptr));
            if (size_of(one.type) == 0) check(NC_EBADTYPE);
            one.name = name;
            // The dimension ids come in the variable's own order, so shape[i] is the length of
            // dims[i].
            std::vector<int> dim_ids(static_cast<std::size_t>(ndims));
            check(nc_inq_vardimid(id_, var, dim_ids.data()));
            for (const int dim : dim_ids) {
                char dim_name[NC_MAX_NAME + 1] = {};
                std::size_t length = 0;
                check(nc_inq_dim(id_, dim, dim_name, &length));
                one.dims.emplace_back(dim_name);
                one.shape.push_back(static_cast<py::ssize_t>(length));
            }
            one.attributes = attributes(var);
            variables.push_back(std::move(one));
        }
    }

    void read_values(std::vector<variable>& variables) {
        // The vector index is the netCDF variable id, because read_layout pushes variables for ids
        // 0 to count-1 in order.
        for (std::size_t var = 0; var < variables.size(); ++var)
            if (variables[var].into) check(nc_get_var(id_, static_cast<int>(var), variables[var].into));
    }

private:
    void check(int status) const {
        if (status != NC_NOERR) throw failure("Unable to read the NetCDF file " + path_ + ": " + nc_strerror(status));
    }

    std::vector<attribute> attributes(int var) const {
        std::vector<attribute> out;
        int count = 0;
        check(nc_inq_varnatts(id_, var, &count));
        for (int k = 0; k < count; ++k) {
            attribute one;
            char name[NC_MAX_NAME + 1] = {};
            check(nc_inq_attname(id_, var, k, name));
            one.name = name;
            check(nc_inq_att(id_, var, name, &one.type, &one.length));
            if (one.type == NC_CHAR) {
                one.text.resize(one.length);
                check(nc_get_att_text(id_, var, name, one.text.data()));
            } else if (one.type == NC_STRING) {
                // nc_get_att_string allocates each string. They are copied into std::string, a
                // null entry becoming empty, and then given back with nc_free_string.
                std::vector<char*> texts(one.length);
                check(nc_get_att_string(id_, var, name, texts.data()));
                for (char* text : texts) one.texts.emplace_back(text ? text : "");
                nc_free_string(one.length, texts.data());
            } else {
                if (size_of(one.type) == 0) check(NC_EBADTYPE);
                one.bytes.resize(one.length * size_of(one.type));
                check(nc_get_att(id_, var, name, one.bytes.data()));
            }
            out.push_back(std::move(one));
        }
        return out;
    }

    std::string path_;
    int id_ = -1;
};

py::dtype dtype_of(nc_type type) {
    switch (type) {
        case NC_BYTE: return py::dtype::of<std::int8_t>();
        case NC_UBYTE: return py::dtype::of<std::uint8_t>();
        case NC_SHORT: return py::dtype::of<std::int16_t>();
        case NC_USHORT: return py::dtype::of<std::uint16_t>();
        case NC_INT: return py::dtype::of<std::int32_t>();
        case NC_UINT: return py::dtype::of<std::uint32_t>();
        case NC_INT64: return py::dtype::of<std::int64_t>();
        case NC_UINT64: return py::dtype::of<std::uint64_t>();
        case NC_FLOAT: return py::dtype::of<float>();
        default: return py::dtype::of<double>();
    }
}

// With surrogateescape, bytes that are not valid UTF-8 become lone surrogates instead of raising,
// so any attribute text still reaches Python.
py::str text_of(const std::string& text) { return py::bytes(text).attr("decode")("utf-8", "surrogateescape"); }

py::dict python_attributes(const std::vector<attribute>& attributes) {
    py::dict out;
    for (const attribute& one : attributes) {
        if (one.type == NC_CHAR) {
            out[one.name.c_str()] = text_of(one.text);
        } else if (one.type == NC_STRING) {
            py::list texts;
            for (const std::string& text : one.texts) texts.append(text_of(text));
            // A single string becomes a str, as a text attribute does. Two or more become a list.
            out[one.name.c_str()] = one.texts.size() == 1 ? py::object(texts[0]) : py::object(texts);
        } else {
            // The raw bytes are copied into a numpy array of the matching dtype. A single value is
            // then indexed out as a numpy scalar.
            py::array values(dtype_of(one.type), std::vector<py::ssize_t>{static_cast<py::ssize_t>(one.length)});
            std::copy(one.bytes.begin(), one.bytes.end(), static_cast<unsigned char*>(values.mutable_data()));
            out[one.name.c_str()] = one.length == 1 ? py::object(values[py::int_(0)]) : py::object(values);
        }
    }
    return out;
}

}  // namespace

// The work runs in three phases: the layout is read without the interpreter, numpy arrays are made
// with it, and the values are read without it straight into those arrays.
py::dict read_netcdf_contents(const std::string& path) {
    file_reader file(path);
    std::vector<attribute> global;
    std::vector<variable> variables;
    {
        py::gil_scoped_release unlocked;
        const netcdf_access held;
        file.read_layout(global, variables);
    }
    std::vector<py::array> arrays;
    for (variable& one : variables) {
        // Arrays need the interpreter, so they are made between the two reads. The vector keeps
        // each buffer alive while read_values writes into it.
        arrays.emplace_back(dtype_of(one.type), one.shape);
        if (arrays.back().size() > 0) one.into = arrays.back().mutable_data();
    }
    {
        py::gil_scoped_release unlocked;
        const netcdf_access held;
        file.read_values(variables);
    }
    py::dict out_variables;
    for (std::size_t k = 0; k < variables.size(); ++k) {
        py::dict one;
        py::list dims;
        for (const std::string& dim : variables[k].dims) dims.append(dim);
        one["dims"] = py::tuple(dims);
        // arrays[k] belongs to variables[k], because both were filled in the same order.
        one["data"] = arrays[k];
        one["attrs"] = python_attributes(variables[k].attributes);
        out_variables[variables[k].name.c_str()] = one;
    }
    py::dict contents;
    contents["attrs"] = python_attributes(global);
    contents["variables"] = out_variables;
    return contents;
}

struct netcdf_attributes::read {
    std::vector<attribute> global;
    std::vector<variable> variables;
};

// The caller holds a netcdf_access, as attributes_file does. The file is closed explicitly on both
// paths so that the destructor neither touches the interpreter nor takes the mutex a second time.
netcdf_attributes::netcdf_attributes(const std::string& path) : read_(std::make_unique<read>()) {
    file_reader file(path);
    try {
        file.read_layout(read_->global, read_->variables);
    } catch (...) {
        file.close();
        throw;
    }
    file.close();
}

// A default-made object holds no read and stands empty until a read one is moved in, as decode
// does with its thread's result.
netcdf_attributes::netcdf_attributes() = default;
netcdf_attributes::~netcdf_attributes() = default;
netcdf_attributes::netcdf_attributes(netcdf_attributes&&) noexcept = default;
netcdf_attributes& netcdf_attributes::operator=(netcdf_attributes&&) noexcept = default;

py::dict netcdf_attributes::to_python() const {
    py::dict out;
    // The empty key holds the global attributes. Every other key is a variable's name, mapped to
    // its attributes.
    out[""] = python_attributes(read_->global);
    for (const variable& one : read_->variables) out[one.name.c_str()] = python_attributes(one.attributes);
    return out;
}

}  // namespace brinmar::python
