#include "instrument/devfile.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "instrument/failure.h"
#include "instrument/record_store.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace {

constexpr const char* unable_to_open_text = "Unable to open device file";
constexpr const char* not_open_text = "Unable to open devfile.";
constexpr const char* not_a_devfile_text = "This file does not seem to be an FLT or HYP devfile.";
constexpr const char* bins_text = "Number of temperature bins misidentified in devfile.";
// Users know these texts word for word; only the nine-channel one ends without a full stop.
constexpr const char* hyp_layout_text = "Unexpected error in devfile.";
constexpr const char* flt_layout_text = "Unexpected error in devfile";

constexpr std::uint32_t hyp_serial_base = 0x53000000;
constexpr int flt_channels_per_tube = 9;

void skip_space(std::string_view& text) { skip_c_space(text); }

template <class T>
T required(std::optional<T> value, const char* text) {
    if (!value) throw failure(text);
    return *value;
}

// scanf's "%f"/"%lf": leading white space, then a real.
template <class Real>
std::optional<Real> scan_real(std::string_view& text) {
    skip_space(text);
    return take_real<Real>(text);
}

// scanf's integer conversions: base 10 for "%d"/"%ld", 16 for "%lx" (0x
// optional) and 0 for "%i" (0x hexadecimal, a leading 0 octal).
std::optional<std::int64_t> scan_integer(std::string_view text, int base) { return take_integer(text, base); }

std::optional<std::int32_t> scan_int32(std::string_view text, int base) {
    const auto value = scan_integer(text, base);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*value);
}

// The continuous-spectrum serial is written as a 32-bit hexadecimal word whose
// top byte is the model's 0x53.
std::optional<std::int32_t> scan_hyp_serial(std::string_view text) {
    const auto value = scan_integer(text, 16);
    if (!value || *value < 0 || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value) - hyp_serial_base);
}

// "%*s%f": a word, then the temperature.
std::optional<float> scan_factory_temp(std::string_view text) {
    skip_space(text);
    while (!text.empty() && !is_c_space(text.front())) text.remove_prefix(1);
    return scan_real<float>(text);
}

// "%f\t%f": the tab directive matches any run of white space, as does the
// space that "%f" skips itself.
std::optional<std::array<float, 2>> scan_header_pair(std::string_view text) {
    const auto first = scan_real<float>(text);
    if (!first) return std::nullopt;
    const auto second = scan_real<float>(text);
    if (!second) return std::nullopt;
    return std::array<float, 2>{*first, *second};
}

// Value fields are converted as atof does: a real from the start of the
// token, trailing characters ignored, 0 when none can be read.
double token_value(std::string_view token) {
    skip_space(token);
    return take_real<double>(token).value_or(0.0);
}

// Splits a line as the C library's strtok does in this format: the first token
// ends at a space or a tab, every later one at a tab only; a run of separators
// counts as one and leading separators are skipped.
class line_tokens {
public:
    explicit line_tokens(std::string_view line) : rest_(line) {}

    std::optional<std::string_view> next() {
        const std::string_view separators = first_ ? std::string_view(" \t") : std::string_view("\t");
        first_ = false;
        const auto start = rest_.find_first_not_of(separators);
        if (start == std::string_view::npos) {
            rest_ = {};
            return std::nullopt;
        }
        rest_.remove_prefix(start);
        const auto end = rest_.find_first_of(separators);
        const std::string_view token = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return token;
    }

    bool skip(int count) {
        for (int i = 0; i < count; ++i) {
            if (!next()) return false;
        }
        return true;
    }

    // Converts the next `count` tokens into values; false when the line ends first.
    bool take_values(std::size_t count, std::vector<double>& values) {
        values.clear();
        for (std::size_t i = 0; i < count; ++i) {
            const auto token = next();
            if (!token) return false;
            values.push_back(token_value(*token));
        }
        return true;
    }

private:
    std::string_view rest_;
    bool first_ = true;
};

// Past the end of the file every line reads as empty, so a short file fails
// on the first line whose content it needs. The reference is good until the
// next line is read.
const std::string& read_line(std::istream& in, std::vector<std::string>& lines) {
    std::string text;
    if (!std::getline(in, text)) text.clear();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines.push_back(std::move(text));
    return lines.back();
}

// A directory opens as a stream on some systems but can never be read, so it
// counts as not open.
std::ifstream open_device_file(const std::string& path) {
    // The system call would see the path only up to its first NUL, which names
    // some other file.
    if (path.find('\0') != std::string::npos) throw failure(unable_to_open_text);
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) throw failure(not_open_text);
    std::ifstream in;
    try {
        in.open(path, std::ios::in | std::ios::binary);
    } catch (const std::exception&) {
        throw failure(unable_to_open_text);
    }
    if (!in.is_open()) throw failure(not_open_text);
    return in;
}

// " C%lf\tA%lf": both wavelengths of a continuous-spectrum channel line.
std::optional<std::pair<double, double>> scan_hyp_wavelengths(std::string_view text) {
    skip_space(text);
    if (text.empty() || text.front() != 'C') return std::nullopt;
    text.remove_prefix(1);
    const auto c_wl = scan_real<double>(text);
    if (!c_wl) return std::nullopt;
    skip_space(text);
    if (text.empty() || text.front() != 'A') return std::nullopt;
    text.remove_prefix(1);
    const auto a_wl = scan_real<double>(text);
    // Sorting and nearest-wavelength searches downstream need ordered numbers.
    if (!a_wl || !std::isfinite(*c_wl) || !std::isfinite(*a_wl)) return std::nullopt;
    return std::pair{*c_wl, *a_wl};
}

// The positions 0..count-1 ordered by the wavelength they index; equal
// wavelengths keep file order.
std::vector<std::int32_t> order_by_wavelength(const std::vector<double>& wavelengths) {
    std::vector<std::int32_t> order(wavelengths.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::int32_t left, std::int32_t right) { return wavelengths[left] < wavelengths[right]; });
    return order;
}

}  // namespace

void devfile::parse(const std::string& path) {
    std::ifstream in = open_device_file(path);

    const std::string& first_line = read_line(in, lines);
    {
        std::string_view word = first_line;
        skip_space(word);
        // "%s" on a C string: a NUL ends the word as white space does.
        const auto end = std::find_if(word.begin(), word.end(), [](char ch) { return ch == '\0' || is_c_space(ch); });
        model_name = std::string(word.begin(), end);
    }
    if (first_line.starts_with("HYP")) {
        model = 0;
    } else if (first_line.starts_with("FLT")) {
        model = 1;
    } else {
        throw failure(not_a_devfile_text);
    }
    const bool hyp = model == 0;
    const char* const layout_text = hyp ? hyp_layout_text : flt_layout_text;

    a_offsets.clear();
    c_offsets.clear();
    flt_a_offsets.clear();
    flt_c_offsets.clear();
    temp_adjustments_a.clear();
    temp_adjustments_c.clear();
    flt_adjust_a.clear();
    flt_adjust_c.clear();

    const std::string& serial_line = read_line(in, lines);
    serial = required(hyp ? scan_hyp_serial(serial_line) : scan_int32(serial_line, 10), layout_text);
    header_number = required(scan_int32(read_line(in, lines), 0), layout_text);

    const auto temperature = scan_factory_temp(read_line(in, lines));
    factory_temp = temperature.value_or(0.0f);
    factory_temp_missing = !temperature;

    header_pair = required(scan_header_pair(read_line(in, lines)), layout_text);
    baud_rate = required(scan_int32(read_line(in, lines), 10), layout_text);
    {
        std::string_view text = read_line(in, lines);
        path_length = required(scan_real<double>(text), layout_text);
    }

    std::int32_t channel_count = flt_channels_per_tube;
    if (hyp) {
        channel_count = required(scan_int32(read_line(in, lines), 10), layout_text);
        if (channel_count < 1) throw failure(layout_text);
        // A meter reports its channel count in one byte; more would be
        // records wider than the record store's blocks.
        if (static_cast<std::size_t>(channel_count) > max_record_channels) throw failure(layout_text);
    }

    const auto bin_count = scan_int32(read_line(in, lines), 10);
    if (!bin_count || *bin_count < 1) throw failure(bins_text);
    num_tempbins = static_cast<std::uint32_t>(*bin_count);
    {
        line_tokens tokens(read_line(in, lines));
        for (std::uint32_t j = 0; j < num_tempbins; ++j) {
            const auto token = tokens.next();
            if (!token) break;
            const double bin = token_value(*token);
            // A bin that is not a finite number would make interpolation yield NaN.
            if (!std::isfinite(bin)) throw failure(bins_text);
            // The interpolation between bins takes them in increasing order:
            // out of order, it would pair a temperature with the wrong bins.
            // (Two equal bins are read as before: the first of them wins.)
            if (!temp_bins.empty() && bin < temp_bins.back())
                throw failure("Line " + std::to_string(lines.size()) + " of the device file: the temperature bins go "
                              "back (" + general_text(bin, 6) + " after " + general_text(temp_bins.back(), 6) +
                              ").");
            temp_bins.push_back(bin);
        }
        if (temp_bins.size() != num_tempbins) throw failure(bins_text);
    }

    std::vector<double> values;
    if (hyp) {
        for (std::int32_t k = 0; k < channel_count; ++k) {
            const std::string& line = read_line(in, lines);
            const auto wavelengths = scan_hyp_wavelengths(line);
            line_tokens tokens(line);
            // Fields: C wavelength, A wavelength, kept field, c offset, a
            // offset, the c block, the a block.
            if (!wavelengths || !tokens.skip(3) || !tokens.take_values(2 + 2 * std::size_t{num_tempbins}, values)) {
                throw failure(layout_text);
            }
            c_wl.push_back(wavelengths->first);
            a_wl.push_back(wavelengths->second);
            c_offsets.push_back(values[0]);
            a_offsets.push_back(values[1]);
            const auto c_block = values.begin() + 2;
            const auto a_block = c_block + num_tempbins;
            temp_adjustments_c.insert(temp_adjustments_c.end(), c_block, a_block);
            temp_adjustments_a.insert(temp_adjustments_a.end(), a_block, values.end());
        }
    } else {
        for (int line_index = 0; line_index < 2 * flt_channels_per_tube; ++line_index) {
            const std::string& line = read_line(in, lines);
            const char letter = line.empty() ? '\0' : line.front();
            const bool is_a = letter == 'a' || letter == 'A';
            if (!is_a && letter != 'c' && letter != 'C') throw failure(layout_text);
            std::string_view after_letter = std::string_view(line).substr(1);
            const auto wavelength = scan_real<double>(after_letter);
            line_tokens tokens(line);
            // Fields: letter and wavelength, kept field, offset, the block.
            if (!wavelength || !std::isfinite(*wavelength) || !tokens.skip(2) ||
                !tokens.take_values(1 + std::size_t{num_tempbins}, values)) {
                throw failure(layout_text);
            }
            // Nine of each, or the sorted tables below would lose their shape.
            if ((is_a ? flt_a_wl : flt_c_wl).size() >= flt_channels_per_tube) throw failure(layout_text);
            column_kinds.push_back(is_a ? 1 : 0);
            (is_a ? flt_a_wl : flt_c_wl).push_back(*wavelength);
            (is_a ? flt_a_offsets : flt_c_offsets).push_back(values[0]);
            auto& adjust = is_a ? flt_adjust_a : flt_adjust_c;
            adjust.insert(adjust.end(), values.begin() + 1, values.end());
        }

        a_order = order_by_wavelength(flt_a_wl);
        c_order = order_by_wavelength(flt_c_wl);
        const std::size_t n = num_tempbins;
        for (int i = 0; i < flt_channels_per_tube; ++i) {
            const auto a_at = static_cast<std::size_t>(a_order[i]);
            const auto c_at = static_cast<std::size_t>(c_order[i]);
            a_wl.push_back(flt_a_wl[a_at]);
            c_wl.push_back(flt_c_wl[c_at]);
            a_offsets.push_back(flt_a_offsets[a_at]);
            c_offsets.push_back(flt_c_offsets[c_at]);
            const auto a_block = flt_adjust_a.begin() + static_cast<std::ptrdiff_t>(a_at * n);
            const auto c_block = flt_adjust_c.begin() + static_cast<std::ptrdiff_t>(c_at * n);
            temp_adjustments_a.insert(temp_adjustments_a.end(), a_block, a_block + static_cast<std::ptrdiff_t>(n));
            temp_adjustments_c.insert(temp_adjustments_c.end(), c_block, c_block + static_cast<std::ptrdiff_t>(n));
        }
    }

    read_line(in, lines);
    read_line(in, lines);
    file_path = path;
}

devfile::temp_position devfile::locate_temp(double temperature) const {
    const std::size_t n = num_tempbins;
    assert(n > 0 && temp_bins.size() == n);
    // An exact bin wins over interpolation; otherwise k is the last bin below
    // the temperature.
    std::size_t k = n;
    for (std::size_t j = 0; j < n; ++j) {
        if (temp_bins[j] == temperature) return {j, 0.0, false};
        if (temp_bins[j] < temperature) k = j;
    }
    // Below the table (or at a NaN temperature) the first bin is held, so a
    // decoder always gets a finite value back.
    if (k == n) return {0, 0.0, false};
    if (k + 1 == n) return {n - 1, 0.0, false};
    return {k, (temperature - temp_bins[k]) / (temp_bins[k + 1] - temp_bins[k]), true};
}

double devfile::temp_adjustment(bool is_a, int channel, double temperature) const {
    return temp_adjustment(is_a, channel, locate_temp(temperature));
}

int device_file_model(const std::string& path) {
    constexpr int unknown = 9999999;
    if (path.find('\0') != std::string::npos) return unknown;
    std::ifstream in;
    try {
        in.open(path, std::ios::in | std::ios::binary);
    } catch (const std::exception&) {
        return unknown;
    }
    if (!in.is_open()) return unknown;
    char tag[3] = {};
    if (!in.read(tag, 3)) return unknown;
    for (char& ch : tag) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    const std::string_view upper_tag(tag, 3);
    if (upper_tag == "HYP") return 1;
    if (upper_tag == "FLT") return 0;
    return unknown;
}

}  // namespace brinmar
