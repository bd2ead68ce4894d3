#include "instrument/hyp_temperatures.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

namespace brinmar {

double hyp_internal_temperature(std::uint32_t counts) {
    const double volts = counts * 5.0 / 65535.0;
    double ohms = 10000.0 * volts / (4.516 - volts);
    // Past 4.516 V the divider formula turns negative; the floor also covers that.
    if (!(ohms > 500.0)) ohms = 500.0;
    const double ln_r = std::log(ohms);
    return 1.0 / (0.00093135 + 0.000221631 * ln_r + 1.25741e-07 * ln_r * ln_r * ln_r) - 273.15;
}

double hyp_external_temperature(std::uint32_t counts) {
    const double x = counts;
    return -7.1023317e-13 * x * x * x + 7.0934192e-08 * x * x - 0.00387065673 * x + 95.8241397;
}

}  // namespace brinmar
