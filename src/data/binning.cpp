#include "data/binning.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "instrument/failure.h"

namespace brinmar {

std::vector<bin_range> bins_by_points(std::size_t records, std::size_t points) {
    if (points == 0) throw failure("Bins need at least one record each.");
    std::vector<bin_range> bins;
    bins.reserve(records / points + 1);
    for (std::size_t first = 0; first < records; first += points) bins.push_back({first, std::min(points, records - first)});
    return bins;
}

std::vector<bin_range> bins_by_time(std::span<const double> times_ms, double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds)) throw failure("Bins need a positive width in time.");
    const double width_ms = seconds * 1000.0;
    std::vector<bin_range> bins;
    double previous = -std::numeric_limits<double>::infinity();
    double current_bin = 0.0;
    for (std::size_t i = 0; i < times_ms.size(); ++i) {
        const double t = times_ms[i];
        if (!std::isfinite(t) || t < previous) throw failure("Binning by time needs the records in time order.");
        previous = t;
        const double k = std::floor(t / width_ms);
        if (bins.empty() || k != current_bin) {
            bins.push_back({i, 1});
            current_bin = k;
        } else {
            ++bins.back().count;
        }
    }
    return bins;
}

std::vector<bin_range> bins_for(std::span<const double> times_ms, const bin_settings& settings) {
    return settings.by_time ? bins_by_time(times_ms, settings.seconds) : bins_by_points(times_ms.size(), settings.points);
}

bin_settings bin_settings_from_text(const std::string& text, bin_statistic statistic) {
    bin_settings s;
    s.statistic = statistic;
    const bool seconds = !text.empty() && text.back() == 's';
    const char* first = text.data();
    const char* last = text.data() + text.size() - (seconds ? 1 : 0);
    const auto bad = [&text] { return failure("\"" + text + "\" is not a number of records (6) or of seconds (60s)."); };
    if (first == last) throw bad();
    if (seconds) {
        double value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc{} || end != last || !(value > 0) || !std::isfinite(value)) throw bad();
        s.by_time = true;
        s.seconds = value;
    } else {
        std::size_t value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc{} || end != last || value == 0) throw bad();
        s.points = value;
    }
    return s;
}

bin_value summarize_bin(std::span<const double> values, bin_statistic statistic, std::vector<double>& scratch) {
    scratch.clear();
    for (const double x : values)
        if (std::isfinite(x)) scratch.push_back(x);
    bin_value out;
    out.count = scratch.size();
    if (scratch.empty()) {
        out.value = out.spread = std::numeric_limits<double>::quiet_NaN();
        return out;
    }
    const double n = static_cast<double>(scratch.size());
    double mean = 0.0;
    for (const double x : scratch) mean += x;
    mean /= n;
    double squares = 0.0;
    for (const double x : scratch) squares += (x - mean) * (x - mean);
    out.spread = scratch.size() > 1 ? std::sqrt(squares / (n - 1.0)) : 0.0;
    if (statistic == bin_statistic::mean) {
        out.value = mean;
    } else {
        const std::size_t half = scratch.size() / 2;
        std::nth_element(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(half), scratch.end());
        const double upper = scratch[half];
        if (scratch.size() % 2 == 1) {
            out.value = upper;
        } else {
            const double lower = *std::max_element(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(half));
            out.value = (lower + upper) / 2.0;
        }
    }
    return out;
}

std::vector<bin_value> bin_column(std::span<const double> column, const std::vector<bin_range>& bins,
                                  bin_statistic statistic) {
    std::vector<bin_value> out;
    out.reserve(bins.size());
    std::vector<double> scratch;
    for (const bin_range& bin : bins) out.push_back(summarize_bin(column.subspan(bin.first, bin.count), statistic, scratch));
    return out;
}

}  // namespace brinmar
