/*
 * Decides from a record or frame's index alone which line fault strikes it and whether garbage
 * follows it.
 */
#include "sim/fault_plan.h"
// SPDX-License-Identifier: GPL-3.0-or-later
namespace brinmar {

namespace {

// i counts from 0, so with every = 3 the indices 2, 5, 8, ... strike, and 0 disables the fault.
bool strikes(std::uint64_t every, std::uint64_t i) { return every != 0 && (i + 1) % every == 0; }

}  // namespace

line_fault fault_plan::fault_of(std::uint64_t i) const {
    if (strikes(cut_every, i)) return line_fault::cut;
    if (strikes(bad_pad_every, i)) return line_fault::bad_pad;
    if (strikes(bad_checksum_every, i)) return line_fault::bad_checksum;
    return line_fault::none;
}

bool fault_plan::garbage_after(std::uint64_t i) const { return strikes(garbage_every, i); }

}  // namespace brinmar
