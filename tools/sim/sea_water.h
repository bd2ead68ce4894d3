#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
namespace brinmar {

// The optical properties of a coastal sea water as an a/c meter calibrated
// against pure water reports them: absorption and attenuation in 1/m over
// wavelength in nm, pure water taken away.
//
// a(λ) = dissolved organic matter, falling exponentially from the blue
//      + phytoplankton, a broad peak near 440 nm
//      + chlorophyll a, a narrow red peak near 676 nm
//      + a small flat residual (detritus, what the blank leaves)
// b(λ) = particle scattering, b_550 · 550 / λ
// c(λ) = a(λ) + b(λ)
// Every term is positive for positive parameters, so a > 0 and c > a
// everywhere.
struct sea_water {
    double cdom_440 = 0.25;     // 1/m at 440 nm
    double cdom_slope = 0.014;  // 1/nm
    double phyto_440 = 0.05;    // 1/m at the peak
    double chl_676 = 0.025;     // 1/m at the peak
    double residual = 0.01;     // 1/m
    double b_550 = 0.5;         // 1/m at 550 nm

    double absorption(double wavelength_nm) const;
    double scattering(double wavelength_nm) const;
    double attenuation(double wavelength_nm) const { return absorption(wavelength_nm) + scattering(wavelength_nm); }
};

}  // namespace brinmar
