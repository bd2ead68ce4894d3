#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <limits>
#include <vector>

namespace brinmar {

// One calibrated record: the meter's time stamp and a and c per channel, in
// the order of the data set's a and c wavelength lists, in 1/m. Records are
// stored uncorrected.
struct hyp_data {
    double time = 0.0;  // milliseconds
    std::vector<double> a;
    std::vector<double> c;
};

// What the decoder knew of a record beyond its values: the meter's internal
// temperature the record was compensated at (for the quality flags), its
// external (water) temperature sensor, and how many records the decoder lost
// (cut short, damaged) or dropped (wrong checksum) since the record before
// it. The temperatures are kept as floats: the sensors resolve far less than
// a float holds, and a month of records stays cheap.
struct decoder_check {
    float internal_temp = std::numeric_limits<float>::quiet_NaN();  // degrees C; NaN: not known
    std::uint32_t lost_before = 0;
    // degrees C; NaN: not known, or a meter without the sensor (nine-channel)
    float external_temp = std::numeric_limits<float>::quiet_NaN();
    friend bool operator==(const decoder_check&, const decoder_check&) = default;
};

}  // namespace brinmar
