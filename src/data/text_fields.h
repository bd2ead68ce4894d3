#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <istream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace brinmar::text_fields {

// Reading the text files of the data set: lines, fields and numbers.
//
// Numbers are converted without the C library, whose conversions follow the
// locale the GUI toolkit sets from the user's environment (a decimal comma
// would cut 21.5 to 21).

// Reads the next line into `line`, without its line end; CR LF and LF both end
// a line, and a last line without a line end is read like the others. False
// at the end of the stream (the empty read after a final line end is no line).
inline bool read_line(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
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

inline bool is_c_space(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// strtod's reading of a real: white space, then the longest leading number
// (a '+' or '-', digits with a point and an exponent, or inf/nan). Advances
// `text` past it and returns it; nothing when no number starts there, and
// then `text` is left alone. Hexadecimal reals are not read (0x1p3 gives 0).
// A value beyond the range of double gives infinity, one too small for it 0,
// both with their sign, as strtod does.
inline std::optional<double> take_number(std::string_view& text) {
    std::size_t at = 0;
    while (at < text.size() && is_c_space(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
        // from_chars takes a '-' itself and no sign after the first.
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) return std::nullopt;
    }
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::invalid_argument) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too large unless the exponent is negative.
        const std::string_view digits(first, static_cast<std::size_t>(end - first));
        const auto e = digits.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return negative ? -value : value;
}

// A field read as strtod reads it: its longest leading number, 0 when none.
inline double number(std::string_view field) { return take_number(field).value_or(0.0); }

inline bool starts_with_number(std::string_view field) { return take_number(field).has_value(); }

// scanf's integer conversions: white space, a sign, then digits in `base`:
// 10 for "%ld", 16 for "%lx" (a leading 0x allowed), 0 for "%i" (0x
// hexadecimal, a leading 0 octal, otherwise decimal).
inline std::optional<long> take_integer(std::string_view& text, int base = 0) {
    std::size_t at = 0;
    while (at < text.size() && is_c_space(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const auto hex_digit = [](char ch) {
        return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
    };
    const bool hex_prefix = at + 2 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
                            hex_digit(text[at + 2]);
    if ((base == 0 || base == 16) && hex_prefix) {
        base = 16;
        at += 2;
    } else if (base == 0) {
        base = at < text.size() && text[at] == '0' ? 8 : 10;
    }
    unsigned long magnitude = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), magnitude, base);
    if (error != std::errc{} || magnitude > static_cast<unsigned long>(std::numeric_limits<long>::max()))
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    const auto value = static_cast<long>(magnitude);
    return negative ? -value : value;
}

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
