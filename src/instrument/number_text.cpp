/*
 * Converts between numbers and text with std::to_chars and std::from_chars, which ignore the C
 * locale. The writers format into a stack buffer and either return a new string or append to a
 * caller's buffer, giving '?' whenever to_chars fails. The readers take a string_view by reference
 * and advance it past what they read, leaving it alone when they return nothing, so a line can be
 * parsed field by field. They add the white space, sign and base rules of strtod and scanf that
 * from_chars lacks.
 */
#include "instrument/number_text.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstddef>
#include <limits>

namespace brinmar {

std::string fixed_text(double value, int precision) {
    char buffer[400];  // the largest double in fixed notation has 309 digits
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    // to_chars fails only when the text does not fit, which a very large precision can cause; the
    // result is then "?".
    if (error != std::errc{}) return "?";
    return std::string(buffer, end);
}

void append_fixed(std::string& out, double value, int precision) {
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (error != std::errc{}) {
        out += '?';
        return;
    }
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void append_zero_padded(std::string& out, std::uint64_t value, int digits) {
    char buffer[24];
    const char* const end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    const auto length = static_cast<int>(end - buffer);
    // Longer numbers are never cut: 7 with digits 3 becomes "007", while 1234 stays "1234". The 24
    // bytes hold the 20 digits of any uint64.
    if (length < digits) out.append(static_cast<std::size_t>(digits - length), '0');
    out.append(buffer, static_cast<std::size_t>(length));
}

std::string fixed_text(double value, int precision, int width) {
    std::string text = fixed_text(value, precision);
    // A width of zero or less adds nothing; 2.5 at precision 1 and width 6 gives three blanks,
    // then "2.5".
    const auto wanted = static_cast<std::size_t>(width > 0 ? width : 0);
    if (text.size() < wanted) text.insert(0, wanted - text.size(), ' ');
    return text;
}

void append_general(std::string& out, double value, int digits) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    if (error != std::errc{}) {
        out += '?';
        return;
    }
    out.append(buffer, end);
}

std::string general_text(double value, int digits) {
    std::string text;
    append_general(text, value, digits);
    return text;
}

std::string shortest_text(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) return "?";
    return std::string(buffer, end);
}

std::string zero_padded_text(std::uint64_t value, int digits) {
    std::string text = std::to_string(value);
    const auto wanted = static_cast<std::size_t>(digits > 0 ? digits : 0);
    if (text.size() < wanted) text.insert(0, wanted - text.size(), '0');
    return text;
}

std::optional<double> take_number(std::string_view& text) {
    std::size_t at = 0;
    while (at < text.size() && is_c_space(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
        // from_chars would take a '-' after the sign already consumed, so "--1" and "+-1" are
        // refused here.
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) return std::nullopt;
    }
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::invalid_argument) return std::nullopt;
    // On this error from_chars leaves value untouched but still sets end past the digits, so the
    // text advances: "1e999" gives infinity and "-1e-999" gives -0.0.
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

std::optional<std::int64_t> take_integer(std::string_view& text, int base) {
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
    // The prefix counts only when a hex digit follows: with base 0, "0x" alone reads as octal 0
    // and leaves "x", while "012" reads as 10.
    const bool hex_prefix = at + 2 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
                            hex_digit(text[at + 2]);
    if ((base == 0 || base == 16) && hex_prefix) {
        base = 16;
        at += 2;
    } else if (base == 0) {
        base = at < text.size() && text[at] == '0' ? 8 : 10;
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), magnitude, base);
    // The magnitude is read unsigned and capped at the int64 maximum, so "-9223372036854775808"
    // gives nothing. from_chars refuses a sign in an unsigned number, so "--5" fails too.
    if (error != std::errc{} || magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    const auto value = static_cast<std::int64_t>(magnitude);
    return negative ? -value : value;
}

std::optional<double> whole_number(std::string_view text) {
    if (text.empty() || is_c_space(text.front())) return std::nullopt;
    const auto value = take_real<double>(text);
    // take_real leaves whatever follows the number, so a rest such as "O0" after "14.67" refuses
    // the text.
    if (!value || !text.empty() || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::string not_a_number_text(const std::string& where, std::string_view text) {
    // Quoted as a person can read it: a control byte (a NUL would end the
    // message) shows as '?', and a long field is cut.
    constexpr std::size_t longest = 40;
    std::string shown;
    for (const char ch : text.substr(0, longest)) {
        const auto byte = static_cast<unsigned char>(ch);
        shown += byte < 0x20 || byte == 0x7F ? '?' : ch;
    }
    if (text.size() > longest) shown += "...";
    return where + ": \"" + shown + "\" is not a number.";
}

}  // namespace brinmar
