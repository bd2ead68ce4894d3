#include "views/parent_frame.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cassert>

#include "data/nearest_index.h"

namespace brinmar {

int TFr_ParentFrame::nearest_index(double x, const std::deque<double>& list) {
    assert(!list.empty());
    return brinmar::nearest_index(x, list);
}

}  // namespace brinmar
