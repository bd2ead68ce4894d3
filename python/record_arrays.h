// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pybind11/pybind11.h>

#include "data/data_set.h"
#include "instrument/record_store.h"

namespace brinmar::python {

// The records of a store as NumPy arrays, each value copied once, straight
// from the store's blocks, with the interpreter lock let go:
//   meter_time (records, ms), a and c (records x channels, 1/m; float32 when
//   asked, else float64); with_checks adds the decoder's check of each
//   record: internal_temperature and external_temperature (float32,
//   degrees C, NaN unknown; the nine-channel meter has no external sensor)
//   and lost_before (uint32).
// Every record must hold `channels` a and c values (what a decoder stores).
pybind11::dict record_arrays(const record_store& records, std::size_t channels, bool float32, bool with_checks);

// record_arrays of a data set read from a file, and its onboard rows
// (onboard_temperature, onboard_pressure) when it holds one per record; of
// a file with the meter's temperature columns also internal_temperature,
// and external_temperature where the file has that column.
// Throws brinmar::failure when a record is short of values.
pybind11::dict data_set_arrays(const HYP_Data& data, bool float32);

}  // namespace brinmar::python
