#include "netcdf_contents.h"

#include <netcdf.h>

#include <pybind11/numpy.h>

#include <cstdint>
#include <string>
#include <vector>

#include "instrument/failure.h"

namespace py = pybind11;

namespace brinmar::python {

namespace {

class open_file {
public:
    explicit open_file(const std::string& path) : path_(path) {
        if (path.find('\0') != std::string::npos || nc_open(path.c_str(), NC_NOWRITE, &id_) != NC_NOERR)
            throw failure("Unable to open file.");
    }
    ~open_file() { nc_close(id_); }
    open_file(const open_file&) = delete;
    open_file& operator=(const open_file&) = delete;

    void check(int status) const {
        if (status != NC_NOERR) throw failure("Unable to read the NetCDF file " + path_ + ": " + nc_strerror(status));
    }
    int id() const { return id_; }

private:
    std::string path_;
    int id_ = -1;
};

template <typename T>
py::object numbers(const open_file& f, int var, const char* name, std::size_t length, int (*get)(int, int, const char*, T*)) {
    py::array_t<T> values(static_cast<py::ssize_t>(length));
    f.check(get(f.id(), var, name, values.mutable_data()));
    if (length == 1) return py::cast(values.at(0));
    return values;
}

py::dict attributes(const open_file& f, int var) {
    py::dict attrs;
    int count = 0;
    f.check(nc_inq_varnatts(f.id(), var, &count));
    for (int k = 0; k < count; ++k) {
        char name[NC_MAX_NAME + 1] = {};
        f.check(nc_inq_attname(f.id(), var, k, name));
        nc_type type = NC_NAT;
        std::size_t length = 0;
        f.check(nc_inq_att(f.id(), var, name, &type, &length));
        switch (type) {
            case NC_CHAR: {
                std::string text(length, '\0');
                f.check(nc_get_att_text(f.id(), var, name, text.data()));
                attrs[name] = py::bytes(text).attr("decode")("utf-8", "surrogateescape");
                break;
            }
            case NC_STRING: {
                std::vector<char*> texts(length);
                f.check(nc_get_att_string(f.id(), var, name, texts.data()));
                py::list values;
                for (char* text : texts) values.append(py::bytes(text).attr("decode")("utf-8", "surrogateescape"));
                nc_free_string(length, texts.data());
                attrs[name] = length == 1 ? py::object(values[0]) : py::object(values);
                break;
            }
            case NC_BYTE: attrs[name] = numbers<signed char>(f, var, name, length, nc_get_att_schar); break;
            case NC_UBYTE: attrs[name] = numbers<unsigned char>(f, var, name, length, nc_get_att_uchar); break;
            case NC_SHORT: attrs[name] = numbers<short>(f, var, name, length, nc_get_att_short); break;
            case NC_USHORT: attrs[name] = numbers<unsigned short>(f, var, name, length, nc_get_att_ushort); break;
            case NC_INT: attrs[name] = numbers<int>(f, var, name, length, nc_get_att_int); break;
            case NC_UINT: attrs[name] = numbers<unsigned>(f, var, name, length, nc_get_att_uint); break;
            case NC_INT64: attrs[name] = numbers<long long>(f, var, name, length, nc_get_att_longlong); break;
            case NC_UINT64:
                attrs[name] = numbers<unsigned long long>(f, var, name, length, nc_get_att_ulonglong);
                break;
            case NC_FLOAT: attrs[name] = numbers<float>(f, var, name, length, nc_get_att_float); break;
            case NC_DOUBLE: attrs[name] = numbers<double>(f, var, name, length, nc_get_att_double); break;
            default: f.check(NC_EBADTYPE);
        }
    }
    return attrs;
}

template <typename T>
py::array variable_data(const open_file& f, int var, const std::vector<py::ssize_t>& shape,
                        int (*get)(int, int, T*)) {
    py::array_t<T> values(shape);
    T* into = values.mutable_data();
    int status = NC_NOERR;
    if (values.size() > 0) {
        py::gil_scoped_release unlocked;
        status = get(f.id(), var, into);
    }
    f.check(status);
    return values;
}

}  // namespace

py::dict read_netcdf_contents(const std::string& path) {
    const open_file f(path);
    py::dict variables;
    int count = 0;
    f.check(nc_inq_nvars(f.id(), &count));
    for (int var = 0; var < count; ++var) {
        char name[NC_MAX_NAME + 1] = {};
        nc_type type = NC_NAT;
        int ndims = 0;
        f.check(nc_inq_var(f.id(), var, name, &type, &ndims, nullptr, nullptr));
        std::vector<int> dim_ids(static_cast<std::size_t>(ndims));
        f.check(nc_inq_vardimid(f.id(), var, dim_ids.data()));
        py::list dims;
        std::vector<py::ssize_t> shape;
        for (const int dim : dim_ids) {
            char dim_name[NC_MAX_NAME + 1] = {};
            std::size_t length = 0;
            f.check(nc_inq_dim(f.id(), dim, dim_name, &length));
            dims.append(std::string(dim_name));
            shape.push_back(static_cast<py::ssize_t>(length));
        }
        py::array data;
        switch (type) {
            case NC_BYTE: data = variable_data<signed char>(f, var, shape, nc_get_var_schar); break;
            case NC_UBYTE: data = variable_data<unsigned char>(f, var, shape, nc_get_var_uchar); break;
            case NC_SHORT: data = variable_data<short>(f, var, shape, nc_get_var_short); break;
            case NC_USHORT: data = variable_data<unsigned short>(f, var, shape, nc_get_var_ushort); break;
            case NC_INT: data = variable_data<int>(f, var, shape, nc_get_var_int); break;
            case NC_UINT: data = variable_data<unsigned>(f, var, shape, nc_get_var_uint); break;
            case NC_INT64: data = variable_data<long long>(f, var, shape, nc_get_var_longlong); break;
            case NC_UINT64: data = variable_data<unsigned long long>(f, var, shape, nc_get_var_ulonglong); break;
            case NC_FLOAT: data = variable_data<float>(f, var, shape, nc_get_var_float); break;
            case NC_DOUBLE: data = variable_data<double>(f, var, shape, nc_get_var_double); break;
            default: f.check(NC_EBADTYPE);
        }
        py::dict one;
        one["dims"] = py::tuple(dims);
        one["data"] = data;
        one["attrs"] = attributes(f, var);
        variables[name] = one;
    }
    py::dict contents;
    contents["attrs"] = attributes(f, NC_GLOBAL);
    contents["variables"] = variables;
    return contents;
}

}  // namespace brinmar::python
