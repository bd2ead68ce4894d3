// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <span>

namespace brinmar {

// One tube's values at a wavelength of the other tube: the a and c channels
// of a meter lie apart (0.6 nm in our continuous-spectrum device file), and
// the methods that combine them channel by channel (Röttgers et al. 2013,
// Slade et al. 2010) take c at a's wavelengths, as their authors do.
//
// Linear between the two channels around `nm`; beyond the first or last
// channel, the line through the two end channels carried on (a's last
// channel lies 0.6 nm beyond c's). One channel gives its own value.
// `wavelengths_nm` increasing, as long as `values`, not empty.
double value_at_wavelength(std::span<const double> wavelengths_nm, std::span<const double> values, double nm);

// The two channels value_at_wavelength reads for `nm` and the weight of the
// second: value = v[first] + weight * (v[second] - v[first]). Lets a caller
// correct only those two channels.
struct wavelength_pair {
    std::size_t first, second;
    double weight;
};
wavelength_pair channels_around(std::span<const double> wavelengths_nm, double nm);

// value_at_wavelength where `value_of(channel)` gives a channel's value, so
// that only the two channels read are worked out.
template <class ValueOf>
double value_at_wavelength_of(std::span<const double> wavelengths_nm, double nm, ValueOf value_of) {
    const wavelength_pair p = channels_around(wavelengths_nm, nm);
    const double first = value_of(p.first);
    if (p.first == p.second) return first;
    return first + p.weight * (value_of(p.second) - first);
}

}  // namespace brinmar
