// SPDX-License-Identifier: GPL-3.0-or-later
#include "record_arrays.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>

#include "instrument/failure.h"
#include "instrument/record_store.h"

namespace py = pybind11;

namespace brinmar::python {

namespace {

// Copies records first to end-1 into row i of the two row-major arrays, taking the first
// `channels` values of each record's a and c; every record in the range must hold at least that
// many.
template <typename T>
void copy_values(const record_store& records, std::size_t channels, T* a, T* c, std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
        const record_view r = records[i];
        std::copy(r.a.begin(), r.a.begin() + static_cast<std::ptrdiff_t>(channels), a + i * channels);
        std::copy(r.c.begin(), r.c.begin() + static_cast<std::ptrdiff_t>(channels), c + i * channels);
    }
}

// Makes two records x channels arrays of T, then fills them with the interpreter lock released.
// The raw pointers are taken first, while the lock is still held.
template <typename T>
void fill(py::dict& out, const record_store& records, std::size_t channels) {
    const auto count = static_cast<py::ssize_t>(records.size());
    const auto width = static_cast<py::ssize_t>(channels);
    py::array_t<T> a({count, width});
    py::array_t<T> c({count, width});
    T* a_into = a.mutable_data();
    T* c_into = c.mutable_data();
    {
        py::gil_scoped_release unlocked;
        // The copy is bound by memory, not arithmetic: a second core halves it.
        const std::size_t half = records.size() / 2;
        std::jthread second;
        // Only large stores are split. With 10000 records, half is 5000: the second thread copies
        // 5000..9999 and this one copies 0..4999. With 8000, half is 4000, below 4096, so one
        // thread copies all.
        if (half >= 4096) second = std::jthread([&] { copy_values(records, channels, a_into, c_into, half, records.size()); });
        // The jthread joins when the block ends, before the lock is taken back. Only then may the
        // arrays go into the dict.
        copy_values(records, channels, a_into, c_into, 0, second.joinable() ? half : records.size());
    }
    out["a"] = a;
    out["c"] = c;
}

// The records' times and values, each value copied once, straight from the
// store's blocks, with the interpreter lock let go.
py::dict record_arrays(const record_store& records, std::size_t channels, bool float32) {
    py::dict out;
    py::array_t<double> time(static_cast<py::ssize_t>(records.size()));
    double* times = time.mutable_data();
    {
        // The times are plain doubles read from the store, so the loop needs no interpreter
        // objects and runs unlocked.
        py::gil_scoped_release unlocked;
        for (std::size_t i = 0; i < records.size(); ++i) times[i] = records[i].time;
    }
    out["meter_time"] = time;
    if (float32)
        fill<float>(out, records, channels);
    else
        fill<double>(out, records, channels);
    return out;
}

}  // namespace

// Checks every record's length before any array is made. A short record therefore throws before a
// partial dict is built.
py::dict data_set_arrays(const HYP_Data& data, bool float32) {
    const std::size_t channels = data.a_wl.size();
    for (std::size_t i = 0; i < data.records.size(); ++i) {
        const record_view r = data.records[i];
        if (r.a.size() < channels || r.c.size() < data.c_wl.size())
            throw failure("Line " + std::to_string(i) + " has fewer values than there are wavelengths.");
    }
    py::dict out = record_arrays(data.records, channels, float32);
    const auto& rows = data.onboard_per_line.rows;
    // Onboard rows are exported only when there is exactly one per record. Otherwise both onboard
    // keys are left out.
    if (!rows.empty() && rows.size() == data.records.size()) {
        py::array_t<double> temperature(static_cast<py::ssize_t>(rows.size()));
        py::array_t<double> pressure(static_cast<py::ssize_t>(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            temperature.mutable_data()[i] = rows[i].temp;
            pressure.mutable_data()[i] = rows[i].pres;
        }
        out["onboard_temperature"] = temperature;
        out["onboard_pressure"] = pressure;
    }
    // A file with the meter's temperature columns: the internal one always,
    // the external one where the file has its column (the continuous-spectrum
    // meter's files), whose values are then the onboard ones as well.
    const auto& checks = data.record_checks;
    if (!checks.empty() && checks.size() == data.records.size()) {
        const auto count = static_cast<py::ssize_t>(checks.size());
        // The external column counts as present when onboard temperatures were taken from it or it
        // left gaps.
        const bool with_external = data.onboard_temperatures || data.onboard_temperature_gaps > 0;
        py::array_t<float> internal(count);
        // Without that column the array has length zero and is never written or stored.
        py::array_t<float> external(with_external ? count : 0);
        for (std::size_t i = 0; i < checks.size(); ++i) {
            internal.mutable_data()[i] = checks[i].internal_temp;
            if (with_external) external.mutable_data()[i] = checks[i].external_temp;
        }
        out["internal_temperature"] = internal;
        if (with_external) out["external_temperature"] = external;
    }
    return out;
}

}  // namespace brinmar::python
