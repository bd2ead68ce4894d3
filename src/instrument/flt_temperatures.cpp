#include "instrument/flt_temperatures.h"
// SPDX-License-Identifier: GPL-3.0-or-later
namespace brinmar {

double flt_internal_temperature(std::uint32_t counts) {
    // The formula has a pole at 0 counts.
    const double x = counts == 0 ? 1.0 : static_cast<double>(counts);
    return 0.045113 * x + 10.61831 - 4891.32 / x + 208130.2 / (x * x) + 1171473.0 / (x * x * x);
}

}  // namespace brinmar
