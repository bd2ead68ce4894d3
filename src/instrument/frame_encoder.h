#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cstdint>
#include <vector>

#include "instrument/devfile.h"
#include "instrument/hyp_data.h"

namespace brinmar {

// What one nine-channel frame should say: ten blocks of nine a and nine c
// values, in the sorted wavelength order of the device file's a_wl and c_wl.
struct flt_frame_values {
    double internal_temp = 20.0;             // degrees C
    std::array<std::uint16_t, 10> time_words{};  // per block, units of 10 ms
    std::array<std::vector<double>, 10> a, c;    // 1/m
    std::uint8_t model_byte = 0x01;          // 0x35 would mark the other model
};

// The 637 bytes a nine-channel meter with this device file sends for these
// values: channel lines in device-file order, the inverse of the calibration
// with one reference count per channel for all ten blocks, counts of 16 bits
// (the third byte of a count carries nothing the decoder keeps), the serial as
// BCD, the length word 634, the checksum and a zero pad. The compensation is
// taken at the internal temperature the chosen counts decode to.
//
// When `decoded` is given, it receives the ten records a decoder computes from
// these counts (times left 0: they depend on the session), so a test can
// compare to the last bit. Throws std::invalid_argument when a block does not
// have nine a and nine c values or the device file is not nine-channel.
std::vector<std::uint8_t> encode_flt_frame(const devfile& dev, const flt_frame_values& values,
                                           std::array<hyp_data, 10>* decoded = nullptr);

// Nearest counts for a temperature.
std::uint16_t flt_internal_temp_counts(double celsius);

}  // namespace brinmar
