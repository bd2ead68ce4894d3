#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <charconv>
#include <cmath>
#include <cstddef>
#include <istream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar::text_fields {

// Reading the text files of the data set: lines, fields and numbers (the
// number conversions are those of instrument/number_text.h).

// The longest line read: a data line of 255 a and c channels with every
// extra column is a few kilobytes, and lines padded to a megabyte and more
// (blanks, comments) are still read whole. A line of several megabytes is no
// file of a meter or a CTD, and would cost its size many times over once
// split into numbers.
inline constexpr std::size_t max_line_bytes = std::size_t{4} << 20;

// Reads the next line into `line`, without its line end; CR LF and LF both end
// a line, and a last line without a line end is read like the others. False
// at the end of the stream (the empty read after a final line end is no line).
// Throws brinmar::failure for a line longer than max_line_bytes.
inline bool read_line(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (line.size() > max_line_bytes)
        throw failure("A line of more than " + std::to_string(max_line_bytes) +
                      " characters: this is not a text file Brinmar reads.");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

inline bool is_separator(char ch) { return ch == ' ' || ch == '\t'; }

// Fields of a line: separated by spaces and tabs, a run of them counting as
// one; leading and trailing separators make no empty field. The views point
// into the line, which must outlive them.
class fields {
public:
    explicit fields(std::string_view line) : rest_(line) {}

    std::optional<std::string_view> next() {
        std::size_t start = 0;
        while (start < rest_.size() && is_separator(rest_[start])) ++start;
        if (start == rest_.size()) {
            rest_ = {};
            return std::nullopt;
        }
        std::size_t end = start;
        while (end < rest_.size() && !is_separator(rest_[end])) ++end;
        const std::string_view field = rest_.substr(start, end - start);
        rest_.remove_prefix(end);
        return field;
    }

    // Passes over `count` fields; false when the line ends first.
    bool skip(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            if (!next()) return false;
        return true;
    }

private:
    std::string_view rest_;
};

using brinmar::is_c_space;
using brinmar::take_integer;
using brinmar::take_number;
using brinmar::whole_number;

// A field read as strtod reads it: its longest leading number, 0 when none.
inline double number(std::string_view field) { return take_number(field).value_or(0.0); }

inline bool starts_with_number(std::string_view field) { return take_number(field).has_value(); }

// A scanf literal: each space of `label` matches any run of white space
// (also none), every other character itself. Returns what follows the label.
inline std::optional<std::string_view> after_label(std::string_view text, std::string_view label) {
    for (const char ch : label) {
        if (ch == ' ') {
            while (!text.empty() && is_c_space(text.front())) text.remove_prefix(1);
        } else {
            if (text.empty() || text.front() != ch) return std::nullopt;
            text.remove_prefix(1);
        }
    }
    return text;
}

inline char lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

inline bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i])) return false;
    return true;
}

inline bool contains_ignoring_case(std::string_view text, std::string_view part) {
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at)
        if (starts_with_ignoring_case(text.substr(at), part)) return true;
    return false;
}

}  // namespace brinmar::text_fields
