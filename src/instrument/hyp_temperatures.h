#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>

namespace brinmar {

// The continuous-spectrum meter's two temperature channels, counts to degrees C.

// Thermistor behind a voltage divider, through Steinhart-Hart. The resistance
// is floored at 500 ohms, so counts at either end of the range give about
// 154.4 degrees C instead of a pole.
double hyp_internal_temperature(std::uint32_t counts);

// Cubic fitted to the external sensor.
double hyp_external_temperature(std::uint32_t counts);

}  // namespace brinmar
