#include "data/quality_flags.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>

namespace brinmar {

// The tests follow U.S. IOOS QARTOD (gross range, spike, flat line, gap;
// the internal temperature and the decoder's checks as QARTOD's sensor
// diagnostics);
// thresholds are the user's, as QARTOD leaves them to the operator.

namespace {

int severity(std::uint8_t flag) {
    switch (flag) {
        case flag_missing: return 4;
        case flag_fail: return 3;
        case flag_suspect: return 2;
        case flag_pass: return 1;
        default: return 0;  // not evaluated
    }
}

}  // namespace

std::vector<std::uint8_t> gross_range_flags(std::span<const double> values, double fail_min, double fail_max,
                                            double suspect_min, double suspect_max) {
    std::vector<std::uint8_t> flags(values.size(), flag_pass);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double x = values[i];
        if (!std::isfinite(x))
            flags[i] = flag_missing;
        else if (x < fail_min || x > fail_max)
            flags[i] = flag_fail;
        else if (x < suspect_min || x > suspect_max)
            flags[i] = flag_suspect;
    }
    return flags;
}

std::vector<std::uint8_t> spike_flags(std::span<const double> values, double suspect_threshold,
                                      double fail_threshold) {
    std::vector<std::uint8_t> flags(values.size(), flag_not_evaluated);
    // The departure of each inner value; 0 at the ends and where not finite,
    // so that they never outweigh a neighbour.
    std::vector<double> departure(values.size(), 0.0);
    for (std::size_t i = 1; i + 1 < values.size(); ++i) {
        const double spike = std::abs(values[i] - (values[i - 1] + values[i + 1]) / 2.0);
        if (std::isfinite(spike)) departure[i] = spike;
    }
    for (std::size_t i = 1; i + 1 < values.size(); ++i) {
        const double spike = std::abs(values[i] - (values[i - 1] + values[i + 1]) / 2.0);
        // A spike departs by half its height at either neighbour too: the
        // test judges the middle point, so a value whose neighbour departs
        // further is that neighbour's spike showing, not one of its own.
        const bool outweighed = departure[i - 1] > spike || departure[i + 1] > spike;
        if (!std::isfinite(spike))
            flags[i] = flag_not_evaluated;
        else if (outweighed)
            flags[i] = flag_pass;
        else if (spike > fail_threshold)
            flags[i] = flag_fail;
        else if (spike > suspect_threshold)
            flags[i] = flag_suspect;
        else
            flags[i] = flag_pass;
    }
    return flags;
}

std::vector<std::uint8_t> flat_line_flags(std::span<const double> values, std::size_t suspect_count,
                                          std::size_t fail_count, double tolerance) {
    std::vector<std::uint8_t> flags(values.size(), flag_pass);
    // run: how many values before i lie within tolerance of values[i],
    // counted back without a break.
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::size_t run = 0;
        const std::size_t longest = suspect_count > fail_count ? suspect_count : fail_count;
        while (run < longest && run < i && std::abs(values[i - run - 1] - values[i]) <= tolerance) ++run;
        if (fail_count > 0 && run >= fail_count)
            flags[i] = flag_fail;
        else if (suspect_count > 0 && run >= suspect_count)
            flags[i] = flag_suspect;
    }
    return flags;
}

std::vector<std::uint8_t> gap_flags(std::span<const double> times_ms, double max_gap_ms) {
    std::vector<std::uint8_t> flags(times_ms.size(), flag_pass);
    for (std::size_t i = 1; i < times_ms.size(); ++i) {
        const double step = times_ms[i] - times_ms[i - 1];
        if (step < 0)
            flags[i] = flag_fail;
        else if (step > max_gap_ms)
            flags[i] = flag_suspect;
    }
    return flags;
}

std::vector<std::uint8_t> temperature_bin_flags(std::span<const double> temperatures_c,
                                                std::span<const double> bins_c) {
    std::vector<std::uint8_t> flags(temperatures_c.size(), flag_not_evaluated);
    if (bins_c.empty()) return flags;
    const auto [low, high] = std::minmax_element(bins_c.begin(), bins_c.end());
    for (std::size_t i = 0; i < temperatures_c.size(); ++i) {
        const double t = temperatures_c[i];
        if (std::isnan(t)) continue;
        flags[i] = t < *low || t > *high ? flag_suspect : flag_pass;
    }
    return flags;
}

std::vector<std::uint8_t> decoder_loss_flags(std::span<const std::uint32_t> lost_before) {
    std::vector<std::uint8_t> flags(lost_before.size(), flag_pass);
    for (std::size_t i = 0; i < lost_before.size(); ++i)
        if (lost_before[i] > 0) flags[i] = flag_suspect;
    return flags;
}

void combine_flags(std::vector<std::uint8_t>& into, std::span<const std::uint8_t> other) {
    for (std::size_t i = 0; i < into.size() && i < other.size(); ++i)
        if (severity(other[i]) > severity(into[i])) into[i] = other[i];
}

}  // namespace brinmar
