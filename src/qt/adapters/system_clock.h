#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <ctime>

#include "ui/clock.h"

namespace brinmar::qt {

// The machine's wall clock and time zone. Needs no Qt; it lives with the
// other real implementations of the toolkit interfaces.
class system_clock : public ui::clock {
public:
    std::time_t now() const override;
    std::tm local_time(std::time_t t) const override;
};

}  // namespace brinmar::qt
