// SPDX-License-Identifier: GPL-3.0-or-later
#include "data_set_state.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "instrument/failure.h"

namespace py = pybind11;

namespace brinmar::python {

namespace {

template <typename T>
py::array_t<T> array_of(const auto& values) {
    py::array_t<T> out(static_cast<py::ssize_t>(values.size()));
    T* into = out.mutable_data();
    for (const auto& v : values) *into++ = static_cast<T>(v);
    return out;
}

template <typename T>
using c_array = py::array_t<T, py::array::c_style | py::array::forcecast>;

template <typename T>
c_array<T> get(const py::dict& state, const char* key) {
    return state[key].cast<c_array<T>>();
}

template <typename Container>
void assign_from(Container& into, const py::dict& state, const char* key) {
    const auto values = get<typename Container::value_type>(state, key);
    into.assign(values.data(), values.data() + values.size());
}

}  // namespace

py::dict description_of(const HYP_Data& data) {
    py::dict d;
    d["kind"] = data.kind;
    d["serial"] = data.serial;
    d["factory_temperature"] = data.factory_temp;
    std::string lines;
    for (const std::string& line : data.header_lines) lines += line + "\n";
    d["header_lines"] = py::bytes(lines).attr("decode")("utf-8", "surrogateescape");
    d["a_order"] = array_of<std::int32_t>(data.a_order);
    d["c_order"] = array_of<std::int32_t>(data.c_order);
    d["column_kinds"] = array_of<std::int8_t>(data.column_kinds);
    d["temp_bins"] = array_of<double>(data.temp_bins);
    d["data_file"] = data.data_file;
    d["is_processed"] = data.is_processed ? 1 : 0;
    return d;
}

void fill_data_set(HYP_Data& data, const py::dict& state) {
    data.kind = state["kind"].cast<int>();
    data.serial = state["serial"].cast<long>();
    data.factory_temp = state["factory_temperature"].cast<double>();
    const std::string lines =
        state["header_lines"].attr("encode")("utf-8", "surrogateescape").cast<std::string>();
    data.header_lines.clear();
    for (std::size_t from = 0; from < lines.size();) {
        const std::size_t end = lines.find('\n', from);
        data.header_lines.push_back(lines.substr(from, end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    assign_from(data.a_order, state, "a_order");
    assign_from(data.c_order, state, "c_order");
    assign_from(data.column_kinds, state, "column_kinds");
    assign_from(data.temp_bins, state, "temp_bins");
    assign_from(data.a_wl, state, "wavelength_a");
    assign_from(data.c_wl, state, "wavelength_c");
    data.num_wl = static_cast<int>(data.a_wl.size());
    data.data_file = state["data_file"].cast<std::string>();
    data.is_processed = state["is_processed"].cast<int>() != 0;

    const auto time = get<double>(state, "meter_time");
    const auto a = get<double>(state, "a");
    const auto c = get<double>(state, "c");
    const auto count = static_cast<std::size_t>(time.size());
    const std::size_t channels = data.a_wl.size();
    if (data.c_wl.size() != channels || a.ndim() != 2 || c.ndim() != 2 ||
        static_cast<std::size_t>(a.shape(0)) != count || static_cast<std::size_t>(c.shape(0)) != count ||
        static_cast<std::size_t>(a.shape(1)) != channels || static_cast<std::size_t>(c.shape(1)) != channels)
        throw failure("The data set's a and c do not match its wavelengths and times.");

    const bool checked = state.contains("internal_temperature") && state.contains("lost_before");
    c_array<float> internal;
    c_array<std::uint32_t> lost;
    if (checked) {
        internal = get<float>(state, "internal_temperature");
        lost = get<std::uint32_t>(state, "lost_before");
        if (static_cast<std::size_t>(internal.size()) != count || static_cast<std::size_t>(lost.size()) != count)
            throw failure("The data set's decoder checks do not match its times.");
    }
    data.records.clear();
    data.record_checks.clear();
    const double* a_rows = a.data();
    const double* c_rows = c.data();
    for (std::size_t i = 0; i < count; ++i) {
        decoder_check check;
        if (checked) {
            check.internal_temp = internal.data()[i];
            check.lost_before = lost.data()[i];
            data.record_checks.push_back(check);
        }
        double* values = data.records.append(time.data()[i], channels, check);
        std::copy(a_rows + i * channels, a_rows + (i + 1) * channels, values);
        std::copy(c_rows + i * channels, c_rows + (i + 1) * channels, values + channels);
    }

    data.onboard_per_line.rows.clear();
    data.ctd_per_line.rows.clear();
    if (state.contains("onboard_temperature") && state.contains("onboard_pressure")) {
        const auto temperature = get<double>(state, "onboard_temperature");
        const auto pressure = get<double>(state, "onboard_pressure");
        if (static_cast<std::size_t>(temperature.size()) != count || static_cast<std::size_t>(pressure.size()) != count)
            throw failure("The data set's onboard values do not match its times.");
        for (std::size_t i = 0; i < count; ++i) {
            // As a data file's reader keeps them: pressure and temperature, no salinity.
            const CTD_Data::ctd_struct onboard{0.0, pressure.data()[i], 0.0, temperature.data()[i]};
            data.onboard_per_line.rows.push_back(onboard);
            data.ctd_per_line.rows.push_back(onboard);
        }
    }
    if (!data.is_processed && !data.a_wl.empty()) data.assign_ts_coefficients();
    if (!data.a_wl.empty()) data.set_scat_ref(715);
}

}  // namespace brinmar::python
