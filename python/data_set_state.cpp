// SPDX-License-Identifier: GPL-3.0-or-later
#include "data_set_state.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "instrument/failure.h"

namespace py = pybind11;

namespace brinmar::python {

namespace {

template <typename T>
py::array_t<T> array_of(const auto& values) {
    // The array has the length of `values`, and each element is cast to T in order.
    py::array_t<T> out(static_cast<py::ssize_t>(values.size()));
    T* into = out.mutable_data();
    for (const auto& v : values) *into++ = static_cast<T>(v);
    return out;
}

// Forced C order and casting let `data()` be read as one flat row-major buffer of T, whatever
// layout or dtype the caller passed.
template <typename T>
using c_array = py::array_t<T, py::array::c_style | py::array::forcecast>;

template <typename T>
c_array<T> get(const py::dict& state, const char* key) {
    return state[key].cast<c_array<T>>();
}

template <typename Container>
void assign_from(Container& into, const py::dict& state, const char* key) {
    // The contents are replaced with the array's values, converted to the container's element
    // type.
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
    // Each header line gets a trailing newline, so ["x", "y"] becomes "x\ny\n". With
    // surrogateescape, bytes that are not UTF-8 survive the round trip through `fill_data_set`,
    // which encodes the text the same way.
    d["header_lines"] = py::bytes(lines).attr("decode")("utf-8", "surrogateescape");
    d["a_order"] = array_of<std::int32_t>(data.a_order);
    d["c_order"] = array_of<std::int32_t>(data.c_order);
    d["column_kinds"] = array_of<std::int8_t>(data.column_kinds);
    d["temp_bins"] = array_of<double>(data.temp_bins);
    d["data_file"] = data.data_file;
    // The flags are stored as 0 or 1, and `fill_data_set` reads them back as an int compared with
    // 0.
    d["is_processed"] = data.is_processed ? 1 : 0;
    d["onboard_temperatures"] = data.onboard_temperatures ? 1 : 0;
    // Left out when not known: a Dataset's attributes must be writable to NetCDF.
    if (data.start) {
        d["start_utc_seconds"] = data.start->utc_seconds;
        d["start_meter_ms"] = data.start->meter_ms;
    }
    return d;
}

void fill_data_set(HYP_Data& data, const py::dict& state) {
    data.kind = state["kind"].cast<int>();
    data.serial = state["serial"].cast<long>();
    data.factory_temp = state["factory_temperature"].cast<double>();
    const std::string lines =
        state["header_lines"].attr("encode")("utf-8", "surrogateescape").cast<std::string>();
    data.header_lines.clear();
    // This splits on newlines and stops once `from` reaches the end. Both "x\ny\n" and "x\ny" give
    // ["x", "y"], an empty string gives no lines, and without a final newline `npos - from` takes
    // the rest of the text.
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
    // The channel count follows the a wavelengths; the check below requires c to have as many.
    data.num_wl = static_cast<int>(data.a_wl.size());
    data.data_file = state["data_file"].cast<std::string>();
    data.is_processed = state["is_processed"].cast<int>() != 0;

    const auto time = get<double>(state, "meter_time");
    const auto a = get<double>(state, "a");
    const auto c = get<double>(state, "c");
    const auto count = static_cast<std::size_t>(time.size());
    const std::size_t channels = data.a_wl.size();
    // The shapes are checked before anything is copied, so the row loop below reads only inside
    // `a` and `c`: each must be count rows of channels columns.
    if (data.c_wl.size() != channels || a.ndim() != 2 || c.ndim() != 2 ||
        static_cast<std::size_t>(a.shape(0)) != count || static_cast<std::size_t>(c.shape(0)) != count ||
        static_cast<std::size_t>(a.shape(1)) != channels || static_cast<std::size_t>(c.shape(1)) != channels)
        throw failure("The data set's a and c do not match its wavelengths and times.");

    // Any of the checks makes a check for every record; a file or a NetCDF
    // file knows nothing of lost records, a NetCDF file nothing of the
    // external temperature.
    const auto optional_values = [&]<typename T>(const char* key, T) -> std::optional<c_array<T>> {
        if (!state.contains(key)) return std::nullopt;
        c_array<T> values = get<T>(state, key);
        if (static_cast<std::size_t>(values.size()) != count)
            throw failure("The data set's decoder checks do not match its times.");
        return values;
    };
    // The type tag only picks T. A present array of the wrong length throws, while a missing key
    // gives nothing.
    const auto internal = optional_values("internal_temperature", float{});
    const auto external = optional_values("external_temperature", float{});
    const auto lost = optional_values("lost_before", std::uint32_t{});
    // If any check array is present, every record gets a check and `record_checks` holds `count`
    // entries. Otherwise `record_checks` stays empty and each record gets a default check.
    const bool checked = internal || external || lost;
    data.records.clear();
    data.record_checks.clear();
    const double* a_rows = a.data();
    const double* c_rows = c.data();
    for (std::size_t i = 0; i < count; ++i) {
        decoder_check check;
        if (checked) {
            if (internal) check.internal_temp = internal->data()[i];
            if (external) check.external_temp = external->data()[i];
            if (lost) check.lost_before = lost->data()[i];
            data.record_checks.push_back(check);
        }
        // The returned row holds the record's a values, followed by its c values, `channels` of
        // each.
        double* values = data.records.append(time.data()[i], channels, check);
        std::copy(a_rows + i * channels, a_rows + (i + 1) * channels, values);
        std::copy(c_rows + i * channels, c_rows + (i + 1) * channels, values + channels);
    }

    data.onboard_per_line.rows.clear();
    data.ctd_per_line.rows.clear();
    // Onboard rows are rebuilt only when both temperature and pressure are present; otherwise both
    // per-line tables stay empty.
    const bool from_file = state.contains("onboard_temperature") && state.contains("onboard_pressure");
    if (from_file) {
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
    // The onboard source takes the meter's external temperature when every
    // record has one, judged on the records held (a slice may have them all
    // where its whole did not); else what the source said of its own
    // temperature column.
    data.onboard_temperature_gaps = 0;
    if (external) {
        std::size_t gaps = 0;
        for (std::size_t i = 0; i < count; ++i)
            if (!std::isfinite(external->data()[i])) ++gaps;
        // The nine-channel kind never counts as having the temperature sensor, so its onboard
        // temperatures stay off whatever the external values are.
        const bool sensor = data.kind != HYP_Data::flt_kind;
        // Even one non-finite external value in the held records turns the onboard temperatures
        // off.
        data.onboard_temperatures = sensor && gaps == 0;
        // A file names the records without one in its refusal; a capture
        // of the meter with the sensor has it in every record.
        if (from_file && sensor) data.onboard_temperature_gaps = gaps;
        if (!from_file && data.onboard_temperatures)
            // As a capture's import keeps them: the CTD rows are the merge's.
            for (std::size_t i = 0; i < count; ++i)
                data.onboard_per_line.rows.push_back({0.0, 0.0, 0.0, static_cast<double>(external->data()[i])});
    } else {
        // Without external values, a missing flag counts as off.
        data.onboard_temperatures = state.contains("onboard_temperatures") && state["onboard_temperatures"].cast<int>() != 0;
    }
    // The start is cleared first, so a start from earlier contents does not survive when the state
    // has none.
    data.start.reset();
    if (state.contains("start_utc_seconds") && state.contains("start_meter_ms"))
        data.start = meter_clock_start{state["start_utc_seconds"].cast<std::int64_t>(),
                                       state["start_meter_ms"].cast<double>()};
    // The coefficients are assigned only to unprocessed data sets with wavelengths. The scattering
    // reference below is set after the records and wavelengths are filled, and it is skipped when
    // there are no wavelengths.
    if (!data.is_processed && !data.a_wl.empty()) data.assign_ts_coefficients();
    if (!data.a_wl.empty()) data.set_scat_ref(715);
}

}  // namespace brinmar::python
