#include "instrument/number_text.h"

#include <charconv>

namespace brinmar {

std::string fixed_text(double value, int precision) {
    char buffer[400];  // the largest double in fixed notation has 309 digits
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (error != std::errc{}) return "?";
    return std::string(buffer, end);
}

}  // namespace brinmar
