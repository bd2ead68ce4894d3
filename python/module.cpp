// SPDX-License-Identifier: GPL-3.0-or-later
// The Python module's native part, brinmar._brinmar: the core's decoders,
// readers, corrections and writers, handing arrays to the brinmar package,
// which makes xarray Datasets of them.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <charconv>
#include <ctime>
#include <filesystem>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/data_set.h"
#include "data/netcdf/acquisition_start.h"
#include "data/netcdf/netcdf_reader.h"
#include "data/netcdf/netcdf_writer.h"
#include "data/raw_capture_import.h"
#include "data/text_file.h"
#include "capture_arrays.h"
#include "data_set_state.h"
#include "instrument/devfile.h"
#include "instrument/failure.h"
#include "instrument/number_text.h"
#include "netcdf_contents.h"
#include "processing.h"
#include "record_arrays.h"
#include "scratch_file.h"

namespace py = pybind11;
using namespace brinmar;
using namespace brinmar::python;

namespace {

template <typename T>
py::array_t<T> array_of(const std::vector<T>& values) {
    return py::array_t<T>(static_cast<py::ssize_t>(values.size()), values.data());
}

std::string path_text(const std::filesystem::path& path) { return path.string(); }

devfile read_device_file(const std::filesystem::path& path) {
    devfile dev;
    dev.parse(path_text(path));
    return dev;
}

// The attributes of the NetCDF file the writer makes of `data` without its
// records, written and read back with the interpreter lock let go: those of
// a Dataset are the file's, whatever the writer comes to say.
netcdf_attributes attributes_file(const HYP_Data& data, const netcdf_options& options) {
    HYP_Data described;
    described.kind = data.kind;
    described.serial = data.serial;
    described.factory_temp = data.factory_temp;
    described.header_lines = data.header_lines;
    described.a_wl = data.a_wl;
    described.c_wl = data.c_wl;
    described.data_file = data.data_file;
    described.is_processed = data.is_processed;
    const scratch_file file(".nc", scratch_place::memory_if_any);
    const netcdf_access held;
    write_netcdf(described, file.path(), options);
    return netcdf_attributes(file.path());
}

py::dict decode(const devfile& dev, const std::filesystem::path& capture, bool float32, const std::string& start_time) {
    const std::string capture_path = path_text(capture);
    netcdf_options options;
    // A Dataset of a capture without a known start keeps the meter's milliseconds.
    options.start_required = false;
    options.corrected = false;
    // Refused before the capture is read.
    options.start = start_time.empty() ? start_from_file_name(capture_path) : parse_start_time(start_time);
    options.device_file = dev.file_path;
    options.raw_capture = capture_path;
    options.created = std::time(nullptr);
    HYP_Data data;
    take_device_file(data, dev);
    // The device file gives the temperature to a tenth of a degree and the
    // data file written from the capture says it so; the float it was kept
    // in (20.6000003814697) would shift every temperature correction in the
    // ninth digit against processing that file.
    const std::string factory = general_text(data.factory_temp, text_file::header_digits);
    std::from_chars(factory.data(), factory.data() + factory.size(), data.factory_temp);

    // The attributes are written and read back while the capture decodes:
    // a file of the library costs a few milliseconds whatever the capture's
    // size.
    std::exception_ptr failed;
    netcdf_attributes described;
    std::jthread attributes;
    {
        py::gil_scoped_release unlocked;
        attributes = std::jthread([&] {
            try {
                described = attributes_file(data, options);
            } catch (...) {
                failed = std::current_exception();
            }
        });
    }
    decoded_capture decoded;
    try {
        decoded = decode_into_arrays(dev.file_path, capture_path, data.a_wl.size(), float32);
    } catch (...) {
        py::gil_scoped_release unlocked;
        attributes.join();
        throw;
    }
    {
        py::gil_scoped_release unlocked;
        attributes.join();
    }
    if (failed) std::rethrow_exception(failed);
    py::dict out;
    out["records"] = decoded.arrays;
    out["description"] = description_of(data);
    out["wavelength_a"] = array_of(dev.a_wl);
    out["wavelength_c"] = array_of(dev.c_wl);
    out["attributes"] = described.to_python();
    out["lost_count"] = decoded.reader->lost_count;
    return out;
}

// The C++ decoder alone, for comparison: the records it decoded. With
// `into_data_set`, also copied into a data set, as "Open Binary File For
// Post Processing" and brinmar-process decode --format netcdf do.
std::size_t decode_only(const devfile& dev, const std::filesystem::path& capture, bool into_data_set) {
    py::gil_scoped_release unlocked;
    if (!into_data_set) return decode_raw_capture(dev.file_path, path_text(capture))->records.size();
    HYP_Data data;
    import_raw_capture(dev.file_path, path_text(capture), data);
    return data.records.size();
}

py::dict open_data_file(const std::filesystem::path& path, bool float32, const std::string& start_time) {
    HYP_Data data;
    {
        py::gil_scoped_release unlocked;
        data.load_file(path_text(path), false);
    }
    netcdf_options options;
    // A Dataset of a capture without a known start keeps the meter's milliseconds.
    options.start_required = false;
    options.corrected = false;
    // The file's own start line first, as brinmar-process reads it.
    options.start = find_start(data, {start_time, {}, data.data_file});
    // A start given puts the records where it says, also when processed.
    if (!start_time.empty()) data.start.reset();
    options.created = std::time(nullptr);
    netcdf_attributes described;
    {
        py::gil_scoped_release unlocked;
        described = attributes_file(data, options);
    }
    py::dict out;
    out["records"] = data_set_arrays(data, float32);
    out["description"] = description_of(data);
    out["wavelength_a"] = array_of(std::vector<double>(data.a_wl.begin(), data.a_wl.end()));
    out["wavelength_c"] = array_of(std::vector<double>(data.c_wl.begin(), data.c_wl.end()));
    out["attributes"] = described.to_python();
    return out;
}

// What the core reads of a NetCDF file Brinmar wrote, without its records,
// as a file's reading gives it: the meter, the start, whether processed.
py::dict netcdf_description(const std::filesystem::path& path) {
    HYP_Data data;
    {
        py::gil_scoped_release unlocked;
        const netcdf_access held;
        read_netcdf(path_text(path), data);
    }
    return description_of(data);
}

void write_instrument_text(const py::dict& state, const std::filesystem::path& path) {
    HYP_Data data;
    fill_data_set(data, state);
    py::gil_scoped_release unlocked;
    data.write_raw_text(path_text(path));
}

}  // namespace

PYBIND11_MODULE(_brinmar, m) {
    m.doc() = "Brinmar's core: decoders, readers, corrections and writers of the a and c meter's data.";

    // Every refusal of the core reaches Python as the exception the package
    // makes of its text: the same sentence the program shows.
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const failure& f) {
            const py::object error = py::module_::import("brinmar.errors").attr("error_for")(std::string(f.what()));
            PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
        }
    });

    py::class_<devfile>(m, "Device", "A meter's device file (.dev): its factory calibration.")
        .def_property_readonly("path", [](const devfile& d) { return d.file_path; })
        .def_property_readonly("model", [](const devfile& d) { return d.model == 1 ? "FLT" : "HYP"; },
                               "HYP (continuous-spectrum) or FLT (nine-channel)")
        .def_readonly("serial_number", &devfile::serial)
        .def_readonly("baud_rate", &devfile::baud_rate)
        .def_readonly("path_length", &devfile::path_length, "metres")
        .def_property_readonly("factory_temperature", [](const devfile& d) { return static_cast<double>(d.factory_temp); },
                               "degrees C")
        .def_property_readonly("wavelength_a", [](const devfile& d) { return array_of(d.a_wl); }, "nm")
        .def_property_readonly("wavelength_c", [](const devfile& d) { return array_of(d.c_wl); }, "nm")
        .def_property_readonly("offsets_a", [](const devfile& d) { return array_of(d.a_offsets); }, "1/m")
        .def_property_readonly("offsets_c", [](const devfile& d) { return array_of(d.c_offsets); }, "1/m")
        .def_property_readonly("temperature_bins", [](const devfile& d) { return array_of(d.temp_bins); }, "degrees C")
        .def_property_readonly(
            "temperature_adjustments_a",
            [](const devfile& d) {
                return array_of(d.temp_adjustments_a).reshape({d.a_wl.size(), std::size_t{d.num_tempbins}});
            },
            "1/m, channel x temperature bin")
        .def_property_readonly(
            "temperature_adjustments_c",
            [](const devfile& d) {
                return array_of(d.temp_adjustments_c).reshape({d.c_wl.size(), std::size_t{d.num_tempbins}});
            },
            "1/m, channel x temperature bin")
        .def_property_readonly("lines", [](const devfile& d) { return d.lines; })
        .def("__repr__", [](const devfile& d) {
            return "<brinmar.Device " + std::string(d.model == 1 ? "FLT" : "HYP") + " serial " +
                   std::to_string(d.serial) + ", " + std::to_string(d.a_wl.size()) + " channels: " + d.file_path + ">";
        });

    m.def("read_device_file", &read_device_file, py::arg("path"));
    m.def("_decode", &decode, py::arg("device"), py::arg("capture"), py::arg("float32"), py::arg("start_time"));
    m.def("_decode_only", &decode_only, py::arg("device"), py::arg("capture"), py::arg("into_data_set"));
    m.def("_open_data_file", &open_data_file, py::arg("path"), py::arg("float32"), py::arg("start_time"));
    m.def("_read_netcdf", [](const std::filesystem::path& path) { return read_netcdf_contents(path_text(path)); });
    m.def("_netcdf_description", &netcdf_description, py::arg("path"));
    m.def("_setting_names", [] {
        py::list names;
        for (const setting_name& one : setting_names()) names.append(py::make_tuple(one.name, one.flag));
        return names;
    });
    m.def("_check_settings", [](const std::vector<std::string>& words) { options_from(words); });
    m.def("_process", &process_state, py::arg("state"), py::arg("words"));
    m.def("_write_processed", [](const py::dict& state, const std::vector<std::string>& words,
                                 const std::filesystem::path& path) { write_processed_state(state, words, path_text(path)); });
    m.def("_write_instrument_text", &write_instrument_text, py::arg("state"), py::arg("path"));
}
