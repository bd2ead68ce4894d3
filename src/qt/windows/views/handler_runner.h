#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>

namespace brinmar::qt {

// How a view calls a handler of its model for the user: the program passes
// the main window's wrapper, which reports a failure the handler lets through
// and then draws every window again. Empty: the handler is called directly.
using handler_runner = std::function<void(const std::function<void()>&)>;

inline void run_through(const handler_runner& run, const std::function<void()>& handler) {
    if (run) {
        run(handler);
    } else {
        handler();
    }
}

}  // namespace brinmar::qt
