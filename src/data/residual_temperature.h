#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <span>
#include <vector>

namespace brinmar {

// Residual temperature and scattering correction after
// Slade, W. H., Boss, E., Dall'Olmo, G., Langner, M. R., Loftin, J.,
// Perry, M. J., Roesler, C. & Westberry, T. K. (2010): Underway and moored
// methods for improving accuracy in measurement of spectral particulate
// absorption and attenuation. J. Atmos. Oceanic Technol. 27(10), 1733-1746,
// doi:10.1175/2010JTECHO755.1.
//
// Per spectrum, the temperature difference ΔT between sample and reference
// that the temperature correction left is the one that best flattens the
// near infrared, where water's absorption depends strongly on temperature
// and particles absorb little:
//
//   a(λ) = a_m(λ) - ψa(λ) ΔT - [a_m(ref) - ψa(ref) ΔT] / b_m(ref) * b_m(λ)
//   c(λ) = c_m(λ) - ψc(λ) ΔT,                  b_m = c_m - a_m
//
// ΔT minimises Σ |a(λ)| over the near-infrared channels (the authors' cost
// function). Every term is affine in ΔT, so the cost is convex and a
// golden-section search over a bracket finds its minimum deterministically.
// The paper puts no bound on ΔT: a minimum at an edge of the first bracket
// widens it on that side, step by step, up to ±limit.
struct residual_settings {
    double fit_from_nm = 710.0;  // the near-infrared window the fit uses, inclusive
    double fit_to_nm = 750.0;
    double reference_nm = 730.0;  // the channel nearest to it is the scattering reference
    double search_low = -3.0;     // the first bracket of ΔT, degrees C
    double search_high = 3.0;
    double tolerance = 1e-6;  // degrees C: the bracket is narrowed to this width
    // The widest |ΔT| searched, degrees C. Water's temperature coefficients
    // are linear over some 15 C (Sullivan et al. 2006); a larger difference
    // means a wrong temperature source, not a residual.
    double limit = 15.0;
};

// Which channels of one tube's wavelength list the fit reads.
struct residual_channels {
    std::vector<std::size_t> fit;  // every channel in [fit_from_nm, fit_to_nm]
    std::size_t reference = 0;     // nearest to reference_nm; ties keep the lower index
};

// Throws brinmar::failure "The residual temperature correction needs at
// least two channels between 710 and 750 nm; this data set has 1." (with the
// window's numbers and the count) when the window holds fewer than two
// channels (with one, the reference itself, every ΔT fits alike: the
// nine-channel meter's 715 nm), and for a bracket that is empty or not
// inside ±limit, or a tolerance that is not positive.
residual_channels residual_channels_for(std::span<const double> wavelengths_nm, const residual_settings& s);

// The ΔT (degrees C) of one spectrum: a and c measured so far (1/m), ψa the
// a tube's temperature coefficients (1/m per degree C), all indexed like the
// wavelength list `channels` was chosen from. Not-a-number when a value the
// fit reads is not finite, the reference b is zero, or the minimum lies at
// ±limit (beyond it) or nowhere in particular (a flat cost).
double fit_residual_temperature(std::span<const double> a, std::span<const double> c, std::span<const double> psi_a,
                                const residual_channels& channels, const residual_settings& s);

// The cost the fit minimises at `delta_t`, for inspection and tests.
double residual_cost(std::span<const double> a, std::span<const double> c, std::span<const double> psi_a,
                     const residual_channels& channels, double delta_t);

// Corrects a and c in place with `delta_t`: both for temperature, a also for
// the proportional scattering term at channels.reference.
void apply_residual_correction(std::span<double> a, std::span<double> c, std::span<const double> psi_a,
                               std::span<const double> psi_c, const residual_channels& channels, double delta_t);

}  // namespace brinmar
