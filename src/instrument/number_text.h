#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace brinmar {

// Numbers as text and text as numbers, independent of the C locale: the GUI
// toolkit sets it from the user's environment, which would write 21.5 as
// "21,5" and read "21.5" as 21. Every number the program writes or reads
// goes through here.

// Writing.

// Like printf's "%.<precision>f".
std::string fixed_text(double value, int precision);
// Like printf's "%<width>.<precision>f": blanks in front up to `width` characters.
std::string fixed_text(double value, int precision, int width);

// Like printf's "%.<digits>g" (what a stream writes at that precision):
// the shorter of fixed and exponent notation, trailing zeros dropped.
std::string general_text(double value, int digits);
// The same, appended to `out` without a temporary string.
void append_general(std::string& out, double value, int digits);

// The shortest text that reads back as exactly `value`.
std::string shortest_text(double value);

// Like printf's "%0<digits>u": zeros in front up to `digits` digits.
std::string zero_padded_text(std::uint64_t value, int digits);

// The same texts appended to `out`, for labels rebuilt many times a second
// in one buffer instead of a new string each.
void append_fixed(std::string& out, double value, int precision);
void append_zero_padded(std::string& out, std::uint64_t value, int digits);
// As std::to_string writes it.
template <class Integer>
void append_integer(std::string& out, Integer value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Reading.

// The C library's white space: blank, tab, line end, vertical tab, form feed.
inline bool is_c_space(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

inline void skip_c_space(std::string_view& text) {
    while (!text.empty() && is_c_space(text.front())) text.remove_prefix(1);
}

// A real at the very start of `text` (no white space first; a '+' allowed as
// strtod allows it), advancing past it. Nothing when no number starts there
// or the value lies beyond the range of Real; `text` is then left alone.
template <class Real>
std::optional<Real> take_real(std::string_view& text) {
    std::string_view rest = text;
    if (!rest.empty() && rest.front() == '+') {
        rest.remove_prefix(1);
        // from_chars takes a '-' itself and no sign after the first.
        if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) return std::nullopt;
    }
    Real value{};
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc{}) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// strtod's reading of a real: white space, then the longest leading number
// (a '+' or '-', digits with a point and an exponent, or inf/nan). Advances
// `text` past it; nothing when no number starts there, and then `text` is
// left alone. Hexadecimal reals are not read (0x1p3 gives 0). A value beyond
// the range of double gives infinity, one too small for it 0, both with their
// sign, as strtod does.
std::optional<double> take_number(std::string_view& text);

// scanf's integer conversions: white space, a sign, then digits in `base`:
// 10 for "%ld", 16 for "%lx" (a leading 0x allowed), 0 for "%i" (0x
// hexadecimal, a leading 0 octal, otherwise decimal). Advances `text` past
// it; nothing (text left alone) when no digit follows or the value does not
// fit 64 bits.
std::optional<std::int64_t> take_integer(std::string_view& text, int base = 0);

// `text` as one finite real and nothing else: no white space around it, no
// character after it. Nothing for an empty text, a prefix that reads
// ("14.67O0", "33,5500"), a value beyond the range of double ("1e999"), inf
// and nan.
std::optional<double> whole_number(std::string_view text);

// The sentence that refuses a text which is not a whole number:
// `where` ": \"<text>\" is not a number." — `where` names the file, line and
// column, or the box. Control bytes of the text show as '?'; beyond 40
// characters it is cut and "..." follows.
std::string not_a_number_text(const std::string& where, std::string_view text);

}  // namespace brinmar
