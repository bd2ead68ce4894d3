// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A data set as the Python module carries it between calls: the arrays and
// values an xarray Dataset holds, from which the data set is made again
// exactly as it was, so that a Dataset that went through Python (sliced,
// pickled to a Dask worker) is processed as the file or capture it came from.

#include <pybind11/pybind11.h>

#include "data/data_set.h"

namespace brinmar::python {

// The data set without its records, as a dict of plain values and arrays:
// kind, serial, factory_temperature, header_lines (each line followed by
// "\n"), a_order, c_order, column_kinds, temp_bins, data_file, is_processed,
// onboard_temperatures (whether the onboard source has a temperature for
// every record), and where the acquisition's start is known
// start_utc_seconds and start_meter_ms (see meter_clock_start).
pybind11::dict description_of(const HYP_Data& data);

// Fills a fresh data set from `state`: the description_of keys, the
// wavelengths (wavelength_a, wavelength_c, nm), and the records: meter_time
// (ms), a and c (records x channels, 1/m); with any of internal_temperature,
// external_temperature (degrees C, NaN unknown) and lost_before also the
// decoder's checks (what is missing not known, none lost), with
// onboard_temperature and onboard_pressure the onboard rows a data file
// carried. With external_temperature, the onboard source takes it when
// every record has one (a capture's records get it as their onboard rows,
// as its import gives them; a file's records without one are counted for
// the refusal); without, onboard_temperatures says. Then as load_file leaves
// a data set: coefficients chosen, the scattering reference at 715 nm.
// Throws brinmar::failure when the arrays do not fit together.
void fill_data_set(HYP_Data& data, const pybind11::dict& state);

}  // namespace brinmar::python
