// SPDX-License-Identifier: GPL-3.0-or-later
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_set.h"
#include "data/text_file.h"
#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace {

// The local time as the C library's asctime writes it, without its line end
// ("Sun Dec 13 01:13:39 2026"). The names are the C locale's whatever locale
// the user runs, as asctime's are.
std::string asctime_text(std::time_t now) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int day = local.tm_wday >= 0 && local.tm_wday < 7 ? local.tm_wday : 0;
    const int month = local.tm_mon >= 0 && local.tm_mon < 12 ? local.tm_mon : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", days[day], months[month], local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec, 1900 + local.tm_year);
    return text;
}

std::string header_number(double value) { return general_text(value, text_file::header_digits); }

// The kept lines of a device file read as scanf would with the writer's
// patterns ("%*s %*s %s %lf %lf %[^\n]" and "%*s %s %lf %[^\n]"), but with
// reals read the same in every locale.
class line_scanner {
public:
    explicit line_scanner(std::string_view line) : rest_(line) {}

    // "%s" and "%*s": leading white space, then a run of other characters.
    std::optional<std::string_view> word() {
        skip_space();
        std::size_t end = 0;
        while (end < rest_.size() && !is_space(rest_[end])) ++end;
        if (end == 0) return std::nullopt;
        const std::string_view found = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return found;
    }

    // "%lf": leading white space, then a real.
    std::optional<double> real() {
        skip_space();
        return take_real<double>(rest_);
    }

    // " %[^\n]": the rest of the line after white space; empty when nothing
    // follows (where scanf would leave its buffer untouched).
    std::string_view rest() {
        skip_space();
        return rest_.substr(0, rest_.find('\n'));
    }

private:
    static bool is_space(char ch) { return is_c_space(ch); }
    void skip_space() { skip_c_space(rest_); }

    std::string_view rest_;
};

// What a channel line of the device file keeps: the field after the
// wavelengths (T), the offsets and everything after them.
struct channel_line {
    std::string_view kept;
    double offset_c = 0.0;  // nine-channel: the line's only offset
    double offset_a = 0.0;
    std::string_view rest;
};

[[noreturn]] void unreadable_channel_line(std::size_t entry, const std::string& line) {
    throw failure("Line " + std::to_string(entry + 1) +
                  " of the device file is not a channel line, so no device file can be written.  It reads: " + line);
}

channel_line read_hyp_channel_line(const std::deque<std::string>& lines, std::size_t entry) {
    line_scanner scan(lines[entry]);
    channel_line found;
    const bool ok = scan.word() && scan.word();
    const auto kept = ok ? scan.word() : std::nullopt;
    const auto c = kept ? scan.real() : std::nullopt;
    const auto a = c ? scan.real() : std::nullopt;
    if (!a) unreadable_channel_line(entry, lines[entry]);
    found.kept = *kept;
    found.offset_c = *c;
    found.offset_a = *a;
    found.rest = scan.rest();
    return found;
}

channel_line read_flt_channel_line(const std::deque<std::string>& lines, std::size_t entry) {
    line_scanner scan(lines[entry]);
    channel_line found;
    const auto kept = scan.word() ? scan.word() : std::nullopt;
    const auto offset = kept ? scan.real() : std::nullopt;
    if (!offset) unreadable_channel_line(entry, lines[entry]);
    found.kept = *kept;
    found.offset_c = *offset;
    found.rest = scan.rest();
    return found;
}

void append_line(std::string& text, std::string_view line) {
    text += line;
    text += '\n';
}

// The wavelengths as `wavelengths` gives them, then T, the offsets, an empty
// field and the rest as the line had them.
void append_channel_line(std::string& text, const std::string& wavelengths, std::string_view kept,
                         std::initializer_list<double> offsets, std::string_view rest) {
    text += wavelengths;
    text += '\t';
    text += kept;
    for (const double offset : offsets) {
        text += '\t';
        text += header_number(offset);
    }
    text += "\t\t";
    append_line(text, rest);
}

constexpr std::size_t hyp_header_lines = 10;
constexpr std::size_t flt_header_lines = 9;
constexpr std::size_t flt_channel_lines = 18;

}  // namespace

void HYP_Data::write_water_file(const std::string& path, const std::vector<int>& lines, double water_temperature) {
    const std::vector<int> checked = text_file::checked_lines(*this, lines);
    // Line 8 is made first, so that a refused correction creates no file.
    // Its order is that of line 7 and of the water-file reader, all c, then
    // all a, by wavelength: the nine-channel instrument order would
    // interleave them.
    std::ostringstream means;
    write_lines(means, checked, true, true, false, false, false);

    std::string text = text_file::release_line;
    text += "\nWater Calibration File: 1.0\n";
    text += "This file was created on " + asctime_text(std::time(nullptr)) + '\n';
    text += "Serial Number: " + std::to_string(serial) + '\n';
    text += "Water Calibration Temperature: " + header_number(water_temperature) + '\n';
    text += "Number of wavelengths: " + std::to_string(a_wl.size()) + '\n';
    text += "0\t";
    for (const double wavelength : c_wl) text += 'c' + header_number(wavelength) + '\t';
    for (const double wavelength : a_wl) text += 'a' + header_number(wavelength) + '\t';
    text += '\n';
    text += means.str();

    std::ofstream out;
    text_file::open_for_saving(out, path);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text_file::finish_saving(out, path, *this);
}

void HYP_Data::write_device_file(const std::string& path, const std::vector<int>& lines) {
    if (kind != hyp_kind && kind != flt_kind) throw failure("Unable to determine file type!  This should not happen.");
    const std::size_t channels = a_wl.size();
    const std::size_t needed =
        kind == hyp_kind ? hyp_header_lines + channels + 1 : flt_header_lines + flt_channel_lines + 2;
    const std::vector<text_file::column> layout = text_file::columns(*this, true);
    if (header_lines.size() < needed || (kind == flt_kind && layout.size() != flt_channel_lines))
        throw failure(
            "The data set does not hold every line of the device file, so no device file can be written from it.  "
            "Load the data again from a file that carries the whole device file, or start an acquisition with it.");
    const std::vector<int> checked = text_file::checked_lines(*this, lines);
    const text_file::channel_means mean = text_file::means(*this, checked, true);

    // Made whole before the file is opened: a refusal leaves no file behind.
    std::string text;
    if (kind == hyp_kind) {
        for (std::size_t i = 0; i < hyp_header_lines; ++i) append_line(text, header_lines[i]);
        for (std::size_t j = 0; j < channels; ++j) {
            const channel_line line = read_hyp_channel_line(header_lines, hyp_header_lines + j);
            append_channel_line(text, 'C' + header_number(c_wl[j]) + "\tA" + header_number(a_wl[j]), line.kept,
                                {line.offset_c - mean.c[j], line.offset_a - mean.a[j]}, line.rest);
        }
        append_line(text, header_lines[hyp_header_lines + channels]);
    } else {
        for (std::size_t i = 0; i < flt_header_lines; ++i) append_line(text, header_lines[i]);
        for (std::size_t j = 0; j < flt_channel_lines; ++j) {
            const channel_line line = read_flt_channel_line(header_lines, flt_header_lines + j);
            const text_file::column& column = layout[j];
            const double wavelength = (column.is_a ? a_wl : c_wl)[column.channel];
            const double offset = line.offset_c - (column.is_a ? mean.a : mean.c)[column.channel];
            append_channel_line(text, (column.is_a ? 'A' : 'C') + header_number(wavelength), line.kept, {offset},
                                line.rest);
        }
        append_line(text, header_lines[flt_header_lines + flt_channel_lines]);
        append_line(text, header_lines[flt_header_lines + flt_channel_lines + 1]);
    }

    std::ofstream out;
    text_file::open_for_saving(out, path);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text_file::finish_saving(out, path, *this);
}

}  // namespace brinmar
