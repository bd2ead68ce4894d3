/*
 * Converts the core's bar-separated file filter into Qt's ";;" form. It splits the filter into
 * description and pattern pairs, trims and deduplicates the patterns, offering each in both cases,
 * and strips any pattern list already in the description. Each entry is then rebuilt as
 * "description (patterns)".
 */
#include "qt/adapters/file_filter.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace brinmar::qt {

namespace {

// Empty parts are kept, so "a||b" gives three parts and a trailing bar gives an empty last part;
// there is always one part more than there are separators.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::string_view trimmed(std::string_view text) {
    const auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

// Each char is passed as unsigned char, because tolower and toupper need a value that an unsigned
// char can hold.
std::string with_case(std::string_view text, int (*convert)(int)) {
    std::string result(text);
    for (auto& c : result) c = static_cast<char>(convert(static_cast<unsigned char>(c)));
    return result;
}

// Qt reads the patterns from the last parentheses of an entry, so the
// description's own "(*.dev)" has to go before ours is appended.
std::string_view without_pattern_list(std::string_view description) {
    description = trimmed(description);
    // "All Files" comes back unchanged; "Device Files (*.dev)" becomes "Device Files".
    if (description.empty() || description.back() != ')') return description;
    const auto open = description.rfind('(');
    if (open == std::string_view::npos) return description;
    return trimmed(description.substr(0, open));
}

}  // namespace

std::string to_qt_filter(const std::string& filter) {
    const auto parts = split(filter, '|');
    std::string result;
    // Stepping in pairs while i + 1 < size drops an odd trailing description that has no pattern
    // part.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::vector<std::string> patterns;
        // offer keeps the first occurrence and drops repeats, so "*.dev;*.DEV" still gives only
        // "*.dev *.DEV".
        const auto offer = [&patterns](std::string pattern) {
            if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end())
                patterns.push_back(std::move(pattern));
        };
        for (auto pattern : split(parts[i + 1], ';')) {
            pattern = trimmed(pattern);
            if (pattern.empty()) continue;
            // On the platform these filters come from "*.*" is every file;
            // to Qt it would be only names with a dot.
            if (pattern == "*.*" || pattern == "*") {
                offer("*");
                continue;
            }
            // "*.Dev" is offered as "*.dev" and then "*.DEV"; a pattern with no letters gives the
            // same text twice, and the second is dropped.
            offer(with_case(pattern, [](int c) { return std::tolower(c); }));
            offer(with_case(pattern, [](int c) { return std::toupper(c); }));
        }
        if (patterns.empty()) continue;

        if (!result.empty()) result += ";;";
        const auto description = without_pattern_list(parts[i]);
        result += description;
        // An entry with an empty description gives just its bracketed list, e.g. "(*)".
        if (!description.empty()) result += ' ';
        result += '(';
        for (std::size_t p = 0; p < patterns.size(); ++p) {
            if (p != 0) result += ' ';
            result += patterns[p];
        }
        result += ')';
    }
    return result;
}

}  // namespace brinmar::qt
