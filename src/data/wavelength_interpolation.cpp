// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/wavelength_interpolation.h"

#include <algorithm>
#include <cstddef>

namespace brinmar {

wavelength_pair channels_around(std::span<const double> wavelengths_nm, double nm) {
    const std::size_t n = wavelengths_nm.size();
    if (n < 2) return {0, 0, 0.0};
    // The pair whose span holds nm, or the end pair for a wavelength beyond.
    const auto above = std::upper_bound(wavelengths_nm.begin(), wavelengths_nm.end(), nm);
    std::size_t second = static_cast<std::size_t>(above - wavelengths_nm.begin());
    second = std::clamp<std::size_t>(second, 1, n - 1);
    const std::size_t first = second - 1;
    const double span = wavelengths_nm[second] - wavelengths_nm[first];
    // A channel exactly at nm gives its own value, bit for bit.
    if (wavelengths_nm[first] == nm || !(span > 0)) return {first, first, 0.0};
    if (wavelengths_nm[second] == nm) return {second, second, 0.0};
    return {first, second, (nm - wavelengths_nm[first]) / span};
}

double value_at_wavelength(std::span<const double> wavelengths_nm, std::span<const double> values, double nm) {
    return value_at_wavelength_of(wavelengths_nm, nm, [values](std::size_t channel) { return values[channel]; });
}

}  // namespace brinmar
