#include "data/filtered_switching.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>

#include "instrument/failure.h"

namespace brinmar {

// Slade et al. 2010, J. Atmos. Oceanic Technol. 27(10):1733-1746,
// doi:10.1175/2010JTECHO755.1: filtered-switching separation of particulate
// and dissolved signals.

std::vector<filtered_period> periods_from_schedule(std::span<const double> times_ms,
                                                   std::span<const std::pair<double, double>> schedule_ms) {
    std::vector<filtered_period> periods;
    for (const auto& [start, end] : schedule_ms) {
        const auto first = std::lower_bound(times_ms.begin(), times_ms.end(), start);
        const auto past = std::upper_bound(times_ms.begin(), times_ms.end(), end);
        if (first >= past) continue;
        periods.push_back({static_cast<std::size_t>(first - times_ms.begin()),
                           static_cast<std::size_t>(past - times_ms.begin()) - 1});
    }
    return periods;
}

namespace {

double percentile(std::vector<double> values, double share) {
    const auto k = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

double median(std::vector<double>& values) {
    const std::size_t half = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half), values.end());
    const double upper = values[half];
    if (values.size() % 2 == 1) return upper;
    return (*std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half)) + upper) / 2.0;
}

}  // namespace

std::vector<filtered_period> periods_from_steps(std::span<const double> times_ms, std::span<const double> c,
                                                double min_step, double min_duration_ms) {
    std::vector<filtered_period> periods;
    std::vector<double> finite;
    for (const double x : c)
        if (std::isfinite(x)) finite.push_back(x);
    if (finite.size() < 2) return periods;
    const double low = percentile(finite, 0.05), high = percentile(finite, 0.95);
    const double level = (low + high) / 2.0;
    if (high - level < min_step) return periods;
    std::size_t i = 0;
    while (i < c.size()) {
        if (!(c[i] < level)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < c.size() && c[j + 1] < level) ++j;
        if (times_ms[j] - times_ms[i] >= min_duration_ms) periods.push_back({i, j});
        i = j + 1;
    }
    return periods;
}

std::vector<filtered_reference> filtered_references(std::span<const double> times_ms, std::size_t channels,
                                                    const void* context, spectrum_source value,
                                                    const std::vector<filtered_period>& periods,
                                                    const switching_settings& settings) {
    std::vector<filtered_reference> references;
    std::vector<double> column;
    for (const filtered_period& p : periods) {
        const std::size_t length = p.last - p.first + 1;
        const auto cut = static_cast<std::size_t>(settings.trim * static_cast<double>(length));
        const std::size_t first = p.first + cut, last = p.last - cut;
        if (first > last) continue;
        filtered_reference r;
        column.assign(times_ms.begin() + static_cast<std::ptrdiff_t>(first),
                      times_ms.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        r.time_ms = median(column);
        for (const bool is_a : {true, false}) {
            for (std::size_t k = 0; k < channels; ++k) {
                column.clear();
                for (std::size_t i = first; i <= last; ++i) column.push_back(value(context, i, k, is_a));
                (is_a ? r.a : r.c).push_back(median(column));
            }
        }
        references.push_back(std::move(r));
    }
    return references;
}

void dissolved_at(const std::vector<filtered_reference>& references, double time_ms, std::vector<double>& a,
                  std::vector<double>& c) {
    if (references.empty()) throw failure("No filtered period was found to take the dissolved part from.");
    const auto after = std::upper_bound(references.begin(), references.end(), time_ms,
                                        [](double t, const filtered_reference& r) { return t < r.time_ms; });
    const filtered_reference& right = after == references.end() ? references.back() : *after;
    const filtered_reference& left = after == references.begin() ? references.front() : *(after - 1);
    const double span = right.time_ms - left.time_ms;
    const double w = span > 0 ? std::clamp((time_ms - left.time_ms) / span, 0.0, 1.0) : 0.0;
    a.resize(left.a.size());
    c.resize(left.c.size());
    for (std::size_t k = 0; k < a.size(); ++k) a[k] = left.a[k] + w * (right.a[k] - left.a[k]);
    for (std::size_t k = 0; k < c.size(); ++k) c[k] = left.c[k] + w * (right.c[k] - left.c[k]);
}

}  // namespace brinmar
