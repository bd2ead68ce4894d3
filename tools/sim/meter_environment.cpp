#include "sim/meter_environment.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <numbers>

namespace brinmar {

namespace {

double swing(double seconds, double period_seconds, double phase) {
    return std::sin(2.0 * std::numbers::pi * seconds / period_seconds + phase);
}

double phase(noise_source& phases) { return 2.0 * std::numbers::pi * phases.uniform(); }

}  // namespace

meter_environment::meter_environment(noise_source& phases)
    : cdom_phase_(phase(phases)),
      phyto_phase_(phase(phases)),
      particle_phase_(phase(phases)),
      internal_phase_(phase(phases)),
      external_phase_(phase(phases)) {}

sea_water meter_environment::water_at(double seconds) const {
    // Periods of a few minutes, as patches of water pass a profiling or
    // moored meter; no two the same, so the spectrum's shape changes too.
    sea_water water;
    water.cdom_440 *= 1.0 + 0.10 * swing(seconds, 610.0, cdom_phase_);
    const double bloom = 1.0 + 0.20 * swing(seconds, 430.0, phyto_phase_);
    water.phyto_440 *= bloom;
    water.chl_676 *= bloom;
    water.b_550 *= 1.0 + 0.15 * swing(seconds, 290.0, particle_phase_);
    return water;
}

meter_temperatures meter_environment::temperatures_at(double seconds) const {
    return {20.0 + 4.5 * swing(seconds, 1800.0, internal_phase_), 12.0 + 2.5 * swing(seconds, 900.0, external_phase_)};
}

}  // namespace brinmar
