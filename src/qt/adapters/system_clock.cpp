/*
 * Reads the wall clock and turns a time into local calendar fields through reentrant localtime_r.
 */
#include "qt/adapters/system_clock.h"
// SPDX-License-Identifier: GPL-3.0-or-later
namespace brinmar::qt {

std::time_t system_clock::now() const { return std::time(nullptr); }

std::tm system_clock::local_time(std::time_t t) const {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

}  // namespace brinmar::qt
