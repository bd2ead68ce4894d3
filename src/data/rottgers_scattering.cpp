#include "data/rottgers_scattering.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

namespace brinmar {

// Röttgers, McKee & Woźniak 2013, Methods in Oceanography 7:21-39,
// doi:10.1016/j.mio.2013.11.001: the empirical relation for the true
// absorption at the reference wavelength and the acceptance factor e_c.
double rottgers_reference_absorption(double a_ref_measured, const rottgers_settings& s) {
    return s.coefficient * std::copysign(std::pow(std::abs(a_ref_measured), s.exponent), a_ref_measured);
}

double rottgers_scattering_term(double a_ref, double c_ref, double a, double c, const rottgers_settings& s) {
    const double a_true_ref = rottgers_reference_absorption(a_ref, s);
    return (a_ref - a_true_ref) * (c / s.acceptance - a) / (c_ref / s.acceptance - a_ref);
}

}  // namespace brinmar
