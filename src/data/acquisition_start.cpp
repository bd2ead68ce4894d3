#include "data/acquisition_start.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cctype>
#include <string_view>

#include "data/utc_time.h"

namespace brinmar {

namespace {

bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
    return true;
}

int number(std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

constexpr std::size_t local_stamp_length = 14;  // YYYYMMDDhhmmss
constexpr std::size_t utc_stamp_length = 16;    // YYYYMMDDThhmmssZ

bool is_local_stamp(std::string_view text) { return text.size() == local_stamp_length && all_digits(text); }

// What may follow the stamp in a file that holds the whole acquisition.
bool whole_acquisition_rest(std::string_view rest) {
    const auto dot = rest.rfind('.');
    if (dot != std::string_view::npos) rest = rest.substr(0, dot);
    if (rest.empty() || rest == "_previewcorrected") return true;
    constexpr std::string_view corrected = "_corrected_";
    if (rest.substr(0, corrected.size()) != corrected) return false;
    rest.remove_prefix(corrected.size());
    return is_local_stamp(rest) || read_utc_stamp(rest).has_value();
}

}  // namespace

std::optional<file_name_start> acquisition_stamp_from_file_name(const std::string& path) {
    std::string_view name = path;
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);

    if (name.size() < 3) return std::nullopt;
    const std::string_view tag = name.substr(0, 3);
    if (tag != "hyp" && tag != "flt" && tag != "acx") return std::nullopt;
    name.remove_prefix(3);
    // The continuous file puts '_' between tag and serial, the scheduled one
    // writes them together.
    if (!name.empty() && name.front() == '_') name.remove_prefix(1);
    const auto serial_end = name.find('_');
    if (serial_end == std::string_view::npos) return std::nullopt;
    std::string_view serial = name.substr(0, serial_end);
    if (!serial.empty() && serial.front() == '-') serial.remove_prefix(1);
    if (!all_digits(serial)) return std::nullopt;
    name.remove_prefix(serial_end + 1);

    if (const auto utc = read_utc_stamp(name.substr(0, utc_stamp_length))) {
        if (!whole_acquisition_rest(name.substr(utc_stamp_length))) return std::nullopt;
        const auto fields = checked_local_time(static_cast<int>(utc->year), utc->month, utc->day, utc->hour,
                                               utc->minute, utc->second);
        if (!fields) return std::nullopt;
        return file_name_start{*fields, true};
    }
    if (name.size() < local_stamp_length || !all_digits(name.substr(0, local_stamp_length))) return std::nullopt;
    if (!whole_acquisition_rest(name.substr(local_stamp_length))) return std::nullopt;

    const auto fields =
        checked_local_time(number(name.substr(0, 4)), number(name.substr(4, 2)), number(name.substr(6, 2)),
                           number(name.substr(8, 2)), number(name.substr(10, 2)), number(name.substr(12, 2)));
    if (!fields) return std::nullopt;
    return file_name_start{*fields, false};
}

std::optional<std::tm> acquisition_start_from_file_name(const std::string& path) {
    const auto start = acquisition_stamp_from_file_name(path);
    if (!start) return std::nullopt;
    return start->time;
}

namespace {

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

}  // namespace

std::optional<std::tm> checked_local_time(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 ||
        minute > 59 || second > 60)
        return std::nullopt;
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return t;
}

}  // namespace brinmar
