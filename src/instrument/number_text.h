#pragma once

#include <string>

namespace brinmar {

// Numbers as text, independent of the C locale (the GUI toolkit sets it from
// the user's environment, which would turn 21.5 into "21,5").

// Like printf's "%.<precision>f".
std::string fixed_text(double value, int precision);
// Like printf's "%<width>.<precision>f": blanks in front up to `width` characters.
std::string fixed_text(double value, int precision, int width);

// Like printf's "%.<digits>g" (what a stream writes at that precision):
// the shorter of fixed and exponent notation, trailing zeros dropped.
std::string general_text(double value, int digits);
// The same, appended to `out` without a temporary string.
void append_general(std::string& out, double value, int digits);

}  // namespace brinmar
