// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data/residual_temperature.h"
#include "data/text_file.h"
#include "data/wavelength_interpolation.h"
#include "instrument/failure.h"

namespace brinmar {

// The data set's edge of the residual correction: its temperature
// coefficients and wavelengths handed to the fit as plain lists.
HYP_Data::residual_context HYP_Data::make_residual_context() const {
    // There must be one coefficient per a channel in both lists. Any shortfall throws before a fit
    // is tried.
    const std::size_t n = a_wl.size();
    if (tsc_a.size() < n || tsc_c.size() < n) throw failure("No TS.cor file loaded");
    residual_context context;
    for (std::size_t i = 0; i < n; ++i) {
        context.psi_a.push_back(tsc_a[i].temp_coef_a);
        context.psi_c.push_back(tsc_c[i].temp_coef_c);
    }
    const std::vector<double> wavelengths(a_wl.begin(), a_wl.end());
    // The fit and reference channels are indices into a's wavelengths. residual_channels_for
    // throws when the settings' bracket is bad or fewer than two channels fall in the fit window.
    context.channels = residual_channels_for(wavelengths, residual);
    return context;
}

namespace {

// c at a's wavelengths: the fit and its scattering term pair them there, as
// Slade et al. do.
std::vector<double> c_at_a_wavelengths(const HYP_Data& d, const std::vector<double>& c) {
    const std::vector<double> c_wavelengths(d.c_wl.begin(), d.c_wl.end());
    std::vector<double> at_a(d.a_wl.size());
    // Each a wavelength takes c's value from value_at_wavelength, read on c's own wavelength grid.
    for (std::size_t i = 0; i < at_a.size(); ++i) at_a[i] = value_at_wavelength(c_wavelengths, c, d.a_wl[i]);
    return at_a;
}

}  // namespace

double HYP_Data::correct_residual(const residual_context& context, std::vector<double>& a, std::vector<double>& c) const {
    std::vector<double> c_at_a = c_at_a_wavelengths(*this, c);
    const double delta_t = fit_residual_temperature(a, c_at_a, context.psi_a, context.channels, residual);
    // This test is false only for NaN. The fit gives NaN when a term is not finite or when its
    // minimum stays at the search limit.
    if (delta_t == delta_t) {
        // a with b taken at its own wavelengths; c itself for temperature alone.
        apply_residual_correction(a, c_at_a, context.psi_a, context.psi_c, context.channels, delta_t);
        for (std::size_t i = 0; i < c.size(); ++i) c[i] -= context.psi_c[i] * delta_t;
    } else {
        // Values without the correction the header names would pass for
        // corrected ones.
        std::fill(a.begin(), a.end(), std::numeric_limits<double>::quiet_NaN());
        std::fill(c.begin(), c.end(), std::numeric_limits<double>::quiet_NaN());
    }
    return delta_t;
}

std::size_t HYP_Data::residual_failures() const {
    const std::vector<double> delta_t = residual_temperatures();
    // This runs the whole fit over every record, so it costs as much as residual_temperatures. A
    // NaN entry is the only thing counted as a failure.
    return static_cast<std::size_t>(std::count_if(delta_t.begin(), delta_t.end(), [](double x) { return x != x; }));
}

std::string text_file::residual_failures_text(std::size_t failures, std::size_t records) {
    return "Processing: the residual temperature fit failed on " + std::to_string(failures) + " of " +
           std::to_string(records) + " records; their a, c and dT are written as nan.";
}

double HYP_Data::residual_temperature(int line) const {
    if (records.empty()) throw failure("Calling correct_one_line before loading data!");
    if (line < 0 || static_cast<std::size_t>(line) >= records.size())
        throw failure("Line " + std::to_string(line) + " is not in the data.");
    const auto l = static_cast<std::size_t>(line);
    // This check runs before the context is built, so its failure comes before any missing TS.cor
    // file is reported.
    check_can_correct(l);
    const sample s = sample_for_line(l);
    const residual_context context = make_residual_context();
    const std::size_t n = a_wl.size();
    std::vector<double> a(n), c(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The existing corrections for sample s are removed first, and the fit runs on the
        // remainder. The stored records are left unchanged, and a failed fit returns NaN.
        a[i] = records[l].a[i] - correction(i, true, s);
        c[i] = records[l].c[i] - correction(i, false, s);
    }
    return fit_residual_temperature(a, c_at_a_wavelengths(*this, c), context.psi_a, context.channels, residual);
}

std::vector<double> HYP_Data::residual_temperatures() const {
    std::vector<double> delta_t;
    // An empty data set gives an empty list without checking anything.
    if (records.empty()) return delta_t;
    const std::size_t n = a_wl.size();
    // Every record is checked before any fit, so a refusal throws before work is done and never
    // after part of the list is built.
    for (std::size_t i = 0; i < records.size(); ++i) check_can_correct(i);
    const residual_context context = make_residual_context();
    delta_t.reserve(records.size());
    // These buffers are reused and fully overwritten for each record, since each record has n
    // channels.
    std::vector<double> a(n), c(n);
    for (std::size_t line = 0; line < records.size(); ++line) {
        const record_view record = records[line];
        const sample s = sample_for_series(line);
        for (std::size_t i = 0; i < n; ++i) {
            a[i] = record.a[i] - correction(i, true, s);
            c[i] = record.c[i] - correction(i, false, s);
        }
        delta_t.push_back(
            fit_residual_temperature(a, c_at_a_wavelengths(*this, c), context.psi_a, context.channels, residual));
    }
    return delta_t;
}

}  // namespace brinmar
