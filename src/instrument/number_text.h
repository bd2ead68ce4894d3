#pragma once

#include <string>

namespace brinmar {

// Numbers as text, independent of the C locale (the GUI toolkit sets it from
// the user's environment, which would turn 21.5 into "21,5").

// Like printf's "%.<precision>f".
std::string fixed_text(double value, int precision);

}  // namespace brinmar
