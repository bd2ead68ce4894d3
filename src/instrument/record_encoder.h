#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <vector>

#include "instrument/devfile.h"
#include "instrument/hyp_data.h"

namespace brinmar {

// What one continuous-spectrum record should say.
struct hyp_record_values {
    double internal_temp = 20.0;  // degrees C
    double external_temp = 15.0;  // degrees C
    std::uint32_t time_stamp = 0; // milliseconds
    std::vector<double> a, c;     // 1/m, one per channel in device-file order
};

// The bytes a continuous-spectrum meter with this device file sends for these
// values: the inverse of the calibration, counts rounded to 16 bits, the
// checksum and the pad. Bytes 8 to 11 carry the meter type 0x53 and the serial
// number, so they read as the device file's serial line. Temperatures become
// the nearest counts, and the compensation is taken at the internal
// temperature those counts decode to, so decoding returns the wanted values
// within the quantisation of the counts.
//
// When `decoded` is given, it receives the record a decoder computes from
// these counts, so a test can compare to the last bit. Throws
// std::invalid_argument when a or c does not have one value per channel.
std::vector<std::uint8_t> encode_hyp_record(const devfile& dev, const hyp_record_values& values,
                                            hyp_data* decoded = nullptr);

// The calibration as a decoder applies it to one channel's counts: offset,
// minus the log of the clamped ratio over the path length, minus the
// compensation. Shared by both encoders' `decoded` outputs.
double calibrated_value(double offset, double reference, double signal, double path_length, double adjustment);

// Nearest counts for a temperature, within the range the formulas reach.
std::uint16_t hyp_internal_temp_counts(double celsius);
std::uint16_t hyp_external_temp_counts(double celsius);

}  // namespace brinmar
