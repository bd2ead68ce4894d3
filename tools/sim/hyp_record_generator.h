#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>

#include "instrument/devfile.h"
#include "sim/meter_clock.h"
#include "sim/meter_environment.h"
#include "sim/meter_generator.h"
#include "sim/noise_source.h"

namespace brinmar {

// A continuous-spectrum meter: one record per chunk, its a and c from the
// sea water model at the device file's wavelengths plus noise, its time stamp
// from the meter clock.
//
// Every record is built so that a reader finds its registration where it
// starts and nowhere else: a record whose counts happen to contain the
// registration pattern (or would hide the next one) is measured again with
// fresh noise, a cut is placed where it cannot hide the next registration.
// So each record's fate is known exactly.
//
// Faults: a cut record keeps between 8 and (size - 5) of its bytes, placed so
// that the reader finds it too short or its pad not zero (lost); a bad pad
// is 0x01 (lost); a bad
// checksum is the true sum + 1, or + 2 where + 1 would end in 0xFF (dropped).
// Garbage is 1 to 64 bytes, none 0x00 or 0xFF.
class hyp_record_generator : public meter_generator {
public:
    hyp_record_generator(const devfile& dev, const meter_settings& settings);

    meter_chunk next() override;
    int records_per_chunk() const override { return 1; }

private:
    devfile sent_;  // the calibration the meter's bytes are made with
    meter_settings settings_;
    meter_clock clock_;
    noise_source noise_;
    meter_environment environment_;
    std::uint64_t next_record_ = 0;
};

}  // namespace brinmar
