#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "ui/controls.h"

namespace brinmar {

// A scroll bar moved by program behaves as the toolkit's bars do: the position
// stays within Min..Max, and a position that changes runs the bar's change
// handler, exactly as a move by the user does (the toolkit calls the handler
// itself after a user's move). An unchanged position runs nothing, which is
// what ends an exchange of moves between two handlers.
template <class ChangeHandler>
void move_scroll_bar(scroll_bar& bar, int position, ChangeHandler&& on_change) {
    position = std::clamp(position, bar.Min, std::max(bar.Min, bar.Max));
    if (position == bar.Position) return;
    bar.Position = position;
    on_change();
}

// A new upper end of the range; the position is kept within it without running
// the change handler.
inline void set_scroll_max(scroll_bar& bar, int max) {
    bar.Max = max;
    bar.Position = std::clamp(bar.Position, bar.Min, std::max(bar.Min, bar.Max));
}

}  // namespace brinmar
