// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>

#include "data/data_set.h"
#include "instrument/failure.h"

namespace brinmar {

namespace {

// The nine-channel meter's temperature coefficients (1/m per degree C), by
// whole nanometre.
struct flt_coefficient {
    int wavelength_nm;
    double coefficient;
};
constexpr flt_coefficient flt_temperature_table[] = {
    {412, 0.0001}, {520, 0.0001}, {532, 0.0001}, {555, 0.0001}, {440, 0.0},     {488, 0.0},
    {560, 0.0},    {510, 0.0002}, {650, -0.0001}, {676, -0.0001}, {715, 0.0029}, {750, 0.0107},
    {850, -0.0065}, {900, -0.0088}, {950, -0.2272},
};

// Pegau, Gray and Zaneveld (1997): the temperature dependence of pure water
// absorption as twelve Gaussian bands, for wavelengths the table lacks.
double twelve_band_temperature_coefficient(double wavelength_nm) {
    struct band {
        double amplitude, width_nm, centre_nm, scale;
    };
    constexpr band bands[] = {
        {0.18, 18, 453, 0.0045}, {0.17, 15, 485, 0.002},  {0.52, 14, 517, 0.0045}, {1.4, 20, 558, 0.002},
        {4.6, 17.5, 610, 0.0045}, {2.1, 15, 638, -0.004}, {4.3, 17, 661, 0.002},   {9.6, 22, 697, -0.001},
        {1.6, 6, 740, 0.0045},   {34, 18, 744, 0.0062},   {18, 20, 775, -0.001},   {42, 25, 795, -0.001},
    };
    double sum = 0.0;
    for (const band& b : bands) {
        const double d = wavelength_nm - b.centre_nm;
        sum += b.scale * (b.amplitude / b.width_nm) * std::exp(-d * d / (2 * b.width_nm * b.width_nm));
    }
    return sum;
}

double flt_temperature_coefficient(int wavelength_nm) {
    for (const auto& row : flt_temperature_table)
        if (row.wavelength_nm == wavelength_nm) return row.coefficient;
    return twelve_band_temperature_coefficient(wavelength_nm);
}

// The last row whose wavelength does not exceed `wavelength_nm`; row 0 below
// the table (and for a wavelength that is not a number).
const mts::tsc_data& row_for(const std::deque<mts::tsc_data>& table, double wavelength_nm) {
    const auto past = std::partition_point(table.begin(), table.end(),
                                           [wavelength_nm](const mts::tsc_data& row) { return row.wavelength <= wavelength_nm; });
    return past == table.begin() ? table.front() : *(past - 1);
}

}  // namespace

void HYP_Data::assign_ts_coefficients() {
    tsc_a.clear();
    tsc_c.clear();
    if (tsc_table.empty()) throw failure("No TS.cor file loaded");
    for (std::size_t i = 0; i < a_wl.size(); ++i) {
        tsc_a.push_back(row_for(tsc_table, a_wl[i]));
        tsc_c.push_back(row_for(tsc_table, i < c_wl.size() ? c_wl[i] : a_wl[i]));
    }
    if (kind != flt_kind) return;

    for (std::size_t i = 0; i < tsc_a.size(); ++i) {
        const double row_nm = tsc_a[i].wavelength;
        const double whole_nm = std::trunc(row_nm);
        if (tsc_a[i].wavelength != tsc_c[i].wavelength && whole_nm != row_nm) throw failure("grumble grumble");
        const double coefficient = flt_temperature_coefficient(static_cast<int>(whole_nm));
        tsc_a[i].temp_coef_a = coefficient;
        tsc_c[i].temp_coef_c = coefficient;
    }
}

}  // namespace brinmar
