#include "instrument/number_text.h"

#include <charconv>
#include <cstddef>

namespace brinmar {

std::string fixed_text(double value, int precision) {
    char buffer[400];  // the largest double in fixed notation has 309 digits
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (error != std::errc{}) return "?";
    return std::string(buffer, end);
}

std::string fixed_text(double value, int precision, int width) {
    std::string text = fixed_text(value, precision);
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

}  // namespace brinmar
