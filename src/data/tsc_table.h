#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>

namespace brinmar::mts {

// One row of the temperature and salinity coefficient table: how much pure
// water's a and c change per psu of salinity and per degree C.
struct tsc_data {
    double wavelength;   // nm
    double saln_coef_a;  // 1/m per psu
    double saln_coef_c;
    double temp_coef_a;  // 1/m per degree C
    double temp_coef_c;
};

// The built-in table: 400.0 to 755.0 nm in 0.1 nm steps, ascending. Values:
// the hyperspectral temperature and salinity coefficients of pure water of
// Sullivan, Twardowski, Zaneveld, Moore, Barnard, Donaghay and Rhoades (2006),
// Applied Optics 45(21):5294-5309, doi:10.1364/AO.45.005294, published in
// 2 nm steps from 400 to 750 nm, interpolated linearly to 0.1 nm and extended
// to 755 nm.
constexpr std::size_t builtin_tsc_row_count = 3551;
extern const tsc_data builtin_tsc_rows[builtin_tsc_row_count];

}  // namespace brinmar::mts
