#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/noise_source.h"
#include "sim/sea_water.h"

namespace brinmar {

// The meter's temperatures, degrees C.
struct meter_temperatures {
    double internal = 20.0;  // electronics, warmed by the lamp
    double external = 12.0;  // the sea water around the housing
};

// What the meter is immersed in over time: a water mass whose constituents
// change slowly (minutes) and slowly drifting temperatures, internal within
// about 15.5 to 24.5 degrees C, external within about 9.5 to 14.5. Smooth
// and deterministic: the phases of the drifts are drawn once from the noise
// source, then `at` depends on the time alone.
class meter_environment {
public:
    explicit meter_environment(noise_source& phases);

    // The water and temperatures `seconds` after the first record.
    sea_water water_at(double seconds) const;
    meter_temperatures temperatures_at(double seconds) const;

private:
    double cdom_phase_, phyto_phase_, particle_phase_, internal_phase_, external_phase_;
};

}  // namespace brinmar
