/*
 * Follows the session-wide rule in its header, one call per record a reader decodes.
 */
#include "sim/flt_session_clock.h"
// SPDX-License-Identifier: GPL-3.0-or-later
namespace brinmar {

double flt_session_clock::next(std::uint16_t word) {
    if (!started_) {
        wraps_ = 0;
        last_word_ = 0;
    }
    if (word < last_word_) ++wraps_;
    last_word_ = word;
    std::uint32_t ticks = word;
    // After one wrap, word 5 gives 5 + 40 + 65535 = 65580 ticks, so 655800 ms before the base is
    // taken off.
    if (wraps_ != 0) ticks = (ticks + 40) + wraps_ * 65535u;
    const std::uint32_t ms = ticks * 10u;
    if (!started_) {
        started_ = true;
        base_ms_ = ms;
        return 0.0;
    }
    return static_cast<double>(ms - base_ms_);
}

}  // namespace brinmar
