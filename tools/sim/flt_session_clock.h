#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>

namespace brinmar {

// The time a nine-channel reader gives each record it decodes, from the
// records' 16-bit time words (10 ms units), so that the simulator's truth
// matches the reader to the last digit.
//
// The reader's rule, session-wide: a word smaller than the one before counts
// one more wrap; once any wrap has been counted, a word w stands for
// (w + 40) + wraps x 65535 (not 65536, and the 40 only after a wrap); times
// 10 gives milliseconds; the first record decoded is the base, time 0, and
// the others are their difference to it, modulo 2^32.
class flt_session_clock {
public:
    // Milliseconds of the next record decoded, whose time word is `word`.
    double next(std::uint16_t word);

private:
    bool started_ = false;
    std::uint32_t wraps_ = 0;
    std::uint32_t last_word_ = 0;
    std::uint32_t base_ms_ = 0;
};

}  // namespace brinmar
