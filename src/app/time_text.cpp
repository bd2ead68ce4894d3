#include "app/time_text.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <charconv>
#include <cstddef>

namespace brinmar {

namespace {

// `value` in decimal, padded to at least `width` characters as printf's
// "%0*ld" (fill '0': after the sign) or "%*ld" (fill ' ': before it) pads.
std::string padded(long value, std::size_t width, char fill) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    std::string text(digits, result.ptr);
    if (text.size() < width) text.insert(fill == '0' && value < 0 ? 1 : 0, width - text.size(), fill);
    return text;
}

const char* name_of(const char* const (&names)[7], int index) { return index >= 0 && index < 7 ? names[index] : "???"; }
const char* name_of(const char* const (&names)[12], int index) {
    return index >= 0 && index < 12 ? names[index] : "???";
}

}  // namespace

std::string date_time_stamp(const std::tm& local) {
    return padded(1900L + local.tm_year, 4, '0') + padded(local.tm_mon + 1L, 2, '0') + padded(local.tm_mday, 2, '0') +
           padded(local.tm_hour, 2, '0') + padded(local.tm_min, 2, '0') + padded(local.tm_sec, 2, '0');
}

std::string asctime_text(const std::tm& local) {
    static const char* const weekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return std::string(name_of(weekdays, local.tm_wday)) + ' ' + name_of(months, local.tm_mon) +
           padded(local.tm_mday, 3, ' ') + ' ' + padded(local.tm_hour, 2, '0') + ':' + padded(local.tm_min, 2, '0') +
           ':' + padded(local.tm_sec, 2, '0') + ' ' + padded(1900L + local.tm_year, 1, '0');
}

}  // namespace brinmar
