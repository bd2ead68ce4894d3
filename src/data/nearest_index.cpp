/*
 * Finds the entry nearest a value with one linear scan over the list, remembering the best index
 * and its distance.
 */
#include "data/nearest_index.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstddef>

namespace brinmar {

int nearest_index(double value, const std::deque<double>& list) {
    if (list.empty()) return 0;
    int best = 0;
    double best_distance = std::fabs(value - list[0]);
    for (std::size_t i = 1; i < list.size(); ++i) {
        const double distance = std::fabs(value - list[i]);
        // Strict less-than keeps the earlier index when two distances tie.
        if (distance < best_distance) {
            best = static_cast<int>(i);
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace brinmar
