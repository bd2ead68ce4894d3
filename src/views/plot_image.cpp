#include "views/plot_image.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cctype>
#include <iterator>

namespace brinmar {

namespace {

constexpr const char* extensions[] = {".png", ".pdf", ".svg"};

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

image_file image_file_for(const std::string& chosen, int filter_index) {
    const auto folder_end = chosen.find_last_of("/\\");
    const std::string name = lower(folder_end == std::string::npos ? chosen : chosen.substr(folder_end + 1));
    for (std::size_t i = 0; i < std::size(extensions); ++i) {
        const std::string extension = extensions[i];
        if (name.size() > extension.size() && name.ends_with(extension))
            return {chosen, static_cast<image_format>(i)};
    }
    const std::size_t format = filter_index >= 0 && static_cast<std::size_t>(filter_index) < std::size(extensions)
                                   ? static_cast<std::size_t>(filter_index)
                                   : 0;
    return {chosen + extensions[format], static_cast<image_format>(format)};
}

std::string proposed_image_name(const std::string& plot_title) {
    // A title names wavelengths ("Time Plot: a 440.2 nm, c 440.8 nm"); a
    // colon or a comma has no place in a file name.
    std::string name;
    for (char c : plot_title) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) != 0 || c == '.' || c == '-') {
            name += static_cast<char>(std::tolower(u));
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return (name.empty() ? std::string("plot") : name) + extensions[0];
}

image_size image_size::within_limits() const {
    return {std::clamp(width, min_side, max_side), std::clamp(height, min_side, max_side)};
}

}  // namespace brinmar
