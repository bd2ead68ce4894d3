/*
 * Evaluates the spectra set out in the header from the struct's parameters, one wavelength at a
 * time.
 */
#include "sim/sea_water.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

namespace brinmar {

namespace {

// A Gaussian of height 1 at the centre, with the width as its standard deviation: 470 nm against
// centre 440 and width 30 gives x = 1 and exp(-0.5) ≈ 0.61.
double peak(double wavelength_nm, double centre_nm, double width_nm) {
    const double x = (wavelength_nm - centre_nm) / width_nm;
    return std::exp(-0.5 * x * x);
}

}  // namespace

double sea_water::absorption(double wavelength_nm) const {
    return cdom_440 * std::exp(-cdom_slope * (wavelength_nm - 440.0)) + phyto_440 * peak(wavelength_nm, 440.0, 30.0) +
           chl_676 * peak(wavelength_nm, 676.0, 12.0) + residual;
}

// The default b_550 of 0.5 gives 0.625 1/m at 440 nm and 0.5 at 550 nm.
double sea_water::scattering(double wavelength_nm) const { return b_550 * 550.0 / wavelength_nm; }

}  // namespace brinmar
