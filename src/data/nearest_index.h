#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <deque>

namespace brinmar {

// Index of the entry of `list` nearest to `value`; of equally near entries
// the first. 0 for an empty list.
int nearest_index(double value, const std::deque<double>& list);

}  // namespace brinmar
