#include "sim/meter_clock.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstdint>

namespace brinmar {

std::uint32_t meter_clock::time_ms(std::uint64_t i) const {
    // Whole milliseconds, as the meter's counter ticks; unsigned arithmetic
    // wraps like the meter's 32-bit counter.
    const auto elapsed = static_cast<std::uint64_t>(std::floor(static_cast<double>(i) * 1000.0 / rate_));
    return static_cast<std::uint32_t>(start_ms_ + elapsed);
}

std::uint64_t meter_clock::records_within(double seconds) const {
    if (!(seconds > 0)) return 0;
    if (seconds * rate_ >= 1e19) return UINT64_MAX;
    // Records at 0, 1/rate, ... strictly before `seconds`; the small margin
    // keeps 2.5 s at 4 records/s at exactly 10 despite rounding.
    return static_cast<std::uint64_t>(std::ceil(seconds * rate_ - 1e-9));
}

}  // namespace brinmar
