#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <memory>

#include "instrument/devfile.h"
#include "sim/fault_plan.h"
#include "sim/meter_chunk.h"

namespace brinmar {

// How the simulated meter behaves.
struct meter_settings {
    double rate = 4.0;               // records per second, 0.001 to 100000
    std::uint64_t seed = 1;          // the same seed gives the same bytes
    std::uint32_t clock_start_ms = 0;  // the meter's clock at the first record
    fault_plan faults;
};

// The nominal rate of each model, records per second.
constexpr double hyp_default_rate = 4.0;
constexpr double flt_default_rate = 6.0;

// Produces what a meter with a given device file sends, chunk after chunk,
// with the truth about every record. Deterministic for a seed.
class meter_generator {
public:
    virtual ~meter_generator() = default;
    // The next record or frame.
    virtual meter_chunk next() = 0;
    // 1 (continuous-spectrum) or 10 (nine-channel).
    virtual int records_per_chunk() const = 0;
};

// The generator for the device file's model. Throws brinmar::failure with a
// sentence for the user when the settings do not fit the model (wrong
// channels asked of a nine-channel meter, a rate out of range).
std::unique_ptr<meter_generator> make_meter_generator(const devfile& dev, const meter_settings& settings);

}  // namespace brinmar
