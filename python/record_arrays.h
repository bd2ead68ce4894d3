// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pybind11/pybind11.h>

#include "data/data_set.h"

namespace brinmar::python {

// The records of a data set read from a file as NumPy arrays, each value
// copied once with the interpreter lock let go: meter_time (records, ms), a
// and c (records x channels, 1/m; float32 when asked, else float64); its
// onboard rows (onboard_temperature, onboard_pressure) when it holds one per
// record; of a file with the meter's temperature columns also
// internal_temperature, and external_temperature where the file has that
// column (float32, degrees C, NaN unknown).
// Throws brinmar::failure when a record is short of values.
pybind11::dict data_set_arrays(const HYP_Data& data, bool float32);

}  // namespace brinmar::python
