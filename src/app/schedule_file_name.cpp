/*
 * Builds the full path of a scheduled save from the folder box, the data kind, the serial and the
 * save time. Every part after the folder has a fixed form, so names of one model and serial sort
 * by time.
 */
#include "app/schedule_file_name.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <charconv>

#include "data/utc_time.h"

namespace brinmar {

namespace {

const char* model_tag(int data_kind) {
    switch (data_kind) {
        case 1: return "hyp";
        case 2: return "flt";
        default: return "acx";
    }
}

std::string serial_text(long serial) {
    char digits[24];
    // The magnitude is taken in unsigned arithmetic so that the most negative long is never
    // negated as a signed value. -5 becomes "5", is padded to "005", and the sign is put back as
    // "-005".
    const auto magnitude = serial < 0 ? 0UL - static_cast<unsigned long>(serial) : static_cast<unsigned long>(serial);
    const auto result = std::to_chars(digits, digits + sizeof digits, magnitude);
    std::string text(digits, result.ptr);
    if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
    return serial < 0 ? '-' + text : text;
}

}  // namespace

std::string schedule_file_name(const std::string& folder, int data_kind, long serial, std::time_t utc_seconds,
                               schedule_file_kind kind, char separator) {
    std::string name = folder;
    if (name.empty() || (name.back() != separator && name.back() != '/')) name += separator;
    name += model_tag(data_kind);
    name += serial_text(serial);
    name += '_';
    name += utc_stamp(static_cast<std::int64_t>(utc_seconds));
    name += kind == schedule_file_kind::raw ? ".bin" : ".dat";
    return name;
}

}  // namespace brinmar
