// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <charconv>
#include <cmath>
#include <string>

#include <CLI/CLI.hpp>

namespace brinmar {

// Checks of numeric option values, read whole before CLI11 converts them:
// a prefix or an infinity taken as a setting would be written into every
// value of the output. CLI11 names the option in its refusal.

// The whole text as one number, or nothing.
inline bool whole_finite_number(const std::string& text, double& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    return first != last && error == std::errc{} && end == last && std::isfinite(value);
}

// A finite number from `low` to `high`, both included.
inline CLI::Validator finite_within(double low, double high, const std::string& what) {
    return CLI::Validator(
        [low, high, what](std::string& text) -> std::string {
            double value = 0;
            if (!whole_finite_number(text, value)) return "\"" + text + "\" is not a finite number";
            if (!(value >= low && value <= high)) return text + " is not " + what;
            return {};
        },
        what);
}

inline CLI::Validator finite_number() {
    return finite_within(-HUGE_VAL, HUGE_VAL, "a finite number");
}

}  // namespace brinmar
