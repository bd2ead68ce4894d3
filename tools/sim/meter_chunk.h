#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <vector>

#include "sim/truth_record.h"

namespace brinmar {

// The bytes the meter puts on the line at one moment: one record
// (continuous-spectrum) or one frame of ten records (nine-channel), with any
// fault and garbage applied, and the truth about the records they carry.
struct meter_chunk {
    std::vector<std::uint8_t> bytes;
    std::vector<truth_record> truth;  // in the order sent
    // Seconds after the first record at which the meter sends these bytes:
    // when its last record has been taken.
    double due_seconds = 0.0;
};

}  // namespace brinmar
