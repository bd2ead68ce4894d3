#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>

namespace brinmar {

// The nine-channel meter's internal temperature, counts to degrees C: a
// polynomial in 1/x. 0 counts is read as 1 so the value stays finite.
double flt_internal_temperature(std::uint32_t counts);

}  // namespace brinmar
