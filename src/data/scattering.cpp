#include <cmath>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include "data/data_set.h"
#include "data/wavelength_interpolation.h"
#include "instrument/failure.h"

namespace brinmar {

double HYP_Data::set_scat_ref(double wavelength_nm) {
    if (a_wl.empty()) throw failure("set_scat_ref called before wavelengths are defined.");
    constexpr int none = 999999;
    int best_a = none, best_c = none;
    double distance_a = 99999.0, distance_c = 99999.0;
    for (std::size_t i = 0; i < a_wl.size(); ++i) {
        // Strictly nearer only: of two channels equally near, the lower index stays.
        if (std::abs(a_wl[i] - wavelength_nm) < distance_a) {
            distance_a = std::abs(a_wl[i] - wavelength_nm);
            best_a = static_cast<int>(i);
        }
        if (i < c_wl.size() && std::abs(c_wl[i] - wavelength_nm) < distance_c) {
            distance_c = std::abs(c_wl[i] - wavelength_nm);
            best_c = static_cast<int>(i);
        }
    }
    // A request nowhere near the channels (a mistyped wavelength) must not
    // leave the references pointing nowhere.
    if (best_a != none && best_c != none) {
        scat_ref_a = best_a;
        scat_ref_c = best_c;
        scat_ref_wl_a = a_wl[static_cast<std::size_t>(best_a)];
        scat_ref_wl_c = c_wl[static_cast<std::size_t>(best_c)];
    }
    return scat_ref_wl_a;
}

HYP_Data::references HYP_Data::scattering_references(const record_view& record, const sample& s) const {
    const auto ra = static_cast<std::size_t>(scat_ref_a);
    const auto rc = static_cast<std::size_t>(scat_ref_c);
    references r;
    r.a_ref = record.a[ra] - correction(ra, true, s);
    r.c_ref = record.c[rc] - correction(rc, false, s);
    r.c_at_a_ref = record.c[ra] - correction(ra, false, s);
    if (scat_method == 4) {
        // Röttgers' method takes c at the a reference's own wavelength.
        const std::vector<double> c_wavelengths(c_wl.begin(), c_wl.end());
        r.c_ref = r.c_at_a_ref = value_at_wavelength_of(
            c_wavelengths, a_wl[ra], [&](std::size_t j) { return record.c[j] - correction(j, false, s); });
    }
    r.apply = true;
    r.apply = !(scat_skip_negative && scattering_term(r, r.a_ref, r.c_at_a_ref) < 0);
    return r;
}

double HYP_Data::scattering_term(const references& r, double a_so_far, double c_so_far) const {
    switch (scat_method) {
        case 1:  // baseline: no absorption at the reference wavelength
            return r.a_ref;
        case 2:  // proportional: the reference error scaled by the channel's share of scattering
            return r.a_ref * (c_so_far - a_so_far) / (r.c_ref - r.a_ref);
        case 3:  // a fixed 14 % of the scattering b = c - a is taken from a
            return 0.14 * (c_so_far - a_so_far);
        case 4:  // proportional, with absorption at the reference and the c tube's acceptance
            return rottgers_scattering_term(r.a_ref, r.c_ref, a_so_far, c_so_far, rottgers);
        default:
            return 0.0;
    }
}

}  // namespace brinmar
