#include "data/residual_temperature.h"
// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar {

// Slade et al. 2010, J. Atmos. Oceanic Technol. 27(10):1733-1746,
// doi:10.1175/2010JTECHO755.1: residual temperature and proportional
// scattering correction, fitted in the near infrared.

residual_channels residual_channels_for(std::span<const double> wavelengths_nm, const residual_settings& s) {
    if (!(s.search_low < s.search_high) || !(s.tolerance > 0.0) || !(s.search_low >= -s.limit) ||
        !(s.search_high <= s.limit) || !std::isfinite(s.limit))
        throw failure("The residual temperature search needs a bracket from a lower to a higher temperature difference "
                      "within its limit and a positive tolerance.");
    residual_channels channels;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < wavelengths_nm.size(); ++i) {
        const double wl = wavelengths_nm[i];
        if (wl >= s.fit_from_nm && wl <= s.fit_to_nm) channels.fit.push_back(i);
        if (std::abs(wl - s.reference_nm) < best) {
            best = std::abs(wl - s.reference_nm);
            channels.reference = i;
        }
    }
    if (channels.fit.size() < 2)
        throw failure("The residual temperature correction needs at least two channels between " +
                      general_text(s.fit_from_nm, 6) + " and " + general_text(s.fit_to_nm, 6) + " nm; this data set has " +
                      std::to_string(channels.fit.size()) + ".");
    return channels;
}

namespace {

// Each near-infrared term of the cost is |alpha + beta ΔT|.
struct affine_term {
    double alpha, beta;
};

constexpr std::size_t most_fit_channels = 256;

std::size_t affine_terms(std::span<const double> a, std::span<const double> c, std::span<const double> psi_a,
                         const residual_channels& ch, affine_term* terms) {
    const std::size_t r = ch.reference;
    const double b_ref = c[r] - a[r];
    std::size_t n = 0;
    for (const std::size_t i : ch.fit) {
        if (n == most_fit_channels) break;
        const double ratio = (c[i] - a[i]) / b_ref;
        terms[n++] = {a[i] - a[r] * ratio, -psi_a[i] + psi_a[r] * ratio};
    }
    return n;
}

double cost_of(const affine_term* terms, std::size_t n, double delta_t) {
    double sum = 0.0;
    for (std::size_t k = 0; k < n; ++k) sum += std::abs(terms[k].alpha + terms[k].beta * delta_t);
    return sum;
}

// Golden-section search: the cost is convex, so the bracket always keeps a
// minimum; the same spectrum always gives the same ΔT.
double golden_section_minimum(const affine_term* terms, std::size_t n, double low, double high, double tolerance) {
    const double inverse_phi = (std::sqrt(5.0) - 1.0) / 2.0;
    double x1 = high - inverse_phi * (high - low);
    double x2 = low + inverse_phi * (high - low);
    double f1 = cost_of(terms, n, x1);
    double f2 = cost_of(terms, n, x2);
    while (high - low > tolerance) {
        if (f1 <= f2) {
            high = x2;
            x2 = x1;
            f2 = f1;
            x1 = high - inverse_phi * (high - low);
            f1 = cost_of(terms, n, x1);
        } else {
            low = x1;
            x1 = x2;
            f1 = f2;
            x2 = low + inverse_phi * (high - low);
            f2 = cost_of(terms, n, x2);
        }
    }
    return (low + high) / 2.0;
}

}  // namespace

double residual_cost(std::span<const double> a, std::span<const double> c, std::span<const double> psi_a,
                     const residual_channels& channels, double delta_t) {
    affine_term terms[most_fit_channels];
    return cost_of(terms, affine_terms(a, c, psi_a, channels, terms), delta_t);
}

double fit_residual_temperature(std::span<const double> a, std::span<const double> c, std::span<const double> psi_a,
                                const residual_channels& channels, const residual_settings& s) {
    affine_term terms[most_fit_channels];
    const std::size_t n = affine_terms(a, c, psi_a, channels, terms);
    for (std::size_t k = 0; k < n; ++k)
        if (!std::isfinite(terms[k].alpha) || !std::isfinite(terms[k].beta))
            return std::numeric_limits<double>::quiet_NaN();

    double low = s.search_low, high = s.search_high;
    for (;;) {
        const double found = golden_section_minimum(terms, n, low, high, s.tolerance);
        const bool at_low = found - low < s.tolerance, at_high = high - found < s.tolerance;
        // The cost is convex: a minimum at an edge means the true one lies
        // on that side. The other edge stays, so no interior minimum is lost.
        if (at_low && low > -s.limit) {
            low = std::max(-s.limit, low - (high - low));
        } else if (at_high && high < s.limit) {
            high = std::min(s.limit, high + (high - low));
        } else {
            // At the limit a difference that large means something else is
            // wrong; no correction is better than one forced to the edge.
            if (at_low || at_high) return std::numeric_limits<double>::quiet_NaN();
            return found;
        }
    }
}

void apply_residual_correction(std::span<double> a, std::span<double> c, std::span<const double> psi_a,
                               std::span<const double> psi_c, const residual_channels& channels, double delta_t) {
    const std::size_t r = channels.reference;
    const double b_ref = c[r] - a[r];
    const double scattering_ref = a[r] - psi_a[r] * delta_t;
    // b is that of the values as measured, before this correction, as the
    // fit used it.
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double b = c[i] - a[i];
        a[i] = a[i] - psi_a[i] * delta_t - scattering_ref * b / b_ref;
    }
    for (std::size_t i = 0; i < c.size(); ++i) c[i] -= psi_c[i] * delta_t;
}

}  // namespace brinmar
