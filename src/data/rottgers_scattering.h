#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
namespace brinmar {

// Scattering correction of reflecting-tube absorption after
// Röttgers, R., McKee, D. & Woźniak, S. B. (2013): Evaluation of scatter
// corrections for ac-9 absorption measurements in coastal waters. Methods in
// Oceanography 7, 21-39, doi:10.1016/j.mio.2013.11.001.
//
// Unlike the proportional method, the absorption at the reference wavelength
// is not taken to be zero: it is estimated from the measured one by the
// authors' empirical relation a(ref) = k * a_m(ref)^p, and the attenuation is
// divided by the attenuation tube's acceptance factor e_c before b is formed:
//
//   a(λ) = a_m(λ) - [a_m(ref) - a(ref)] * (c_m(λ)/e_c - a_m(λ)) / (c_m(ref)/e_c - a_m(ref))
//
// The scattering at λ and at the reference is estimated the same way, from
// the measured values, so at the reference itself the correction returns
// a(ref).
// The defaults are the paper's values for a 715 nm reference.
struct rottgers_settings {
    double acceptance = 0.56;    // e_c, dimensionless, > 0
    double coefficient = 0.212;  // k, (1/m)^(1-p)
    double exponent = 1.135;     // p
};

// The absorption at the reference wavelength the relation estimates from the
// measured a_m(ref), in 1/m. A slightly negative measurement (noise about
// zero) keeps its sign: k * sign(a) * |a|^p.
double rottgers_reference_absorption(double a_ref_measured, const rottgers_settings& s);

// The term taken from a_m(λ): the measured a and c at the reference
// wavelength and at λ, all in 1/m. A zero denominator gives an infinity or
// not-a-number, as the proportional method does.
double rottgers_scattering_term(double a_ref, double c_ref, double a, double c, const rottgers_settings& s);

}  // namespace brinmar
