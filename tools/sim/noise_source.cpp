/*
 * Converts draws of the one shared engine into uniform, normal, bounded and filler values; each
 * call consumes a fixed number of engine outputs, so the order of calls fixes the stream.
 */
#include "sim/noise_source.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <numbers>

namespace brinmar {

// The top 53 bits fill a double's mantissa exactly; scaling by 2^-53 gives multiples of 2^-53 from
// 0 up to 1 - 2^-53.
double noise_source::uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

double noise_source::normal() {
    // Box-Muller; 1 - uniform() lies in (0, 1], so the logarithm is finite.
    const double radius = std::sqrt(-2.0 * std::log(1.0 - uniform()));
    const double z = radius * std::cos(2.0 * std::numbers::pi * uniform());
    return std::clamp(z, -4.0, 4.0);
}

std::uint32_t noise_source::below(std::uint32_t n) { return static_cast<std::uint32_t>(engine_() % n); }

// below(254) gives 0 to 253, so the byte lies in 1 to 254.
std::uint8_t noise_source::line_filler_byte() { return static_cast<std::uint8_t>(1 + below(254)); }

}  // namespace brinmar
